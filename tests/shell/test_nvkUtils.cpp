// Folders, version data, wait cursor, 7z extraction, launchers, file enumeration and main-thread calls.

#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "shell/NvkStrings.h"
#include "shell/nvkUtils.h"
#include "support/NvkProgress.h"
#include "support/nvkDebugUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QHostInfo>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// Missing parent folders are made first, so callers can pass nested names such as
// sub/deeper/q.M4a. Existing content is replaced. A failed open marks the test as failed but
// returns from this helper alone, so the calling test goes on. The data is flushed when the QFile
// goes out of scope, so the file is complete on return.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

// An empty array stands both for an empty file and for one that cannot be opened, so comparing
// with non-empty content also fails when the file is missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 7z archive written entry by entry with libarchive, so that names 7-Zip would refuse can be stored.
void write7z(const QString &path, const QList<QPair<QString, QByteArray>> &files)
{
    // QCOMPARE leaves the function on a mismatch; the deleter frees the writer on those early
    // exits as well as at the end.
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    QCOMPARE(archive_write_set_format_7zip(writer.get()), ARCHIVE_OK);
    QCOMPARE(archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const auto &[name, data] : files) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
        // The name is stored as given, with no normalising, which is what lets a test store
        // ../evil.txt or a name with a backslash.
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size belongs to the entry header and has to be set before it is written: libarchive
        // accepts no more data for an entry than its header declared.
        archive_entry_set_size(entry.get(), data.size());
        QCOMPARE(archive_write_header(writer.get(), entry.get()), ARCHIVE_OK);
        QCOMPARE(archive_write_data(writer.get(), data.constData(), size_t(data.size())), la_ssize_t(data.size()));
    }
    // A 7z file keeps its table of entries at the end, so the archive is readable after a
    // successful close and not before.
    QCOMPARE(archive_write_close(writer.get()), ARCHIVE_OK);
}

// Works on its own copy. Both sides of a comparison go through it, so the order in which files are
// found does not matter while a missing or doubled name still shows.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

}  // namespace

