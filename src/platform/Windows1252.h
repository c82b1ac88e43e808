#pragma once
// Texts of files written on the broadcasters' Windows machines: the ANSI code page there is Windows-1252,
// while the program itself writes UTF-8. A text is read as UTF-8 when its bytes are valid UTF-8 and as
// Windows-1252 otherwise.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Windows1252 {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF).
bool IsValidUtf8(QByteArrayView bytes);

// Every byte maps to one character; the five bytes the code page leaves undefined map to the C1 control
// character of the same value, as Windows does, so that any byte string reads back unchanged.
QString Decode(QByteArrayView bytes);

// The bytes of the text in Windows-1252, or nothing when a character has no place in the code page.
std::optional<QByteArray> Encode(const QString &text);

// UTF-8 when valid, Windows-1252 otherwise.
QString DecodeText(QByteArrayView bytes);

}  // namespace Windows1252
