// Reading and unpacking 7z archives: which entry paths are taken, archives made by 7-Zip, hostile and
// broken archives, through the program's Extrae7z and ListaArchivos7z.

#include "common/TestArchives.h"
#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestPrompts.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/SevenZipArchive.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The message with which ExtraeArchivo7z refuses the archive; empty when it unpacked it.
QString extractionError(const QString &archive, const QString &destination)
{
    // Only EInOutError is turned into text; another type of exception passes through and fails the
    // calling test.
    try {
        ExtraeArchivo7z(archive, destination);
    } catch (const EInOutError &refused) {
        return refused.message();
    }
    return {};
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

}  // namespace

// The same archives are tried at several levels. SevenZipArchive::extract skips bad entries and
// reports them, ExtraeArchivo7z and ListaArchivos7z throw, and Extrae7z turns a failure into an
// error prompt and an empty list. Archives are built with Escribe7z, which can store hostile
// names, or once with the 7zz program, and each test unpacks inside a temporary folder of its own.
class TestSevenZipArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Kept in a member for the whole run, because the folder is deleted with its owner and the
    // limits of the bomb test are written to the INI file.
    void initTestCase() { appDir = TestEnvironment::useTemporaryAppDir(); }

    // Installed anew for each test and each row, so the prompts counted are those of the current
    // row.
    void init() { prompts = TestPrompts::install(); }

    void safeRelativePath_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("ruta");  // empty: refused
        QTest::newRow("plain file") << "a.txt"
                                    << "a.txt";
        QTest::newRow("subfolder") << "sub/más hondo/c.bin"
                                   << "sub/más hondo/c.bin";
        QTest::newRow("backslashes of Windows") << "sub\\b.txt"
                                                << "sub/b.txt";
        // Single dots and empty steps are dropped, leaving "sub" and "b.txt".
        QTest::newRow("dot steps and doubled slashes") << "./sub//./b.txt"
                                                       << "sub/b.txt";
        // Two dots are refused only as a complete step, not as part of a name.
        QTest::newRow("dots inside a name") << "sub/..a../b..txt"
                                            << "sub/..a../b..txt";
        QTest::newRow("parent folder") << "../evil.txt"
                                       << "";
        QTest::newRow("climb in the middle") << "sub/../../evil.txt"
                                             << "";
        // The path would end up inside the folder, yet any ".." step is enough for refusal;
        // nothing is resolved.
        QTest::newRow("climb that comes back") << "sub/../evil.txt"
                                               << "";
        QTest::newRow("backslash climb") << "..\\evil.txt"
                                         << "";
        QTest::newRow("absolute") << "/etc/evil.txt"
                                  << "";
        QTest::newRow("absolute with backslash") << "\\evil.txt"
                                                 << "";
        QTest::newRow("drive letter") << "C:\\evil.txt"
                                      << "";
        // Without a slash after the colon Windows takes the path from the current folder of that
        // drive, so looking for a leading slash would not catch it.
        QTest::newRow("drive-relative") << "C:evil.txt"
                                        << "";
        // Once the dot steps are dropped no name is left, which ends like the empty entry.
        QTest::newRow("only dots") << "./."
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void safeRelativePath()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, ruta);
        QCOMPARE(SevenZipArchive::safeRelativePath(entrada), ruta);
    }

    // The extractor goes on past a refused entry and tells which it refused.
    void extractReportsRefusedEntries()
    {
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("hostil.7z"));
        QVERIFY(Escribe7z(archive, {{QStringLiteral("bueno.txt"), "bueno"},
                                    {QStringLiteral("../evil.txt"), "evil"},
                                    {QStringLiteral("sub/dentro.txt"), "dentro"}}));
        // The closing slash matters to the expected lists, which are formed as destination plus
        // entry name.
        const QString destination = work.filePath(QStringLiteral("destino/"));
        SevenZipArchive::Extraction extraction;
        SevenZipArchive::extract(archive, destination, extraction, {1024 * 1024, 100});
        // Written files are listed in archive order, with the entry after the refused one
        // included.
        QCOMPARE(extraction.written, QStringList({destination + QStringLiteral("bueno.txt"),
                                                  destination + QStringLiteral("sub/dentro.txt")}));
        QCOMPARE(extraction.refused, QStringList{QStringLiteral("../evil.txt")});
        QCOMPARE(extraction.unwritable, QStringList());
        QCOMPARE(readFile(destination + QStringLiteral("sub/dentro.txt")), QByteArray("dentro"));
        // "../evil.txt" taken from destino/ would land here, in the work folder.
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("evil.txt"))));
        // Listing is stricter than extracting: a single bad name refuses the whole archive.
        QVERIFY_THROWS_EXCEPTION(EInOutError, SevenZipArchive::fileEntries(archive));
    }

    void extrae7zOfA7zzArchive()
    {
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("fuente"));
        // The length 3 is given because the bytes start with a NUL, which would otherwise end the
        // text at once. The "\r\n" would reveal any conversion of line ends.
        const QMap<QString, QByteArray> files{
            {QStringLiteral("raiz.txt"), "raiz\r\n"},
            {QStringLiteral("sub/b.txt"), "bbb"},
            {QStringLiteral("sub/más hondo/c.bin"), QByteArray(100000, '\x5a') + QByteArray("\x00\x01\xff", 3)},
        };
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(source + QLatin1Char('/') + it.key(), it.value());
        // An empty folder is packed too, but the expected lists name files only.
        QVERIFY(QDir().mkpath(source + QStringLiteral("/sub/vacía")));
        const QString archive = work.filePath(QStringLiteral("paquete.7z"));
        QProcess zip;
        // Run from the source folder so that the stored names are relative, such as "sub/b.txt".
        zip.setWorkingDirectory(source);
        // Needs the 7zz program on the search path; without it the next check fails.
        zip.start(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-bd"), archive,
                                          QStringLiteral("raiz.txt"), QStringLiteral("sub")});
        QVERIFY2(zip.waitForFinished(-1) && zip.exitCode() == 0, zip.readAllStandardError().constData());

        const QString destination = work.filePath(QStringLiteral("destino"));
        const QStringList extracted = Extrae7z(archive, destination);
        QVERIFY(prompts->shown.isEmpty());
        // No override cursor may be left behind, here or on the failing path tested below.
        QVERIFY(!QGuiApplication::overrideCursor());
        QStringList expected;
        for (const QString &name : files.keys())
            expected << destination + QLatin1Char('/') + name;
        // Sorted on both sides, since 7zz decides the order of the entries.
        QCOMPARE(sorted(extracted), sorted(expected));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QCOMPARE(readFile(destination + QLatin1Char('/') + it.key()), it.value());
        // Compared unsorted: listing must name the same paths in the same order as unpacking.
        QCOMPARE(ListaArchivos7z(archive, destination), extracted);
        // With an empty destination the bare entry names come back, without a leading slash.
        QCOMPARE(sorted(ListaArchivos7z(archive, QString())), sorted(files.keys()));
    }

    void extrae7zRefusesEntriesOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("fuera");  // where the hostile entry would land, relative to the work folder
        QTest::newRow("parent folder") << "../evil.txt"
                                       << "evil.txt";
        QTest::newRow("deeper climb") << "sub/../../evil.txt"
                                      << "evil.txt";
        QTest::newRow("backslash climb") << "..\\evil.txt"
                                         << "evil.txt";
        // The absolute path of the work folder is known only at run time, so the test fills in the
        // marker.
        QTest::newRow("absolute") << "@WORK@/absoluto.txt"
                                  << "absoluto.txt";
        // This name has no climb in it and looks harmless as text; only the link on disk leads
        // outside.
        QTest::newRow("through a link") << "enlace/evil.txt"
                                        << "afuera/evil.txt";
    }
    void extrae7zRefusesEntriesOutsideTheFolder()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, fuera);
        QTemporaryDir work;
        entrada.replace(QStringLiteral("@WORK@"), work.path());
        const QString destination = work.filePath(QStringLiteral("destino"));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("afuera"))));
        QVERIFY(QDir().mkpath(destination));
        // Made for every row, though only the last one goes through it. The link lies in destino
        // and points to its sibling afuera.
        QVERIFY(QFile::link(work.filePath(QStringLiteral("afuera")), destination + QStringLiteral("/enlace")));
        const QString archive = work.filePath(QStringLiteral("hostil.7z"));
        // The hostile entry comes last, after two good ones, and still the call must report no
        // file as extracted.
        QVERIFY(Escribe7z(
            archive,
            {{QStringLiteral("bueno.txt"), "bueno"}, {QStringLiteral("sub/dentro.txt"), "dentro"}, {entrada, "evil"}}));

        QCOMPARE(Extrae7z(archive, destination), QStringList());
        QVERIFY(!QFileInfo::exists(work.filePath(fuera)));
        QCOMPARE(prompts->texts(), QStringList{QStringLiteral(" No fue posible extraer los archivos.")});
        QCOMPARE(prompts->shown.constFirst().icon, int(Prompts::Icon::Error));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void listaArchivos7zRefusesHostileNames()
    {
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("hostil.7z"));
        QVERIFY(Escribe7z(archive, {{QStringLiteral("bueno.txt"), "bueno"}, {QStringLiteral("../evil.txt"), "evil"}}));
        // Listing throws to its caller, whereas Extrae7z reports by prompt.
        QVERIFY_THROWS_EXCEPTION(EInOutError, ListaArchivos7z(archive, work.path()));
    }

    void extrae7zOfABrokenFile()
    {
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("roto.7z"));
        writeFile(archive, "esto no es un archivo 7z");
        QCOMPARE(Extrae7z(archive, work.filePath(QStringLiteral("destino"))), QStringList());
        // A file that is no archive gives the user the same message as a hostile one.
        QCOMPARE(prompts->texts(), QStringList{QStringLiteral(" No fue posible extraer los archivos.")});
        QVERIFY_THROWS_EXCEPTION(EInOutError, ListaArchivos7z(archive, QString()));
    }

    // A small archive that unpacks to far more than it weighs, against the limits of the INI file.
    void extraeArchivo7zRefusesABomb_data()
    {
        QTest::addColumn<QString>("clave");  // a limit of [ACTUALIZACIONES] set for the row, or empty
        QTest::addColumn<int>("valor");
        QTest::addColumn<QString>("motivo");
        // With no key set, the limit that applies is a growth of 200 times the archive's size.
        QTest::newRow("default limits") << QString() << 0 << "crece más de 200 veces su tamaño";
        // The key counts in units of 1024 * 1024, so 1 appears in the message as 1048576 bytes.
        QTest::newRow("total") << "ExpansionMaximaMB" << 1 << "excede el máximo de 1048576 bytes";
        QTest::newRow("ratio") << "ProporcionMaxima" << 2 << "crece más de 2 veces su tamaño";
    }
    void extraeArchivo7zRefusesABomb()
    {
        QFETCH(QString, clave);
        QFETCH(int, valor);
        QFETCH(QString, motivo);
        IniFile ini(AppContext::iniPath());
        // The INI file outlives the row, so a limit set by an earlier one has to be cleared. An
        // empty value counts as unset, which the first row relies on.
        for (const char *key : {"ExpansionMaximaMB", "ProporcionMaxima"})
            ini.writeString(QStringLiteral("ACTUALIZACIONES"), QString::fromLatin1(key), QString());
        if (!clave.isEmpty())
            ini.writeInteger(QStringLiteral("ACTUALIZACIONES"), clave, valor);
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("bomba.7z"));
        QVERIFY(Escribe7z(archive, {{QStringLiteral("primero.txt"), "primero"},
                                    {QStringLiteral("ceros.bin"), QByteArray(40 * 1024 * 1024, '\0')},
                                    {QStringLiteral("sub/despues.bin"), QByteArray(40 * 1024 * 1024, '\0')}}));
        // Makes sure that the data is a bomb: 80 MiB from less than 100 KiB is a growth of over
        // 819 times, beyond every ratio used here.
        QVERIFY(QFileInfo(archive).size() < 100 * 1024);
        const QString destination = work.filePath(QStringLiteral("destino"));
        const QString error = extractionError(archive, destination);
        // The message must give both the limit that was hit and the archive's path.
        QVERIFY2(error.contains(motivo) && error.contains(archive), qPrintable(error));
        // What was unpacked before the limit was reached is gone again.
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void repeatedEntriesAreRefused_data()
    {
        QTest::addColumn<QString>("segunda");
        QTest::newRow("same name") << "programa.bin";
        // Names are compared without regard to case, even where the file system would keep two
        // separate files.
        QTest::newRow("same name, other case") << "PROGRAMA.bin";
        // The comparison uses the tidied path, in which "./programa.bin" and "programa.bin" are
        // one.
        QTest::newRow("same name through a dot step") << "./programa.bin";
    }
    // Two entries for one file: the second would replace the first and, installed, its backup as well.
    void repeatedEntriesAreRefused()
    {
        QFETCH(QString, segunda);
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("repetido.7z"));
        // Another entry stands between the two, so comparing neighbours only would not find the
        // repetition.
        QVERIFY(Escribe7z(
            archive,
            {{QStringLiteral("programa.bin"), "primero"}, {QStringLiteral("otro.bin"), "otro"}, {segunda, "segundo"}}));
        QVERIFY_THROWS_EXCEPTION(EInOutError, ListaArchivos7z(archive, QString()));
        const QString destination = work.filePath(QStringLiteral("destino"));
        QVERIFY_THROWS_EXCEPTION(EInOutError, ExtraeArchivo7z(archive, destination));
        // The list is also empty when the folder was never created, so the check holds whether the
        // refusal came before or after that step.
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void truncatedArchiveSaysSo_data()
    {
        QTest::addColumn<double>("parte");  // how much of the archive is left
        QTest::newRow("half") << 0.5;
        // A 7z file has its directory of entries at the end, so even a cut of 2 percent takes away
        // what is needed to read the rest.
        QTest::newRow("all but the last bytes") << 0.98;
    }
    void truncatedArchiveSaysSo()
    {
        QFETCH(double, parte);
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("truncado.7z"));
        QByteArray noise(300 * 1024, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 253);
        QVERIFY(
            Escribe7z(archive, {{QStringLiteral("uno.bin"), noise}, {QStringLiteral("dos.bin"), noise.left(1000)}}));
        QFile file(archive);
        QVERIFY(file.resize(qint64(file.size() * parte)));
        const QString destination = work.filePath(QStringLiteral("destino"));
        const QString error = extractionError(archive, destination);
        // The fixed words around the path come to 38 characters, so a length of more than path
        // plus 40 means that a reason follows the colon.
        QVERIFY2(error.startsWith(QStringLiteral("El archivo %1 está incompleto o dañado: ").arg(archive))
                     && error.size() > archive.size() + 40,
                 qPrintable(error));
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

private:
    std::unique_ptr<QTemporaryDir> appDir;
    // Set by init() before each test; this class never deletes it.
    TestPrompts *prompts = nullptr;
};

QTEST_MAIN(TestSevenZipArchive)
#include "test_SevenZipArchive.moc"