// Qt Test runs the private slots in the order written, with initTestCase() once at the start and
// init() before each test function and each data row. The tests share process-wide state: the
// environment that points into home, the stack of override cursors, debug mode and the INI file. A
// test that changes one of the last three puts it back at its end, because later tests check for a
// clean start, such as no override cursor after an extraction.
class TestNvkUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Desktop and temporary folders of the user land in the test's own folder.
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("TMPDIR", QFile::encodeName(home.filePath(QStringLiteral("tmp"))));
        // Later QTemporaryDir objects are created below TMPDIR and are invalid when that folder
        // does not exist. The home folder itself was made earlier, so it lies outside its own tmp.
        QDir().mkpath(home.filePath(QStringLiteral("tmp")));
        // Qt looks up the desktop folder in user-dirs.dirs below XDG_CONFIG_HOME. With these
        // variables left set, the configuration of the account running the test could name another
        // folder than home/Desktop, which carpetas() and creaAccesoDirecto() expect.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DESKTOP_DIR");
        // Kept in a member because a QTemporaryDir deletes its folder when destroyed, and
        // carpetaTemporal() still needs the INI path later.
        appDir = TestEnvironment::useTemporaryAppDir();
    }

    // Several tests compare the complete list of prompts shown, so each one needs a recorder
    // without entries from the test before.
    void init() { prompts = TestPrompts::install(); }

    // Follows the nesting depth: two CursorEspera() calls need two RestauraCursor() calls, so
    // after the first restore the wait cursor is still there, and after the second the cursor
    // shown before returns.
    void cursorEsperaNesting()
    {
        // An override cursor left over from elsewhere would make the shapes compared below
        // meaningless.
        QVERIFY(!QGuiApplication::overrideCursor());
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);  // the cursor shown before
        CursorEspera();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        CursorEspera();
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // An unbalanced restore leaves the cursor of others alone, and the depth stays at 0.
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Had the extra restore taken the depth to -1, this call would merely bring it back to 0
        // and could leave the cross cursor in place.
        CursorEspera();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Takes off the cross cursor this test put on; the extraction tests verify that no
        // override cursor is left.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The progress window has the mouse while it exists: the wait cursor leaves it alone.
    void cursorEsperaWhileProgressWindowExists()
    {
        {
            // The inner block sets the lifetime of the progress window: it exists from here to the
            // closing brace, and the check after the block relies on it being gone.
            const ProgressScope progress(3, QStringLiteral("Trabajando"));
            QVERIFY(ProgressWindowExists());
            CursorEspera();
            QVERIFY(!QGuiApplication::overrideCursor());
            RestauraCursor();
            QVERIFY(!QGuiApplication::overrideCursor());
        }
        QVERIFY(!ProgressWindowExists());
        // The pair made while the window existed must leave no trace in the count, so one call
        // shows the wait cursor and one restore removes it.
        CursorEspera();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        RestauraCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The closing slash is part of the result: creaAccesoDirecto() appends a file name directly to
    // the desktop folder. The two keys are joined with backslashes and have none at the end.
    void carpetas()
    {
        QCOMPARE(CarpetaEscritorio(), home.path() + QStringLiteral("/Desktop/"));
        QCOMPARE(ClaveNorvik(), QStringLiteral("NORVIK\\FIDELOS"));
        QCOMPARE(ClaveConfVisual(), QStringLiteral("NORVIK\\FIDELOS\\CONFVISUAL"));
    }

    // Walks through the choice of folder one condition at a time. The INI entries are written
    // first and stay the same; debug mode and the existence of the two folders then change step by
    // step, so each comparison differs from the one before by a single cause.
    void carpetaTemporal()
    {
        // Product name and major version are joined without a separator: with a major version of 5
        // the folder would be tmp/FIDELOS5/.
        const QString subfolder = NombreProducto() + VersionMayor() + QLatin1Char('/');
        const QString ordinary = home.filePath(QStringLiteral("tmp/")) + subfolder;
        QCOMPARE(CarpetaTemporal(), ordinary);
        // The test made tmp and nothing below it, so the product's subfolder has to come from the
        // call itself.
        QVERIFY(QFileInfo(ordinary).isDir());

        // In debug mode the developers' folders of the INI file win when they exist.
        IniFile ini(AppContext::iniPath());
        const QString primary = home.filePath(QStringLiteral("primario"));
        const QString secondary = home.filePath(QStringLiteral("secundario"));
        ini.writeString(QStringLiteral("DEBUG"), QStringLiteral("TempPrimario"), primary);
        ini.writeString(QStringLiteral("DEBUG"), QStringLiteral("TempSecundario"), secondary);
        QCOMPARE(CarpetaTemporal(), ordinary);  // not in debug mode
        SetDebugMode(true);
        QCOMPARE(CarpetaTemporal(), ordinary);  // neither folder exists
        QVERIFY(QDir().mkpath(secondary));
        // The primary folder is named in the INI file but does not exist, so the choice falls to
        // the secondary one. Neither of the two is created on demand; the product's subfolder
        // inside the chosen one is.
        QCOMPARE(CarpetaTemporal(), secondary + QLatin1Char('/') + subfolder);
        QVERIFY(QDir().mkpath(primary));
        // With both folders present the primary one wins, although the secondary was already in
        // use a moment ago.
        QCOMPARE(CarpetaTemporal(), primary + QLatin1Char('/') + subfolder);
        QVERIFY(QFileInfo(primary + QLatin1Char('/') + subfolder).isDir());
        // Debug mode and the INI file outlast this test, so both are put back for the ones that
        // follow.
        SetDebugMode(false);
        QFile::remove(AppContext::iniPath());
    }

    // Checks the form of the version and not its value, so a new release does not break the test:
    // four groups of digits such as 5.2.0.17.
    void versiones()
    {
        QCOMPARE(NombreProducto(), QStringLiteral("FIDELOS"));
        QVERIFY(SoloDigitos(VersionMayor()));
        const QRegularExpression dotted(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
        QVERIFY2(dotted.match(VersionPrograma()).hasMatch(), qPrintable(VersionPrograma()));
        // The test executable carries the program's version data; a plain file has none.
        QCOMPARE(VersionArchivo(QCoreApplication::applicationFilePath()), VersionPrograma());
        const QString plain = home.filePath(QStringLiteral("plain.txt"));
        // The text contains something that looks like a version, so a reader that just searched
        // the bytes for digits and dots would be caught. Both this file and a missing one give an
        // empty string and no exception.
        writeFile(plain, "FIDELOS 1.2.3.4 is not a version resource\n");
        QCOMPARE(VersionArchivo(plain), QString());
        QCOMPARE(VersionArchivo(home.filePath(QStringLiteral("missing.bin"))), QString());
    }

    // The result depends on the machine, so there is no fixed expected value: the address is
    // compared with a fresh lookup of the local host name.
    void direccionIP()
    {
        const QString ip = DireccionIP();
        if (ip == QStringLiteral("Error al obtener la IP de la PC"))
            return;  // the host name has no IPv4 address here: the failure text is the answer
        // Text that is not an address leaves a null QHostAddress, whose protocol is not IPv4, so
        // the next check also rejects malformed results.
        const QHostAddress address(ip);
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(QHostInfo::fromName(QHostInfo::localHostName()).addresses().contains(address));
    }

    // Compares with what Qt reports for the adapters of the machine. Three outcomes are accepted:
    // an empty text, an all-zero address, or the address of one of the adapters, the first two
    // under conditions of their own.
    void direccionMAC()
    {
        QStringList addresses;
        // Qt writes addresses with colons, the function under test with hyphens in capitals; both
        // have to look alike before they are compared.
        for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces())
            addresses << adapter.hardwareAddress().toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        const QString mac = DireccionMAC();
        // A full address has 17 characters, six pairs of digits and five hyphens. An empty result
        // is right just when no adapter has one of that length.
        if (mac.isEmpty()) {
            for (const QString &address : addresses)
                QVERIFY(address.size() != 17);
            return;
        }
        QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch(),
                 qPrintable(mac));
        QVERIFY(addresses.contains(mac));
        // The all-zero address, usual for a loopback adapter, is a last resort: it is accepted
        // when no adapter has a different full-length address.
        if (mac == QStringLiteral("00-00-00-00-00-00")) {
            for (const QString &address : addresses)
                QVERIFY(address.size() != 17 || address == mac);
        }
    }

    // One form with a child of each kind shows which treatment a widget gets: text and number
    // editors become read-only, the combo box and push button are disabled, and the grid loses its
    // edit triggers.
    void soloLectura()
    {
        QWidget form;
        auto *line = new QLineEdit(&form);
        auto *text = new QTextEdit(&form);
        auto *plain = new QPlainTextEdit(&form);
        auto *spin = new QSpinBox(&form);
        auto *combo = new QComboBox(&form);
        auto *button = new QPushButton(&form);
        auto *tool = new QToolButton(&form);
        auto *grid = new QTableWidget(2, 2, &form);
        // Sits inside a container and not directly in the form, so it becomes read-only when the
        // search goes through all descendants and not through the direct children alone.
        auto *nested = new QLineEdit(new QWidget(&form));
        SoloLectura(&form);
        QVERIFY(line->isReadOnly());
        QVERIFY(text->isReadOnly());
        QVERIFY(plain->isReadOnly());
        QVERIFY(spin->isReadOnly());
        QVERIFY(nested->isReadOnly());
        QVERIFY(!combo->isEnabled());
        QVERIFY(!button->isEnabled());
        // QToolButton and QPushButton share the base QAbstractButton; disabling by that base would
        // wrongly catch this one.
        QVERIFY(tool->isEnabled());  // not a plain button
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The program's path holds a blank, a percent sign, a dollar sign and double quotes, each of
    // which needs its own treatment in the Exec line of a desktop entry.
    void creaAccesoDirecto()
    {
        const QString program = home.filePath(QStringLiteral("Mis programas/50% $HOME \"x\"/Fidelos"));
        writeFile(program, "#!/bin/sh\n");
        const QString launcher = CarpetaEscritorio() + QStringLiteral("Fidelos.desktop");
        // No step of the test creates the Desktop folder either, so the calls under test have to
        // provide it together with the file.
        QVERIFY(!QFileInfo::exists(launcher));

        QVERIFY(CreaAccesoDirecto(program));
        QVERIFY(QFileInfo(launcher).isExecutable());
        const QStringList lines = QString::fromUtf8(readFile(launcher)).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        // Quoted as one argument; ", $ and \ escaped in the quotes, % doubled, then the backslashes of the
        // string value doubled once more.
        const QString folder = home.filePath(QStringLiteral("Mis programas/50% $HOME \"x\""));
        // Traced for the dollar sign: quoting turns $HOME into \$HOME, and the string value
        // doubles the backslash to \\$HOME, four backslashes in this literal. A double quote ends
        // as \\" in the same way, and 50% becomes 50%%.
        QVERIFY2(lines.contains(QStringLiteral("Exec=\"") + home.path()
                                + QStringLiteral("/Mis programas/50%% \\\\$HOME \\\\\"x\\\\\"/Fidelos\"")),
                 qPrintable(lines.join(QLatin1Char('|'))));
        // Path is a plain string and no command line, so blanks, percent signs and quotes stay as
        // they are.
        QVERIFY(lines.contains(QStringLiteral("Path=") + folder));

        // A second call leaves the existing file as it is.
        writeFile(launcher, "edited by the user\n");
        QVERIFY(!CreaAccesoDirecto(program));
        QCOMPARE(readFile(launcher), QByteArray("edited by the user\n"));
    }

    // Expected paths are relative to the root of the tree that recorreArchivos() builds, with
    // forward slashes. The order within a list is free, as both sides get sorted.
    void recorreArchivos_data()
    {
        QTest::addColumn<QString>("extensiones");
        QTest::addColumn<bool>("recursivo");
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("m4a, any case, recursive")
            << ".m4a" << true << "*.*"
            << QStringList{"X.M4A", "sub/deeper/q.M4a", "sub/w.m4a", "y.m4a"};
        QTest::newRow("m4a, this folder") << ".m4a" << false << "*.*" << QStringList{"X.M4A", "y.m4a"};
        // An empty extension list means no filter on extensions, so names without one, such as
        // README and .hidden, are included.
        QTest::newRow("every file") << "" << true << "*.*"
                                    << QStringList{".hidden", "README", "X.M4A", "sub/deeper/q.M4a",
                                                   "sub/nota.txt", "sub/w.m4a", "y.m4a", "z.txt"};
        // Entries are separated by semicolons; a blank after the separator is ignored and case
        // does not count.
        QTest::newRow("two extensions") << ".txt; .M4A" << false << "*.*"
                                        << QStringList{"X.M4A", "y.m4a", "z.txt"};
        // The mask applies to file names: sub does not match *.txt, yet it is entered and
        // sub/nota.txt is found.
        QTest::newRow("mask, subfolders still walked")
            << "" << true << "*.txt" << QStringList{"sub/nota.txt", "z.txt"};
        // Both filters have to match. Four files have the extension, and y.m4a is the one among
        // them whose name starts with y.
        QTest::newRow("mask and extension") << ".m4a" << true << "y*" << QStringList{"y.m4a"};
    }
    void recorreArchivos()
    {
        QFETCH(QString, extensiones);
        QFETCH(bool, recursivo);
        QFETCH(QString, mascara);
        QFETCH(QStringList, esperado);
        QTemporaryDir root;
        for (const char *name : {"X.M4A", "y.m4a", "z.txt", "README", ".hidden", "sub/w.m4a", "sub/nota.txt",
                                 "sub/deeper/q.M4a"})
            writeFile(root.filePath(QString::fromLatin1(name)), "x");
        QStringList found;
        // The callback receives the full path; one more character than the root is cut off for the
        // slash. With root /tmp/t1, 7 characters, mid(8) turns /tmp/t1/sub/w.m4a into sub/w.m4a.
        RecorreArchivos(root.path(), extensiones, recursivo,
                        [&](const QString &path) { found << path.mid(root.path().size() + 1); }, mascara);
        QCOMPARE(sorted(found), sorted(esperado));
    }

    // A round trip with an archive from the real 7zz program, which has to be on the PATH: what it
    // packed must come back byte for byte and under the same names.
    void extrae7zOfA7zzArchive()
    {
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("fuente"));
        // The contents are picked for what a careless extraction would spoil: a CRLF line end, a
        // folder with a blank and an accent, and 100003 bytes ending in 00 01 ff. The length 3 is
        // given because the literal contains a zero byte.
        const QMap<QString, QByteArray> files{
            {QStringLiteral("raiz.txt"), "raiz\r\n"},
            {QStringLiteral("sub/b.txt"), "bbb"},
            {QStringLiteral("sub/más hondo/c.bin"), QByteArray(100000, '\x5a') + QByteArray("\x00\x01\xff", 3)},
        };
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(source + QLatin1Char('/') + it.key(), it.value());
        // An empty folder goes into the archive too, but the results below list files alone.
        QVERIFY(QDir().mkpath(source + QStringLiteral("/sub/vacía")));
        const QString archive = work.filePath(QStringLiteral("paquete.7z"));
        QProcess zip;
        // 7zz stores names as given on the command line, so it runs inside the source folder to
        // get relative names such as sub/b.txt.
        zip.setWorkingDirectory(source);
        zip.start(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-bd"), archive,
                                          QStringLiteral("raiz.txt"), QStringLiteral("sub")});
        // No time limit is set for packing. A program that cannot be started makes
        // waitForFinished() return false, so the test fails here and not later with a confusing
        // result.
        QVERIFY2(zip.waitForFinished(-1) && zip.exitCode() == 0, zip.readAllStandardError().constData());

        const QString destination = work.filePath(QStringLiteral("destino"));
        const QStringList extracted = Extrae7z(archive, destination);
        QVERIFY(prompts->shown.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
        QStringList expected;
        for (const QString &name : files.keys())
            expected << destination + QLatin1Char('/') + name;
        QCOMPARE(sorted(extracted), sorted(expected));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QCOMPARE(readFile(destination + QLatin1Char('/') + it.key()), it.value());
        // Compared without sorting: with the same destination, the listing gives the same full
        // paths in the same order as the extraction.
        QCOMPARE(ListaArchivos7z(archive, destination), extracted);
        QCOMPARE(sorted(ListaArchivos7z(archive, QString())), sorted(files.keys()));
    }

    // Each row leads out of the destination by another route. In sub/../../evil.txt the first ..
    // cancels sub and the second leaves the folder. The backslash row requires that character to
    // count as a separator. The link row has no .. at all, so looking at the name is not enough.
    void extrae7zRefusesEntriesOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("fuera");  // where the hostile entry would land, relative to the work folder
        QTest::newRow("parent folder") << "../evil.txt" << "evil.txt";
        QTest::newRow("deeper climb") << "sub/../../evil.txt" << "evil.txt";
        QTest::newRow("backslash climb") << "..\\evil.txt" << "evil.txt";
        QTest::newRow("absolute") << "@WORK@/absoluto.txt" << "absoluto.txt";
        QTest::newRow("through a link") << "enlace/evil.txt" << "afuera/evil.txt";
    }
    void extrae7zRefusesEntriesOutsideTheFolder()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, fuera);
        QTemporaryDir work;
        // The absolute row needs the path of the work folder, which does not exist yet when the
        // data rows are built, hence the placeholder.
        entrada.replace(QStringLiteral("@WORK@"), work.path());
        const QString destination = work.filePath(QStringLiteral("destino"));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("afuera"))));
        QVERIFY(QDir().mkpath(destination));
        QVERIFY(QFile::link(work.filePath(QStringLiteral("afuera")), destination + QStringLiteral("/enlace")));
        const QString archive = work.filePath(QStringLiteral("hostil.7z"));
        // The bad entry comes last, after two harmless ones, so the empty result below shows that
        // one such entry makes the whole call fail.
        write7z(archive, {{QStringLiteral("bueno.txt"), "bueno"}, {QStringLiteral("sub/dentro.txt"), "dentro"},
                          {entrada, "evil"}});

        QCOMPARE(Extrae7z(archive, destination), QStringList());
        QVERIFY(!QFileInfo::exists(work.filePath(fuera)));
        QCOMPARE(prompts->texts(), QStringList{QStringLiteral(" No fue posible extraer los archivos.")});
        QCOMPARE(prompts->shown.constFirst().icon, int(Prompts::Icon::Error));
        // The wait cursor has to be gone on the failing path too.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Listing reports a bad name with an exception, where Extrae7z() shows a message and returns
    // an empty list.
    void listaArchivos7zRefusesHostileNames()
    {
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("hostil.7z"));
        write7z(archive, {{QStringLiteral("bueno.txt"), "bueno"}, {QStringLiteral("../evil.txt"), "evil"}});
        QVERIFY_THROWS_EXCEPTION(EInOutError, ListaArchivos7z(archive, work.path()));
    }

    // A file that is no archive gets the same split: a prompt and an empty list from the
    // extraction, an exception from the listing.
    void extrae7zOfABrokenFile()
    {
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("roto.7z"));
        writeFile(archive, "esto no es un archivo 7z");
        QCOMPARE(Extrae7z(archive, work.filePath(QStringLiteral("destino"))), QStringList());
        QCOMPARE(prompts->texts(), QStringList{QStringLiteral(" No fue posible extraer los archivos.")});
        QVERIFY_THROWS_EXCEPTION(EInOutError, ListaArchivos7z(archive, QString()));
    }

    void hiloPrincipal()
    {
        QVERIFY(EsHiloPrincipal());
        // Starts as true, the wrong answer, so the later check passes just when the worker really
        // stored its own.
        bool workerIsMain = true;
        bool ranOnMain = false;
        QThread *ranIn = nullptr;
        QString caught;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            workerIsMain = EsHiloPrincipal();
            EjecutaEnHiloPrincipal([&] {
                ranOnMain = EsHiloPrincipal();
                ranIn = QThread::currentThread();
            });
            try {
                // The exception is thrown in the main thread but has to arrive in the worker, so
                // the call waits for the function to end and carries its exception back.
                EjecutaEnHiloPrincipal([] { throw EConvertError(QStringLiteral("no es un número")); });
            } catch (const Exception &error) {
                caught = error.describe();
            }
        }));
        // The main thread has to process events while the worker runs. Blocking it with wait()
        // would leave the worker's calls undelivered and both threads waiting for each other. The
        // connection is made before the start so that the end of the thread cannot be missed.
        QEventLoop loop;
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        QVERIFY(!workerIsMain);
        QVERIFY(ranOnMain);
        QCOMPARE(ranIn, QThread::currentThread());
        QCOMPARE(caught, QStringLiteral("EConvertError: no es un número"));

        // On the main thread the call is direct.
        bool direct = false;
        // No event loop runs between this call and the check, so a call that was merely queued
        // would leave direct at false.
        EjecutaEnHiloPrincipal([&] { direct = true; });
        QVERIFY(direct);
    }

    // The value goes in and out through the last argument. One answer is prepared, so the first
    // call takes it; the second finds none, returns false and must leave the value alone.
    void pideClave()
    {
        QString valor = QStringLiteral("anterior");
        prompts->answer(QStringLiteral("secreto"));
        QVERIFY(PideClave(QStringLiteral("Insert password"), QStringLiteral("Insert code:"), valor));
        QCOMPARE(valor, QStringLiteral("secreto"));
        QCOMPARE(prompts->shown.constFirst().kind, QStringLiteral("password"));
        QCOMPARE(prompts->shown.constFirst().caption, QStringLiteral("Insert password"));
        QCOMPARE(prompts->shown.constFirst().text, QStringLiteral("Insert code:"));
        QVERIFY(!PideClave(QStringLiteral("Insert password"), QStringLiteral("Insert code:"), valor));
        QCOMPARE(valor, QStringLiteral("secreto"));
    }

private:
    // Removed with its contents when the test object is destroyed, together with the desktop, tmp
    // and work files below it.
    QTemporaryDir home;
    std::unique_ptr<QTemporaryDir> appDir;
    TestPrompts *prompts = nullptr;
};

// The macro creates the application object before the tests run, which the widgets and override
// cursors need. The .moc include has to follow the class because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestNvkUtils)
#include "test_nvkUtils.moc"
