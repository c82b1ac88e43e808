// Loading a 100 000-row report into an in-memory table with CargaMemoria (connection, query, progress
// bar stepped per row) against the stock `mariadb` client fetching the same statement in batch mode.
// The server comes from FIDELOS_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/bench.sh starts one). The
// table is created and filled when it is missing.

#include "MariadbClient.h"

#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "support/NvkProgress.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;
constexpr double kAllowedRatio = 1.5;

const QString kDatabase = QStringLiteral("REPORTES_ONDARA_2024");
const QString kTable = QStringLiteral("REPORTES_ONDARA_2024.R03");

// The report's own select list and row order.
const QString kSql = QStringLiteral(
    "(SELECT 1 as Seleccionado, \r\n        Fecha, \r\n        Clave, \r\n        Titulo, \r\n        Tipo, \r\n"
    "        ID, \r\n        TipoAudio,\r\n        fechafin, \r\n        Fuente, \r\n"
    "        CASE tipo                           \r\n             WHEN 1 THEN Interprete         \r\n"
    "             WHEN 4 THEN error              \r\n             WHEN 6 THEN Interprete         \r\n"
    "             ELSE comando                   \r\n        END as Descripcion,                 \r\n"
    "        IFNULL(TIMEDIFF(fechafin,fecha),SEC_TO_TIME(duracion)) as DurAire \r\n FROM "
    "REPORTES_ONDARA_2024.R03\r\n WHERE (Tipo = 1))\r\nORDER BY Fecha, ID");

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void prepareTable(NvkConnection *connection)
{
    EjecutaSQL(connection, QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
    EjecutaSQL(connection,
               QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID int(11) NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                              "TS timestamp DEFAULT CURRENT_TIMESTAMP, Borrado tinyint(1) unsigned DEFAULT 0, "
                              "Extra blob, Fecha datetime DEFAULT NULL, Tipo int(11) DEFAULT NULL, "
                              "Clave varchar(30) DEFAULT NULL, Interprete varchar(200) DEFAULT NULL, "
                              "Titulo varchar(200) DEFAULT NULL, Autor varchar(200) DEFAULT NULL, "
                              "FechaFin datetime DEFAULT NULL, Duracion double DEFAULT NULL, "
                              "TipoAudio int(11) DEFAULT NULL, Fuente varchar(25) DEFAULT NULL, "
                              "Error varchar(200) DEFAULT NULL, Comando varchar(200) DEFAULT NULL, "
                              "KEY IDXFecha (Fecha)) ENGINE=MyISAM DEFAULT CHARSET=utf8")
                   .arg(kTable));
    std::unique_ptr<TNVKZQuery> count = AbreQry(connection, QStringLiteral("SELECT COUNT(*) AS N FROM ") + kTable);
    if (count->value(QStringLiteral("N")).toInt() == kRows)
        return;
    out() << "filling " << kTable << " with " << kRows << " rows\n";
    out().flush();
    EjecutaSQL(connection, QStringLiteral("TRUNCATE TABLE ") + kTable);
    EjecutaSQL(connection,
               QStringLiteral("INSERT INTO %1 (Fecha, Tipo, Clave, Interprete, Titulo, Autor, FechaFin, Duracion, "
                              "TipoAudio, Fuente) "
                              "SELECT '2024-03-01' + INTERVAL seq * 25 SECOND, 1, CONCAT('CL', seq % 5000), "
                              "CONCAT('Intérprete número ', seq % 700), CONCAT('Canción de prueba ', seq), "
                              "'Autor', IF(seq % 10 = 0, NULL, '2024-03-01' + INTERVAL seq * 25 + 20 SECOND), "
                              "20.5, 1 + seq % 8, 'PAUTA' FROM seq_1_to_%2")
                   .arg(kTable)
                   .arg(kRows));
}

qint64 timeCargaMemoria(const QString &host, const QString &user, const QString &password, bool withProgress,
                        int &rows)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<NvkConnection> connection = NuevaConeccion(host, QStringLiteral("mysql"), user, password);
    if (!connection)
        throw Exception(QStringLiteral("no connection"));
    MemTable memReporte;
    CargaMemoria(memReporte, connection.get(), kSql, QStringLiteral("Cargando datos ..."), withProgress, false, true);
    const qint64 elapsed = timer.elapsed();
    rows = memReporte.recordCount();
    return elapsed;
}

// The progress window alone, stepped once per row as the load does.
qint64 timeProgressSteps()
{
    QElapsedTimer timer;
    timer.start();
    ProgressScope progress(kRows, QStringLiteral("Cargando datos ..."));
    for (int row = 0; row < kRows; ++row)
        StepProgress(progress.level(), 1);
    return timer.elapsed();
}

}  // namespace

int main(int argc, char **argv)
{
    return RunDatabaseBenchmark(argc, argv, "bench_cargamemoria", [](const BenchServer &server) {
        const QString &host = server.host;
        const int port = server.port;
        const QString &user = server.user;
        const QString &password = server.password;
        {
            std::unique_ptr<NvkConnection> setup = NuevaConeccion(host, QStringLiteral("mysql"), user, password);
            if (!setup)
                throw Exception(QStringLiteral("cannot connect to %1:%2").arg(host).arg(port));
            prepareTable(setup.get());
        }
        // One unmeasured round each to warm the server's caches.
        int rows = 0;
        TimeMariadbClient(host, port, user, password, kSql);
        timeCargaMemoria(host, user, password, true, rows);

        qint64 bestClient = std::numeric_limits<qint64>::max();
        qint64 bestLoad = std::numeric_limits<qint64>::max();
        qint64 bestQuietLoad = std::numeric_limits<qint64>::max();
        qint64 bestSteps = std::numeric_limits<qint64>::max();
        for (int run = 0; run < kRuns; ++run) {
            bestClient = std::min(bestClient, TimeMariadbClient(host, port, user, password, kSql));
            bestLoad = std::min(bestLoad, timeCargaMemoria(host, user, password, true, rows));
            if (rows != kRows)
                throw Exception(QStringLiteral("loaded %1 rows instead of %2").arg(rows).arg(kRows));
            bestQuietLoad = std::min(bestQuietLoad, timeCargaMemoria(host, user, password, false, rows));
            bestSteps = std::min(bestSteps, timeProgressSteps());
        }
        const auto ratioOf = [bestClient](qint64 time) { return double(time) / double(std::max<qint64>(1, bestClient)); };
        const double ratio = ratioOf(bestLoad);
        out() << "mariadb --batch, same statement: " << bestClient << " ms (best of " << kRuns << ")\n"
              << "CargaMemoria of " << rows << " rows with progress: " << bestLoad << " ms, ratio "
              << QString::number(ratio, 'f', 2) << " (limit " << kAllowedRatio << ")\n"
              << "  without progress: " << bestQuietLoad << " ms, ratio " << QString::number(ratioOf(bestQuietLoad), 'f', 2)
              << "\n"
              << "  the progress window's " << kRows << " steps alone: " << bestSteps << " ms\n"
              << "peak memory of this process: " << PeakMegabytes() << " MB\n";
        out().flush();
        return ratio <= kAllowedRatio ? 0 : 1;
    });
}
