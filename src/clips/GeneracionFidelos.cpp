#include "clips/GeneracionFidelos.h"

#include "clips/OndaraUtils.h"
#include "platform/Prompts.h"
#include "support/NvkProgress.h"

#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString ConDiagonal(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString PideCarpeta(const LoteFidelos &Lote)
{
    const QString inicio = QFileInfo(Lote.rutaGuardar).isDir() ? Lote.rutaGuardar : QString();
    return Prompts::handler().chooseFolder(QStringLiteral("Seleccione la carpeta donde se guardarán los fidelos"), inicio);
}

// The ticked spots that were checked on air and not verified, as a closing paragraph of the summary.
QString AvisosAire(const LoteFidelos &Lote)
{
    QString texto;
    for (const SpotDelReporte &fila : Lote.filas) {
        if (fila.seleccionado && !fila.avisoAire.isEmpty())
            texto += QStringLiteral("  ") + fila.avisoAire + CRLF;
    }
    return texto.isEmpty() ? texto : CRLF + QStringLiteral("Spots no verificados al aire:") + CRLF + texto;
}

void MuestraResumen(const QStringList &Errores, const QString &Carpeta, const QString &Avisos)
{
    if (Errores.isEmpty()) {
        Prompts::messageBox(Avisos.isEmpty() ? Prompts::Icon::Information : Prompts::Icon::Warning, QString(),
                            QStringLiteral("Los archivos fueron generados en la carpeta:") + CRLF + Carpeta + Avisos,
                            Prompts::Ok);
        return;
    }
    QString texto = QStringLiteral("Ocurrieron los siguientes errores:") + CRLF + CRLF;
    for (const QString &error : Errores)
        texto += error + CRLF;
    Prompts::messageBox(Prompts::Icon::Error, QString(), texto + Avisos, Prompts::Ok);
}

}  // namespace

QString NombreFidelo(const QString &Carpeta, const QString &NombreEstacion, const QDateTime &Fecha)
{
    // A "/" in the Estación's name would lead out of the chosen folder. The provisional ".m4a" is what the
    // cut replaces with the recording's extension, so a dot in the name ("Estéreo 97.7") is never taken
    // for one: every spot keeps a name of its own.
    QString estacion = NombreEstacion;
    estacion.replace(QLatin1Char('/'), QLatin1Char('-'));
    return ConDiagonal(Carpeta) + estacion + QLatin1Char('_') + Fecha.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".m4a");
}

bool RevisaLote(const LoteFidelos &Lote, QString &RutaGrabex, QStringList &Errores)
{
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
    // Only the months of the spots themselves, from the first row shown to the last.
    const QDate primero = Lote.filas.constFirst().fecha.date();
    const QDate ultimo = Lote.filas.constLast().fecha.date();
    bool faltan = false;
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

bool CortaFidelos(const LoteFidelos &Lote, const QString &RutaGrabex, const QString &Carpeta, QStringList &Errores,
                  const std::function<void(const FideloCortado &)> &AlCortar)
{
    const int marcadas = int(std::count_if(Lote.filas.cbegin(), Lote.filas.cend(),
                                           [](const SpotDelReporte &fila) { return fila.seleccionado; }));
    const ProgressScope progreso(marcadas, QStringLiteral("Generando fidelos ..."), true);
    for (const SpotDelReporte &fila : Lote.filas) {
        if (ProgressCancelled())
            return true;
        if (!fila.seleccionado)
            continue;
        FideloCortado fidelo{fila, NombreFidelo(Carpeta, Lote.nombreEstacion, fila.fecha), {}};
        CutClip(RutaGrabex, fidelo.archivo, Lote.margen(), fila.fecha, fila.duracionMs, fidelo.errores);
        for (const QString &error : fidelo.errores) {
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
    QStringList errores;
    QString rutaGrabex;
    QString carpeta;
    if (RevisaLote(Lote, rutaGrabex, errores)) {
        carpeta = PideCarpeta(Lote);
        if (carpeta.isEmpty()) {
            AddError(errores, QStringLiteral("Se canceló la generación de archivos"));
        } else if (RevisaCarpetaDestino(rutaGrabex, carpeta, errores)) {
            // A folder where the clips would be found as recordings is refused before anything is cut.
            carpeta = ConDiagonal(carpeta);
            Lote.guardaRutaGuardar(carpeta);
            if (CortaFidelos(Lote, rutaGrabex, carpeta, errores))
                Prompts::messageBox(Prompts::Icon::Error, QString(), QStringLiteral("Se canceló la generación de fidelos."),
                                    Prompts::Ok);
        }
    }
    MuestraResumen(errores, carpeta, carpeta.isEmpty() ? QString() : AvisosAire(Lote));
}
