// fidelos-cli archivo: a month of an Estación's recording archive, hour by hour, with its dead air, for a
// daily cron line that mails what is missing.

#include "cli/ArchivoCli.h"
#include "cli/ComandoCli.h"
#include "cli/ReporteCli.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// The month of the Estación named Nombre, written into Destino or, when it is empty, on stdout.
int EjecutaEstacion(const QCommandLineParser &Parser, const QString &Nombre, const QString &Destino)
{
    // The format and the month are read before the Estación is looked up, so a mistyped option
    // stops the command before any configuration is opened or any file is created.
    const ArchivoCli::Formato formato = ArchivoCli::LeeFormato(Parser.value(QStringLiteral("formato")));
    if (!Parser.isSet(QStringLiteral("mes")))
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --mes (mes AAAA-MM)."));
    const QDate mes = ArchivoCli::LeeMes(Parser.value(QStringLiteral("mes")));
    // A blank name is refused here with a message that names the option. A name of spaces counts
    // as blank because of the trim, although Nombre itself goes on to LeeEstacion untrimmed.
    if (Nombre.trimmed().isEmpty())
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --estacion (nombre de la Estación)."));
    const ConfigEstaciones::AjustesEstacion estacion = ReporteCli::LeeEstacion(Nombre);

    if (!Destino.isEmpty()) {
        // QSaveFile writes to a temporary file and puts it in the place of Destino only on
        // commit(). Until then a result from an earlier run stays readable and whole.
        QSaveFile archivo(Destino);
        if (!archivo.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("No se pudo escribir %1: %2").arg(Destino, archivo.errorString()));
        const int estado = ArchivoCli::EscribeMes(estacion, mes, formato, archivo);
        // Only an interrupted scan skips the commit, and then the destructor drops the partial
        // file. A status of 1, a month with gaps or silences, is still a full result and is
        // committed.
        if (estado != SalidaInterrumpida && !archivo.commit())
            throw EInOutError(QStringLiteral("No se pudo escribir %1: %2").arg(Destino, archivo.errorString()));
        return estado;
    }
    QFile salida;
    // QFile does not own a FILE* opened this way, so stdout stays open after salida is destroyed.
    if (!salida.open(stdout, QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("No se puede escribir en la salida estándar."));
    return ArchivoCli::EscribeMes(estacion, mes, formato, salida);
}

// The run for a single Estación. The empty Destino sends the result to stdout, while a run over
// several Estaciones calls EjecutaEstacion directly with a file for each.
int Ejecuta(const QCommandLineParser &Parser)
{
    return EjecutaEstacion(Parser, Parser.value(QStringLiteral("estacion")), QString());
}

}  // namespace

ComandoCli ComandoArchivo()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("archivo");
    comando.uso = QStringLiteral(
        "--estacion NOMBRE --mes AAAA-MM [--formato jsonl|csv]\n"
        "       fidelos-cli archivo (--todas | --estacion NOMBRE --estacion NOMBRE ...) --salida CARPETA --mes "
        "AAAA-MM");
    comando.descripcion = QStringLiteral(
        "Revisa un mes del archivo de grabaciones de una Estación: por cada hora ya transcurrida escribe su "
        "estado (presente, corta, falta, ilegible o encimada), los segundos grabados y los segundos de silencio, "
        "y por cada tramo de silencio (por omisión, bajo -50 dBFS durante 10 s o más; [GRABACIONES] "
        "UmbralSilencio y SilencioMinimo del archivo INI) su inicio y su duración. Lo ya revisado se guarda junto "
        "a Config.db, así que sólo se decodifican las grabaciones nuevas o cambiadas. Al final escribe en la "
        "salida de errores los totales del mes. Estado de salida 0 si el mes está completo y sin silencios, 1 si "
        "falta algo o hay silencios, 2 si los argumentos son inválidos.");
    comando.opciones = {
        {QStringLiteral("estacion"), QStringLiteral("Nombre de la Estación, como aparece en Config.db."),
         QStringLiteral("NOMBRE")},
        {QStringLiteral("mes"), QStringLiteral("Mes a revisar."), QStringLiteral("AAAA-MM")},
        {QStringLiteral("formato"), QStringLiteral("Formato de salida: jsonl (por omisión) o csv."),
         QStringLiteral("FORMATO"), QStringLiteral("jsonl")},
    };
    comando.ejecuta = Ejecuta;
    // The scan keeps what it decoded per file, so a month's unit redoes only new recordings.
    ComandoCli::PorEstacion porEstacion;
    porEstacion.ejecuta = EjecutaEstacion;
    // The ending follows --formato, so "csv" gives ".csv", and the option's default gives ".jsonl"
    // when it is absent. Because it is never empty, Destino is a file to write and not a folder to
    // fill.
    porEstacion.extensionDe = [](const QCommandLineParser &Parser) {
        return QLatin1Char('.') + Parser.value(QStringLiteral("formato"));
    };
    porEstacion.porMes = true;
    comando.porEstacion = porEstacion;
    return comando;
}
