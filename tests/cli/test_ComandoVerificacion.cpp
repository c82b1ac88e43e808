// fidelos-cli checking an Estación's report on air, and the Constancia with the check: the rows listed
// from the private MariaDB log server with the files the automation logged, the spots' own audio found by
// name in the Estación's spot folder, in a folder of files named by key (--spots) or in the spot library
// filled by "biblioteca", the real recordings of the airing check's test set.

#include "CliFixture.h"
#include "common/TestEnvironment.h"
#include "common/TestSetLog.h"
#include "reports/LogFixture.h"
#include "verify/TestSet.h"

#include "core/NvkStrings.h"
#include "db/NvkDBUtils.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

const QString Estacion = QStringLiteral("Radio Prueba");

}  // namespace

class TestComandoVerificacion : public QObject {
    Q_OBJECT

private:
    QTemporaryDir carpeta_;
    QTemporaryDir set_;
    QTemporaryDir destino_;
    QList<TestSet::Case> cases_;
    std::unique_ptr<NvkConnection> mysql_;

    static constexpr int SinAudio = 4;  // the case whose own audio is not in the spot folder

    QStringList Reporte(const QString &comando, const QStringList &mas = {}) const
    {
        return QStringList{comando,
                           QStringLiteral("--config"),
                           carpeta_.path(),
                           QStringLiteral("--estacion"),
                           Estacion,
                           QStringLiteral("--desde"),
                           QStringLiteral("2026-01-01"),
                           QStringLiteral("--hasta"),
                           QStringLiteral("2026-01-31")}
               + mas;
    }

