// fidelos-demo --app-dir DIR --port P --user U --password W --estacion "NAME=HOST" ... [--days N]
//              [--recordings DIR] [--spots DIR]
// Writes the demo world: the MySQL settings into DIR's INI file, one Estación per --estacion into DIR's
// Config.db, on each Estación's log server the log tables of the last N days (today up to now), and with
// --recordings the air logger's hourly recordings of those days in DIR/<Estación>/. With --spots (the
// spots made at build time, by default) the spots go into the spot library and yesterday's recordings of
// the first Estación carry its logged commercials (see DemoSpots.h).

#include "DemoLog.h"
#include "DemoRecordings.h"
#include "DemoSpots.h"

#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "reports/EstructuraBDOndara.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cstdio>

namespace {

// A null QVariant becomes the bare word NULL, so an entry without an end time leaves that column
// null; other values go in as a date and time.
QString Valor(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("NULL") : FechaHoraSQL(value.toDateTime());
}

// Fills one log server with dias days, oldest first: 7 covers the six days before today and today
// up to now. Zero or less opens the connection and writes nothing.
void LlenaServidor(const QString &host, int dias, unsigned semilla)
{
    const auto conexion =
        NuevaConeccion(host, QStringLiteral("MySQL"), Settings::mysqlUser(), Settings::mysqlPassword());
    if (!conexion)
        throw EDatabaseError(QStringLiteral("No fué posible conectarse a ") + host);
    const QDateTime ahora = AppContext::now();
    QSet<QString> tablas;
    for (int d = dias - 1; d >= 0; --d) {
        const QDate dia = ahora.date().addDays(-d);
        const QDateTime medianoche = AppContext::wallClock(dia, QTime(0, 0));
        // When several days yield the same table name, tablas makes this run create it once. The
        // database has to exist before its table, and the table before the INSERT below.
        const QString tabla = TablaReportes(medianoche);
        if (!tablas.contains(tabla)) {
            QString errores;
            if (!CreaBaseDatos(conexion.get(), NombreBDReportes(medianoche), errores))
                throw EDatabaseError(errores);
            EjecutaSQL(conexion.get(), EstructuraBDOndara::CreateLogTableSQL(tabla));
            tablas.insert(tabla);
        }
        const QList<DemoLogRow> rows = DemoLogDay(dia, ahora, semilla);
        // Inserted in batches: one statement per few hundred rows keeps the demo quick to build.
        QStringList valores;
        // Sends the gathered tuples as one INSERT and empties the list. An empty list is skipped
        // because VALUES needs at least one tuple: 600 rows go out at 300 and 600, and the closing
        // call finds nothing left.
        const auto envia = [&] {
            if (valores.isEmpty())
                return;
            EjecutaSQL(conexion.get(),
                       QStringLiteral("INSERT INTO %1 (Fecha, FechaFin, Duracion, Tipo, TipoAudio, Clave, Titulo, "
                                      "Interprete, Fuente, Comando) VALUES\n")
                               .arg(tabla)
                           + valores.join(QStringLiteral(",\n")));
            valores.clear();
        };
        for (const DemoLogRow &row : rows) {
            // The tuple order must match the column list in envia. The first arg call fills the
            // nine lowest markers in one pass and leaves %10 for the second, which works because
            // the demo's texts hold no percent signs. QString::number writes a decimal point
            // whatever the locale; a comma would split the value in two.
            valores << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                           .arg(FechaHoraSQL(row.fecha), Valor(row.fechaFin), QString::number(row.duracion, 'f', 3),
                                QString::number(row.tipo), QString::number(row.tipoAudio), CadenaMySQL(row.clave),
                                CadenaMySQL(row.titulo), CadenaMySQL(row.interprete), CadenaMySQL(row.fuente))
                           .arg(CadenaMySQL(row.comando));
            if (valores.size() >= 300)
                envia();
        }
        envia();
        std::printf("fidelos-demo: %s %s: %lld rows\n", qPrintable(host), qPrintable(dia.toString(Qt::ISODate)),
                    static_cast<long long>(rows.size()));
    }
}

// The stored folder ends in a slash and must be the one main hands to DemoRecordings: DIR and NAME
// give DIR/NAME/. Without a recordings folder the path is empty.
void AgregaEstacion(NvkConnection &config, const QString &nombre, const QString &host, const QString &grabaciones)
{
    const QString carpeta = grabaciones.isEmpty() ? QString() : QDir(grabaciones).filePath(nombre) + QLatin1Char('/');
    EjecutaSQL(&config, QStringLiteral("INSERT INTO Estaciones (Nombre, CabinaIP, RutaGrabex, RutaGuardar) "
                                       "VALUES (%1, %2, %3, '')")
                            .arg(CadenaSQL(nombre), CadenaSQL(host), CadenaSQL(carpeta)));
}

}  // namespace

