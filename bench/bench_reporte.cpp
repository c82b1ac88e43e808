// A report of 100 000 rows spread over three month tables, loaded through the report window's own query
// and load path ("&Mostrar": connection, UNION statement, progress window, in-memory table, grid), against
// the stock `mariadb` client running the same statement in batch mode. The server comes from
// FIDELOS_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/bench.sh starts one); the tables are made when missing.

#include "MariadbClient.h"

#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "reports/EstructuraBDOndara.h"
#include "reports/FidelosFrm.h"
#include "reports/ReporteSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

constexpr int kRowsPerMonth = 33334;
constexpr int kRuns = 3;
constexpr double kAllowedRatio = 1.5;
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
        // One aired spot every 70 seconds, with a key, a performer and an end; every tenth without an end.
        EjecutaSQL(connection,
                   QStringLiteral("INSERT INTO %1 (Fecha, Tipo, Clave, Interprete, Titulo, FechaFin, Duracion, TipoAudio, "
                                  "Fuente) SELECT '%2' + INTERVAL seq * 70 SECOND, 1, CONCAT('CM-', seq % 900), "
                                  "CONCAT('Anunciante número ', seq % 700), CONCAT('Spot de prueba ', seq), "
                                  "IF(seq % 10 = 0, NULL, '%2' + INTERVAL seq * 70 + 30 SECOND), 30.4, "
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
        // The list of Estaciones of the window: one, whose log server is this one.
        MemTable estaciones;
        estaciones.addField(QStringLiteral("ID"), DataSet::ftInteger);
        estaciones.addField(QStringLiteral("Nombre"), DataSet::ftString, 50);
        estaciones.open();
        estaciones.append();
        estaciones.setValue(QStringLiteral("ID"), 1);
        estaciones.setValue(QStringLiteral("Nombre"), QStringLiteral("Radio Prueba"));
        estaciones.post();
        ReportCallbacks callbacks;
        callbacks.LeeCabinaIP = [host](int) { return host; };
        TfrmFidelos window(nullptr, &estaciones, callbacks, 40);
        window.findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(0);
        window.findChild<QDateEdit *>(QStringLiteral("Fecha1"))->setDate(kFrom);
        window.findChild<QDateEdit *>(QStringLiteral("Fecha2"))->setDate(kTo);
        window.findChild<QCheckBox *>(QStringLiteral("chkOtrosAudios"))->setChecked(true);
        window.show();

        const QString sql = ReporteSQL::SQLReporte({kFrom, kTo, QString(), true, true},
                                                   ReporteSQL::Nombres(ReporteSQL::TablasDelRango(kFrom, kTo)));
        int rows = 0;
        TimeMariadbClient(host, port, user, password, sql);  // one unmeasured round each, for the caches
        TimeReportWindow(window, rows);
        qint64 bestClient = std::numeric_limits<qint64>::max();
        qint64 bestWindow = std::numeric_limits<qint64>::max();
        for (int run = 0; run < kRuns; ++run) {
            bestClient = std::min(bestClient, TimeMariadbClient(host, port, user, password, sql));
            bestWindow = std::min(bestWindow, TimeReportWindow(window, rows));
        }
        if (rows != 3 * kRowsPerMonth)
            throw Exception(QStringLiteral("the report listed %1 rows instead of %2").arg(rows).arg(3 * kRowsPerMonth));
        const double ratio = double(bestWindow) / double(std::max<qint64>(1, bestClient));
        out() << "mariadb --batch, the report's statement: " << bestClient << " ms (best of " << kRuns << ")\n"
              << "report window, \"&Mostrar\" of " << rows << " rows over three month tables: " << bestWindow
              << " ms, ratio " << QString::number(ratio, 'f', 2) << " (limit " << kAllowedRatio << ")\n"
              << "peak memory of this process: " << PeakMegabytes() << " MB\n";
        out().flush();
        return ratio <= kAllowedRatio ? 0 : 1;
    });
}