    const TestSet::Case *CasoDe(const QString &clave) const
    {
        for (const TestSet::Case &c : cases_) {
            if (QStringLiteral("CM-%1").arg(c.id) == clave)
                return &c;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MYSQL(server);
        QVERIFY(carpeta_.isValid() && set_.isValid() && destino_.isValid());
        const QString error = TestSet::build(set_.path(), 9, 18, 20);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QString readError;
        cases_ = TestSet::read(set_.path(), readError);
        QCOMPARE(cases_.size(), 9);

        // The spot folder holds the references under the names the automation logged, in other case.
        const QString spots = set_.filePath(QStringLiteral("audios"));
        QVERIFY(QDir().mkpath(spots));
        for (const TestSet::Case &c : cases_) {
            if (c.id != SinAudio)
                QVERIFY(QFile::copy(c.reference, spots + QStringLiteral("/SPOT %1 Ñ.WAV").arg(c.id)));
        }

        CliFixture::PreparaCarpeta(carpeta_.path(), Estacion, server.host,
                                   TestSet::recordings(set_.path()) + QLatin1Char('/'));
        mysql_ = NuevaConeccion(server.host, QStringLiteral("MySQL"), server.user, server.password);
        QVERIFY(mysql_);
        LogFixture::DropLogDatabases(*mysql_);
        LogFixture::CreateLogTable(*mysql_, 2026, 1);
        LogFixture::CreateLogTable(*mysql_, 2026, 2);  // the report also reads the day after its range
        InsertTestSetLog(*mysql_, cases_);
        NvkConnection config;
        config.setProtocol(QStringLiteral("sqlite-3"));
        config.setDatabase(carpeta_.filePath(QStringLiteral("Config.db")));
        config.connect();
        EjecutaSQL(&config,
                   QStringLiteral("UPDATE Estaciones SET RutaAudios = %1").arg(CadenaSQL(spots + QLatin1Char('/'))));
    }

    void cleanupTestCase()
    {
        if (mysql_)
            LogFixture::DropLogDatabases(*mysql_);
    }

    // One JSON object per spot with its row and its result, naming the file heard; a key without audio is
    // "no_reference", which is no error: the run ends with status 0.
    void checksEveryRowOfAReport()
    {
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(Reporte(QStringLiteral("verify"), {QStringLiteral("--json")}));
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        const QStringList renglones = salida.stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(renglones.size(), cases_.size());
        for (const QString &renglon : renglones) {
            const QJsonObject objeto = QJsonDocument::fromJson(renglon.toUtf8()).object();
            const TestSet::Case *c = CasoDe(objeto.value(QStringLiteral("Clave")).toString());
            QVERIFY2(c, qPrintable(renglon));
            QCOMPARE(objeto.value(QStringLiteral("Titulo")).toString(), c->kind);
            const QString estado = objeto.value(QStringLiteral("status")).toString();
            if (c->id == SinAudio) {
                QCOMPARE(estado, QStringLiteral("no_reference"));
                QVERIFY(objeto.value(QStringLiteral("version")).isNull());
            } else if (c->expected == QLatin1String("verified")) {
                QCOMPARE(estado, QStringLiteral("verified"));
                QCOMPARE(objeto.value(QStringLiteral("version")).toString(),
                         QStringLiteral("SPOT %1 Ñ.WAV").arg(c->id));
                QVERIFY2(std::abs(objeto.value(QStringLiteral("offset")).toDouble() - c->trueOffset) <= 0.25,
                         qPrintable(renglon));
            } else if (c->expected == QLatin1String("not_verified")) {
                QVERIFY2(estado != QLatin1String("verified"), qPrintable(renglon));
            } else if (c->expected == QLatin1String("not_verified")) {
                // Heard too little to count: either outcome short of verified is the truth.
                QVERIFY2(estado == QLatin1String("partial") || estado == QLatin1String("not_found"),
                         qPrintable(renglon));
            } else {
                QCOMPARE(estado, c->expected);
            }
        }
    }

    // Options of both forms together, or a form half given, are refused before anything is read.
    void refusesMixedForms_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("report with a reference")
            << Reporte(QStringLiteral("verify"), {QStringLiteral("--reference"), QStringLiteral("x.wav")})
            << QStringLiteral("--reference");
        QTest::newRow("bad window") << Reporte(QStringLiteral("verify"),
                                               {QStringLiteral("--window"), QStringLiteral("mucho")})
                                    << QStringLiteral("--window");
        QTest::newRow("--spots not a folder")
            << Reporte(QStringLiteral("verify"), {QStringLiteral("--spots"), QStringLiteral("/no/existe")})
            << QStringLiteral("--spots");
        QTest::newRow("two library actions")
            << QStringList{QStringLiteral("biblioteca"), QStringLiteral("--config"), carpeta_.path(),
                           QStringLiteral("--quitar"),   QStringLiteral("1"),        QStringLiteral("--importar")}
            << QStringLiteral("--importar");
        QTest::newRow("unknown Estación")
            << QStringList{QStringLiteral("verify"),     QStringLiteral("--config"),    carpeta_.path(),
                           QStringLiteral("--estacion"), QStringLiteral("Radio Nadie"), QStringLiteral("--desde"),
                           QStringLiteral("2026-01-01"), QStringLiteral("--hasta"),     QStringLiteral("2026-01-31")}
            << QStringLiteral("Radio Nadie");
    }
    void refusesMixedForms()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensaje);
        const CliFixture::Salida salida = CliFixture::Ejecuta(argumentos);
        QCOMPARE(salida.codigo, 2);
        QVERIFY2(salida.stderrText.contains(mensaje), qPrintable(salida.stderrText));
        QVERIFY(salida.stdoutText.isEmpty());
    }

    // The Constancia with the check: every spot's status in its table equal to the truth of the test set, the
    // spots not verified listed, the document attesting only what was heard; a key without audio does not
    // stop it.
    void constanciaWithTheCheck()
    {
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(Reporte(QStringLiteral("constancia"),
                                        {QStringLiteral("--destino"), destino_.path(), QStringLiteral("--verificar")}));
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        QVERIFY(salida.stderrText.contains(QStringLiteral("Spots no verificados al aire:")));
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2026-01-01_2026-01-31");
        const QString base = destino_.filePath(nombre + QLatin1Char('/') + nombre);
        QFile csv(base + QStringLiteral(".csv"));
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QDir(destino_.path()).entryList().join(QLatin1Char(','))));
        const QStringList renglones =
            QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(renglones.size(), cases_.size() + 1);
        QVERIFY(renglones[0].startsWith(QStringLiteral("Fecha,Duracion,Clave,Titulo,Verificacion,Estado,")));
        int verificados = 0;
        for (const QString &renglon : renglones.mid(1)) {
            const QString claveDelRenglon = renglon.section(QLatin1Char(','), 2, 2);
            const TestSet::Case *c = CasoDe(claveDelRenglon);
            QVERIFY2(c, qPrintable(renglon));
            // The machine-readable status, the column after the text (which holds no comma but in an error).
            const QString estado = renglon.section(QLatin1Char(','), 5, 5);
            if (c->id == SinAudio) {
                QVERIFY2(renglon.contains(QStringLiteral("Sin audio de referencia")) && estado == "no_reference",
                         qPrintable(renglon));
            } else if (c->expected == QLatin1String("not_verified")) {
                // Heard too little to count: either outcome short of verified is the truth.
                QVERIFY2(estado == QLatin1String("partial") || estado == QLatin1String("not_found"),
                         qPrintable(renglon));
            } else {
                QCOMPARE(estado, c->expected);
                verificados += c->expected == QLatin1String("verified") ? 1 : 0;
            }
        }
        QVERIFY(verificados > 0 && verificados < cases_.size());

        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {base + QStringLiteral(".pdf"), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        const int observados = int(cases_.size()) - verificados;
        const QString frase =
            verificados == 1 ? QStringLiteral("1 transmisión marcada \"Verificado\" se escucha")
                             : QStringLiteral("%1 transmisiones marcadas \"Verificado\" se escuchan").arg(verificados);
        QVERIFY2(texto.contains(QStringLiteral("hace constar que ") + frase), qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("\"Sin verificar\" consta")), qPrintable(texto));
        QVERIFY2(
            texto.contains(QStringLiteral("%1 transmisiones listadas en \"Observaciones\" no se declaran transmitidas")
                               .arg(observados)),
            qPrintable(texto));
    }

    // --spots: for one run, the audio of each key is the file named by it in that folder, and nothing else.
    void oneRunWithAFolderOfSpotsNamedByKey()
    {
        QTemporaryDir spots;
        const TestSet::Case *verificado = nullptr;
        for (const TestSet::Case &c : cases_) {
            if (c.expected == QLatin1String("verified") && c.id != SinAudio)
                verificado = &c;
        }
        QVERIFY(verificado);
        QVERIFY(QFile::copy(verificado->reference, spots.filePath(QStringLiteral("cm-%1.wav").arg(verificado->id))));
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            Reporte(QStringLiteral("verify"), {QStringLiteral("--json"), QStringLiteral("--spots"), spots.path()}));
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        const QStringList renglones = salida.stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(renglones.size(), cases_.size());
        for (const QString &renglon : renglones) {
            const QJsonObject objeto = QJsonDocument::fromJson(renglon.toUtf8()).object();
            const bool esEse =
                objeto.value(QStringLiteral("Clave")).toString() == QStringLiteral("CM-%1").arg(verificado->id);
            QCOMPARE(objeto.value(QStringLiteral("status")).toString(),
                     esEse ? QStringLiteral("verified") : QStringLiteral("no_reference"));
        }
    }

    // The scheduled run: the library filled once by "biblioteca" (the import from the spot folder lists the
    // key without audio, which is then added by hand), the spot folder gone, and "constancia --verificar"
    // verifies every aired spot without a question; a version whose validity ended before the airing is
    // named as the wrong one.
    void scheduledConstanciaVerifiesFromTheLibrary()
    {
        const CliFixture::Salida importa =
            CliFixture::Ejecuta(Reporte(QStringLiteral("biblioteca"), {QStringLiteral("--importar")}));
        QVERIFY2(importa.codigo == 0, qPrintable(importa.stderrText));
        QVERIFY2(importa.stdoutText.contains(QStringLiteral("Sin audio\tCM-%1\n").arg(SinAudio)),
                 qPrintable(importa.stdoutText));
        QVERIFY2(
            importa.stdoutText.contains(
                QStringLiteral("%1 versiones agregadas, 0 ya estaban; 1 claves sin audio.").arg(cases_.size() - 1)),
            qPrintable(importa.stdoutText));
        const TestSet::Case &sinAudio = *CasoDe(QStringLiteral("CM-%1").arg(SinAudio));
        const CliFixture::Salida agrega = CliFixture::Ejecuta(
            {QStringLiteral("biblioteca"), QStringLiteral("--config"), carpeta_.path(), QStringLiteral("--agregar"),
             sinAudio.reference, QStringLiteral("--clave"), QStringLiteral("cm-%1").arg(SinAudio),
             QStringLiteral("--version"), QStringLiteral("Versión única")});
        QVERIFY2(agrega.codigo == 0, qPrintable(agrega.stderrText));

        // The version of one verified spot ends before its airing; another spot's audio is the valid one.
        const TestSet::Case *cambiado = nullptr;
        for (const TestSet::Case &c : cases_) {
            if (c.expected == QLatin1String("verified") && c.id != SinAudio)
                cambiado = &c;
        }
        QVERIFY(cambiado);
        NvkConnection config;
        config.setProtocol(QStringLiteral("sqlite-3"));
        config.setDatabase(carpeta_.filePath(QStringLiteral("Config.db")));
        config.connect();
        EjecutaSQL(&config, QStringLiteral("UPDATE Estaciones SET RutaAudios = ''"));
        EjecutaSQL(&config, QStringLiteral("UPDATE BibliotecaSpots SET Hasta = %1 WHERE Clave = %2")
                                .arg(CadenaSQL(cambiado->logged.date().addDays(-1).toString(Qt::ISODate)),
                                     CadenaSQL(QStringLiteral("CM-%1").arg(cambiado->id))));
        const CliFixture::Salida nueva = CliFixture::Ejecuta(
            {QStringLiteral("biblioteca"), QStringLiteral("--config"), carpeta_.path(), QStringLiteral("--agregar"),
             sinAudio.reference, QStringLiteral("--clave"), QStringLiteral("CM-%1").arg(cambiado->id),
             QStringLiteral("--estacion"), Estacion, QStringLiteral("--version"), QStringLiteral("Nueva")});
        QVERIFY2(nueva.codigo == 0, qPrintable(nueva.stderrText));
        const CliFixture::Salida lista =
            CliFixture::Ejecuta({QStringLiteral("biblioteca"), QStringLiteral("--config"), carpeta_.path(),
                                 QStringLiteral("--clave"), QStringLiteral("CM-%1").arg(cambiado->id)});
        QCOMPARE(lista.stdoutText.count(QLatin1Char('\n')), 3);  // the header and two versions

        QTemporaryDir destino;
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(Reporte(QStringLiteral("constancia"),
                                        {QStringLiteral("--destino"), destino.path(), QStringLiteral("--verificar")}));
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        // The Constancia is a folder of its own in the destination.
        const QStringList constancias =
            QDir(destino.path()).entryList({QStringLiteral("Constancia_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(constancias.size(), 1);
        const QDir carpeta(destino.filePath(constancias.constFirst()));
        const QStringList tablas = carpeta.entryList({QStringLiteral("*.csv")}, QDir::Files);
        QCOMPARE(tablas.size(), 1);
        QFile csv(carpeta.filePath(tablas.constFirst()));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList renglones =
            QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(renglones.size(), cases_.size() + 1);
        for (const QString &renglon : renglones.mid(1)) {
            const TestSet::Case *c = CasoDe(renglon.section(QLatin1Char(','), 2, 2));
            QVERIFY2(c, qPrintable(renglon));
            QVERIFY2(!renglon.contains(QStringLiteral("Sin audio")) && !renglon.contains(QStringLiteral("Error")),
                     qPrintable(renglon));
            if (c == cambiado)
                QVERIFY2(renglon.contains(QStringLiteral("No coincide la versión")), qPrintable(renglon));
            else if (c->expected == QLatin1String("verified"))
                QVERIFY2(renglon.contains(QStringLiteral("Verificado (")), qPrintable(renglon));
        }
    }
};

QTEST_GUILESS_MAIN(TestComandoVerificacion)
#include "test_ComandoVerificacion.moc"
