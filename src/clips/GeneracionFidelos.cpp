/*
 * Runs a batch of clips from a report's ticked rows, from the first checks to the closing message.
 * GeneraFidelos drives it: RevisaLote must accept the rows and the archive, then the user picks a
 * folder and answers up to two questions, about existing files and about size, and only then does
 * CortaFidelos cut. Errors gather in one list along the way, and MuestraResumen shows them at the
 * end whichever step stopped the batch. The same DestinoFidelos object serves the questions and
 * the cuts, so it must get the user's rule between the two. Both questions count the spots through
 * SpotsACortar and name them through NombresPropios.
 */
#include "clips/GeneracionFidelos.h"

#include "clips/DestinoFidelos.h"
#include "clips/EstimacionLote.h"
#include "clips/OndaraUtils.h"
#include "core/FormatSettings.h"
#include "core/NvkProgress.h"
#include "platform/Prompts.h"

#include <QFileInfo>
#include <QLocale>
#include <optional>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A batch of up to this many clips starts without asking how much it takes.
constexpr int kPocosFidelos = 10;

// Leaves a folder that already ends in "/" as it is, so it can be applied twice: "/clips" and
// "/clips/" both give "/clips/". NombreFidelo applies it again to a folder GeneraFidelos has
// already completed.
QString ConDiagonal(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString PideCarpeta(const LoteFidelos &Lote)
{
    // A stored folder that has since been removed, or was never set, is not proposed: the chooser
    // then gets an empty start.
    const QString inicio = QFileInfo(Lote.rutaGuardar).isDir() ? Lote.rutaGuardar : QString();
    return Prompts::handler().chooseFolder(QStringLiteral("Seleccione la carpeta donde se guardarán los fidelos"),
                                           inicio);
}

// The ticked spots that were checked on air and not verified, as a closing paragraph of the summary.
QString AvisosAire(const LoteFidelos &Lote)
{
    // Stays empty when no ticked spot has a warning, and MuestraResumen relies on that to choose
    // its icon. Ticked rows without a positive length count here too, since the warning is about
    // the airing and not the clip.
    QString texto;
    for (const SpotDelReporte &fila : Lote.filas) {
        if (fila.seleccionado && !fila.avisoAire.isEmpty())
            texto += QStringLiteral("  ") + fila.avisoAire + CRLF;
    }
    return texto.isEmpty() ? texto : CRLF + QStringLiteral("Spots no verificados al aire:") + CRLF + texto;
}

// The cast settles which toString overload is called, whatever integer type qsizetype is on the
// platform.
QString Cantidad(qsizetype Numero) { return FormatSettings::Locale().toString(qint64(Numero)); }

// The clips skipped because their file was there, as a paragraph of the summary.
QString TextoOmitidos(const QStringList &Omitidos)
{
    if (Omitidos.isEmpty())
        return QString();
    QString texto =
        (Omitidos.size() == 1
             ? QStringLiteral("Se omitió 1 fidelo que ya existía en la carpeta:")
             : QStringLiteral("Se omitieron %1 fidelos que ya existían en la carpeta:").arg(Cantidad(Omitidos.size())))
        + CRLF;
    for (const QString &nombre : Omitidos)
        texto += QStringLiteral("  ") + nombre + CRLF;
    return texto;
}

// What GeneraFidelos gathers for the closing message. A ticked row that was processed adds to
// generados, to omitidos or to errores.
struct Resumen {
    QStringList errores;
    QString carpeta;
    int generados = 0;
    QStringList omitidos;  // file names
};

void MuestraResumen(const Resumen &Lote, const QString &Avisos)
{
    const QString omitidos = TextoOmitidos(Lote.omitidos);
    if (Lote.errores.isEmpty()) {
        // With nothing cut and some files skipped, the heading says that no file was generated,
        // and the skipped names below it explain why.
        const QString encabezado = Lote.generados == 0 && !Lote.omitidos.isEmpty()
                                       ? QStringLiteral("No se generó ningún archivo en la carpeta:")
                                       : QStringLiteral("Los archivos fueron generados en la carpeta:");
        Prompts::messageBox(
            Avisos.isEmpty() ? Prompts::Icon::Information : Prompts::Icon::Warning, QString(),
            encabezado + CRLF + Lote.carpeta + (omitidos.isEmpty() ? QString() : CRLF + CRLF + omitidos) + Avisos,
            Prompts::Ok);
        return;
    }
    // One error is enough to choose this form, which names neither the folder nor the clips that
    // were cut.
    QString texto = QStringLiteral("Ocurrieron los siguientes errores:") + CRLF + CRLF;
    for (const QString &error : Lote.errores)
        texto += error + CRLF;
    Prompts::messageBox(Prompts::Icon::Error, QString(),
                        texto + (omitidos.isEmpty() ? QString() : CRLF + omitidos) + Avisos, Prompts::Ok);
}

// The names the batch gives the clips of Spots, in their order.
QStringList NombresPropios(const QList<SpotDelReporte> &Spots, const QString &Carpeta, const QString &Estacion)
{
    QStringList nombres;
    for (const SpotDelReporte &spot : Spots)
        nombres << NombreFidelo(Carpeta, Estacion, spot.fecha);
    // Callers pair these names with their spots by index, so there must be one name per spot, in
    // the same order.
    return DestinoFidelos::NombresPropios(nombres);
}

// Asked once per batch when clip files are in the folder already; none when the user cancels.
std::optional<ReglaExistentes> PreguntaExistentes(const LoteFidelos &Lote, const QString &Carpeta,
                                                  const DestinoFidelos &Destino)
{
    // Spots without a positive length are left out of the totals: with 12 ticked rows, 2 of them
    // of zero length, the question speaks of "los 10 fidelos".
    const QList<SpotDelReporte> spots = SpotsACortar(Lote);
    const QStringList nombres = NombresPropios(spots, Carpeta, Lote.nombreEstacion);
    QString ejemplo;
    int existentes = 0;
    for (qsizetype i = 0; i < spots.size(); ++i) {
        if (Destino.Existe(nombres.at(i))) {
            ++existentes;
            // The first clash supplies the example: the spot's plain name as Numerado writes it
            // for number 2, so the user sees a name from their own batch.
            if (ejemplo.isEmpty())
                ejemplo = QFileInfo(DestinoFidelos::Numerado(
                                        NombreFidelo(Carpeta, Lote.nombreEstacion, spots.at(i).fecha), 2))
                              .fileName();
        }
    }
    // Nothing is there to clash with, so the user is not asked, and ConfirmaTamano drops no spot
    // under this rule.
    if (existentes == 0)
        return ReglaExistentes::Omitir;
    const QString texto =
        (existentes == 1 ? QStringLiteral("Ya existe 1 de los %1 fidelos en la carpeta:").arg(Cantidad(spots.size()))
                         : QStringLiteral("Ya existen %1 de los %2 fidelos en la carpeta:")
                               .arg(Cantidad(existentes), Cantidad(spots.size())))
        + CRLF + QStringLiteral("  ") + Carpeta + CRLF + CRLF
        + QStringLiteral(
              "Puede omitir esos fidelos, conservar ambos archivos (el nuevo con un nombre numerado, como "
              "\"%1\") o reemplazar los que ya existen.")
              .arg(ejemplo);
    // Skipping loses nothing: it is the answer of a stray Enter.
    switch (Prompts::handler().askChoice(
        Prompts::Icon::Question, QString(), texto,
        {QStringLiteral("Omitir"), QStringLiteral("Conservar ambos"), QStringLiteral("Reemplazar")})) {
    case 0: return ReglaExistentes::Omitir;
    case 1: return ReglaExistentes::Numerar;
    case 2: return ReglaExistentes::Reemplazar;
    // Any other answer means the dialog was dismissed; it stays distinct from "Omitir", because
    // here the whole batch stops.
    default: return std::nullopt;
    }
}

// Before more than a few clips: how many, about how much disk and the folder's free space. True to go on.
bool ConfirmaTamano(const LoteFidelos &Lote, const QString &RutaGrabex, const QString &Carpeta,
                    const DestinoFidelos &Destino, ReglaExistentes Regla)
{
    const QList<SpotDelReporte> todos = SpotsACortar(Lote);
    const QStringList nombres = NombresPropios(todos, Carpeta, Lote.nombreEstacion);
    QList<SpotDelReporte> spots;
    for (qsizetype i = 0; i < todos.size(); ++i) {
        // Only a skipped clip takes no new work. With 15 clips, 6 of them already there, Omitir
        // leaves 9 and no question follows; the other two rules leave 15 and the user is asked.
        if (Regla != ReglaExistentes::Omitir || !Destino.Existe(nombres.at(i)))
            spots.append(todos.at(i));
    }
    if (spots.size() <= kPocosFidelos)
        return true;
    bool cabe = true;
    // TextoEstimacion also sets cabe, which turns the question into a warning when false; the user
    // can still answer yes.
    const QString texto = TextoEstimacion(EstimaLote(RutaGrabex, spots, Lote.margen(), Carpeta), Carpeta, cabe);
    return Prompts::messageBox(cabe ? Prompts::Icon::Question : Prompts::Icon::Warning, QString(), texto,
                               Prompts::Yes | Prompts::No)
           == Prompts::mrYes;
}

}  // namespace

