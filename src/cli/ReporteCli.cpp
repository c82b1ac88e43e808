/*
 * Turns the command line into a loaded report in two stages. The constructor checks the options
 * and copies the Estación's settings out of Config.db into origen_ and ajustes_; Carga then
 * connects to the server those settings name and fills reporte_. The static lookups share
 * LeeConfig, which opens Config.db for the length of one callback. Bad options, unknown names and
 * an unreachable server all surface as EArgumentoInvalido.
 */
#include "cli/ReporteCli.h"

#include "cli/ComandoCli.h"
#include "cli/SalidaCli.h"
#include "core/ConfigLocation.h"
#include "core/nvkDebugUtils.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkConnection.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <functional>

namespace {

QDate LeeFecha(const QCommandLineParser &Parser, const QString &Opcion)
{
    if (!Parser.isSet(Opcion))
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --%1 (fecha AAAA-MM-DD).").arg(Opcion));
    const QString texto = Parser.value(Opcion);
    // The pattern wants two digits for month and day and a day that exists, so 2026-1-8 and
    // 2026-02-30 are both refused.
    const QDate fecha = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd"));
    if (!fecha.isValid())
        throw EArgumentoInvalido(
            QStringLiteral("La fecha de --%1 no es válida: \"%2\" (se espera AAAA-MM-DD).").arg(Opcion, texto));
    return fecha;
}

// c = Comerciales, o = canciones y otros audios, l = Locuciones.
void LeeTipos(const QString &Texto, ConsultaReporte::Opciones &Consulta)
{
    // Clears all three flags first, so only the letters given count, whatever the defaults were.
    // "c, L" selects Comerciales and Locuciones: blanks and case do not matter, and the empty part
    // in "c,,o" is skipped.
    Consulta.filtro.comerciales = Consulta.filtro.otrosAudios = Consulta.locuciones = false;
    for (const QString &tipo : Texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = tipo.trimmed().toLower();
        if (t == QLatin1String("c"))
            Consulta.filtro.comerciales = true;
        else if (t == QLatin1String("o"))
            Consulta.filtro.otrosAudios = true;
        else if (t == QLatin1String("l"))
            Consulta.locuciones = true;
        else
            throw EArgumentoInvalido(QStringLiteral("Tipo de audio desconocido en --tipos: \"%1\" (use c, o y l "
                                                    "separados por comas).")
                                         .arg(tipo));
    }
    // Reached with nothing selected when the text is empty or only commas.
    if (!Consulta.filtro.comerciales && !Consulta.filtro.otrosAudios && !Consulta.locuciones)
        throw EArgumentoInvalido(QStringLiteral("No se ha seleccionado el tipo de audio a desplegar."));
}

// Brings an older Config.db up to this version, as the program does when it opens it. A Config.db that
// cannot take it (read-only) still serves for a report: the check then has no spot library.
void ActualizaConfig(NvkConnection &Config)
{
    // A failed update is logged and swallowed, so the caller goes on to read the Config.db as it
    // stands.
    try {
        ConfigEstaciones::ActualizaEsquema(&Config);
    } catch (const Exception &error) {
        WriteLog(QStringLiteral("Config.db sin actualizar -> ") + error.describe(), 0);
    }
}

// Runs Lee on the Config.db of the configuration folder; an error reading it becomes EArgumentoInvalido.
void LeeConfig(const std::function<void(NvkConnection &)> &Lee)
{
    // The connection lives only until this function returns, so Lee must copy out what it needs
    // and keep no reference to it.
    NvkConnection config;
    try {
        ConfigEstaciones::Conecta(config, ConfigLocation::preparedConfigDbPath());
        ActualizaConfig(config);
        Lee(config);
    } catch (const EArgumentoInvalido &) {
        // Lets BuscaEstacion's message about an unknown Estación through as it is; the next
        // handler would reword it as a Config.db that cannot be read.
        throw;
    } catch (const Exception &error) {
        throw EArgumentoInvalido(
            QStringLiteral("No se puede leer %1: %2").arg(ConfigLocation::configDbPath(), error.message()));
    }
}

}  // namespace

ConfigEstaciones::Estacion ReporteCli::BuscaEstacion(NvkConnection &Config, const QString &Nombre)
{
    const QList<ConfigEstaciones::Estacion> estaciones = ConfigEstaciones::Lista(&Config);
    // Two whole passes, so an exact match further down the list wins over an earlier one that
    // differs in case: with "Radio Uno" and "radio uno" both present, "radio uno" finds the
    // second. Blanks around either name are ignored.
    for (Qt::CaseSensitivity sensible : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const ConfigEstaciones::Estacion &estacion : estaciones) {
            if (estacion.nombre.trimmed().compare(Nombre.trimmed(), sensible) == 0)
                return estacion;
        }
    }
    QStringList nombres;
    for (const ConfigEstaciones::Estacion &estacion : estaciones)
        nombres << QLatin1Char('"') + estacion.nombre + QLatin1Char('"');
    throw EArgumentoInvalido(
        QStringLiteral("No existe la Estación \"%1\" en %2. Estaciones: %3.")
            .arg(Nombre, ConfigLocation::configDbPath(),
                 nombres.isEmpty() ? QStringLiteral("ninguna") : nombres.join(QStringLiteral(", "))));
}

