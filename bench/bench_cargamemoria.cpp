// Loading 100 000 and 1 000 000 report rows into an in-memory table with CargaMemoria (connection, query,
// progress window) against the stock `mariadb` client fetching the same statement in batch mode: the wall
// time as a ratio, and the peak memory of the load as a ratio to the raw size of the result (the bytes the
// client prints). The server comes from FIDELOS_TEST_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/bench.sh starts
// one). The tables are created and filled when they are missing.

#include "MariadbClient.h"
#include "QuickBench.h"
#include "common/PeakMemory.h"

#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

namespace {

// Both limits are inclusive and tested in measure. The time limit applies to the best load with
// the progress window; the time without it is only printed. With a client time of 500 ms, a load
// of 600 ms gives 1.20 and passes, while 610 ms gives 1.22 and fails.
constexpr double kAllowedRatio = 1.2;
constexpr double kAllowedMemoryRatio = 2.0;

// Prefixed to each table name, because the stock client is started without a default database and
// the statement has to name it.
const QString kDatabase = QStringLiteral("REPORTES_ONDARA_2024");

// One size of the load: its table and how often it is measured.
struct Size {
    // The exact count the table must hold: prepareTable refills the table on any other count, and
    // measure throws when a load returns a different number.
    int rows;
    QString table;
    int runs;
};

// The report's own select list and row order, on Table.
QString ReportSql(const QString &Table)
{
    // The filled rows all have Tipo 1, so the WHERE drops none and the loaded count can be
    // compared with the table's size. For them Descripcion comes from Interprete, and DurAire
    // falls back to Duracion where FechaFin is null.
    return QStringLiteral(
               "(SELECT 1 as Seleccionado, \r\n        Fecha, \r\n        Clave, \r\n        Titulo, \r\n        Tipo, "
               "\r\n"
               "        ID, \r\n        TipoAudio,\r\n        fechafin, \r\n        Fuente, \r\n"
               "        CASE tipo                           \r\n             WHEN 1 THEN Interprete         \r\n"
               "             WHEN 4 THEN error              \r\n             WHEN 6 THEN Interprete         \r\n"
               "             ELSE comando                   \r\n        END as Descripcion,                 \r\n"
               "        IFNULL(TIMEDIFF(fechafin,fecha),SEC_TO_TIME(duracion)) as DurAire \r\n FROM %1\r\n WHERE "
               "(Tipo = 1))\r\nORDER BY Fecha, ID")
        .arg(Table);
}

QTextStream &out()
{
    // One stream for the whole run, so text from prepareTable and measure shares a buffer and
    // keeps its order. It reaches the terminal at a flush, hence the explicit ones before long
    // steps.
    static QTextStream stream(stdout);
    return stream;
}

// Can be repeated at little cost: a table that already has the wanted number of rows is left as it
// is. Only the count is compared, so after a change to the columns or the fill expressions an
// existing table has to be dropped by hand.
void prepareTable(NvkConnection *connection, const QString &table, int rows)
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
                   .arg(table));
    std::unique_ptr<TNVKZQuery> count = AbreQry(connection, QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
    if (count->value(QStringLiteral("N")).toInt() == rows)
        return;
    out() << "filling " << table << " with " << rows << " rows\n";
    out().flush();
    // Clears a partial fill or one of another size, and restarts the ID numbering.
    EjecutaSQL(connection, QStringLiteral("TRUNCATE TABLE ") + table);
    // The rows come from MariaDB's sequence tables, in one statement. Row 11 starts at 00:04:35
    // and ends 20 s later; row 10, like every tenth, has no end. The space after each modulo sign
    // matters: without it QString::arg would take the sign and the digits for a place marker.
    EjecutaSQL(connection,
               QStringLiteral("INSERT INTO %1 (Fecha, Tipo, Clave, Interprete, Titulo, Autor, FechaFin, Duracion, "
                              "TipoAudio, Fuente) "
                              "SELECT '2024-03-01' + INTERVAL seq * 25 SECOND, 1, CONCAT('CL', seq % 5000), "
                              "CONCAT('Intérprete número ', seq % 700), CONCAT('Canción de prueba ', seq), "
                              "'Autor', IF(seq % 10 = 0, NULL, '2024-03-01' + INTERVAL seq * 25 + 20 SECOND), "
                              "20.5, 1 + seq % 8, 'PAUTA' FROM seq_1_to_%2")
                   .arg(table)
                   .arg(rows));
}

struct Load {
    qint64 ms = 0;
    int rows = 0;
    qint64 peakBytes = 0;  // above the memory before the load
    qint64 heldBytes = 0;  // with the table still loaded
};

