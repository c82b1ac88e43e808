#pragma once
// What the program tells when an audio file cannot be opened. The player shows these texts, and measuring
// a recording without playing it reports the very same ones, so the user reads one wording either way.

#include <QString>

namespace AudioFileErrors {

// An empty name, or a name that is no file: the text to show; empty when FileName names a file.
QString Missing(const QString &FileName);

// The audio engine could not open FileName: the text with the name of the engine's ErrorCode.
QString CannotOpen(const QString &FileName, int ErrorCode);

}  // namespace AudioFileErrors