QString NombreFidelo(const QString &Carpeta, const QString &NombreEstacion, const QDateTime &Fecha)
{
    // A "/" in the Estación's name would lead out of the chosen folder. The provisional ".m4a" is what the
    // cut replaces with the recording's extension, so a dot in the name ("Estéreo 97.7") is never taken
    // for one: every spot keeps a name of its own.
    QString estacion = NombreEstacion;
    // For a station "A/B" and a spot of 5 March 2024 at 14:07:09, the name becomes
    // "A-B_20240305_140709.m4a" inside the folder.
    estacion.replace(QLatin1Char('/'), QLatin1Char('-'));
    return ConDiagonal(Carpeta) + estacion + QLatin1Char('_') + Fecha.toString(QStringLiteral("yyyyMMdd_HHmmss"))
           + QStringLiteral(".m4a");
}

bool RevisaLote(const LoteFidelos &Lote, QString &RutaGrabex, QStringList &Errores)
{
    // The checks run from the general to the particular and the first to fail ends them, since
    // later ones need what earlier ones prove: constFirst and constLast below require a list with
    // rows.
    if (Lote.reporteVacio) {
        AddError(Errores, QStringLiteral("La lista de spots se encuentra vacia."));
        return false;
    }
    if (Lote.rutaGrabex.isEmpty() || !QFileInfo(Lote.rutaGrabex).isDir()) {
        AddError(Errores, QStringLiteral("No se encuentra la ruta de los archivos de grabex."));
        return false;
    }
    RutaGrabex = ConDiagonal(Lote.rutaGrabex);
    if (Lote.filas.isEmpty()) {
        AddError(Errores, QStringLiteral("No hay spots que cumplan con los filtros seleccionados"));
        return false;
    }
    if (std::none_of(Lote.filas.cbegin(), Lote.filas.cend(),
                     [](const SpotDelReporte &fila) { return fila.seleccionado; })) {
        AddError(Errores, QStringLiteral("No hay renglones marcados para generar fidelos."));
        return false;
    }
    // Only the months of the spots themselves, from the first row shown to the last.
    const QDate primero = Lote.filas.constFirst().fecha.date();
    const QDate ultimo = Lote.filas.constLast().fecha.date();
    bool faltan = false;
    // Starting on day 1 makes the comparison go by month, whatever the days. Rows from 30 November
    // 2024 to 2 January 2025 check "2024 11", "2024 12" and "2025 01". The loop does not stop at a
    // missing folder, so one message lists them all.
    for (QDate mes(primero.year(), primero.month(), 1); mes <= QDate(ultimo.year(), ultimo.month(), 1);
         mes = mes.addMonths(1)) {
        const QString carpeta = RutaGrabex + mes.toString(QStringLiteral("yyyy MM"));
        if (!QFileInfo(carpeta).isDir()) {
            AddError(Errores, QStringLiteral("No existe el directorio \"") + carpeta + QStringLiteral("\"."));
            faltan = true;
        }
    }
    return !faltan;
}

