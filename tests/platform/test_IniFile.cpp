// The INI file with the Windows profile rules, read and written key by key.

#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/WithoutPermissionOverride.h"
#include "core/Settings.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A counter of /proc/self/io: bytes this process read ("rchar") or wrote ("wchar") through system calls.
qint64 processIo(const char *counter)
{
    // The kernel makes up this text on each open, one "name: number" pair to a line, so two calls
    // give the traffic between them as a difference.
    QFile io(QStringLiteral("/proc/self/io"));
    // With -1 from both calls the difference is 0, which fails the lower bounds in
    // largeFileIsReadOnce instead of letting them pass unmeasured.
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // The colon is part of the match, so a counter whose name merely begins the same way is
        // not taken. "wchar: 512" yields 512.
        if (line.startsWith(QByteArray(counter) + ':'))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

// Masks off the file type and keeps the permission bits: a regular file with st_mode 0100644 gives
// 0644. A failed stat gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Most tests derive their expected bytes from this text with replace(), which does nothing when
// the searched line is absent. Whoever rewords a line here must adapt those calls too. The odd
// spacing, doubled quotes, closing backslash and second "=" each serve a row of reads_data.
const QByteArray kSample =
    "; ajustes de la cabina\r\n"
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

// Each test puts known bytes on disk with writeFile, drives IniFile or Settings over them, and
// compares either the value returned or the whole file byte for byte. The IniFile tests share one
// folder and one path, which init() clears, while the Settings tests work in a temporary
// application folder of their own. Tests that rely on denied permissions hold a
// WithoutPermissionOverride while they do so.
class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no row sees the file of
    // the one before.
    void init()
    {
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("prueba.ini"));
        // Removal needs write access to the folder, not to the file, so a file left unreadable by
        // a failed test goes too. The result is ignored because usually there is nothing to
        // remove.
        QFile::remove(path);
    }

    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("section and key in any case") << "CONFIG"
                                                     << "SEGUNDOS"
                                                     << "25";
        QTest::newRow("enclosing quotes removed") << "config"
                                                  << "Nombre"
                                                  << "Radio Uno";
        // The stored value is ""entre comillas"" with two quotes at each end; one pair goes and
        // the inner pair belongs to the value.
        QTest::newRow("one pair of quotes only") << "Config"
                                                 << "Doble"
                                                 << "\"entre comillas\"";
        // Backslashes are plain characters, even the one that ends the line, and %TEMP% is not
        // expanded.
        QTest::newRow("no escapes") << "Config"
                                    << "Ruta"
                                    << "C:\\Grabex\\%TEMP%\\";
        // The line is cut at the first "=" and the rest, " a=b ", loses its outer blanks only.
        QTest::newRow("text after the first =") << "Config"
                                                << "Formula"
                                                << "a=b";
        QTest::newRow("other section") << "mp4box"
                                       << "exepath"
                                       << "/usr/bin/mp4box";
        // The key exists in [Config], but a lookup stays within the section it was asked for.
        QTest::newRow("key of another section") << "MP4BOX"
                                                << "Segundos"
                                                << "(default)";
        QTest::newRow("missing section") << "MYSQL"
                                         << "Usuario"
                                         << "(default)";
    }
    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeFile(path, kSample);
        const IniFile ini(path);
        QCOMPARE(ini.readString(section, key, QStringLiteral("(default)")), expected);
        // The text "(default)" doubles as the sign that the key is absent, so no row may use it as
        // a stored value.
        QCOMPARE(ini.valueExists(section, key), expected != QStringLiteral("(default)"));
    }

    void missingFileReadsDefaults()
    {
        // Neither building the object nor reading through it needs the file to exist; both readers
        // fall back to what the caller passed.
        const IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), QStringLiteral("x")),
                 QStringLiteral("x"));
        QCOMPARE(ini.readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40), 40);
    }

    void garbageFileReadsDefaults()
    {
        QByteArray garbage;
        // 7919 is odd, so i * 7919 runs through all 256 remainders before repeating: the 4096
        // bytes hold every byte value 16 times, NUL and line ends included.
        for (int i = 0; i < 4096; ++i)
            garbage.append(char((i * 7919 + 13) % 256));
        // Without a "[" no line can open a section, so the lookup is bound to miss.
        garbage.replace('[', '{');
        writeFile(path, garbage);
        const IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), QStringLiteral("x")),
                 QStringLiteral("x"));
        QCOMPARE(ini.readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40), 40);
    }

    // The fallback of marginSeconds is 40. Only a value that is a whole number from end to end
    // counts: "25s" and "2.5" give 40, not 25 or 2.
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
        // The returned object owns the folder and deletes it when destroyed, so it has to stay in
        // a named variable until the setting has been read.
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
        // The whole line is written anew: the key takes the caller's spelling and the blanks
        // around "=" go, while the comment, the other keys and the section's own spelling stay.
        expected.replace("segundos = 25\r\n", "Segundos=60\r\n");
        QCOMPARE(readFile(path), expected);
        // The object that wrote must see its own change, again without regard to case.
        QCOMPARE(ini.readInteger(QStringLiteral("config"), QStringLiteral("segundos"), 40), 60);
    }

    void writeAddsKeysAndSections()
    {
        writeFile(path, kSample);
        IniFile ini(path);
        // On reading, this value keeps its last quote: it begins with "-", so the quotes do not
        // enclose it.
        ini.writeString(QStringLiteral("mp4box"), QStringLiteral("CATPARAMS"), QStringLiteral("-cat \"%s\""));
        ini.writeString(QStringLiteral("Config"), QStringLiteral("Nuevo"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("MYSQL"), QStringLiteral("Usuario"), QStringLiteral("norvik"));
        QByteArray expected = kSample;
        // A new key goes below the last filled line of its section, ahead of the blank line that
        // separates it from [MP4BOX].
        expected.replace("Formula= a=b \r\n", "Formula= a=b \r\nNuevo=1\r\n");
        // [MP4BOX] ends the file, so its new key lands at the end; a new section follows after one
        // blank line.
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
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Proves the starting point; otherwise the last comparison could pass on a file that had
        // stayed at 0600.
        QCOMPARE(modeOf(path), 0644);
        // The value has to differ from the first one, since writing an unchanged value does not
        // touch the file.
        ini.writeString(QStringLiteral("MYSQL"), QStringLiteral("Password"), QStringLiteral("otro"));
        QCOMPARE(modeOf(path), 0600);
    }

    // The file is rewritten where the folder takes no new file; nothing else appears in the folder and the
    // copy of the old contents kept meanwhile is gone afterwards.
    void writeInReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("fileWritable");
        QTest::newRow("writable file: rewritten in place") << true;
        QTest::newRow("read-only file: refused") << false;
    }
    void writeInReadOnlyFolder()
    {
        QFETCH(bool, fileWritable);
        QTemporaryDir locked;
        // Stands in as the temporary folder during the write, so that a copy left behind can be
        // found without sifting through the system's own folder.
        QTemporaryDir privateTemp;
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
        const QString lockedPath = locked.filePath(QStringLiteral("cabina.ini"));
        // The file must be in place before the folder is locked below; afterwards nothing can be
        // created there.
        writeFile(lockedPath, kSample);
        if (!fileWritable)
            QVERIFY(QFile::setPermissions(lockedPath, QFileDevice::ReadOwner));
        // Mode 0500 lets existing files be opened but forbids creating, renaming or deleting
        // entries, so replacing the file through a new one beside it cannot work.
        QVERIFY(QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        IniFile ini(lockedPath);
        bool refused = false;
        {
            // Permission bits do not hold back root. The block ends the guard's life right after
            // the write, before the folder is opened up again.
            const WithoutPermissionOverride asOrdinaryUser;
            try {
                ini.writeInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 5);
            } catch (const EInOutError &) {
                refused = true;
            }
        }
        // Environment and folder are put back ahead of the comparisons, because a failing
        // comparison returns at once.
        qputenv("TMPDIR", savedTemp);
        // QTemporaryDir can delete its contents only if the folder is writable again.
        QVERIFY(QFile::setPermissions(locked.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(refused, !fileWritable);
        QByteArray expected = kSample;
        if (fileWritable)
            expected.replace("segundos = 25", "Segundos=5");
        // In the refused row expected is still the untouched sample, so a half-done write would
        // show here.
        QCOMPARE(readFile(lockedPath), expected);
        // Hidden files are listed as well, since temporary files often have names starting with a
        // dot.
        QCOMPARE(QDir(locked.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cabina.ini")});
        QCOMPARE(QDir(privateTemp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Every byte the program does not change is kept; values read as UTF-8 when valid, as Windows-1252
    // otherwise; a written value takes the encoding of the file.
    void bytesKept_data()
    {
        // Each row writes key=value into [CONFIG] of original, compares the file with expected,
        // then reads otherKey, which may be the key just written or a neighbour that had to
        // survive.
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("otherKey");
        QTest::addColumn<QString>("otherValue");

        // 0xe1, 0x80 and 0xfa are á, € and ú in Windows-1252. The € tells that code page from
        // Latin-1, where 0x80 is a control character, and 0xe1 followed by "g" is not valid UTF-8.
        const QByteArray ansi =
            "[CONFIG]\r\nSegundos=25\r\nFooterText=Pie de p\xe1gina \x80 100\r\n"
            "[MP4BOX]\r\nEXEPATH=/opt/M\xfasica\r\n";
        QTest::newRow("Windows-1252, number changed") << ansi << "Segundos"
                                                      << "60" << QByteArray(ansi).replace("Segundos=25", "Segundos=60")
                                                      << "EXEPATH" << QStringLiteral("/opt/Música");
        QTest::newRow("Windows-1252, accented value written in Windows-1252")
            << ansi << "FooterText" << QStringLiteral("Canción €")
            << QByteArray(ansi).replace("Pie de p\xe1gina \x80 100", "Canci\xf3n \x80") << "EXEPATH"
            << QStringLiteral("/opt/Música");
        // Only the new value becomes UTF-8, three bytes to each character. EXEPATH keeps its 0xfa,
        // so the file as a whole is not valid UTF-8 and the encoding has to be judged value by
        // value when reading.
        QTest::newRow("Windows-1252, text beyond the code page written in UTF-8")
            << ansi << "FooterText" << QStringLiteral("ラジオ")
            << QByteArray(ansi).replace("Pie de p\xe1gina \x80 100", "\xe3\x83\xa9\xe3\x82\xb8\xe3\x82\xaa")
            << "FooterText" << QStringLiteral("ラジオ");

        // The three mark bytes stand directly before "[CONFIG]" and must not keep that line from
        // being seen as a section.
        const QByteArray utf8 = "\xef\xbb\xbf[CONFIG]\nFooterText=Pie de p\xc3\xa1gina\n";
        QTest::newRow("UTF-8 with byte-order mark and LF lines")
            << utf8 << "Segundos"
            << "30" << QByteArray(utf8).replace("gina\n", "gina\nSegundos=30\n") << "FooterText"
            << QStringLiteral("Pie de página");
        QTest::newRow("UTF-8, accented value written in UTF-8")
            << utf8 << "FooterText" << QStringLiteral("Canción")
            << QByteArray(utf8).replace("Pie de p\xc3\xa1gina", "Canci\xc3\xb3n") << "FooterText"
            << QStringLiteral("Canción");

        // Same sequence as in garbageFileReadsDefaults. Each LF in it follows a byte 27, never a
        // CR, and the last byte is 30. The binary thus ends in an open line: in the row that adds
        // a section the first "\n" closes that line and the second makes the blank one.
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919 + 13) % 256));
        binary.replace('[', '{');
        // The key sits between two copies of the binary, so damage before or after the changed
        // line would show.
        const QByteArray withSection = binary + "\r\n[CONFIG]\r\nSegundos=25\r\n" + binary;
        QTest::newRow("binary data around the section")
            << withSection << "Segundos"
            << "40" << QByteArray(withSection).replace("Segundos=25", "Segundos=40") << "Segundos"
            << "40";
        // Its first line end is a bare LF, so the added lines take that.
        QTest::newRow("binary file, section added") << binary << "Segundos"
                                                    << "40" << binary + "\n\n[CONFIG]\nSegundos=40\n"
                                                    << "Segundos"
                                                    << "40";

        // The old last line receives the line end it lacked and the new one goes without, so the
        // file still ends in an open line.
        const QByteArray noFinalLineEnd = "[CONFIG]\r\nSegundos=25";
        QTest::newRow("no line end after the last line")
            << noFinalLineEnd << "FooterText"
            << "x" << QByteArray("[CONFIG]\r\nSegundos=25\r\nFooterText=x") << "Segundos"
            << "25";
    }
    void bytesKept()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        QFETCH(QString, otherKey);
        QFETCH(QString, otherValue);
        writeFile(path, original);
        IniFile ini(path);
        // EXEPATH is the one otherKey outside [CONFIG]; a row reading another key of another
        // section needs this choice extended.
        const QString section =
            otherKey == QStringLiteral("EXEPATH") ? QStringLiteral("MP4BOX") : QStringLiteral("CONFIG");
        ini.writeString(QStringLiteral("CONFIG"), key, value);
        QCOMPARE(readFile(path), expected);
        QCOMPARE(ini.readString(QStringLiteral("CONFIG"), key), value);
        // Reads through a second object, so the value cannot come from something only the writing
        // object remembers.
        QCOMPARE(IniFile(path).readString(section, otherKey), otherValue);
    }

    // A file that exists but cannot be read is an error: not empty settings that a write would replace.
    void unreadableFileIsAnError()
    {
        writeFile(path, kSample);
        // Mode 0200 would still allow writing, so a refused write must stem from the failed read
        // of the old contents.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Opening is not an error in itself; the exception comes from the first access.
        IniFile ini(path);
        const WithoutPermissionOverride asOrdinaryUser;
        QVERIFY_THROWS_EXCEPTION(EInOutError, ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Segundos")));
        QVERIFY_THROWS_EXCEPTION(EInOutError,
                                 ini.writeInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(path), kSample);
    }

    void unreadableFileMessageNamesIt()
    {
        const auto appDir = TestEnvironment::useTemporaryAppDir();
        writeFile(AppContext::iniPath(), kSample);
        QVERIFY(QFile::setPermissions(AppContext::iniPath(), QFileDevice::WriteOwner));
        const WithoutPermissionOverride asOrdinaryUser;
        // Caught by hand because the text matters here, not only the type.
        try {
            Settings::setMarginSeconds(12);
            QFAIL("the write was not refused");
        } catch (const EInOutError &error) {
            QVERIFY2(error.message().contains(AppContext::iniPath()), qPrintable(error.message()));
            // Although the call was a write, the message must speak of reading, the step that
            // failed.
            QVERIFY2(error.message().startsWith(QStringLiteral("No se pudo leer")), qPrintable(error.message()));
        }
    }

    // A file changed by someone else is read again; one the program did not change is not.
    void changeOnDiskIsSeen()
    {
        writeFile(path, "[CONFIG]\r\nSegundos=25\r\n");
        const IniFile ini(path);
        QCOMPARE(ini.readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40), 25);
        // The new text is exactly as long as the old one, so a check of the file size alone would
        // miss the change.
        writeFile(path, "[CONFIG]\r\nSegundos=26\r\n");
        QCOMPARE(ini.readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40), 26);
        // Once the file is gone the caller's default must return, not the 26 read last.
        QFile::remove(path);
        QCOMPARE(ini.readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 40), 40);
    }

    // A large file is read from disk once, however often it is read; a write of an unchanged value
    // touches nothing, and a changed one writes the file once.
    void largeFileIsReadOnce()
    {
        QByteArray big;
        const QByteArray filler = "Clave=un valor de relleno para hacer crecer el archivo de configuracion\r\n";
        big.reserve(8 * 1024 * 1024 + 1024);
        for (int section = 0; big.size() < 8 * 1024 * 1024; ++section) {
            big += "[RELLENO" + QByteArray::number(section) + "]\r\n";
            for (int i = 0; i < 100; ++i)
                big += filler;
        }
        // The wanted section comes after 8 MiB of filler, so finding it means getting through the
        // whole file.
        big += "[CONFIG]\r\nSegundos=25\r\n";
        writeFile(path, big);

        const qint64 readBefore = processIo("rchar");
        // 100 lookups, each with an object of its own, one half hitting and the other missing.
        // Reading the file each time would cost about 800 MiB, so the contents must be kept beyond
        // the life of a single IniFile.
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(IniFile(path).readInteger(QStringLiteral("config"), QStringLiteral("SEGUNDOS"), 40), 25);
            QVERIFY(!IniFile(path).valueExists(QStringLiteral("MYSQL"), QStringLiteral("Usuario")));
        }
        const qint64 readBytes = processIo("rchar") - readBefore;
        // The lower bound proves that the reading was counted at all; the 1 MiB on top leaves room
        // for small reads such as those of /proc/self/io, but not for a second pass.
        QVERIFY2(readBytes >= big.size() && readBytes < big.size() + 1024 * 1024,
                 qPrintable(QString::number(readBytes)));

        const qint64 writtenBefore = processIo("wchar");
        IniFile(path).writeInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 25);
        // An exact match is possible because reading the counter writes nothing. Any output
        // between the two readings, even a log line, would break it.
        QCOMPARE(processIo("wchar"), writtenBefore);
        IniFile(path).writeInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), 26);
        const qint64 written = processIo("wchar") - writtenBefore;
        // Less than two file sizes: a backup copy written along with the file would go over the
        // limit.
        QVERIFY2(written >= big.size() && written < big.size() + 1024 * 1024, qPrintable(QString::number(written)));
        QCOMPARE(readFile(path), QByteArray(big).replace("Segundos=25", "Segundos=26"));
    }

private:
    QTemporaryDir folder;
    // Set by init(); empty until then.
    QString path;
};

// The moc output is included below because a Q_OBJECT class declared in a .cpp file needs its
// meta-object code in the same unit.
QTEST_MAIN(TestIniFile)
#include "test_IniFile.moc"
