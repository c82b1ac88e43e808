// The INI file with the Windows profile rules, read and written key by key.

#include "common/TestEnvironment.h"
#include "core/Settings.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// While it lives, this thread meets file permissions like an ordinary user even when the tests run as
// root: the capabilities that override them are dropped from the thread's effective set and restored at
// the end.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

const QByteArray kSample = "; ajustes de la cabina\r\n"
                           "[Config]\r\n"
                           "segundos = 25\r\n"
                           "Nombre=\"Radio Uno\"\r\n"
                           "Doble=\"\"entre comillas\"\"\r\n"
                           "Ruta=C:\\Grabex\\%TEMP%\\\r\n"
                           "Formula= a=b \r\n"
                           "\r\n"
                           "[MP4BOX]\r\n"
                           "EXEPATH=/usr/bin/mp4box\r\n";

}  // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("prueba.ini"));
        QFile::remove(path);
    }

    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("section and key in any case") << "CONFIG" << "SEGUNDOS" << "25";
        QTest::newRow("enclosing quotes removed") << "config" << "Nombre" << "Radio Uno";
        QTest::newRow("one pair of quotes only") << "Config" << "Doble" << "\"entre comillas\"";
        QTest::newRow("no escapes") << "Config" << "Ruta" << "C:\\Grabex\\%TEMP%\\";
        QTest::newRow("text after the first =") << "Config" << "Formula" << "a=b";
        QTest::newRow("other section") << "mp4box" << "exepath" << "/usr/bin/mp4box";
        QTest::newRow("key of another section") << "MP4BOX" << "Segundos" << "(default)";
        QTest::newRow("missing section") << "MYSQL" << "Usuario" << "(default)";
    }
    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeFile(path, kSample);
        const IniFile ini(path);
        QCOMPARE(ini.readString(section, key, QStringLiteral("(default)")), expected);
        QCOMPARE(ini.valueExists(section, key), expected != QStringLiteral("(default)"));
    }

    void missingFileReadsDefaults()
    {
        const IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), QStringLiteral("x")),
                 QStringLiteral("x"));
        QCOMPARE(ini.readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40), 40);
    }

    void garbageFileReadsDefaults()
    {
        QByteArray garbage;
        for (int i = 0; i < 4096; ++i)
            garbage.append(char((i * 7919 + 13) % 256));
        garbage.replace('[', '{');
        writeFile(path, garbage);
        const IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), QStringLiteral("x")),
                 QStringLiteral("x"));
        QCOMPARE(ini.readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40), 40);
    }

    void segundos_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("Segundos=12") << 12;
        QTest::newRow("blanks and quotes") << QByteArray("Segundos = \"30\" ") << 30;
        QTest::newRow("not a number") << QByteArray("Segundos=cuarenta") << 40;
        QTest::newRow("trailing letters") << QByteArray("Segundos=25s") << 40;
        QTest::newRow("decimal") << QByteArray("Segundos=2.5") << 40;
        QTest::newRow("empty") << QByteArray("Segundos=") << 40;
    }
    void segundos()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, expected);
        const auto appDir = TestEnvironment::useTemporaryAppDir();
        writeFile(AppContext::iniPath(), "[CONFIG]\r\n" + line + "\r\n");
        QCOMPARE(Settings::marginSeconds(), expected);
    }

    void writeReplacesOneKeyAndKeepsTheRest()
    {
        writeFile(path, kSample);
        IniFile ini(path);
        ini.writeInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 60);
        QByteArray expected = kSample;
        expected.replace("segundos = 25\r\n", "Segundos=60\r\n");
        QCOMPARE(readFile(path), expected);
        QCOMPARE(ini.readInteger(QStringLiteral("config"), QStringLiteral("segundos"), 40), 60);
    }

    void writeAddsKeysAndSections()
    {
        writeFile(path, kSample);
        IniFile ini(path);
        ini.writeString(QStringLiteral("mp4box"), QStringLiteral("CATPARAMS"), QStringLiteral("-cat \"%s\""));
        ini.writeString(QStringLiteral("Config"), QStringLiteral("Nuevo"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("MYSQL"), QStringLiteral("Usuario"), QStringLiteral("norvik"));
        QByteArray expected = kSample;
        expected.replace("Formula= a=b \r\n", "Formula= a=b \r\nNuevo=1\r\n");
        expected += "CATPARAMS=-cat \"%s\"\r\n\r\n[MYSQL]\r\nUsuario=norvik\r\n";
        QCOMPARE(readFile(path), expected);
        QCOMPARE(ini.readString(QStringLiteral("MP4BOX"), QStringLiteral("CatParams")), QStringLiteral("-cat \"%s\""));
    }

    void writtenFileIsReadableByItsOwnerOnly()
    {
        IniFile ini(path);
        ini.writeString(QStringLiteral("MYSQL"), QStringLiteral("Password"), QStringLiteral("secreto"));
        QCOMPARE(modeOf(path), 0600);
        // An existing file readable by others is narrowed by the next write.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        QCOMPARE(modeOf(path), 0644);
        ini.writeString(QStringLiteral("MYSQL"), QStringLiteral("Password"), QStringLiteral("otro"));
        QCOMPARE(modeOf(path), 0600);
    }

    void writeInReadOnlyFolderFailsAndLeavesTheFile()
    {
        QTemporaryDir locked;
        const QString lockedPath = locked.filePath(QStringLiteral("cabina.ini"));
        writeFile(lockedPath, kSample);
        QVERIFY(QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        IniFile ini(lockedPath);
        {
            const WithoutPermissionOverride asOrdinaryUser;
            QVERIFY_THROWS_EXCEPTION(EInOutError, ini.writeInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 5));
        }
        QVERIFY(QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner));
        QCOMPARE(readFile(lockedPath), kSample);
        QCOMPARE(QDir(locked.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cabina.ini")});
    }

private:
    QTemporaryDir folder;
    QString path;
};

QTEST_MAIN(TestIniFile)
#include "test_IniFile.moc"
