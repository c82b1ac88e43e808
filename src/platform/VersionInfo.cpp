/*
 * Finds version data by scanning raw bytes for a text marker, so one parser serves both the marker
 * linked into the program and a file read whole. A marker counts only when its FileVersion has
 * four numeric parts; otherwise the scan goes on to the next one.
 */
#include "platform/VersionInfo.h"

#include <QFile>
#include <QRegularExpression>

extern "C" const char fidelosVersionMarker[];

namespace {

// Built at run time so that this search text never forms a complete marker in the binary itself.
QByteArray markerPrefix() { return QByteArray("FIDELOS-VERSION-") + QByteArray("MARKER{"); }

bool isFourPartVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    return pattern.match(text).hasMatch();
}

}  // namespace

namespace VersionInfo {

Data parse(const QByteArray &bytes)
{
    const QByteArray prefix = markerPrefix();
    for (qsizetype at = bytes.indexOf(prefix); at >= 0; at = bytes.indexOf(prefix, at + 1)) {
        const qsizetype start = at + prefix.size();
        const qsizetype end = bytes.indexOf('}', start);
        // A prefix with no closing brace within 512 bytes is taken as a chance match.
        if (end < 0 || end - start > 512)
            continue;
        Data data;
        const QString body = QString::fromLatin1(bytes.mid(start, end - start));
        for (const QString &pair : body.split(QLatin1Char(';'))) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            // Keeps everything after the first "=", so "ProductName=a=b" gives "a=b". Unknown keys
            // are ignored.
            const QString value = pair.section(QLatin1Char('='), 1);
            if (key == QLatin1String("ProductName"))
                data.productName = value;
            else if (key == QLatin1String("MajorVersion"))
                data.majorVersion = value;
            else if (key == QLatin1String("FileVersion"))
                data.fileVersion = value;
        }
        if (isFourPartVersion(data.fileVersion))
            return data;
    }
    return {};
}

const Data &program()
{
    // Parsed once, on the first call. The marker must end in a zero byte, as its length is found
    // from it.
    static const Data data = parse(QByteArray(fidelosVersionMarker));
    return data;
}

Data ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

}  // namespace VersionInfo
