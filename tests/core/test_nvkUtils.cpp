// Folders, version data, wait cursor, launchers, file enumeration and the password box.

#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestPrompts.h"
#include "core/NvkProgress.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/CarpetaPrivada.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace {

// What the group and other users may do with a file or folder.
const QFile::Permissions DeOtros =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

}  // namespace

class TestNvkUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Desktop and temporary folders of the user land in the test's own folder.
        QVERIFY(home.isValid());
        // Has to happen before the first test asks for a folder, because the desktop and temporary
        // paths are derived from these variables.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("TMPDIR", QFile::encodeName(home.filePath(QStringLiteral("tmp"))));
        // Only the variable was set so far; the folder itself must exist to serve as the base for
        // CarpetaTemporal().
        QDir().mkpath(home.filePath(QStringLiteral("tmp")));
        // Either variable, if set on the machine, could lead the desktop lookup away from HOME,
        // and carpetas() would find another path.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DESKTOP_DIR");
        appDir = TestEnvironment::useTemporaryAppDir();
    }

    void init() { prompts = TestPrompts::install(); }

    void cursorEsperaNesting()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        // Stands for a cursor set by other code, which must reappear once the waits are over.
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);  // the cursor shown before
        CursorEspera();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        CursorEspera();
        // The inner restore only lowers the depth from 2 to 1, so the wait cursor stays until the
        // outer one.
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // An unbalanced restore leaves the cursor of others alone, and the depth stays at 0.
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Had the unbalanced restore taken the depth to -1, this call would only reach 0 and show
        // no wait cursor.
        CursorEspera();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        RestauraCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Takes away the cross cursor set at the top, since the next test starts by expecting no
        // override cursor.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The progress window has the mouse while it exists: the wait cursor leaves it alone.
    void cursorEsperaWhileProgressWindowExists()
    {
        {
            // The inner block bounds the life of the window: its end destroys the scope, and the
            // wait cursor works again.
            const ProgressScope progress(3, QStringLiteral("Trabajando"));
            QVERIFY(ProgressWindowExists());
            CursorEspera();
            QVERIFY(!QGuiApplication::overrideCursor());
            RestauraCursor();
            QVERIFY(!QGuiApplication::overrideCursor());
        }
        QVERIFY(!ProgressWindowExists());
        // Shows that the pair of calls made while the window existed left the depth at 0.
        CursorEspera();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        RestauraCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void carpetas()
    {
        // The path ends with a slash, so callers append a file name directly, as
        // creaAccesoDirecto() does.
        QCOMPARE(CarpetaEscritorio(), home.path() + QStringLiteral("/Desktop/"));
        QCOMPARE(ClaveNorvik(), QStringLiteral("NORVIK\\FIDELOS"));
        QCOMPARE(ClaveConfVisual(), QStringLiteral("NORVIK\\FIDELOS\\CONFVISUAL"));
    }

    void carpetaTemporal()
    {
        // A folder of this process's own below the base, named with random letters, owner-only, the same
        // at every call.
        const auto esDelProceso = [](const QString &carpeta, const QString &base) {
            // The name ends in six random letters and a slash, hence seven characters beyond the
            // prefix. The last condition fails if group or others hold even one right.
            const QString prefijo = base + QLatin1Char('/') + NombreProducto() + VersionMayor() + QLatin1Char('-');
            return carpeta.startsWith(prefijo) && carpeta.size() == prefijo.size() + 7 && carpeta.endsWith('/')
                   && QFileInfo(carpeta).isDir() && QFileInfo(carpeta).ownerId() == ::geteuid()
                   && !(QFileInfo(carpeta).permissions() & DeOtros);
        };
        const QString base = home.filePath(QStringLiteral("tmp"));
        const QString ordinary = CarpetaTemporal();
        QVERIFY2(esDelProceso(ordinary, base), qPrintable(ordinary));
        QCOMPARE(CarpetaTemporal(), ordinary);

        // In debug mode the developers' folders of the INI file win when they exist.
        IniFile ini(AppContext::iniPath());
        const QString primary = home.filePath(QStringLiteral("primario"));
        const QString secondary = home.filePath(QStringLiteral("secundario"));
        // Both keys are written while neither folder exists, so each later step changes just one
        // condition.
        ini.writeString(QStringLiteral("DEBUG"), QStringLiteral("TempPrimario"), primary);
        ini.writeString(QStringLiteral("DEBUG"), QStringLiteral("TempSecundario"), secondary);
        QCOMPARE(CarpetaTemporal(), ordinary);  // not in debug mode
        SetDebugMode(true);
        QCOMPARE(CarpetaTemporal(), ordinary);  // neither folder exists
        // The second choice is created first: it wins only while the primary folder is absent, and
        // loses as soon as that one appears below.
        QVERIFY(QDir().mkpath(secondary));
        QVERIFY2(esDelProceso(CarpetaTemporal(), secondary), qPrintable(CarpetaTemporal()));
        QVERIFY(QDir().mkpath(primary));
        QVERIFY2(esDelProceso(CarpetaTemporal(), primary), qPrintable(CarpetaTemporal()));
        // Later tests call CarpetaTemporal() too and expect it below the ordinary base.
        SetDebugMode(false);
        QFile::remove(AppContext::iniPath());
    }

    // Another local user, or a link, at the fixed name the temporary folder once had: the program neither
    // uses it nor is stopped by it.
    void carpetaTemporalNoSeSuplanta_data()
    {
        QTest::addColumn<QString>("ataque");
        QTest::newRow("de otro usuario") << "uid";
        QTest::newRow("enlace simbólico") << "enlace";
        QTest::newRow("escribible por otros") << "permisos";
    }
    void carpetaTemporalNoSeSuplanta()
    {
        QFETCH(QString, ataque);
        // The same name as the real folder but without the dash and the random letters.
        const QString carpeta = home.filePath(QStringLiteral("tmp/")) + NombreProducto() + VersionMayor();
        const QString ajena = home.filePath(QStringLiteral("ajena"));
        // Runs on every way out, a failed check included, so each row starts with the name free.
        // It is declared after the two strings it refers to, so they still exist when it runs.
        const auto limpia = qScopeGuard([&carpeta, &ajena] {
            // Comes before the recursive removal: it deletes a symbolic link itself, so that the
            // next line does not follow it into the other folder. On a real folder it fails and
            // the next line does the work.
            QFile::remove(carpeta);
            QDir(carpeta).removeRecursively();
            QDir(ajena).removeRecursively();
        });
        QVERIFY(QDir().mkpath(ajena));
        const QByteArray ruta = QFile::encodeName(carpeta);
        if (ataque == QLatin1String("uid")) {
            QVERIFY(::mkdir(ruta.constData(), 0700) == 0);
            // Made as root here, handed to "nobody": a second local user's folder.
            QVERIFY2(::chown(ruta.constData(), 65534, 65534) == 0, "the test must run as root to give a folder away");
        } else if (ataque == QLatin1String("enlace")) {
            QVERIFY(QFile::link(ajena, carpeta));
        } else {
            QVERIFY(::mkdir(ruta.constData(), 0700) == 0);
            // A separate chmod is needed because the mode given to mkdir is reduced by the
            // process's umask.
            QVERIFY(::chmod(ruta.constData(), 0777) == 0);
        }
        const QString temporal = CarpetaTemporal();
        // The slash matters: the proper folder also begins with this text, followed by a dash, and
        // would be rejected without it.
        QVERIFY(!temporal.startsWith(carpeta + QLatin1Char('/')));
        const CarpetaPrivada operacion(temporal, QStringLiteral("prueba-"));
        QVERIFY(operacion.Ruta().startsWith(temporal));
        // Nothing may have been written through the link into its target.
        QCOMPARE(QDir(ajena).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void carpetaPrivadaEsNuevaYSoloDelUsuario()
    {
        const QString base = CarpetaTemporal();
        QString primera;
        {
            // Both exist at the same time with the same base and prefix, so their names must
            // differ by themselves.
            const CarpetaPrivada una(base, QStringLiteral("prueba-"));
            const CarpetaPrivada otra(base, QStringLiteral("prueba-"));
            primera = una.Ruta();
            QVERIFY(primera.startsWith(base + QStringLiteral("prueba-")));
            QVERIFY(primera != otra.Ruta());
            QCOMPARE(QFileInfo(primera).permissions() & DeOtros, QFile::Permissions());
            // A folder with content shows that the destructor removes the whole tree, not just an
            // empty folder.
            QVERIFY(QDir().mkpath(primera + QStringLiteral("sub")));
        }
        // Checked after the block, when both objects have been destroyed.
        QVERIFY(!QFileInfo::exists(primera));
    }

    void versiones()
    {
        QCOMPARE(NombreProducto(), QStringLiteral("FIDELOS"));
        QVERIFY(SoloDigitos(VersionMayor()));
        const QRegularExpression dotted(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
        QVERIFY2(dotted.match(VersionPrograma()).hasMatch(), qPrintable(VersionPrograma()));
        // The test executable carries the program's version data; a plain file has none.
        QCOMPARE(VersionArchivo(QCoreApplication::applicationFilePath()), VersionPrograma());
        const QString plain = home.filePath(QStringLiteral("plain.txt"));
        // The text looks like a version on purpose: finding digits in a file is not enough to
        // report one.
        writeFile(plain, "FIDELOS 1.2.3.4 is not a version resource\n");
        QCOMPARE(VersionArchivo(plain), QString());
        // A file that does not exist gives an empty string, the same answer as one without version
        // data.
        QCOMPARE(VersionArchivo(home.filePath(QStringLiteral("missing.bin"))), QString());
    }

    void direccionIP()
    {
        const QString ip = DireccionIP();
        if (ip == QStringLiteral("Error al obtener la IP de la PC"))
            return;  // the host name has no IPv4 address here: the failure text is the answer
        const QHostAddress address(ip);
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        // A host may have several addresses, so any one that its name resolves to is accepted.
        QVERIFY(QHostInfo::fromName(QHostInfo::localHostName()).addresses().contains(address));
    }

    void direccionMAC()
    {
        // Brought to the form DireccionMAC() returns, upper case with dashes, so that the texts
        // can be compared directly.
        QStringList addresses;
        for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces())
            addresses << adapter.hardwareAddress().toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        const QString mac = DireccionMAC();
        // An empty answer is right only if no adapter has a six-byte address: six pairs of digits
        // and five dashes make 17 characters.
        if (mac.isEmpty()) {
            for (const QString &address : addresses)
                QVERIFY(address.size() != 17);
            return;
        }
        QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch(),
                 qPrintable(mac));
        QVERIFY(addresses.contains(mac));
        // The all-zero address, which the loopback adapter carries on Linux, is acceptable only
        // when no adapter offers a different one of full length.
        if (mac == QStringLiteral("00-00-00-00-00-00")) {
            for (const QString &address : addresses)
                QVERIFY(address.size() != 17 || address == mac);
        }
    }

    void creaAccesoDirecto()
    {
        // Space, percent, dollar and double quote each need their own treatment in the Exec line,
        // so the path holds them all.
        const QString program = home.filePath(QStringLiteral("Mis programas/50% $HOME \"x\"/Fidelos"));
        writeFile(program, "#!/bin/sh\n");
        const QString launcher = CarpetaEscritorio() + QStringLiteral("Fidelos.desktop");
        QVERIFY(!QFileInfo::exists(launcher));

        QVERIFY(CreaAccesoDirecto(program));
        QVERIFY(QFileInfo(launcher).isExecutable());
        const QStringList lines = QString::fromUtf8(readFile(launcher)).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        // Quoted as one argument; ", $ and \ escaped in the quotes, % doubled, then the backslashes of the
        // string value doubled once more.
        const QString folder = home.filePath(QStringLiteral("Mis programas/50% $HOME \"x\""));
        // In the file, $ becomes two backslashes and $: one escapes it inside the quotes, the
        // other doubles that backslash for the string value. The literal here doubles them once
        // more for C++.
        QVERIFY2(lines.contains(QStringLiteral("Exec=\"") + home.path()
                                + QStringLiteral("/Mis programas/50%% \\\\$HOME \\\\\"x\\\\\"/Fidelos\"")),
                 qPrintable(lines.join(QLatin1Char('|'))));
        // Path takes the folder as it is, without quotes and without doubling the percent sign.
        QVERIFY(lines.contains(QStringLiteral("Path=") + folder));

        // A second call leaves the existing file as it is.
        writeFile(launcher, "edited by the user\n");
        // False means that nothing was created, here because the launcher is already there.
        QVERIFY(!CreaAccesoDirecto(program));
        QCOMPARE(readFile(launcher), QByteArray("edited by the user\n"));
    }

    void recorreArchivos_data()
    {
        QTest::addColumn<QString>("extensiones");
        QTest::addColumn<bool>("recursivo");
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("m4a, any case, recursive")
            << ".m4a" << true << "*.*" << QStringList{"X.M4A", "sub/deeper/q.M4a", "sub/w.m4a", "y.m4a"};
        QTest::newRow("m4a, this folder") << ".m4a" << false << "*.*" << QStringList{"X.M4A", "y.m4a"};
        // An empty list of extensions filters nothing, and the mask *.* lets through names without
        // a dot, such as README, and hidden files.
        QTest::newRow("every file") << "" << true << "*.*"
                                    << QStringList{".hidden",      "README",    "X.M4A", "sub/deeper/q.M4a",
                                                   "sub/nota.txt", "sub/w.m4a", "y.m4a", "z.txt"};
        // Extensions are separated by semicolons, blanks around them are ignored, and so is their
        // letter case.
        QTest::newRow("two extensions") << ".txt; .M4A" << false << "*.*" << QStringList{"X.M4A", "y.m4a", "z.txt"};
        // The mask is applied to file names only. "sub" does not match *.txt, yet its nota.txt is
        // found.
        QTest::newRow("mask, subfolders still walked") << "" << true << "*.txt" << QStringList{"sub/nota.txt", "z.txt"};
        // A file must pass both filters: X.M4A has the extension but fails the mask.
        QTest::newRow("mask and extension") << ".m4a" << true << "y*" << QStringList{"y.m4a"};
    }
    void recorreArchivos()
    {
        QFETCH(QString, extensiones);
        QFETCH(bool, recursivo);
        QFETCH(QString, mascara);
        QFETCH(QStringList, esperado);
        QTemporaryDir root;
        for (const char *name :
             {"X.M4A", "y.m4a", "z.txt", "README", ".hidden", "sub/w.m4a", "sub/nota.txt", "sub/deeper/q.M4a"})
            writeFile(root.filePath(QString::fromLatin1(name)), "x");
        QStringList found;
        // Each path is cut after the root and its slash, leaving relative names such as sub/w.m4a
        // to compare with the row.
        RecorreArchivos(
            root.path(), extensiones, recursivo,
            [&](const QString &path) { found << path.mid(root.path().size() + 1); }, mascara);
        // Both sides are sorted because the order of the enumeration is not part of what is
        // tested.
        QCOMPARE(sorted(found), sorted(esperado));
    }

    void pideClave()
    {
        QString valor = QStringLiteral("anterior");
        // Only one answer is prepared. The second PideClave() finds none, returns false as if
        // cancelled, and must leave the value untouched.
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
    // A member, so it lasts through all the tests and is deleted with the test object, after the
    // last of them.
    QTemporaryDir home;
    std::unique_ptr<QTemporaryDir> appDir;
    TestPrompts *prompts = nullptr;
};

// The cursor tests need a graphical application object, which this macro creates; the guiless
// variant would not provide one.
QTEST_MAIN(TestNvkUtils)
#include "test_nvkUtils.moc"