QList<SpotDelReporte> SpotsACortar(const LoteFidelos &Lote)
{
    QList<SpotDelReporte> spots;
    for (const SpotDelReporte &fila : Lote.filas) {
        if (fila.seleccionado && fila.duracionMs > 0)
            spots.append(fila);
    }
    return spots;
}

bool CortaFidelos(const LoteFidelos &Lote, const QString &RutaGrabex, const QString &Carpeta, DestinoFidelos &Destino,
                  QStringList &Errores, const std::function<void(const FideloCortado &)> &AlCortar)
{
    // Counts every ticked row, also those that will be skipped or have no length, because the loop
    // advances the progress once for each of them.
    const int marcadas = int(std::count_if(Lote.filas.cbegin(), Lote.filas.cend(),
                                           [](const SpotDelReporte &fila) { return fila.seleccionado; }));
    const ProgressScope progreso(marcadas, QStringLiteral("Generando fidelos ..."), true);
    // One look at the archive, one reading of the settings and one start of the tool serve every clip of
    // the batch.
    IndiceGrabaciones grabaciones(RutaGrabex);
    // Declared after the progress scope, so it is destroyed before it, also when the batch is
    // cancelled: closing the tool's server can wait a few seconds, and the progress is still up
    // meanwhile.
    HerramientaDeCorte mp4box(LeeConfiguracionMP4Box());
    for (const SpotDelReporte &fila : Lote.filas) {
        if (ProgressCancelled())
            return true;
        if (!fila.seleccionado)
            continue;
        FideloCortado fidelo{fila, NombreFidelo(Carpeta, Lote.nombreEstacion, fila.fecha), {}, false};
        if (fila.duracionMs <= 0) {
            // An overlap or an end logged before the start: there is nothing aired to cut.
            AddError(fidelo.errores,
                     QStringLiteral("No se generó el fidelo del spot del ")
                         + fila.fecha.toString(FormatSettings::DateTimeFormat) + QStringLiteral(": su duración (")
                         + FormatSettings::TextoDuracion(fila.duracionMs) + QStringLiteral(") no es mayor que cero"));
        } else {
            // From here archivo is the file Destino assigned, which can differ from the name asked
            // for; for a skipped clip its file name goes into the summary.
            const DestinoFidelos::Asignacion destino = Destino.Asigna(fidelo.archivo);
            fidelo.archivo = destino.archivo;
            fidelo.omitido = destino.omitido;
            if (!fidelo.omitido)
                CutClip(grabaciones, mp4box, fidelo.archivo, Lote.margen(), fila.fecha, fila.duracionMs,
                        fidelo.errores);
        }
        for (const QString &error : fidelo.errores) {
            // Repeated messages are dropped only from the batch's list. The clip keeps its own in
            // fidelo.errores, so AlCortar still sees it as failed when an earlier clip had the
            // same problem.
            if (!Errores.contains(error))
                Errores << error;
        }
        if (AlCortar)
            AlCortar(fidelo);
        StepProgress(progreso.level(), 1);
    }
    return false;
}

