// A report of 1 000 000 rows spread over three month tables, loaded through the report window's own query
// and load path ("&Mostrar": connection, UNION statement, progress window, in-memory table, grid), against
// the stock `mariadb` client running the same statement in batch mode: the wall time as a ratio, and the
// peak memory of the first load as a ratio to the raw size of the result (the bytes the client prints).
// Then, on the loaded window, how long a user waits for what the window offers on so many rows: the
// incremental search over the whole grid, scrolling to the last row, ticking every row. The server comes
// from FIDELOS_TEST_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/bench.sh starts one); the tables are made when
// missing.

#include "MariadbClient.h"
#include "QuickBench.h"
#include "common/PeakMemory.h"

#include "common/TestEnvironment.h"
#include "core/NvkStrings.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkDBUtils.h"
#include "db/NvkZQuery.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "reports/EstructuraBDOndara.h"
#include "reports/FidelosFrm.h"
#include "reports/ReporteSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>
#include <QThread>

namespace {

const int kRowsPerMonth = QuickBench::pick(333334, 2000);
const int kRuns = QuickBench::pick(2, 1);
constexpr double kAllowedRatio = 1.2;
constexpr double kAllowedMemoryRatio = 2.0;
constexpr qint64 kAnswerMs = 100;  // what a user takes for an immediate answer
const QDate kFrom(2031, 1, 1);
const QDate kTo(2031, 3, 31);

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// January to March of 2031 with a third of the rows each, and April's table, which the range's last day
// also reads.
void PrepareTables(NvkConnection *connection)
{
    QString errors;
    if (!CreaBaseDatos(connection, QStringLiteral("REPORTES_ONDARA_2031"), errors))
        throw Exception(errors);
    for (int month = 1; month <= 4; ++month) {
        const QDateTime first = AppContext::wallClock(QDate(2031, month, 1), QTime(0, 0));
        const QString table = TablaReportes(first);
        EjecutaSQL(connection, EstructuraBDOndara::CreateLogTableSQL(table));
        const auto count = AbreQry(connection, QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        const int wanted = month <= 3 ? kRowsPerMonth : 0;
        if (count->value(QStringLiteral("N")).toInt() == wanted)
            continue;
        out() << "filling " << table << "\n";
        out().flush();
        EjecutaSQL(connection, QStringLiteral("TRUNCATE TABLE ") + table);
        if (wanted == 0)
            continue;
        // One aired spot every 7 seconds, with a key, a performer and an end; every tenth without an end.
        EjecutaSQL(
            connection,
            QStringLiteral("INSERT INTO %1 (Fecha, Tipo, Clave, Interprete, Titulo, FechaFin, Duracion, TipoAudio, "
                           "Fuente) SELECT '%2' + INTERVAL seq * 7 SECOND, 1, CONCAT('CM-', seq % 900), "
                           "CONCAT('Anunciante número ', seq % 700), CONCAT('Spot de prueba ', seq), "
                           "IF(seq % 10 = 0, NULL, '%2' + INTERVAL seq * 7 + 30 SECOND), 30.4, "
                           "IF(seq % 3 = 0, 1, 2), 'PAUTA' FROM seq_0_to_%3")
                .arg(table, first.toString(QStringLiteral("yyyy-MM-dd")))
                .arg(kRowsPerMonth - 1));
    }
}

qint64 TimeReportWindow(TfrmFidelos &window, int &rows)
{
    QElapsedTimer timer;
    timer.start();
    window.actMostrarExecute();
    const qint64 elapsed = timer.elapsed();
    rows = window.memReporte()->recordCount();
    return elapsed;
}

// Milliseconds Action takes, the window painted after it.
qint64 TimeAnswer(QTableView &grid, const std::function<void()> &Action)
{
    QElapsedTimer timer;
    timer.start();
    Action();
    grid.viewport()->repaint();
    return timer.elapsed();
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

}  // namespace

int main(int argc, char **argv)
{
    return RunDatabaseBenchmark(argc, argv, "bench_reporte", [](const BenchServer &server) {
        const QString &host = server.host;
        const int port = server.port;
        const QString &user = server.user;
        const QString &password = server.password;
        {
            const auto setup = NuevaConeccion(host, QStringLiteral("MySQL"), user, password);
            if (!setup)
                throw Exception(QStringLiteral("cannot connect to %1:%2").arg(host).arg(port));
            PrepareTables(setup.get());
        }
        // The Config.db of the window: one Estación, whose log server is this one.
        const auto config = TestEnvironment::installConfigDb();
        EjecutaSQL(config.get(),
                   QStringLiteral("INSERT INTO Estaciones (ID, Nombre, CabinaIP) VALUES (1, 'Radio Prueba', %1)")
                       .arg(CadenaSQL(host)));
        const auto estaciones = AbreQry(config.get(), ConfigEstaciones::SQLLista());
        TfrmFidelos window(nullptr, config.get(), estaciones.get(), 40);
        window.findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(0);
        window.findChild<QDateEdit *>(QStringLiteral("Fecha1"))->setDate(kFrom);
        window.findChild<QDateEdit *>(QStringLiteral("Fecha2"))->setDate(kTo);
        window.findChild<QCheckBox *>(QStringLiteral("chkOtrosAudios"))->setChecked(true);
        window.show();

        const QString sql = ReporteSQL::SQLReporte({kFrom, kTo, QString(), true, true},
                                                   ReporteSQL::Nombres(ReporteSQL::TablasDelRango(kFrom, kTo)));
        const qint64 rawBytes = MariadbClientOutputBytes(host, port, user, password, sql);
        int rows = 0;
        // The first load of the window measures the memory: a later one also holds the rows shown before
        // until the new ones are all in.
        const qint64 start = PeakMemory::Begin();
        TimeReportWindow(window, rows);
        const qint64 peak = PeakMemory::PeakAbove(start);
        const qint64 held = PeakMemory::HeldAbove(start);
        TimeMariadbClient(host, port, user, password, sql);  // one unmeasured round, for the caches
        qint64 bestClient = std::numeric_limits<qint64>::max();
        qint64 bestWindow = std::numeric_limits<qint64>::max();
        for (int run = 0; run < kRuns; ++run) {
            bestClient = std::min(bestClient, TimeMariadbClient(host, port, user, password, sql));
            bestWindow = std::min(bestWindow, TimeReportWindow(window, rows));
        }
        if (rows != 3 * kRowsPerMonth)
            throw Exception(QStringLiteral("the report listed %1 rows instead of %2").arg(rows).arg(3 * kRowsPerMonth));
        const double ratio = double(bestWindow) / double(std::max<qint64>(1, bestClient));
        const double memoryRatio = double(peak) / double(std::max<qint64>(1, rawBytes));
        out() << "mariadb --batch, the report's statement: " << bestClient << " ms (best of " << kRuns << "), "
              << megabytes(rawBytes) << " printed\n"
              << "report window, \"&Mostrar\" of " << rows << " rows over three month tables: " << bestWindow
              << " ms, ratio " << QString::number(ratio, 'f', 2) << " (limit " << kAllowedRatio << ")\n"
              << "peak memory of the first load: " << megabytes(peak) << ", " << QString::number(memoryRatio, 'f', 2)
              << " x the raw result (limit " << kAllowedMemoryRatio << "); held afterwards: " << megabytes(held) << "\n"
              << "peak memory of this process: " << PeakMegabytes() << " MB\n";

        // What a user waits for on the loaded rows; the window offers no sorting of its grid.
        auto *grid = window.findChild<QTableView *>(QStringLiteral("cxgReportes"));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        const qint64 search = TimeAnswer(*grid, [grid] { grid->keyboardSearch(QStringLiteral("no hay tal clave")); });
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QThread::msleep(QApplication::keyboardInputInterval() + 50);  // a new search, not the continuation of one
        const QString lastOfJanuary = QStringLiteral("Spot de prueba %1").arg(kRowsPerMonth - 1);
        const qint64 found = TimeAnswer(*grid, [grid, lastOfJanuary] { grid->keyboardSearch(lastOfJanuary); });
        const qint64 scroll = TimeAnswer(*grid, [grid] { grid->scrollToBottom(); });
        const qint64 tick = TimeAnswer(*grid, [&window] { window.MarcaTodos(1); });
        const auto verdict = [](qint64 ms) {
            return ms <= kAnswerMs ? QStringLiteral("within") : QStringLiteral("over");
        };
        out() << "incremental search through every row, no match: " << search << " ms (" << verdict(search) << " "
              << kAnswerMs << " ms)\n"
              << "incremental search, match at row " << grid->currentIndex().row() << ": " << found << " ms ("
              << verdict(found) << ")\n"
              << "scrolling to the last row: " << scroll << " ms (" << verdict(scroll) << ")\n"
              << "ticking every row: " << tick << " ms\n";
        out().flush();
        return QuickBench::exitStatus(ratio <= kAllowedRatio && memoryRatio <= kAllowedMemoryRatio);
    });
}