Load timeCargaMemoria(const BenchServer &server, const QString &sql, bool withProgress)
{
    Load load;
    // Taken before the connection exists, so the connection's memory counts as part of the load,
    // as its opening counts in the time.
    const qint64 start = PeakMemory::Begin();
    QElapsedTimer timer;
    timer.start();
    {
        std::unique_ptr<NvkConnection> connection =
            NuevaConeccion(server.host, QStringLiteral("mysql"), server.user, server.password);
        if (!connection)
            throw Exception(QStringLiteral("no connection"));
        MemTable memReporte;
        CargaMemoria(memReporte, connection.get(), sql, QStringLiteral("Cargando datos ..."), withProgress, false,
                     true);
        // Read while the table is still alive: freeing the rows is not timed, and the held memory
        // below includes them.
        load.ms = timer.elapsed();
        load.rows = memReporte.recordCount();
        load.heldBytes = PeakMemory::HeldAbove(start);
    }
    // Read after the block, when the table and the connection have been destroyed, so the whole
    // life of the load is covered.
    load.peakBytes = PeakMemory::PeakAbove(start);
    return load;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString ratioText(double ratio) { return QString::number(ratio, 'f', 2); }

// Measures one size; false when a ratio is over its limit.
bool measure(const BenchServer &server, const Size &size)
{
    const QString sql = ReportSql(size.table);
    // One unmeasured round each to warm the server's caches.
    TimeMariadbClient(server.host, server.port, server.user, server.password, sql);
    timeCargaMemoria(server, sql, true);

    // A separate client run writing to a temporary file; its time is discarded, so the disk does
    // not affect the reference.
    const qint64 rawBytes = MariadbClientOutputBytes(server.host, server.port, server.user, server.password, sql);
    qint64 bestClient = std::numeric_limits<qint64>::max();
    // Only ms is set, to a value any real run beats; the other fields stay 0 until the first load
    // replaces the whole record.
    Load best{std::numeric_limits<qint64>::max()};
    Load bestQuiet{std::numeric_limits<qint64>::max()};
    qint64 peak = 0;
    for (int run = 0; run < size.runs; ++run) {
        // Client and loads alternate within a round, so a slow spell of the machine can reach both
        // sides of the ratio.
        bestClient =
            std::min(bestClient, TimeMariadbClient(server.host, server.port, server.user, server.password, sql));
        const Load load = timeCargaMemoria(server, sql, true);
        // A short load would look fast. The exception ends the benchmark with status 2, in a quick
        // run too.
        if (load.rows != size.rows)
            throw Exception(QStringLiteral("loaded %1 rows instead of %2").arg(load.rows).arg(size.rows));
        // The worst peak counts, against the best time, and only loads with the progress window
        // contribute to it.
        peak = std::max(peak, load.peakBytes);
        if (load.ms < best.ms)
            best = load;
        const Load quiet = timeCargaMemoria(server, sql, false);
        if (quiet.ms < bestQuiet.ms)
            bestQuiet = quiet;
    }
    // The floor of 1 ms avoids a division by zero when the client finishes within the clock's
    // resolution. The lambda copies bestClient, so it must stay after the loop.
    const auto ratioOf = [bestClient](qint64 time) { return double(time) / double(std::max<qint64>(1, bestClient)); };
    const double ratio = ratioOf(best.ms);
    const double memoryRatio = double(peak) / double(std::max<qint64>(1, rawBytes));
    out() << "== " << size.rows << " rows (" << size.table << ")\n"
          << "mariadb --batch, same statement: " << bestClient << " ms (best of " << size.runs << "), "
          << megabytes(rawBytes) << " printed\n"
          << "CargaMemoria with progress: " << best.ms << " ms, ratio " << ratioText(ratio) << " (limit "
          << kAllowedRatio << ")\n"
          << "  without progress: " << bestQuiet.ms << " ms, ratio " << ratioText(ratioOf(bestQuiet.ms)) << "\n"
          << "peak memory of the load: " << megabytes(peak) << ", " << ratioText(memoryRatio)
          << " x the raw result (limit " << kAllowedMemoryRatio << ")\n"
          << "held by the loaded table: " << megabytes(best.heldBytes) << ", "
          << ratioText(double(best.heldBytes) / double(std::max<qint64>(1, rawBytes))) << " x the raw result\n";
    out().flush();
    return ratio <= kAllowedRatio && memoryRatio <= kAllowedMemoryRatio;
}

}  // namespace

int main(int argc, char **argv)
{
    return RunDatabaseBenchmark(argc, argv, "bench_cargamemoria", [](const BenchServer &server) {
        // The type is spelled out because it cannot be deduced from braced lists. Quick and full
        // runs share the R03 table with different row counts, so switching between them refills
        // it.
        const QList<Size> sizes = QuickBench::pick<QList<Size>>(
            {{100000, kDatabase + QStringLiteral(".R03"), 3}, {1000000, kDatabase + QStringLiteral(".R04"), 2}},
            {{3000, kDatabase + QStringLiteral(".R03"), 1}});
        {
            // Closed at the end of this block, before anything is measured.
            std::unique_ptr<NvkConnection> setup =
                NuevaConeccion(server.host, QStringLiteral("mysql"), server.user, server.password);
            if (!setup)
                throw Exception(QStringLiteral("cannot connect to %1:%2").arg(server.host).arg(server.port));
            for (const Size &size : sizes)
                prepareTable(setup.get(), size.table, size.rows);
        }
        bool withinLimits = true;
        // measure stands on the left so that the larger size is still measured and printed after
        // the smaller one exceeds a limit.
        for (const Size &size : sizes)
            withinLimits = measure(server, size) && withinLimits;
        return QuickBench::exitStatus(withinLimits);
    });
}
