// fidelos-cli archivo on a month of recordings whose truth is known (see ArchivoConocido): one record per
// hour over and per stretch of dead air in either format, the totals on stderr, the exit status (0 whole,
// 1 something missing or silent, 2 bad arguments) and the cache beside Config.db that a second run reads.

#include "CliFixture.h"
#include "recordings/ArchivoConocido.h"

#include "constancia/Csv.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// initTestCase builds one archive of recordings and one configuration folder that points to it;
// the slots then run the real program on them and check its exit status, stdout and stderr. The
// first run on the month leaves its cache in the configuration folder, so later runs start with it
// there. archivoSinCarpeta works in a folder of its own.
class TestComandoArchivo : public QObject {
    Q_OBJECT

private:
    // The --config folder: Config.db goes in here, and the program adds its cache beside it.
    QTemporaryDir carpeta_;
    // Holds the recordings; its path is stored as the Estación's RutaGrabex.
    QTemporaryDir archivo_;
    QTemporaryDir piezas_;

    // Puts the options shared by the runs before the command and Mas after it. --silencio does not
    // remove the totals or the error messages: the slots still look for them on stderr. The
    // qualified call is needed because this method hides the one in CliFixture.
    CliFixture::Salida Ejecuta(const QStringList &Mas) const
    {
        return CliFixture::Ejecuta(QStringList{QStringLiteral("--config"), carpeta_.path(),
                                               QStringLiteral("--silencio"), QStringLiteral("archivo")}
                                   + Mas);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Construye returns an error text, empty on success. If it fails, QVERIFY2 leaves
        // initTestCase at once and Qt Test skips the slots, so none runs on half an archive.
        const QString error = ArchivoConocido::Construye(archivo_.path(), piezas_.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        CliFixture::PreparaCarpeta(carpeta_.path(), QStringLiteral("Radio Prueba"), QStringLiteral("127.0.0.1"),
                                   archivo_.path());
    }

    void jsonl()
    {
        // The name is given in lower case on purpose: the program has to find the Estación
        // regardless of case and still write the stored spelling, "Radio Prueba", in each record.
        const CliFixture::Salida salida = Ejecuta({QStringLiteral("--estacion"), QStringLiteral("radio prueba"),
                                                   QStringLiteral("--mes"), QStringLiteral("2026-03")});
        // Status 1 although the run itself worked, because the month has hours missing.
        QCOMPARE(salida.codigo, 1);
        QList<QJsonObject> horas, silencios;
        for (const QString &linea : salida.stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A line that is not a JSON object parses to an empty one, so its Estacion is empty
            // and the next comparison fails.
            const QJsonObject objeto = QJsonDocument::fromJson(linea.toUtf8()).object();
            QCOMPARE(objeto.value(QStringLiteral("Estacion")).toString(), QStringLiteral("Radio Prueba"));
            (objeto.value(QStringLiteral("Tipo")).toString() == QLatin1String("hora") ? horas : silencios) << objeto;
        }
        // March has 31 × 24 = 744 hours, and those without a recording get a record too. The
        // totals below count 734 of them as missing, which leaves ten.
        QCOMPARE(horas.size(), 31 * 24);
        for (const ArchivoConocido::HoraEsperada &esperada : ArchivoConocido::Horas()) {
            // With one record per hour in order of time, the hour's number is also its index. The
            // known hours lie on the first day, so hour 3 is horas[3] and its Inicio ends in
            // T03:00:00.
            const QJsonObject &hora = horas[esperada.hora];
            QCOMPARE(hora.value(QStringLiteral("Inicio")).toString(),
                     QStringLiteral("2026-03-01T%1:00:00").arg(esperada.hora, 2, 10, QLatin1Char('0')));
            QCOMPARE(hora.value(QStringLiteral("Estado")).toString(), NombreEstadoHora(esperada.estado));
            QVERIFY(std::abs(hora.value(QStringLiteral("Segundos")).toDouble() - esperada.segundosCubiertos) <= 1);
            // Motivo must be there for an unreadable hour and absent for the other states.
            QCOMPARE(hora.contains(QStringLiteral("Motivo")), esperada.estado == EstadoHora::Ilegible);
        }
        QCOMPARE(horas[3].value(QStringLiteral("Estado")).toString(), QStringLiteral("falta"));
        QCOMPARE(horas[1].value(QStringLiteral("Archivos")).toArray(),
                 QJsonArray{ArchivoConocido::Archivo(archivo_.path(), 1)});

        const QList<ArchivoConocido::SilencioEsperado> esperados = ArchivoConocido::Silencios();
        QCOMPARE(silencios.size(), esperados.size());
        for (int i = 0; i < esperados.size(); ++i) {
            const QDateTime inicio =
                QDateTime::fromString(silencios[i].value(QStringLiteral("Inicio")).toString(), Qt::ISODateWithMs);
            // Start and length of a silence are measured from the sound, so both may differ from
            // the truth by up to half a second.
            QVERIFY2(std::abs(inicio.msecsTo(esperados[i].inicio)) <= 500,
                     qPrintable(inicio.toString(Qt::ISODateWithMs)));
            QVERIFY(std::abs(silencios[i].value(QStringLiteral("Segundos")).toDouble() - esperados[i].segundos) <= 0.5);
        }
        // Each stretch follows the hour it starts in.
        const QStringList lineas = salida.stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lineas[2].contains(QStringLiteral("\"Tipo\":\"silencio\"")));
        QVERIFY2(salida.stderrText.contains(QStringLiteral("Radio Prueba 2026-03: Faltan 734 horas, 2 cortas, 2 "
                                                           "ilegibles, 1 encimada; 3 tramos de silencio")),
                 qPrintable(salida.stderrText));
        // The second run reads the cache beside Config.db.
        QVERIFY(QFileInfo::exists(carpeta_.filePath(QStringLiteral("ArchivoGrabaciones.db"))));
    }

