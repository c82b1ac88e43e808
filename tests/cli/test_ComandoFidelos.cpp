// fidelos-cli cutting clips from real recordings with the real cutting tool: every row of the report,
// the failed ones listed on stderr with exit status 1, clip files already in the folder left alone unless
// --existentes says otherwise, and a clean stop on Ctrl+C in the middle of a batch (no partial file under
// a final name).

#include "CliFixture.h"
#include "clips/ClockRecording.h"
#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestInstallation.h"
#include "reports/LogFixture.h"

#include "db/NvkDBUtils.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <unistd.h>
#include <csignal>

using Run = ClockRecording::Run;

namespace {

// Goes into the configuration, the arguments and the expected file names. Its space makes the runs
// handle paths and names that need quoting.
const QString Estacion = QStringLiteral("Radio Prueba");

// Every entry of a folder, hidden ones included.
QStringList Entradas(const QString &carpeta)
{
    // Hidden entries are included so that a leftover temporary file makes a comparison fail. The
    // result is sorted by name, so expected lists must be written in that order. A folder that
    // does not exist gives an empty list.
    return QDir(carpeta).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

}  // namespace

// The tests share the configuration folder, the recordings and the log rows made in initTestCase,
// and most of them cut into a destination folder of their own. A test that changes the shared
// configuration, or prepares another one, sets carpeta_ up again before it ends, because later
// tests run with it.
class TestComandoFidelos : public QObject {
    Q_OBJECT

private:
    QTemporaryDir carpeta_;
    // Holds the recordings apart from the configuration, so an installation prepared by a test can
    // point to the same ones.
    QTemporaryDir archivo_;

