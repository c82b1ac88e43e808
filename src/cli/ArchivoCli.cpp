/*
 * Turns the command's texts into a format and a month, then checks one station's archive for that
 * month. EscribeMes validates the folder, scans, writes the records to the given device and
 * reports the summary separately through SalidaCli, so messages do not mix with the records. Bad
 * arguments and write failures leave as exceptions; the other outcomes are exit codes.
 */
#include "cli/ArchivoCli.h"

#include "cli/ComandoCli.h"
#include "cli/FormatoArchivo.h"
#include "cli/SalidaCli.h"
#include "recordings/EscaneoArchivo.h"

#include <QFileInfo>
#include <QIODevice>

namespace ArchivoCli {

// The match is exact: "CSV" or " csv" is refused.
Formato LeeFormato(const QString &Texto)
{
    if (Texto == QLatin1String("jsonl"))
        return Formato::Jsonl;
    if (Texto == QLatin1String("csv"))
        return Formato::Csv;
    throw EArgumentoInvalido(QStringLiteral("Formato desconocido en --formato: \"%1\" (use jsonl o csv).").arg(Texto));
}

QDate LeeMes(const QString &Texto)
{
    // Adding a day lets QDate judge the month: "2024-02" becomes 2024-02-01, while "2024-13" gives
    // an invalid date.
    const QDate mes = QDate::fromString(Texto.trimmed() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!mes.isValid())
        throw EArgumentoInvalido(
            QStringLiteral("El mes de --mes no es válido: \"%1\" (se espera AAAA-MM).").arg(Texto));
    return mes;
}

int EscribeMes(const ConfigEstaciones::AjustesEstacion &Estacion, const QDate &Mes, Formato Formato, QIODevice &Destino,
               bool ConEncabezado)
{
    if (Estacion.rutaGrabex.trimmed().isEmpty())
        throw EArgumentoInvalido(
            QStringLiteral("La Estación \"%1\" no tiene la ruta de los archivos de grabex.").arg(Estacion.nombre));
    if (!QFileInfo(Estacion.rutaGrabex).isDir())
        throw EArgumentoInvalido(
            QStringLiteral("No se encuentra la ruta de los archivos de grabex (%1).").arg(Estacion.rutaGrabex));

    EscaneoArchivo escaneo(Estacion.rutaGrabex);
    const MesArchivo mes = escaneo.EscaneaMes(Mes);
    // Tested before any formatting, so a partial scan never reaches Destino.
    if (!mes.completo) {
        SalidaCli::Error(QStringLiteral("Se interrumpió la revisión del archivo de grabaciones."));
        return SalidaInterrumpida;
    }
    const QString texto = Formato == Formato::Csv ? FormatoArchivo::Csv(Estacion.nombre, mes, ConEncabezado)
                                                  : FormatoArchivo::Jsonl(Estacion.nombre, mes);
    const QByteArray utf8 = texto.toUtf8();
    // A short count is treated like an error, since a truncated result could pass for a whole one.
    if (Destino.write(utf8) != utf8.size())
        throw EInOutError(QStringLiteral("No se pudo escribir el resultado: ") + Destino.errorString());

    const QString titulo = Estacion.nombre + Mes.toString(QStringLiteral(" yyyy-MM: "));
    // A missing month folder does not end the run: the records are already written, and the
    // summary line still follows this one.
    if (!mes.carpetaExiste)
        SalidaCli::Linea(titulo + QStringLiteral("no existe la carpeta del mes."));
    SalidaCli::Linea(titulo + mes.Resumen() + QLatin1Char('.'));
    return mes.Entero() ? SalidaExito : SalidaConFallas;
}

}  // namespace ArchivoCli
