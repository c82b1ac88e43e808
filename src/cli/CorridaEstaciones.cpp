/*
 * Runs one command for several Estaciones in turn and gathers the outcomes into a summary and a
 * single exit status. Varias decides whether the dispatcher comes here at all; Ejecuta then
 * settles the names, the results folder and the extension before the first Estación starts. Errors
 * in that preparation go up to the dispatcher, while errors within an Estación are recorded and
 * the loop goes on.
 */
#include "cli/CorridaEstaciones.h"

#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString Todas = QStringLiteral("todas");
const QString Salida = QStringLiteral("salida");
// Not among Opciones(): a command registered for this run must declare --estacion itself.
const QString Estacion = QStringLiteral("estacion");

struct Falla {
    QString estacion;
    QString motivo;
};

QString CarpetaDeSalida(const QCommandLineParser &Parser)
{
    const QString salida = Parser.value(Salida);
    // Reached with --todas or a repeated --estacion, which select this run without giving a
    // folder.
    if (salida.isEmpty())
        throw EArgumentoInvalido(
            QStringLiteral("Falta la opción --salida (carpeta de los resultados, uno por Estación)."));
    if (!QDir().mkpath(salida) || !QFileInfo(salida).isDir())
        throw EArgumentoInvalido(QStringLiteral("No se pudo crear la carpeta de resultados %1").arg(salida));
    // Ends in a slash because Ejecuta appends the result's name directly.
    return QFileInfo(salida).absoluteFilePath() + QLatin1Char('/');
}

}  // namespace

namespace CorridaEstaciones {

QList<QCommandLineOption> Opciones()
{
    return {
        {Todas, QStringLiteral("Todas las Estaciones de Config.db, una tras otra (o --estacion varias veces).")},
        {Salida,
         QStringLiteral("Carpeta donde queda el resultado de cada Estación, con su nombre (se crea si no existe); "
                        "con varias Estaciones es obligatoria."),
         QStringLiteral("CARPETA")},
    };
}

bool Varias(const QCommandLineParser &Parser)
{
    return Parser.isSet(Todas) || Parser.values(Estacion).size() > 1 || Parser.isSet(Salida);
}

QStringList Elegidas(const QCommandLineParser &Parser)
{
    const QStringList nombres = Parser.values(Estacion);
    if (Parser.isSet(Todas) && !nombres.isEmpty())
        throw EArgumentoInvalido(QStringLiteral("Use --todas o --estacion, no ambas."));
    if (!Parser.isSet(Todas) && nombres.isEmpty())
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --estacion (nombre de la Estación) o --todas."));
    QStringList elegidas;
    // With --todas the list of names is empty, which asks for every Estación; this is why an empty
    // list without --todas has to be refused first.
    for (const ConfigEstaciones::Estacion &estacion : ReporteCli::Estaciones(nombres)) {
        // Compares the names as Config.db spells them and ignores case, so the check also applies
        // to what --todas returns.
        if (elegidas.contains(estacion.nombre, Qt::CaseInsensitive))
            throw EArgumentoInvalido(QStringLiteral("La Estación \"%1\" se eligió dos veces.").arg(estacion.nombre));
        elegidas << estacion.nombre;
    }
    if (elegidas.isEmpty())
        throw EArgumentoInvalido(QStringLiteral("No hay Estaciones en Config.db."));
    return elegidas;
}

QString ResultadoDe(const QString &Estacion, const QString &Extension)
{
    QString nombre = Estacion.trimmed();
    for (QChar &c : nombre) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // Checked after trimming and replacing. "A/B" gives "A_B", ".radio" gives "_.radio" with its
    // dot kept, and a blank name gives "_".
    if (nombre.isEmpty() || nombre.startsWith(QLatin1Char('.')))
        nombre.prepend(QLatin1Char('_'));
    return nombre + Extension;
}

int Ejecuta(const QCommandLineParser &Parser, const ComandoCli::PorEstacion &Comando)
{
    const QStringList estaciones = Elegidas(Parser);
    const QString carpeta = CarpetaDeSalida(Parser);
    const QString extension = Comando.extensionDe(Parser);
    QList<Falla> fallas;
    QStringList completas;
    int hechas = 0;
    for (const QString &estacion : estaciones) {
        if (SalidaCli::Interrumpido())
            break;
        // Counted before running, so Estaciones that fail are included. If Ctrl+C stops the second
        // of five, that one is listed as interrupted, hechas stays at 2, and the summary names
        // indexes 2 to 4 as not done.
        ++hechas;
        SalidaCli::Linea(QStringLiteral("Estación \"%1\":").arg(estacion));
        int estado = SalidaErrorDeUso;
        try {
            estado = Comando.ejecuta(Parser, estacion, carpeta + ResultadoDe(estacion, extension));
        } catch (const EArgumentoInvalido &error) {
            fallas.append({estacion, error.message()});
            continue;
        } catch (const Exception &error) {
            fallas.append({estacion, error.describe()});
            continue;
        } catch (const std::exception &error) {
            fallas.append({estacion, QString::fromUtf8(error.what())});
            continue;
        }
        if (estado == SalidaExito)
            completas << estacion;
        else if (estado == SalidaConFallas)
            fallas.append(
                {estacion, QStringLiteral("terminó con elementos fallidos (arriba, en la salida de errores)")});
        else if (estado == SalidaInterrumpida)
            fallas.append({estacion, QStringLiteral("se interrumpió")});
        else
            fallas.append({estacion, QStringLiteral("no se pudo hacer (el motivo, arriba)")});
    }

    // The folder is filled in last, so a "%1" inside its path is not taken for a placeholder.
    QString resumen = QStringLiteral("Resumen: %1 de %2 Estaciones sin fallas; resultados en %3")
                          .arg(completas.size())
                          .arg(estaciones.size())
                          .arg(carpeta);
    for (const Falla &falla : fallas)
        resumen += QStringLiteral("\n  %1: %2").arg(falla.estacion, falla.motivo);
    for (int i = hechas; i < estaciones.size(); ++i)
        resumen += QStringLiteral("\n  %1: no se hizo (interrumpido)").arg(estaciones[i]);
    SalidaCli::Linea(resumen);
    // An interruption outranks failures, and gives 130 even when it arrived during the last
    // Estación and that one finished.
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    return fallas.isEmpty() ? SalidaExito : SalidaConFallas;
}

}  // namespace CorridaEstaciones