    // Gives 64 lower-case hexadecimal digits, the form sha256sum writes, so the result can be
    // searched for in the command's output. What cannot be opened as a file, a folder included,
    // gives an empty string.
    static QString Sha256(const QString &ruta)
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::ReadOnly))
            return QString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&archivo);
        return QString::fromLatin1(hash.result().toHex());
    }

    // The text of a PDF (one page, or all), as pdftotext reads it.
    static QString TextoPdf(const QString &pdf, int pagina = 0)
    {
        QStringList argumentos{QStringLiteral("-layout")};
        // pdftotext counts pages from 1, which leaves 0 free to mean the whole document. Giving
        // the same number as first and last page limits the text to that page.
        if (pagina > 0)
            argumentos << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l")
                       << QString::number(pagina);
        const Run lectura =
            ClockRecording::run(QStringLiteral("pdftotext"), argumentos + QStringList{pdf, QStringLiteral("-")});
        return QString::fromUtf8(lectura.out);
    }

    // Returns -1 when pdfinfo prints no page count, so an absent or broken PDF cannot match an
    // expected number of pages.
    static int Paginas(const QString &pdf)
    {
        const Run info = ClockRecording::run(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch paginas =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.out));
        return paginas.hasMatch() ? paginas.captured(1).toInt() : -1;
    }
    std::unique_ptr<NvkConnection> mysql_;

    // One day serves as both ends of the period. The places matter: --config and its folder must
    // stay at indexes 1 and 2, because installedCommandUsesTheUsersFoldersAndItsOwnTool removes
    // that pair and refusesAMissingArchive replaces the folder by index.
    QStringList Argumentos(const QString &comando, const QString &dia, const QString &destino,
                           const QStringList &mas = {})
    {
        return QStringList{comando,
                           QStringLiteral("--config"),
                           carpeta_.path(),
                           QStringLiteral("--estacion"),
                           Estacion,
                           QStringLiteral("--desde"),
                           dia,
                           QStringLiteral("--hasta"),
                           dia,
                           QStringLiteral("--destino"),
                           destino}
               + mas;
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MYSQL(server);
        const QString grabex = archivo_.path() + QStringLiteral("/grabex/");
        CliFixture::PreparaCarpeta(carpeta_.path(), Estacion, server.host, grabex);
        QDir().mkpath(grabex + QStringLiteral("2012 01"));
        QVERIFY(
            ClockRecording::make(grabex + QStringLiteral("2012 01/g 20120115_100000.m4a"), 0, 600, 16000, 1).isEmpty());
        QVERIFY(ClockRecording::make(grabex + QStringLiteral("2012 01/g 20120120_140000.m4a"), 0, 3600, 16000, 1)
                    .isEmpty());

        mysql_ = NuevaConeccion(server.host, QStringLiteral("MySQL"), server.user, server.password);
        QVERIFY(mysql_);
        LogFixture::DropLogDatabases(*mysql_);
        LogFixture::CreateLogTable(*mysql_, 2012, 1);
        // Returns the row without inserting it, so the campaign loop below can change the title
        // first.
        auto spot = [](const QDateTime &inicio, int segundos, const QString &clave) {
            LogFixture::Row r;
            r.fecha = inicio.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            r.fechaFin = inicio.addSecs(segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            r.tipoAudio = 2;
            r.clave = clave;
            r.titulo = QStringLiteral("Anuncio ") + clave;
            return r;
        };
        // UTC has no daylight saving, so adding seconds cannot skip or repeat an hour. The log
        // gets the plain text of the time, without a zone.
        const QDateTime d15(QDate(2012, 1, 15), QTime(10, 1), Qt::UTC);
        LogFixture::Insert(*mysql_, spot(d15, 30, QStringLiteral("CM-1")));
        // 210 s after 10:01:00 is 10:04:30, the time in the second clip's name, Radio
        // Prueba_20120115_100430.m4a.
        LogFixture::Insert(*mysql_, spot(d15.addSecs(210), 30, QStringLiteral("CM-2")));
        LogFixture::Insert(*mysql_, spot(d15.addSecs(3600), 30, QStringLiteral("CM-3")));  // no recording at 11:01
        const QDateTime d20(QDate(2012, 1, 20), QTime(14, 0, 30), Qt::UTC);
        // Starts are 80 s apart, so the last is 39 x 80 = 3120 s after the first, at 14:52:30, and
        // ends at 14:52:50. With 10 s added on both sides the whole batch still lies within the
        // hour that begins at 14:00, and neighbouring clips do not overlap.
        for (int i = 0; i < 40; ++i)
            LogFixture::Insert(*mysql_, spot(d20.addSecs(i * 80), 20, QStringLiteral("LOTE")));
        // A month of a long campaign for a Constancia of several pages (no recordings).
        const QDateTime d25(QDate(2012, 1, 25), QTime(6, 0), Qt::UTC);
        // Starts every 5 minutes from 06:00; the last, 129 x 300 s later, is at 16:45, so a
        // one-day period covers all 130. The remainders spread them over three lengths, 30 to 32
        // s, and four keys.
        for (int i = 0; i < 130; ++i) {
            LogFixture::Row r = spot(d25.addSecs(i * 300), 30 + i % 3, QStringLiteral("CAMP-%1").arg(i % 4));
            // Quotation marks, accents and a length beyond one table line are deliberate:
            // longConstanciaFlowsOverPages looks for the start of this title in the PDF.
            r.titulo = QStringLiteral("Campaña \"Año nuevo\" de la Panadería Ñandú, versión %1").arg(i);
            LogFixture::Insert(*mysql_, r);
        }
    }

    static Run Programa(const QString &programa, const QStringList &argumentos, const QString &carpeta = QString())
    {
        return ClockRecording::run(programa, argumentos, carpeta);
    }

    void cleanupTestCase()
    {
        if (mysql_)
            LogFixture::DropLogDatabases(*mysql_);
    }

    // The spot at 11:01 has no recording, so one failed clip must neither stop the other two nor
    // go unreported: 2 of 3 are made and the exit status is 1.
    void cutsEveryRowAndListsTheFailedOnes()
    {
        QTemporaryDir destino;
        // The destination is a folder that does not exist yet, so the command has to create it.
        const CliFixture::Salida salida = CliFixture::Ejecuta(Argumentos(
            QStringLiteral("fidelos"), QStringLiteral("2012-01-15"), destino.path() + QStringLiteral("/nuevo"),
            {QStringLiteral("--segundos"), QStringLiteral("5"), QStringLiteral("--tipos"), QStringLiteral("c")}));
        QVERIFY2(salida.codigo == 1, qPrintable(salida.stderrText));
        QVERIFY2(salida.stdoutText
                     == QStringLiteral("2 de 3 fidelos generados en la carpeta %1/nuevo/\n").arg(destino.path()),
                 qPrintable(salida.stderrText));
        // The failed clip is listed under the file name it would have had, followed by the reason.
        QVERIFY2(salida.stderrText.contains(
                     QStringLiteral("fidelos-cli: Radio Prueba_20120115_110100.m4a:\n- No se encuentra el "
                                    "archivo .m4a de grabex en que comienza el spot del:")),
                 qPrintable(salida.stderrText));
        // The full listing also shows that the failed clip left no empty or partial file.
        QCOMPARE(Entradas(destino.path() + QStringLiteral("/nuevo")),
                 (QStringList{QStringLiteral("Radio Prueba_20120115_100100.m4a"),
                              QStringLiteral("Radio Prueba_20120115_100430.m4a")}));
        for (const QString &clip : Entradas(destino.path() + QStringLiteral("/nuevo"))) {
            const double segundos = ClockRecording::statedSeconds(destino.path() + QStringLiteral("/nuevo/") + clip);
            // 30 s of spot plus 5 s before and 5 s after make 40 s. Compressed audio is cut at
            // frame borders, so the length may differ by less than two frames.
            QVERIFY2(std::abs(segundos - 40.0) < 2 * ClockRecording::frameSeconds,
                     qPrintable(QString::number(segundos)));
        }
    }

    // Installed, fidelos-cli reads the user's own Config.db and INI file, whose first use makes an empty
    // Config.db from the delivered one, and cuts with the installation's tool: no INI key names it.
    void installedCommandUsesTheUsersFoldersAndItsOwnTool()
    {
        TestInstallation installation;
        QVERIFY(installation.addExecutable(QStringLiteral("fidelos-cli"), installation.binDir()));
        QVERIFY(installation.addExecutable(QStringLiteral("mp4box"), installation.toolDir()));
        const QString program = installation.binDir() + QStringLiteral("fidelos-cli");
        QTemporaryDir destination;
        QStringList arguments = Argumentos(
            QStringLiteral("fidelos"), QStringLiteral("2012-01-15"), destination.path(),
            {QStringLiteral("--segundos"), QStringLiteral("5"), QStringLiteral("--tipos"), QStringLiteral("c")});
        // Takes out the option together with its folder, at indexes 1 and 2, so the program has to
        // find the configuration through the environment it is given.
        arguments.remove(1, 2);  // no --config

        // Must run before the user's folder is prepared: the expected message, with no stations to
        // list, depends on a Config.db just made from the empty one.
        const CliFixture::Salida first = CliFixture::Ejecuta(arguments, QString(), program, installation.environment());
        QCOMPARE(first.codigo, 2);
        QVERIFY2(first.stderrText.contains(QStringLiteral("No existe la Estación \"Radio Prueba\" en %1Config.db. "
                                                          "Estaciones: ninguna.")
                                               .arg(installation.userConfigDir())),
                 qPrintable(first.stderrText));

        // Now the user's folder gets a station and the shared recordings, and the very same
        // arguments must work.
        CliFixture::PreparaCarpeta(installation.userConfigDir(), Estacion, TestEnvironment::mysqlServer().host,
                                   archivo_.path() + QStringLiteral("/grabex/"));
        const CliFixture::Salida second =
            CliFixture::Ejecuta(arguments, QString(), program, installation.environment());
        QVERIFY2(second.codigo == 1, qPrintable(second.stderrText));  // the 11:01 spot has no recording
        QCOMPARE(Entradas(destination.path()), (QStringList{QStringLiteral("Radio Prueba_20120115_100100.m4a"),
                                                            QStringLiteral("Radio Prueba_20120115_100430.m4a")}));
        // The installation's folder is not pinned in the user's INI file.
        QVERIFY(!IniFile(installation.userConfigDir() + QStringLiteral("fidelos.ini"))
                     .valueExists(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH")));
        // Nothing may be written beside the program: configuration and clips belong in the user's
        // folders.
        QCOMPARE(Entradas(installation.binDir()), QStringList{QStringLiteral("fidelos-cli")});

        CliFixture::PreparaCarpeta(carpeta_.path(), Estacion, TestEnvironment::mysqlServer().host,
                                   archivo_.path() + QStringLiteral("/grabex/"));
    }

    // Nobody is asked: a clip file already in the folder is kept and its clip skipped (listed in the
    // summary), replaced, or kept beside the new clip under a numbered name, as --existentes says.
    void existingClipFiles_data()
    {
        QTest::addColumn<QStringList>("opcion");
        QTest::addColumn<QStringList>("archivos");
        // True when the file placed beforehand must still have its old bytes after the run.
        QTest::addColumn<bool>("conservado");
        QTest::addColumn<QString>("resumen");
        const QString viejo = QStringLiteral("Radio Prueba_20120115_100100.m4a");
        const QString otro = QStringLiteral("Radio Prueba_20120115_100430.m4a");
        // Of three spots, 10:01 is skipped because its file exists, 10:04:30 is cut and 11:01
        // fails, hence 1 of 3. The mark {d} stands for the destination, which is not known until
        // the test makes its temporary folder.
        QTest::newRow("default: skip")
            << QStringList{} << QStringList{viejo, otro} << true
            << "1 de 3 fidelos generados en la carpeta {d}/\n1 omitidos porque su archivo ya "
               "existía (--existentes reemplazar o numerar los genera):\n  "
                   + viejo + "\n";
        QTest::newRow("replace") << QStringList{QStringLiteral("--existentes"), QStringLiteral("reemplazar")}
                                 << QStringList{viejo, otro} << false
                                 << "2 de 3 fidelos generados en la carpeta {d}/\n";
        // The numbered name comes first in the list because a space sorts before the full stop of
        // ".m4a", and Entradas returns names in order.
        QTest::newRow("keep both") << QStringList{QStringLiteral("--existentes"), QStringLiteral("numerar")}
                                   << QStringList{QStringLiteral("Radio Prueba_20120115_100100 (2).m4a"), viejo, otro}
                                   << true << "2 de 3 fidelos generados en la carpeta {d}/\n";
    }

    void existingClipFiles()
    {
        QFETCH(QStringList, opcion);
        QFETCH(QStringList, archivos);
        QFETCH(bool, conservado);
        QFETCH(QString, resumen);
        QTemporaryDir destino;
        const QString existente = QStringLiteral("Radio Prueba_20120115_100100.m4a");
        // Plain text instead of audio: a byte comparison then tells the old file from a newly cut
        // clip beyond doubt.
        const QByteArray bytes("el fidelo de la semana pasada");
        {
            // The inner block closes the file, so its bytes are on disk before the command looks
            // at the folder.
            QFile viejo(destino.filePath(existente));
            QVERIFY(viejo.open(QIODevice::WriteOnly));
            viejo.write(bytes);
        }
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(Argumentos(QStringLiteral("fidelos"), QStringLiteral("2012-01-15"), destino.path(),
                                           QStringList{QStringLiteral("--segundos"), QStringLiteral("5")} + opcion));
        QVERIFY2(salida.codigo == 1, qPrintable(salida.stderrText));  // the 11:01 spot has no recording
        QCOMPARE(salida.stdoutText, resumen.replace(QStringLiteral("{d}"), destino.path()));
        QCOMPARE(Entradas(destino.path()), archivos);
        QFile viejo(destino.filePath(existente));
        QVERIFY(viejo.open(QIODevice::ReadOnly));
        // Compared as a yes or no because one of the rows expects the bytes to have changed.
        QCOMPARE(viejo.readAll() == bytes, conservado);
        for (const QString &clip : archivos) {
            // The kept file is text and has no audio length. Every other listed file, the replaced
            // one included, must be a whole clip of 40 s.
            if (clip != existente || !conservado)
                QVERIFY2(std::abs(ClockRecording::statedSeconds(destino.filePath(clip)) - 40.0)
                             < 2 * ClockRecording::frameSeconds,
                         qPrintable(clip));
        }
    }

    void refusesAMissingArchive()
    {
        QTemporaryDir otra;
        // The archive path "nada" is never created, while station and server are valid, so the
        // missing folder is what stops the run.
        CliFixture::PreparaCarpeta(otra.path(), Estacion, TestEnvironment::mysqlServer().host,
                                   otra.path() + QStringLiteral("/nada"));
        QStringList argumentos =
            Argumentos(QStringLiteral("fidelos"), QStringLiteral("2012-01-15"), otra.path() + QStringLiteral("/out"));
        // Index 2 is the value of --config in the list Argumentos builds.
        argumentos[2] = otra.path();
        const CliFixture::Salida salida = CliFixture::Ejecuta(argumentos);
        QCOMPARE(salida.codigo, 2);
        QVERIFY2(salida.stderrText.contains(QStringLiteral("No se encuentra la ruta de los archivos de grabex.")),
                 qPrintable(salida.stderrText));
        // Holds both when the destination was left empty and when it was never created, since
        // Entradas gives an empty list for either.
        QCOMPARE(Entradas(otra.path() + QStringLiteral("/out")), QStringList{});
        CliFixture::PreparaCarpeta(carpeta_.path(), Estacion, TestEnvironment::mysqlServer().host,
                                   archivo_.path() + QStringLiteral("/grabex/"));
    }

    // The Constancia in a folder of its own: a copy of every clip cut, the CSV and the PDF, the manifest that
    // sha256sum checks, the fingerprint printed, and its record of issuing on the log server.
    void constanciaWithItsClips()
    {
        QTemporaryDir destino;
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            Argumentos(QStringLiteral("constancia"), QStringLiteral("2012-01-15"), destino.path(),
                       {QStringLiteral("--segundos"), QStringLiteral("5"), QStringLiteral("--fidelos"),
                        QStringLiteral("--anunciante"), QStringLiteral("Panadería Ñandú"), QStringLiteral("--orden"),
                        QStringLiteral("OC-17")}));
        QCOMPARE(salida.codigo, 1);  // the 11:01 spot has no recording
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2012-01-15_2012-01-15");
        const QString clip1 = QStringLiteral("Radio Prueba_20120115_100100.m4a");
        const QString clip2 = QStringLiteral("Radio Prueba_20120115_100430.m4a");
        // The clips are in the destination itself as well as in the package folder, which has
        // copies of its own.
        QCOMPARE(Entradas(destino.path()), (QStringList{nombre, clip1, clip2}));
        const QString carpeta = destino.filePath(nombre);
        // The sort is by character code, so the capitals of SHA256SUMS come before "fidelos".
        QCOMPARE(Entradas(carpeta), (QStringList{nombre + QStringLiteral(".csv"), nombre + QStringLiteral(".pdf"),
                                                 QStringLiteral("SHA256SUMS"), QStringLiteral("fidelos")}));
        QCOMPARE(Entradas(carpeta + QStringLiteral("/fidelos")), (QStringList{clip1, clip2}));
        QVERIFY(salida.stdoutText.contains(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".pdf")));

        // The manifest covers every clip and the CSV, and sha256sum accepts it; its hash is the fingerprint.
        const Run revision =
            Programa(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")}, carpeta);
        // sha256sum looks up the names in the manifest relative to the folder it runs in, so this
        // also shows that they are relative and the package can be moved.
        QCOMPARE(revision.exitCode, 0);
        // Two clips and the CSV. The PDF cannot be among them: it prints the hash of the manifest,
        // so listing its own hash there would be circular.
        QCOMPARE(QString::fromUtf8(revision.out).count(QStringLiteral(": OK")), 3);
        const QString huella = Sha256(carpeta + QStringLiteral("/SHA256SUMS"));
        QVERIFY2(salida.stdoutText.contains(QStringLiteral("Huella del paquete (SHA-256 de SHA256SUMS): ") + huella),
                 qPrintable(salida.stdoutText));

        // The CSV: one row per airing, the clip and its full hash where there is one, else why not.
        QFile csv(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lineas = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A heading and three airings; the one without a clip keeps its row.
        QCOMPARE(lineas.size(), 4);
        // Hashed from the clip in the destination, not from the copy, so the CSV row also ties the
        // copied clip to the one that was cut.
        const QString hash = Sha256(destino.filePath(clip1));
        // The clip runs from 5 s before the spot, 10:00:55, to 5 s after its end at 10:01:30,
        // which is 10:01:35. The last field, the reason for a missing clip, is empty.
        QCOMPARE(lineas[1], QStringLiteral("2012-01-15T10:01:00,30.000,CM-1,Anuncio CM-1,Sin verificar,unverified,"
                                           "fidelos/Radio Prueba_20120115_100100.m4a,2012-01-15T10:00:55,"
                                           "2012-01-15T10:01:35,")
                                + hash + QLatin1Char(','));
        // The four empty fields are the clip, its start, its end and its hash; the reason follows
        // them.
        QVERIFY2(lineas[3].startsWith(QStringLiteral("2012-01-15T11:01:00,30.000,CM-3,Anuncio CM-3,Sin verificar,"
                                                     "unverified,,,,,No se generó el fidelo")),
                 qPrintable(lineas[3]));

        // The PDF read back: heading, every row, the clip's short hash, totals, signature block, one page.
        const QString texto = TextoPdf(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".pdf"));
        // The PDF writes dates as day/month/year, unlike the CSV, and shows the first 16 of the
        // hash's 64 digits. The fingerprint is expected whole.
        for (const QString &esperado :
             {QStringLiteral("Constancia de transmisión"), QStringLiteral("Estación:"), QStringLiteral("Radio Prueba"),
              QStringLiteral("Anunciante:"), QStringLiteral("Panadería Ñandú"), QStringLiteral("OC-17"),
              QStringLiteral("del 15/01/2012 al 15/01/2012"), QStringLiteral("15/01/2012 10:01:00"),
              QStringLiteral("15/01/2012 10:04:30"), QStringLiteral("15/01/2012 11:01:00"), hash.left(16),
              QStringLiteral("Totales"), QStringLiteral("Sello de la Estación"), QStringLiteral("Página 1 de 1"),
              huella})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral("\n") + texto));
        QCOMPARE(Paginas(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".pdf")), 1);

        // Its record of issuing: a row of the activity log in the log database of the period's year.
        const auto actividad =
            AbreQry(mysql_.get(), QStringLiteral("SELECT Usuario, Accion, Objeto FROM REPORTES_ONDARA_2012.ActivityLog "
                                                 "WHERE Accion LIKE '%%1%'")
                                      .arg(huella));
        // Exactly one row: issuing a Constancia once must not be recorded twice.
        QCOMPARE(actividad->recordCount(), 1);
        QVERIFY(!actividad->value(QStringLiteral("Usuario")).toString().isEmpty());
        QCOMPARE(actividad->value(QStringLiteral("Objeto")).toString(), Estacion);
        QVERIFY2(actividad->value(QStringLiteral("Accion"))
                     .toString()
                     .contains(QStringLiteral("Estación Radio Prueba, del 2012-01-15 al 2012-01-15, clave todas")),
                 qPrintable(actividad->value(QStringLiteral("Accion")).toString()));
        // And its line in the journal of the configuration folder.
        QVERIFY(QString::fromUtf8(readFile(carpeta_.filePath(QStringLiteral("constancias.jsonl")))).contains(huella));
    }

    void longConstanciaFlowsOverPages()
    {
        QTemporaryDir destino;
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(Argumentos(QStringLiteral("constancia"), QStringLiteral("2012-01-25"), destino.path()));
        // Exit status 0 although these spots have no recordings: without --fidelos nothing is cut,
        // so no clip can fail.
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2012-01-25_2012-01-25");
        const QString pdf = destino.filePath(nombre + QLatin1Char('/') + nombre + QStringLiteral(".pdf"));
        const int paginas = Paginas(pdf);
        // A floor instead of an exact number, so small changes of layout do not break the test,
        // while the table still has to cross more than one page border.
        QVERIFY2(paginas >= 3, qPrintable(QString::number(paginas)));
        int renglones = 0;
        for (int pagina = 1; pagina <= paginas; ++pagina) {
            const QString texto = TextoPdf(pdf, pagina);
            QVERIFY2(texto.contains(QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas)), qPrintable(texto));
            // The date with a time of day appears once for each row of the table, so counting
            // matches counts rows. The period in the heading has no time and does not match.
            const QRegularExpression momento(QStringLiteral("25/01/2012 \\d\\d:\\d\\d:\\d\\d"));
            // A page without rows, such as one left with just the closing blocks, need not repeat
            // the column headings.
            if (texto.contains(momento))
                QVERIFY2(
                    texto.contains(QStringLiteral("Fecha y hora")) && texto.contains(QStringLiteral("Verificación")),
                    qPrintable(texto));  // the header on every page of the table
            renglones += int(texto.count(momento));
        }
        // Added up over the pages, this catches rows dropped or printed twice at a page break.
        QCOMPARE(renglones, 130);
        const QString texto = TextoPdf(pdf);
        // The count alone would accept one row lost and another doubled, so each start time, 06:00
        // to 16:45, is looked for as well.
        for (int i = 0; i < 130; ++i) {
            const QString momento = QDateTime(QDate(2012, 1, 25), QTime(6, 0))
                                        .addSecs(i * 300)
                                        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            QVERIFY2(texto.contains(momento), qPrintable(momento));
        }
        // The titles shortened to one line each (the CSV keeps them whole).
        QVERIFY(texto.contains(QStringLiteral("Campaña \"Año nuevo\" de la Panadería")));
        QVERIFY(texto.contains(QStringLiteral("CAMP-3")));
        QVERIFY(texto.contains(QStringLiteral("Clave:")));
        // 130 airings of 30 to 32 s in four keys: CAMP-0 has 33, the rest 33, 32, 32.
        QVERIFY2(texto.contains(QStringLiteral("Total")) && texto.contains(QStringLiteral("130")), qPrintable(texto));

        // Optional aid for looking at the layout: when the variable names a folder, each page is
        // saved there as an image at 80 dpi. Without it the step is skipped and pdftoppm is not
        // needed.
        const QString imagenes = qEnvironmentVariable("FIDELOS_GRAB_DIR");
        if (!imagenes.isEmpty()) {
            const Run pagina = Programa(QStringLiteral("pdftoppm"),
                                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QString::number(paginas), pdf, imagenes + QStringLiteral("/constancia")});
            QCOMPARE(pagina.exitCode, 0);
        }
    }

    // A Constancia that fails leaves the destination as it was: the earlier one, the batch's clips, nothing else.
    void aFailedConstanciaLeavesThePreviousOne()
    {
        QTemporaryDir destino;
        QStringList argumentos = Argumentos(QStringLiteral("constancia"), QStringLiteral("2012-01-15"), destino.path());
        // The first run must cut the clips, because the second one fails on one of them. Its
        // status is 1 for the 11:01 spot, and the Constancia is made all the same.
        QCOMPARE(CliFixture::Ejecuta(
                     argumentos
                     + QStringList{QStringLiteral("--fidelos"), QStringLiteral("--segundos"), QStringLiteral("5")})
                     .codigo,
                 1);
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2012-01-15_2012-01-15");
        const QString carpeta = destino.filePath(nombre);
        QStringList antes;
        // A name with its hash catches a changed file as well as an added or removed one. The
        // fidelos entry is a folder, so Sha256 gives nothing for it and just its name is compared.
        for (const QString &archivo : Entradas(carpeta))
            antes << archivo + QLatin1Char(' ') + Sha256(carpeta + QLatin1Char('/') + archivo);
        // A clip that cannot be read makes the new Constancia fail, even when asked to replace the first.
        const QString clip = QStringLiteral("Radio Prueba_20120115_100100.m4a");
        QVERIFY(QFile::remove(destino.filePath(clip)));
        // A folder under the clip's name cannot be read as a file by any user. Taking away read
        // permission would not stop a run as root.
        QVERIFY(QDir(destino.path()).mkdir(clip));
        argumentos << QStringLiteral("--si-existe") << QStringLiteral("reemplazar");
        // Run without --fidelos, so the clip is not cut again: the command finds the name in the
        // destination and fails on reading it.
        const CliFixture::Salida salida = CliFixture::Ejecuta(argumentos);
        QCOMPARE(salida.codigo, 2);
        QVERIFY2(
            salida.stderrText.contains(QStringLiteral("No se pudo leer el archivo %1").arg(destino.filePath(clip))),
            qPrintable(salida.stderrText));
        QStringList despues;
        for (const QString &archivo : Entradas(carpeta))
            despues << archivo + QLatin1Char(' ') + Sha256(carpeta + QLatin1Char('/') + archivo);
        // The replacement was asked for, yet the old package must stay until the new one is
        // complete.
        QCOMPARE(despues, antes);
        // No temporary folder left behind.
        QCOMPARE(Entradas(destino.path()),
                 (QStringList{nombre, clip, QStringLiteral("Radio Prueba_20120115_100430.m4a")}));
    }

    // The same Constancia again needs --si-existe: refused before anything is cut, replaced, or kept beside.
    void sameConstanciaNeedsAChoice_data()
    {
        QTest::addColumn<QStringList>("mas");
        QTest::addColumn<int>("codigo");
        // Folder names expected after the second run. The first is the original Constancia in each
        // row, and the last is where the new one is to be found.
        QTest::addColumn<QStringList>("carpetas");
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2012-01-15_2012-01-15");
        // Refused with status 2 and the first package intact, just like the unknown choice in the
        // last row.
        QTest::newRow("without the option") << QStringList{} << 2 << QStringList{nombre};
        QTest::newRow("replaced") << QStringList{QStringLiteral("--si-existe"), QStringLiteral("reemplazar")} << 0
                                  << QStringList{nombre};
        QTest::newRow("both kept") << QStringList{QStringLiteral("--si-existe"), QStringLiteral("conservar")} << 0
                                   << QStringList{nombre, nombre + QStringLiteral(" (2)")};
        QTest::newRow("an unknown choice")
            << QStringList{QStringLiteral("--si-existe"), QStringLiteral("ambas")} << 2 << QStringList{nombre};
    }
    void sameConstanciaNeedsAChoice()
    {
        QFETCH(QStringList, mas);
        QFETCH(int, codigo);
        QFETCH(QStringList, carpetas);
        QTemporaryDir destino;
        const QStringList argumentos =
            Argumentos(QStringLiteral("constancia"), QStringLiteral("2012-01-15"), destino.path());
        // No clips are asked for in this test, so the spot without a recording does not raise the
        // status from 0.
        QCOMPARE(CliFixture::Ejecuta(argumentos).codigo, 0);
        const QString primera = destino.filePath(carpetas.constFirst() + QStringLiteral("/SHA256SUMS"));
        const QString antes = Sha256(primera);
        // The order B is given in the second run alone, so its text in a PDF shows which run made
        // it.
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(argumentos + mas + QStringList{QStringLiteral("--orden"), QStringLiteral("B")});
        QVERIFY2(salida.codigo == codigo, qPrintable(salida.stderrText));
        QCOMPARE(QDir(destino.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), carpetas);
        // After a refusal the manifest of the first package must be byte for byte the same, and
        // there is no second PDF to read.
        if (codigo == 2) {
            QCOMPARE(Sha256(primera), antes);
            return;
        }
        // With "conservar" the new folder gets the suffix " (2)" but the files inside keep the
        // plain name, so the folder comes from the last entry and the file name from the first.
        const QString pdf =
            destino.filePath(carpetas.last() + QLatin1Char('/') + carpetas.constFirst() + QStringLiteral(".pdf"));
        QVERIFY(TextoPdf(pdf).simplified().contains(QStringLiteral("Orden o contrato: B")));
        // Two folders mean both were kept, so the first one must be unchanged. With "reemplazar"
        // it is the new one and its hash may differ.
        if (carpetas.size() == 2)
            QCOMPARE(Sha256(primera), antes);
    }

    void ctrlCStopsCleanly_data()
    {
        // The first word is the command and the rest are its options, which the test splits again
        // when it builds the arguments.
        QTest::addColumn<QStringList>("comando");
        QTest::newRow("fidelos") << QStringList{QStringLiteral("fidelos")};
        QTest::newRow("constancia with its clips")
            << QStringList{QStringLiteral("constancia"), QStringLiteral("--fidelos")};
    }

    // As a terminal delivers Ctrl+C: SIGINT to the whole process group, the cutting tool included.
    void ctrlCStopsCleanly()
    {
        QFETCH(QStringList, comando);
        // The tool kept running for the batch cuts these 40 clips within the first second, before a
        // Ctrl+C could come in the middle: here it runs once per clip, each a little slower.
        QTemporaryDir herramientas;
        const QString lenta = herramientas.filePath(QStringLiteral("mp4box-lenta"));
        QFile guion(lenta);
        QVERIFY(guion.open(QIODevice::WriteOnly));
        // The script refuses the batch mode with status 2, which leaves one run of the tool for
        // each clip, and the pause of 0.2 s adds up to 8 s over 40 clips. exec puts the real tool
        // in the place of the shell, so the signal reaches the tool itself, and "$@" passes on
        // names with spaces unbroken.
        guion.write("#!/bin/sh\n[ \"$1\" = -batch ] && exit 2\nsleep 0.2\nexec '"
                    + QFile::encodeName(QFileInfo(CliFixture::Programa()).path() + QStringLiteral("/mp4box"))
                    + "' \"$@\"\n");
        // Needed before the script is run: closing writes out the buffered text, and Linux can
        // refuse to execute a file still open for writing.
        guion.close();
        QVERIFY(guion.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString ini = carpeta_.filePath(QStringLiteral("fidelos.ini"));
        IniFile(ini).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), lenta);
        // A failed QVERIFY returns from the function at once, so the key is cleared by a guard and
        // not by a last statement. Otherwise later runs would be sent to a script that is deleted
        // together with its temporary folder.
        const auto restaura = qScopeGuard(
            [&ini] { IniFile(ini).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), QString()); });
        QTemporaryDir destino;
        // Started directly and not through CliFixture::Ejecuta, because the test has to read the
        // progress and send a signal while the program is still running.
        QProcess proceso;
        proceso.setProgram(CliFixture::Programa());
        proceso.setArguments(
            Argumentos(comando.first(), QStringLiteral("2012-01-20"), destino.path(),
                       comando.mid(1) + QStringList{QStringLiteral("--segundos"), QStringLiteral("10")}));
        // Runs in the child before the program starts and makes it the leader of a new process
        // group, whose number is its process id. Without this the child would share the group of
        // the test, and a signal to that group would hit the test too.
        proceso.setChildProcessModifier([] { ::setpgid(0, 0); });
        proceso.start();
        QVERIFY(proceso.waitForStarted());
        QByteArray errores;
        QElapsedTimer espera;
        espera.start();
        // Once a few clips are done (the plain progress lines come once a second).
        const QRegularExpression enCurso(QStringLiteral("Generando fidelos \\.\\.\\. [1-9]\\d* de 40"));
        // Ends when progress shows, when the program stops or after 120 s. The text is gathered
        // over the turns because a line may arrive in pieces, and each wait is at most 20 ms so
        // the signal follows soon after the first clips.
        while (!QString::fromUtf8(errores).contains(enCurso) && proceso.state() == QProcess::Running
               && espera.elapsed() < 120000) {
            proceso.waitForReadyRead(20);
            errores += proceso.readAllStandardError();
        }
        // Tells a real start of the batch from a loop that ended because the program stopped or
        // time ran out.
        QVERIFY2(QString::fromUtf8(errores).contains(enCurso), errores.constData());
        // A negative number addresses the whole group, so the cutting tool gets the signal at the
        // same moment as fidelos-cli.
        QCOMPARE(::kill(-pid_t(proceso.processId()), SIGINT), 0);
        QVERIFY(proceso.waitForFinished(60000));
        errores += proceso.readAllStandardError();
        // A process killed by the signal would be reported as a crash. A normal exit shows that
        // the program caught SIGINT and finished by itself.
        QCOMPARE(proceso.exitStatus(), QProcess::NormalExit);
        // 128 plus 2, the number of SIGINT: the status shells use for a program interrupted with
        // Ctrl+C.
        QCOMPARE(proceso.exitCode(), 130);
        QVERIFY2(errores.contains("Se canceló la generación de fidelos."), errores.constData());
        // With the constancia command too, cancelling the clips must end the run before the
        // document is mentioned.
        QVERIFY(!errores.contains("Constancia"));

        // Only whole clips, under their final names, each of its full length; nothing else.
        const QStringList entradas = Entradas(destino.path());
        // At least one clip shows that finished work is kept, and fewer than 40 that the batch
        // really was interrupted.
        QVERIFY2(entradas.size() >= 1 && entradas.size() < 40, qPrintable(entradas.join(QLatin1Char(','))));
        for (const QString &entrada : entradas) {
            // The name check also rules out a package folder or a temporary file, since the
            // listing includes folders and hidden entries.
            QVERIFY2(entrada.startsWith(QStringLiteral("Radio Prueba_20120120_"))
                         && entrada.endsWith(QStringLiteral(".m4a")),
                     qPrintable(entrada));
            // 20 s of spot with 10 s on each side is again 40 s. A clip cut short by the signal
            // would show here as a shorter length.
            const double segundos = ClockRecording::statedSeconds(destino.filePath(entrada));
            QVERIFY2(std::abs(segundos - 40.0) < 2 * ClockRecording::frameSeconds,
                     qPrintable(entrada + QLatin1Char(' ') + QString::number(segundos)));
        }
    }
};

QTEST_MAIN(TestComandoFidelos)
#include "test_ComandoFidelos.moc"
