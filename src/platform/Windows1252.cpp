/*
 * Converts between Windows-1252 bytes and QString with one table for 0x80..0x9F, read by position
 * to decode and searched by value to encode. Bytes outside that range keep their value. The choice
 * between UTF-8 and Windows-1252 is made for the whole input, so a single malformed sequence
 * switches the entire text.
 */
#include "platform/Windows1252.h"

namespace {

// Characters of bytes 0x80..0x9F; the other bytes are the Latin-1 characters of the same value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t characterOf(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t(byte);
}

}  // namespace

namespace Windows1252 {

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        // The least value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            // A continuation byte with no lead, or a lead of 0xF8 and above.
            return false;
        }
        // Keeps the loop below inside the input; a sequence cut off at the end is invalid.
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each step adds six bits: C3 B1 starts as 3 and becomes 3 * 64 + 0x31 = 0xF1, "ñ".
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

QString Decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(characterOf(static_cast<unsigned char>(bytes[i])));
    return text;
}

std::optional<QByteArray> Encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
            continue;
        }
        // Values 0x80..0x9F also come here, as the table decides them. The euro sign, 0x20AC, is
        // found at 0 and gives byte 0x80.
        int found = -1;
        for (int i = 0; i < 32 && found < 0; ++i) {
            if (kHighControls[i] == u)
                found = i;
        }
        // Surrogate halves are not in the table either, so a character beyond U+FFFF fails the
        // whole text.
        if (found < 0)
            return std::nullopt;
        bytes.append(char(0x80 + found));
    }
    return bytes;
}

QString DecodeText(QByteArrayView bytes) { return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : Decode(bytes); }

}  // namespace Windows1252
