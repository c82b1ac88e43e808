// A report of a million rows, the size of a busy quarter, loaded twice in a row on the same connection as
// "&Mostrar" loads it: the second load must not trip over anything the first left on the server or the
// connection (its result, its temporary table, its session).

#include "LogFixture.h"
#include "common/TestEnvironment.h"

#include "db/MemTable.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "reports/ConsultaReporte.h"

#include <QtTest>

class TestConsultaReporte : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        REQUIRE_MYSQL(server);
        TestEnvironment::writeMySqlSettings(server);
        mysql_ = NuevaConeccion(server.host, QStringLiteral("MySQL"), server.user, server.password);
        QVERIFY(mysql_);
        LogFixture::DropLogDatabases(*mysql_);
        // Three month tables of 333,334 rows, one every 7 s: the report's UNION sorts them in a temporary
        // table on disk.
        for (int month : {1, 2, 3}) {
            LogFixture::CreateLogTable(*mysql_, 2015, month);
            EjecutaSQL(
                mysql_.get(),
                QStringLiteral("INSERT INTO REPORTES_ONDARA_2015.R%1 (Fecha, FechaFin, Duracion, Tipo, TipoAudio, "
                               "Clave, Titulo, Interprete, Fuente) SELECT '2015-%1-01' + INTERVAL seq * 7 SECOND, "
                               "'2015-%1-01' + INTERVAL seq * 7 + 5 SECOND, 5, 1, 2, CONCAT('CM-', seq % 500), "
                               "CONCAT('Título ', seq), 'Intérprete', 'AUTOMATICO' FROM seq_0_to_333333")
                    .arg(month, 2, 10, QLatin1Char('0')));
        }
    }

    void cleanupTestCase()
    {
        if (mysql_)
            LogFixture::DropLogDatabases(*mysql_);
    }

    void aMillionRowsTwiceInARow()
    {
        ConsultaReporte::Opciones opciones;
        opciones.filtro = {QDate(2015, 1, 1), QDate(2015, 3, 31), QString(), true, false};
        for (int vez = 1; vez <= 2; ++vez) {
            MemTable reporte;
            ConsultaReporte::Carga(reporte, *mysql_, opciones, true, [](const std::exception &) {});
            QCOMPARE(reporte.recordCount(), 3 * 333334);
            reporte.first();
            QCOMPARE(reporte.value(QStringLiteral("Fecha")).toDateTime(), QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
            reporte.last();
            QCOMPARE(reporte.value(QStringLiteral("Fecha")).toDateTime(),
                     QDateTime(QDate(2015, 3, 1), QTime(0, 0)).addSecs(333333 * 7));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<NvkConnection> mysql_;
};

QTEST_MAIN(TestConsultaReporte)
#include "test_ConsultaReporte.moc"
