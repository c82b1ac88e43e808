// fidelos-cli conciliar on the log tables of the private MariaDB server, across a month end: the exit
// status (0 every ordered slot aired in band, 1 some did not, 2 bad arguments or a bad order file), the
// totals it prints in either format, and the Constancia made with an order.

#include "CliFixture.h"
#include "common/TestEnvironment.h"
#include "reports/LogFixture.h"

#include "db/NvkDBUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

const QByteArray Encabezado("Anunciante;Orden;Clave;Desde;Hasta;Dias;Franja;Cantidad;Duracion\n");
// One spot a day on two days, so 2 slots ordered. The dates here are day/month/year and in
// LineaCM2 ISO, so a file with both lines needs both forms read.
const QByteArray LineaCM1("Panadería;OC-1;CM-1;31/01/2012;01/02/2012;L-D;06:00-09:00;1;30\n");
// Two spots on a single day. The log has one CM-2 airing in this band, 20 s long instead of 30,
// which leaves one slot incomplete and one missing.
const QByteArray LineaCM2("Panadería;OC-2;CM-2;2012-01-31;2012-01-31;L-D;18:00-19:00;2;30\n");

// The figures of the "total" record: ordered, in band, out of band, incompletos, missing, extra, unverified.
QString TotalDe(const QString &Salida, const QString &Formato)
{
    // Same order as the figures in the CSV record, because both formats are compared with the same
    // expected string.
    const QStringList claves{"Ordenados", "EnFranja", "FueraDeFranja", "Incompletos",
                             "Faltantes", "Extra",    "NoVerificados"};
    for (const QString &linea : Salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList cifras;
        if (Formato == QLatin1String("csv")) {
            if (!linea.startsWith(QLatin1String("total,")))
                continue;
            // Drops the first eight fields, "total" among them, and keeps the figures after them.
            // Trimming first keeps a carriage return from sticking to the last figure.
            cifras = linea.trimmed().split(QLatin1Char(',')).mid(8);
        } else {
            const QJsonObject objeto = QJsonDocument::fromJson(linea.toUtf8()).object();
            if (objeto.value(QStringLiteral("Tipo")).toString() != QLatin1String("total"))
                continue;
            // A key that is absent or not a number becomes -1, which no expected total contains,
            // so it cannot pass for a real 0.
            for (const QString &clave : claves)
                cifras << QString::number(objeto.value(clave).toInt(-1));
        }
        return cifras.join(QLatin1Char(' '));
    }
    // Without a total record the result is a null string, which compares equal to the empty total
    // expected where the command exits with 2.
    return QString();
}

}  // namespace

// initTestCase writes five airings once, and the tests then run the command against them with
// different order files and options. The expected totals below are all worked out from those five
// rows, so a changed or added airing changes them.
class TestComandoConciliacion : public QObject {
    Q_OBJECT

private:
    QTemporaryDir carpeta_;
    // Stays null until the server connection is made, which is why cleanupTestCase checks it
    // before dropping anything.
    std::unique_ptr<NvkConnection> mysql_;

