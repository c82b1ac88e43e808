/*
 * Runs a Python script on a workbook and returns the JSON it prints, blocking the caller until the
 * script ends or a minute passes.
 */
#include "XlsReader.h"

#include <QJsonDocument>
#include <QProcess>

QJsonObject ReadXls(const QString &FileName, QString *Error, const QStringList &Cells)
{
    QProcess python;
    // Debian's interpreter, where python3-xlrd installs (another python3 may come first on the PATH).
    python.start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{qEnvironmentVariable("FIDELOS_TEST_DATA") + QStringLiteral("/read_xls.py"), FileName} + Cells);
    // A failed start also ends here, with nothing on stderr, so errorString is added to the
    // message.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        if (Error)
            *Error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