QList<QCommandLineOption> ReporteCli::Opciones(const QString &TiposPorOmision)
{
    return {
        {QStringLiteral("estacion"), QStringLiteral("Nombre de la Estación, como aparece en Config.db."),
         QStringLiteral("NOMBRE")},
        {QStringLiteral("desde"), QStringLiteral("Primer día del reporte."), QStringLiteral("AAAA-MM-DD")},
        {QStringLiteral("hasta"), QStringLiteral("Último día del reporte."), QStringLiteral("AAAA-MM-DD")},
        {QStringLiteral("clave"), QStringLiteral("Sólo los audios con esta clave."), QStringLiteral("CLAVE")},
        {QStringLiteral("tipos"),
         QStringLiteral("Tipos de audio separados por comas: c = Comerciales, o = Canciones y otros audios, "
                        "l = Locuciones (por omisión %1).")
             .arg(TiposPorOmision),
         QStringLiteral("TIPOS"), TiposPorOmision},
    };
}

ReporteCli::ReporteCli(const QCommandLineParser &Parser, const QString &TiposPorOmision)
    : ReporteCli(Parser, TiposPorOmision, Parser.value(QStringLiteral("estacion")))
{}

ReporteCli::ReporteCli(const QCommandLineParser &Parser, const QString &TiposPorOmision, const QString &Estacion)
{
    // The options are checked before Config.db is opened, so a mistake in them is reported without
    // touching the database.
    if (Estacion.trimmed().isEmpty())
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --estacion (nombre de la Estación)."));
    ConsultaReporte::Opciones &consulta = origen_.opciones;
    consulta.filtro.desde = LeeFecha(Parser, QStringLiteral("desde"));
    consulta.filtro.hasta = LeeFecha(Parser, QStringLiteral("hasta"));
    // Equal dates are allowed and ask for a single day.
    if (consulta.filtro.hasta < consulta.filtro.desde)
        throw EArgumentoInvalido(QStringLiteral("La fecha de --hasta es anterior a la de --desde."));
    consulta.filtro.clave = Parser.value(QStringLiteral("clave"));
    // An explicit but empty --tipos does not fall back to the default; LeeTipos refuses it.
    LeeTipos(Parser.isSet(QStringLiteral("tipos")) ? Parser.value(QStringLiteral("tipos")) : TiposPorOmision, consulta);

    // The id and name kept are those of Config.db, not the text typed, which may differ in case or
    // in blanks around it.
    ajustes_ = LeeEstacion(Estacion);
    origen_.estacion = ajustes_.id;
    origen_.nombreEstacion = ajustes_.nombre;
}

ConfigEstaciones::AjustesEstacion ReporteCli::LeeEstacion(const QString &Nombre)
{
    ConfigEstaciones::AjustesEstacion ajustes;
    LeeConfig([&](NvkConnection &config) {
        ajustes = ConfigEstaciones::LeeAjustes(&config, BuscaEstacion(config, Nombre).id);
    });
    return ajustes;
}

QList<ConfigEstaciones::Estacion> ReporteCli::Estaciones(const QStringList &Nombres)
{
    QList<ConfigEstaciones::Estacion> estaciones;
    LeeConfig([&](NvkConnection &config) {
        // With no names the whole list is taken and the loop below does nothing. A name given
        // twice yields its Estación twice, and one unknown name fails the whole call.
        if (Nombres.isEmpty())
            estaciones = ConfigEstaciones::Lista(&config);
        for (const QString &nombre : Nombres)
            estaciones << BuscaEstacion(config, nombre);
    });
    return estaciones;
}

void ReporteCli::Carga()
{
    // The connection is kept in the member because Conexion() dereferences it, so nothing may call
    // Conexion() before this has succeeded.
    conexion_ = ConsultaReporte::ConectaServidor(ajustes_.cabinaIP);
    if (!conexion_)
        throw EArgumentoInvalido(QStringLiteral("No fué posible conectarse a ") + ajustes_.cabinaIP);
    try {
        // The callback turns a failure of the gap search into a message and a flag instead of an
        // exception. Callers must ask FallaLocuciones() to tell a report without gaps from one
        // whose gaps could not be computed.
        reporte_.Carga(*conexion_, origen_, ajustes_, true, [this](const std::exception &error) {
            fallaLocuciones_ = true;
            SalidaCli::Error(QStringLiteral("No se pudieron calcular las locuciones: ")
                             + QString::fromUtf8(error.what()));
        });
    } catch (const ConsultaReporte::ESinRegistro &error) {
        // Only a missing log becomes an argument error, since the range asked for is what has to
        // change; other exceptions leave unchanged.
        throw EArgumentoInvalido(error.message());
    }
}
