#include "platform/IniFile.h"

#include "platform/Errors.h"

#include <QFile>
#include <QSaveFile>

namespace {

// "[NAME]" → "NAME"; empty for any other line.
QString sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('[')))
        return {};
    const int close = trimmed.indexOf(QLatin1Char(']'));
    return close < 0 ? QString() : trimmed.mid(1, close - 1).trimmed();
}

bool isSectionLine(const QString &line) { return line.trimmed().startsWith(QLatin1Char('[')); }

QString keyOf(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

QString valueOf(const QString &line)
{
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QStringList IniFile::readLines() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int IniFile::findKey(const QStringList &lines, const QString &section, const QString &key, int *sectionEnd) const
{
    *sectionEnd = -1;
    bool inSection = false;
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (isSectionLine(line)) {
            if (inSection)
                return found;
            inSection = sectionName(line).compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!line.trimmed().isEmpty())
            *sectionEnd = i + 1;
        if (found < 0 && keyOf(line).compare(key, Qt::CaseInsensitive) == 0 && !keyOf(line).isEmpty())
            found = i;
    }
    return found;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringList lines = readLines();
    int sectionEnd = -1;
    const int index = findKey(lines, section, key, &sectionEnd);
    return index < 0 ? defaultValue : valueOf(lines.at(index));
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    int sectionEnd = -1;
    return findKey(readLines(), section, key, &sectionEnd) >= 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = readLines();
    int sectionEnd = -1;
    const int index = findKey(lines, section, key, &sectionEnd);
    const QString entry = key + QLatin1Char('=') + value;
    if (index >= 0) {
        lines[index] = entry;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, entry);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    }

    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path_, file.errorString()));
    }
    // Owner-only before the file takes its name: it may hold the database password.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path_, file.errorString()));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}
