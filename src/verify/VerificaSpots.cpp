#include "verify/VerificaSpots.h"

#include "core/NvkProgress.h"
#include "platform/Prompts.h"
#include "verify/IndiceAudios.h"

#include <QFileInfo>

QString ReferenciaDelSpot(const SpotAVerificar &Spot, const IndiceAudios &Indice, QHash<QString, QString> &Manuales,
                          QString &Motivo)
{
    const QString encontrado = Indice.Busca(Spot.archivo);
    if (!encontrado.isEmpty())
        return encontrado;
    if (!Manuales.contains(Spot.clave)) {
        const QString nombre = IndiceAudios::NombreDeArchivo(Spot.archivo);
        const QString titulo =
            nombre.isEmpty()
                ? QStringLiteral("Seleccione el audio del spot con clave %1 (el registro no indica su archivo)")
                      .arg(Spot.clave)
                : QStringLiteral("Seleccione el audio del spot con clave %1 (no se encontró %2)")
                      .arg(Spot.clave, nombre);
        Manuales.insert(Spot.clave,
                        Prompts::handler().chooseOpenFile(
                            titulo, QString(),
                            QStringLiteral("Audio (*.mp3 *.wav *.m4a *.mp4 *.aac *.ogg *.flac *.wma);;Todos (*)")));
    }
    const QString manual = Manuales.value(Spot.clave);
    if (!manual.isEmpty())
        return manual;
    Motivo = Spot.archivo.trimmed().isEmpty()
                 ? QStringLiteral("El registro del spot no indica su archivo de audio")
                 : QStringLiteral("No se encontró el audio del spot: ") + IndiceAudios::NombreDeArchivo(Spot.archivo);
    return {};
}

bool VerificaSpots(const LoteVerificacion &Lote,
                   const std::function<void(int, const ResultadoVerificacion &)> &Resultado)
{
    const IndiceAudios indice(Lote.rutaAudios);
    VerificadorAire verificador;
    const ProgressScope progreso(int(Lote.spots.size()), QStringLiteral("Verificando al aire ..."), true);
    for (int i = 0; i < Lote.spots.size(); ++i) {
        if (ProgressCancelled())
            return false;
        const SpotAVerificar &spot = Lote.spots.at(i);
        ResultadoVerificacion resultado;
        const QString referencia = ReferenciaDelSpot(spot, indice, *Lote.manuales, resultado.mensaje);
        if (!referencia.isEmpty())
            resultado =
                verificador.Verifica({Lote.rutaGrabex, referencia, spot.fecha, spot.duracionMs, Lote.ventanaSegundos});
        Resultado(i, resultado);
        StepProgress(progreso.level(), 1);
    }
    return true;
}