void GeneraFidelos(const LoteFidelos &Lote)
{
    Resumen resumen;
    QString avisos;
    QString rutaGrabex;
    if (RevisaLote(Lote, rutaGrabex, resumen.errores)) {
        resumen.carpeta = PideCarpeta(Lote);
        // An empty folder is how a dismissed chooser shows; it is reported as an error so that the
        // summary says the batch was cancelled.
        if (resumen.carpeta.isEmpty()) {
            AddError(resumen.errores, QStringLiteral("Se canceló la generación de archivos"));
        } else if (RevisaCarpetaDestino(rutaGrabex, resumen.carpeta, resumen.errores)) {
            // A folder where the clips would be found as recordings is refused before anything is cut.
            resumen.carpeta = ConDiagonal(resumen.carpeta);
            // Stored before the questions, so the folder is remembered even if the user cancels at
            // one of them. The function must be set: it is called without a test, unlike AlCortar.
            Lote.guardaRutaGuardar(resumen.carpeta);
            // Omitir is only a starting value while the folder is examined; PonRegla sets the real
            // one before the first cut.
            DestinoFidelos destino(resumen.carpeta, ReglaExistentes::Omitir);
            const std::optional<ReglaExistentes> regla = PreguntaExistentes(Lote, resumen.carpeta, destino);
            if (!regla || !ConfirmaTamano(Lote, rutaGrabex, resumen.carpeta, destino, *regla)) {
                AddError(resumen.errores, QStringLiteral("Se canceló la generación de archivos"));
            } else {
                destino.PonRegla(*regla);
                const bool cancelado = CortaFidelos(Lote, rutaGrabex, resumen.carpeta, destino, resumen.errores,
                                                    [&](const FideloCortado &fidelo) {
                                                        if (fidelo.omitido)
                                                            resumen.omitidos << QFileInfo(fidelo.archivo).fileName();
                                                        else if (fidelo.errores.isEmpty())
                                                            ++resumen.generados;
                                                    });
                // A cancelled batch gets its own message first, and the summary still follows for
                // the clips finished before it stopped.
                if (cancelado)
                    Prompts::messageBox(Prompts::Icon::Error, QString(),
                                        QStringLiteral("Se canceló la generación de fidelos."), Prompts::Ok);
                avisos = AvisosAire(Lote);
            }
        }
    }
    MuestraResumen(resumen, avisos);
}