// Returns 2 for missing options, 1 when a step throws an Exception and 0 on success. Yesterday's
// aired spots come after the loop over the Estaciones because they replace recordings made in it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption appDir(QStringLiteral("app-dir"), QStringLiteral("Folder of the demo's program."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("MySQL port of every log server."),
                                  QStringLiteral("P"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("MySQL user."), QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("MySQL password."),
                                      QStringLiteral("W"));
    const QCommandLineOption estacion(QStringLiteral("estacion"), QStringLiteral("An Estación as NAME=HOST."),
                                      QStringLiteral("E"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Days of log, today included."),
                                  QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption recordings(QStringLiteral("recordings"), QStringLiteral("Folder of the recordings."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption spots(QStringLiteral("spots"), QStringLiteral("Folder of the demo's spots."),
                                   QStringLiteral("DIR"), QStringLiteral(FIDELOS_DEMO_SPOTS));
    parser.addOptions({appDir, port, user, password, estacion, days, recordings, spots});
    parser.process(app);
    if (!parser.isSet(appDir) || !parser.isSet(port) || parser.values(estacion).isEmpty()) {
        std::fprintf(stderr, "fidelos-demo: --app-dir, --port and at least one --estacion are needed\n");
        return 2;
    }

    try {
        // The folder is set first because the path of Config.db is built from it below. The MySQL
        // account must be set before LlenaServidor runs, which reads user and password back from
        // Settings.
        AppContext::setAppDir(parser.value(appDir));
        AppContext::setExeBaseName(QStringLiteral("fidelos"));
        Settings::setMySqlAccount(parser.value(user), parser.value(password), parser.value(port).toInt());

        NvkConnection config;
        config.setProtocol(QStringLiteral("sqlite-3"));
        config.setDatabase(AppContext::appDir() + QStringLiteral("Config.db"));
        config.connect();
        ConfigEstaciones::ActualizaEsquema(&config);
        // The first Estación gets seed 1 and each further one the next number. The DemoLogDay call
        // for the aired spots repeats that 1, so the two must change together.
        unsigned semilla = 1;
        const int dias = parser.value(days).toInt();
        const QDate hoy = AppContext::now().date();
        for (const QString &item : parser.values(estacion)) {
            // Only the first equals sign separates: A=B=C gives name A and host B=C. Without one,
            // the host is empty.
            const QString nombre = item.section(QLatin1Char('='), 0, 0);
            const QString host = item.section(QLatin1Char('='), 1);
            AgregaEstacion(config, nombre, host, parser.value(recordings));
            LlenaServidor(host, dias, semilla++);
            if (parser.isSet(recordings))
                DemoRecordings(QDir(parser.value(recordings)).filePath(nombre), hoy.addDays(1 - dias), hoy);
        }
        const QString carpetaSpots = parser.value(spots);
        // With a single day there is neither log nor recording of yesterday to work on.
        // DemoAiredDay does not create the month folder it writes to, so DemoRecordings must have
        // run first.
        if (parser.isSet(recordings) && dias > 1 && QFileInfo(carpetaSpots).isDir()) {
            const QDate ayer = hoy.addDays(-1);
            DemoLibrary(config, carpetaSpots, ayer);
            const QString primera = parser.values(estacion).constFirst().section(QLatin1Char('='), 0, 0);
            // The rows are made again, not read from the server: day and seed are those of the
            // first Estación, so they match what LlenaServidor inserted. A later Hasta adds no
            // rows to a day that is already over.
            DemoAiredDay(QDir(parser.value(recordings)).filePath(primera), ayer, DemoLogDay(ayer, AppContext::now(), 1),
                         carpetaSpots);
            std::printf("fidelos-demo: %s: spots on air on %s\n", qPrintable(primera),
                        qPrintable(ayer.toString(Qt::ISODate)));
        }
    } catch (const Exception &error) {
        std::fprintf(stderr, "fidelos-demo: %s\n", qPrintable(error.describe()));
        return 1;
    }
    return 0;
}
