// The certificate's password on the command line: from a file only its owner can read (one readable by
// the group or the world is refused), or from the environment; never from an argument.

#include "cli/ComandoCli.h"
#include "cli/ContrasenaCli.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Both tests go through Lee, which parses a made-up command line and hands the parser to
// ContrasenaCli. The file test runs once per row of its data function and expects a refusal as an
// EArgumentoInvalido exception, not as a return value.
class TestContrasenaCli : public QObject {
    Q_OBJECT

private:
    QString Lee(const QStringList &Argumentos)
    {
        QCommandLineParser parser;
        parser.addOption(ContrasenaCli::Opcion());
        // parse() skips the first element as the program name, so one is put in front of the
        // arguments.
        if (!parser.parse(QStringList{QStringLiteral("fidelos-cli")} + Argumentos))
            qFatal("%s", qPrintable(parser.errorText()));
        return ContrasenaCli::Lee(parser);
    }

private Q_SLOTS:
    void file_data()
    {
        QTest::addColumn<int>("permisos");
        QTest::addColumn<bool>("aceptado");
        QTest::newRow("owner only") << 0600 << true;
        QTest::newRow("group may read") << 0640 << false;
        QTest::newRow("world may read") << 0604 << false;
    }

    void file()
    {
        QFETCH(int, permisos);
        QFETCH(bool, aceptado);
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("contrasena"));
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        // Only the first line may come back, without its newline and with the ñ intact.
        archivo.write("s3creta ñ\nresto\n");
        archivo.close();
        QVERIFY(QFile::setPermissions(ruta, QFileDevice::Permissions::fromInt(0)));
        // The rows hold octal POSIX modes, which chmod takes as they are; Qt's permission flags
        // use other bit values.
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), mode_t(permisos)) == 0);
        try {
            const QString leida = Lee({QStringLiteral("--contrasena-archivo"), ruta});
            // Reached only when Lee did not throw, so a row that should be refused fails here.
            QVERIFY(aceptado);
            QCOMPARE(leida, QStringLiteral("s3creta ñ"));
        } catch (const EArgumentoInvalido &error) {
            QVERIFY2(!aceptado, qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("chmod 600")), qPrintable(error.message()));
        }
    }

    void environment()
    {
        qputenv(ContrasenaCli::kVariable, "desde el entorno");
        QCOMPARE(Lee({}), QStringLiteral("desde el entorno"));
        qunsetenv(ContrasenaCli::kVariable);
        QCOMPARE(Lee({}), QString());
    }
};

QTEST_GUILESS_MAIN(TestContrasenaCli)
#include "test_ContrasenaCli.moc"