    void csv()
    {
        const CliFixture::Salida salida =
            Ejecuta({QStringLiteral("--estacion"), QStringLiteral("Radio Prueba"), QStringLiteral("--mes"),
                     QStringLiteral("2026-03"), QStringLiteral("--formato"), QStringLiteral("csv")});
        QCOMPARE(salida.codigo, 1);
        // CSV records end in CR LF, unlike the JSON lines, which are split at LF alone. fromUtf8
        // leaves the CR in place, so this split checks the line ends too.
        const QStringList lineas = salida.stdoutText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // value(0) gives an empty string when there is no output, so the test fails here with a
        // message instead of indexing an empty list.
        QCOMPARE(lineas.value(0), QStringLiteral("Tipo,Estacion,Inicio,Estado,Segundos,Silencio,Archivos,Motivo"));
        // The header, 744 hours and 3 silences: 748 lines.
        QCOMPARE(lineas.size(), 1 + 31 * 24 + ArchivoConocido::Silencios().size());
        QVERIFY2(lineas[1].startsWith(QStringLiteral("hora,Radio Prueba,2026-03-01T00:00:00,presente,")),
                 qPrintable(lineas[1]));
        // Half an hour of sound, 1800 seconds, makes the hour short. The decimals are left open
        // because the measured length may vary a little; the same goes for the seconds of the
        // silence below.
        QVERIFY2(lineas[4].startsWith(QStringLiteral("hora,Radio Prueba,2026-03-01T02:00:00,corta,1800.")),
                 qPrintable(lineas[4]));
        QVERIFY2(lineas[3].startsWith(QStringLiteral("silencio,Radio Prueba,2026-03-01T01:12:")),
                 qPrintable(lineas[3]));
        // A missing hour keeps its columns: both lengths are 0.000 and Archivos is empty.
        QVERIFY2(lineas[5].startsWith(QStringLiteral("hora,Radio Prueba,2026-03-01T03:00:00,falta,0.000,0.000,,")),
                 qPrintable(lineas[5]));
    }

    // A month not begun holds no hour over yet: nothing is missing.
    void mesPorVenir()
    {
        // A year far ahead keeps this month in the future whenever the test runs. The month's
        // folder does not exist, which is reported on stderr, but the status stays 0.
        const CliFixture::Salida salida = Ejecuta({QStringLiteral("--estacion"), QStringLiteral("Radio Prueba"),
                                                   QStringLiteral("--mes"), QStringLiteral("2999-01")});
        QCOMPARE(salida.codigo, 0);
        QCOMPARE(salida.stdoutText, QString());
        QVERIFY2(salida.stderrText.contains(QStringLiteral("no existe la carpeta del mes")),
                 qPrintable(salida.stderrText));
    }

    // Each row has a single mistake, so the message can have one cause. The full date makes sure
    // that --mes does not take the first seven characters and ignore the rest.
    void argumentosInvalidos_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin mes") << QStringList{"--estacion", "Radio Prueba"}
                                 << QStringLiteral("Falta la opción --mes");
        QTest::newRow("mes 13") << QStringList{"--estacion", "Radio Prueba", "--mes", "2026-13"}
                                << QStringLiteral("El mes de --mes no es válido: \"2026-13\"");
        QTest::newRow("fecha completa") << QStringList{"--estacion", "Radio Prueba", "--mes", "2026-03-01"}
                                        << QStringLiteral("El mes de --mes no es válido");
        QTest::newRow("formato") << QStringList{"--estacion", "Radio Prueba", "--mes", "2026-03", "--formato", "xml"}
                                 << QStringLiteral("Formato desconocido en --formato: \"xml\"");
        QTest::newRow("sin estación") << QStringList{"--mes", "2026-03"}
                                      << QStringLiteral("Falta la opción --estacion");
        QTest::newRow("estación desconocida") << QStringList{"--estacion", "Otra", "--mes", "2026-03"}
                                              << QStringLiteral("No existe la Estación \"Otra\"");
    }

    void argumentosInvalidos()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensaje);
        const CliFixture::Salida salida = Ejecuta(argumentos);
        QCOMPARE(salida.codigo, 2);
        // Bad arguments must leave stdout empty, so that a script reading the records gets nothing
        // to parse.
        QCOMPARE(salida.stdoutText, QString());
        QVERIFY2(salida.stderrText.contains(mensaje), qPrintable(salida.stderrText));
    }

    void archivoSinCarpeta()
    {
        QTemporaryDir otra;
        // This also points the test process's application folder at otra, which is deleted when
        // the slot ends. A slot added after this one must call PreparaCarpeta again if it uses
        // AppContext.
        CliFixture::PreparaCarpeta(otra.path(), QStringLiteral("Sin Archivo"), QStringLiteral("127.0.0.1"),
                                   otra.filePath(QStringLiteral("no existe")));
        // Calls CliFixture directly, because the member Ejecuta always passes carpeta_ as
        // --config.
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            {QStringLiteral("--config"), otra.path(), QStringLiteral("archivo"), QStringLiteral("--estacion"),
             QStringLiteral("Sin Archivo"), QStringLiteral("--mes"), QStringLiteral("2026-03")});
        // A missing root folder is a wrong setting and gives 2, whereas a missing folder for a
        // month still to come gives 0.
        QCOMPARE(salida.codigo, 2);
        QVERIFY2(salida.stderrText.contains(QStringLiteral("No se encuentra la ruta de los archivos de grabex")),
                 qPrintable(salida.stderrText));
    }
};

QTEST_MAIN(TestComandoArchivo)
#include "test_ComandoArchivo.moc"