    // Replaces a file of the same name left by an earlier data row. The file is closed on return,
    // so its content is on disk before the command reads it. A failed open or a short write gives
    // an empty path.
    QString Archivo(const QString &Nombre, const QByteArray &Contenido) const
    {
        const QString ruta = carpeta_.filePath(Nombre);
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(Contenido) != Contenido.size())
            return QString();
        return ruta;
    }

    // The period is fixed at 31 January to 1 February, so a run has to join the log tables of two
    // months.
    QStringList Argumentos(const QString &Comando, const QStringList &Mas) const
    {
        return QStringList{Comando,
                           QStringLiteral("--config"),
                           carpeta_.path(),
                           QStringLiteral("--estacion"),
                           QStringLiteral("Radio Prueba"),
                           QStringLiteral("--desde"),
                           QStringLiteral("2012-01-31"),
                           QStringLiteral("--hasta"),
                           QStringLiteral("2012-02-01")}
               + Mas;
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MYSQL(server);
        CliFixture::PreparaCarpeta(carpeta_.path(), QStringLiteral("Radio Prueba"), server.host);
        mysql_ = NuevaConeccion(server.host, QStringLiteral("MySQL"), server.user, server.password);
        QVERIFY(mysql_);
        // Leftovers of an interrupted run would add airings and change the totals, so they go
        // before the tables are made.
        LogFixture::DropLogDatabases(*mysql_);
        for (int mes : {1, 2})
            LogFixture::CreateLogTable(*mysql_, 2012, mes);
        // The end time is the start plus the seconds given: 18:30:00 with 20 gives 18:30:20.
        const auto spot = [&](const char *inicio, int segundos, const char *clave) {
            LogFixture::Row r;
            const QDateTime fecha = QDateTime::fromString(QString::fromLatin1(inicio), Qt::ISODate);
            r.fecha = fecha.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            r.fechaFin = fecha.addSecs(segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            r.tipoAudio = 2;
            r.clave = QString::fromLatin1(clave);
            r.titulo = QStringLiteral("Anuncio ") + r.clave;
            LogFixture::Insert(*mysql_, r);
        };
        spot("2012-01-31T07:00:00", 30, "CM-1");
        // Outside 06:00-09:00. Both CM-1 slots are already filled in band at 07:00 and 07:10, so
        // the totals count this airing as extra and not as out of band.
        spot("2012-01-31T12:00:00", 30, "CM-1");
        spot("2012-01-31T18:30:00", 20, "CM-2");
        spot("2012-02-01T07:10:00", 30, "CM-1");
        spot("2012-02-01T18:10:00", 30, "CM-2");  // a day the order does not cover
    }

    void cleanupTestCase()
    {
        if (mysql_)
            LogFixture::DropLogDatabases(*mysql_);
    }

    void exitStatusAndTotals_data()
    {
        QTest::addColumn<QByteArray>("pauta");
        QTest::addColumn<QStringList>("mas");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("mensaje");  // on stderr
        // 2 ordered, 2 in band and the 12:00 airing extra. An extra airing alone does not change
        // the exit status from 0.
        QTest::newRow("every slot in band") << Encabezado + LineaCM1 << QStringList{} << 0 << "2 2 0 0 0 1 0"
                                            << "Pauta: 2 spots ordenados; 2 en franja";
        // 2 + 2 ordered: CM-1 has 2 in band, CM-2 has 1 incomplete and 1 missing, and 2 + 0 + 1 +
        // 1 accounts for the 4.
        QTest::newRow("one short, one missing, as csv")
            << Encabezado + LineaCM1 + LineaCM2 << QStringList{"--formato", "csv"} << 1 << "4 2 0 1 1 1 0"
            << "1 incompletos, 1 faltantes";
        // The key is given in lower case and still has to match CM-1. Leaving out the CM-2 line
        // removes its shortfall, hence exit status 0. The empty message matches whatever is on
        // stderr.
        QTest::newRow("only the lines of --clave")
            << Encabezado + LineaCM1 + LineaCM2 << QStringList{"--clave", "cm-1"} << 0 << "2 2 0 0 0 1 0"
            << "";
        QTest::newRow("broken lines") << Encabezado + LineaCM1
                                             + "Panadería;OC-2;CM-2;2012-01-31;2012-01-31;L-D;18:00-19:00;dos;30\n"
                                      << QStringList{} << 2 << ""
                                      << "Línea 3: la cantidad no es un entero mayor que cero: \"dos\".";
        QTest::newRow("no line of --clave") << Encabezado + LineaCM1 << QStringList{"--clave", "CM-9"} << 2 << ""
                                            << "La pauta no tiene líneas de la clave \"CM-9\".";
        QTest::newRow("unknown format") << Encabezado + LineaCM1 << QStringList{"--formato", "xml"} << 2 << ""
                                        << "Formato desconocido en --formato: \"xml\"";
    }

    void exitStatusAndTotals()
    {
        QFETCH(QByteArray, pauta);
        QFETCH(QStringList, mas);
        QFETCH(int, codigo);
        QFETCH(QString, total);
        QFETCH(QString, mensaje);
        const QString archivo = Archivo(QStringLiteral("pauta.csv"), pauta);
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            Argumentos(QStringLiteral("conciliar"), QStringList{QStringLiteral("--pauta"), archivo} + mas));
        QVERIFY2(salida.codigo == codigo, qPrintable(salida.stderrText));
        QVERIFY2(salida.stderrText.contains(mensaje), qPrintable(salida.stderrText));
        // Runs without --formato are read as JSON lines, so these rows also fix the default
        // format.
        const QString formato = mas.contains(QStringLiteral("csv")) ? QStringLiteral("csv") : QStringLiteral("jsonl");
        QCOMPARE(TotalDe(salida.stdoutText, formato), total);
    }

    void missingOrUnreadableOrderFile_data()
    {
        QTest::addColumn<QStringList>("mas");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("no --pauta") << QStringList{} << "Falta la opción --pauta";
        QTest::newRow("no such file") << QStringList{"--pauta", "/nonexistent/pauta.csv"}
                                      << "No se puede leer la pauta /nonexistent/pauta.csv";
    }

    void missingOrUnreadableOrderFile()
    {
        QFETCH(QStringList, mas);
        QFETCH(QString, mensaje);
        const CliFixture::Salida salida = CliFixture::Ejecuta(Argumentos(QStringLiteral("conciliar"), mas));
        QCOMPARE(salida.codigo, 2);
        QVERIFY2(salida.stderrText.contains(mensaje), qPrintable(salida.stderrText));
        QVERIFY(salida.stdoutText.isEmpty());
    }

    void constanciaWithTheOrder()
    {
        QTemporaryDir destino;
        const QString archivo = Archivo(QStringLiteral("pauta.csv"), Encabezado + LineaCM1 + LineaCM2);
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(Argumentos(QStringLiteral("constancia"), {QStringLiteral("--destino"), destino.path(),
                                                                          QStringLiteral("--pauta"), archivo}));
        // Unlike conciliar, constancia exits with 0 for this order although it has an incomplete
        // and a missing slot.
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"),
                         destino.filePath(QStringLiteral("Constancia_Radio Prueba_todas_2012-01-31_2012-02-01/"
                                                         "Constancia_Radio Prueba_todas_2012-01-31_2012-02-01.pdf")),
                         QStringLiteral("-")});
        // Also false when pdftotext could not be started, so the test needs that tool installed.
        QVERIFY(pdftotext.waitForFinished(30000));
        // Runs of spaces and line breaks become single spaces, so the expected rows do not depend
        // on column widths.
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        QVERIFY2(texto.contains(QStringLiteral("Cumplimiento de la pauta")), qPrintable(texto));
        // The seven figures in the order used by TotalDe: 2 ordered, none in band or out of it, 1
        // incomplete, 1 missing.
        QVERIFY2(texto.contains(QStringLiteral("Panadería OC-2 CM-2 L-D 18:00-19:00 2 0 0 1 1 0 0")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Total 4 2 0 1 1 1 0")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Espacios faltantes (a reponer)")), qPrintable(texto));
        // Just the missing slot is to be made good here, so the count is 1 and the incomplete
        // airing is not added to it.
        QVERIFY2(texto.contains(QStringLiteral("31/01/2012 OC-2 CM-2 18:00-19:00 1")), qPrintable(texto));
    }
};

QTEST_GUILESS_MAIN(TestComandoConciliacion)
#include "test_ComandoConciliacion.moc"
