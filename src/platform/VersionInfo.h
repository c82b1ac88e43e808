#pragma once
// Version data embedded by the build in every executable (see VersionMarker.cpp.in).

#include <QString>

namespace VersionInfo {

struct Data {
    QString productName;   // "FIDELOS"
    QString majorVersion;  // "1"
    QString fileVersion;   // "1.0.0.1"
};

// The running program's own data.
const Data &program();

// The data embedded in a file; every field empty when the file has none (or cannot be read).
Data ofFile(const QString &path);

// Parses the marker out of a block of bytes.
Data parse(const QByteArray &bytes);

}  // namespace VersionInfo
