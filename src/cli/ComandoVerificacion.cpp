// fidelos-cli verify: the airing check, for one spot (its audio file, the logged moment and length, and
// the recording archive) or for every spot of an Estación's report.

#include "cli/ComandoCli.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"
#include "cli/VerificacionCli.h"
#include "constancia/Csv.h"
#include "platform/AppContext.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <cmath>

namespace {

// The options of the check of one spot, as the recording archive's own tools name them; each has its
// Spanish name too (--grabaciones, --referencia, --momento, --duracion, --ventana), and either is read.
const QString Recordings = QStringLiteral("recordings");
const QString Reference = QStringLiteral("reference");
const QString At = QStringLiteral("at");
const QString Duration = QStringLiteral("duration");
const QString Window = QStringLiteral("window");
const QString Json = QStringLiteral("json");
const QString SinCierre = QStringLiteral("sin-medianoche-final");

QStringList ConNombreEspanol(const QString &Ingles)
{
    static const QHash<QString, QString> espanol{{Recordings, QStringLiteral("grabaciones")},
                                                 {Reference, QStringLiteral("referencia")},
                                                 {At, QStringLiteral("momento")},
                                                 {Duration, QStringLiteral("duracion")},
                                                 {Window, QStringLiteral("ventana")}};
    return {espanol.value(Ingles), Ingles};
}

// "YYYY-MM-DD HH:MM:SS" with optional milliseconds, as a zone-free wall-clock moment.
QDateTime LeeMomento(const QString &Texto)
{
    for (const QString &formato : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime leido = QDateTime::fromString(Texto.trimmed(), formato);
        if (leido.isValid())
            return AppContext::wallClock(leido.date(), leido.time());
    }
    return {};
}

double LeeSegundos(const QCommandLineParser &Parser, const QString &Opcion, double Minimo, double Maximo)
{
    bool numero = false;
    const double segundos = Parser.value(Opcion).toDouble(&numero);
    if (!numero || !std::isfinite(segundos) || segundos < Minimo || segundos > Maximo)
        throw EArgumentoInvalido(QStringLiteral("El valor de --%1 debe ser un número de segundos de %2 a %3: \"%4\".")
                                     .arg(Opcion)
                                     .arg(Minimo)
                                     .arg(Maximo)
                                     .arg(Parser.value(Opcion)));
    return segundos;
}

QString Texto(const ResultadoVerificacion &Resultado)
{
    QString texto = NombreEstado(Resultado.estado);
    if (Resultado.desplazamiento)
        texto += QStringLiteral(" offset ") + QString::number(*Resultado.desplazamiento, 'f', 3) + QStringLiteral(" s");
    return texto + QStringLiteral(" coverage ") + QString::number(Resultado.cobertura, 'f', 3)
           + QStringLiteral(" score ") + QString::number(Resultado.confianza, 'f', 3);
}

int VerificaUnSpot(const QCommandLineParser &Parser)
{
    for (const QString &requerida : {Recordings, Reference, At, Duration}) {
        if (!Parser.isSet(requerida))
            throw EArgumentoInvalido(
                QStringLiteral("Falta la opción --%1 (o --estacion para revisar un reporte).").arg(requerida));
    }
    SolicitudVerificacion solicitud;
    solicitud.rutaGrabaciones = Parser.value(Recordings);
    solicitud.referencia = Parser.value(Reference);
    solicitud.momento = LeeMomento(Parser.value(At));
    if (!solicitud.momento.isValid())
        throw EArgumentoInvalido(
            QStringLiteral("La fecha de --at debe ser \"AAAA-MM-DD HH:MM:SS[.zzz]\": \"%1\".").arg(Parser.value(At)));
    solicitud.duracionMs = qint64(std::ceil(LeeSegundos(Parser, Duration, 0.001, 24 * 3600) * 1000 - 1e-6));
    solicitud.ventanaSegundos = int(std::lround(LeeSegundos(Parser, Window, 0, 3600)));
    if (!QFileInfo(solicitud.rutaGrabaciones).isDir())
        throw EArgumentoInvalido(QStringLiteral("No se puede leer la carpeta de grabaciones de --recordings: %1")
                                     .arg(solicitud.rutaGrabaciones));

    VerificadorAire verificador;
    const ResultadoVerificacion resultado = verificador.Verifica(solicitud);
    if (resultado.estado == EstadoAire::Error)
        throw EArgumentoInvalido(resultado.mensaje);
    if (!resultado.mensaje.isEmpty())
        SalidaCli::Error(resultado.mensaje);
    SalidaCli::Resultado((Parser.isSet(Json) ? QString::fromUtf8(
                              QJsonDocument(VerificacionCli::Objeto(resultado)).toJson(QJsonDocument::Compact))
                                             : Texto(resultado))
                         + QLatin1Char('\n'));
    return SalidaExito;
}

// The check of every spot of the report of the Estación named Estacion; its lines go to Destino (a file)
// or, when it is empty, to stdout. An interrupted check writes no file.
int VerificaEstacion(const QCommandLineParser &Parser, const QString &Estacion, const QString &Destino)
{
    for (const QString &deUnSpot : {Recordings, Reference, At, Duration}) {
        if (Parser.isSet(deUnSpot))
            throw EArgumentoInvalido(
                QStringLiteral("La opción --%1 es de la revisión de un spot; no se usa con --estacion.").arg(deUnSpot));
    }
    const int ventana = int(std::lround(LeeSegundos(Parser, Window, 0, 3600)));
    ReporteCli reporte(Parser, QStringLiteral("c"), Estacion);
    const QString carpetaSpots = VerificacionCli::CarpetaSpots(Parser);
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;

    const DataSet &filas = reporte.Filas();
    const int fecha = filas.fieldIndex(QStringLiteral("Fecha"));
    const QDateTime cierre = AppContext::wallClock(reporte.Origen().opciones.filtro.hasta.addDays(1), QTime(0, 0));
    const bool sinCierre = Parser.isSet(SinCierre);
    QList<std::optional<ResultadoVerificacion>> resultados;
    const bool completo = VerificacionCli::VerificaReporte(reporte, ventana, carpetaSpots, resultados, [&](int fila) {
        return !sinCierre || filas.value(fila, fecha).toDateTime() < cierre;
    });

    const int id = filas.fieldIndex(QStringLiteral("ID"));
    const int clave = filas.fieldIndex(QStringLiteral("Clave"));
    const int titulo = filas.fieldIndex(QStringLiteral("Titulo"));
    QString salida;
    int errores = 0;
    for (int fila = 0; fila < resultados.size(); ++fila) {
        if (!resultados[fila])
            continue;
        const ResultadoVerificacion &resultado = *resultados[fila];
        const QDateTime momento = filas.value(fila, fecha).toDateTime();
        if (resultado.estado == EstadoAire::Error) {
            ++errores;
            SalidaCli::Error(Csv::FechaIso(momento) + QLatin1Char(' ') + filas.value(fila, clave).toString()
                             + QStringLiteral(": ") + resultado.mensaje);
        }
        if (Parser.isSet(Json)) {
            QJsonObject objeto = VerificacionCli::Objeto(resultado);
            objeto.insert(QStringLiteral("Fecha"), Csv::FechaIso(momento));
            objeto.insert(QStringLiteral("ID"), filas.value(fila, id).toLongLong());
            objeto.insert(QStringLiteral("Clave"), filas.value(fila, clave).toString());
            objeto.insert(QStringLiteral("Titulo"), filas.value(fila, titulo).toString());
            if (!resultado.mensaje.isEmpty())
                objeto.insert(QStringLiteral("message"), resultado.mensaje);
            salida += QString::fromUtf8(QJsonDocument(objeto).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
        } else {
            salida += Csv::FechaIso(momento) + QLatin1Char('\t') + filas.value(fila, clave).toString()
                      + QLatin1Char('\t') + filas.value(fila, titulo).toString() + QLatin1Char('\t')
                      + TextoVerificacion(resultado) + QLatin1Char('\n');
        }
    }
    if (completo || Destino.isEmpty())
        SalidaCli::GuardaResultado(Destino, salida);
    if (!completo) {
        SalidaCli::Error(QStringLiteral("Se interrumpió la verificación; los spots restantes no se revisaron."));
        return SalidaInterrumpida;
    }
    return errores > 0 || reporte.FallaLocuciones() ? SalidaConFallas : SalidaExito;
}

int Ejecuta(const QCommandLineParser &Parser)
{
    return Parser.isSet(QStringLiteral("estacion"))
               ? VerificaEstacion(Parser, Parser.value(QStringLiteral("estacion")), QString())
               : VerificaUnSpot(Parser);
}

}  // namespace

ComandoCli ComandoVerificacion()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("verify");
    comando.uso = QStringLiteral(
        "--grabaciones RAIZ --referencia AUDIO --momento \"AAAA-MM-DD HH:MM:SS[.zzz]\" "
        "--duracion SEGUNDOS [--ventana SEGUNDOS] [--json]\n"
        "       fidelos-cli verify --estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD "
        "[--clave CLAVE] [--tipos c,o] [--ventana SEGUNDOS] [--spots CARPETA] [--json]\n"
        "       fidelos-cli verify (--todas | --estacion NOMBRE --estacion NOMBRE ...) --salida CARPETA "
        "--desde AAAA-MM-DD --hasta AAAA-MM-DD ...\n"
        "       (--recordings, --reference, --at, --duration y --window son los mismos en "
        "inglés)");
    comando.descripcion = QStringLiteral(
        "Verifica al aire: busca el audio propio de un spot en las grabaciones del aire alrededor del momento "
        "registrado. La primera forma revisa un spot: escribe su estado (verified, partial, not_found o "
        "no_recording), el desplazamiento en segundos desde el inicio registrado, la cobertura y la confianza; "
        "con --json, un objeto {\"status\", \"offset\", \"coverage\", \"score\"}. Termina con 0 cuando la "
        "revisión se hizo, sea cual sea su estado. La segunda forma revisa cada spot del reporte de una "
        "Estación, con su audio tomado de la biblioteca de spots (la versión vigente el día de la transmisión), "
        "del archivo registrado buscado por nombre en la carpeta de audios de la Estación o, con --spots, de una "
        "carpeta con un archivo por clave: un renglón por spot (con --json, un objeto por renglón con Fecha, ID, "
        "Clave y Titulo además del resultado); una clave sin audio de referencia no es un error; los spots que "
        "no se pudieron revisar aparecen también en la salida de errores y el estado de salida es 1.");
    comando.opciones = {
        {ConNombreEspanol(Recordings), QStringLiteral("Raíz del archivo de grabaciones (carpetas \"AAAA MM\")."),
         QStringLiteral("RAIZ")},
        {ConNombreEspanol(Reference), QStringLiteral("Audio propio del spot."), QStringLiteral("AUDIO")},
        {ConNombreEspanol(At), QStringLiteral("Inicio registrado, \"AAAA-MM-DD HH:MM:SS[.zzz]\"."),
         QStringLiteral("MOMENTO")},
        {ConNombreEspanol(Duration), QStringLiteral("Duración registrada, en segundos."), QStringLiteral("SEGUNDOS")},
    };
    comando.opciones += ReporteCli::Opciones(QStringLiteral("c"));
    comando.opciones.append(
        {ConNombreEspanol(Window),
         QStringLiteral("Segundos que se buscan antes del inicio y después del final (por omisión, 30)."),
         QStringLiteral("SEGUNDOS"), QStringLiteral("30")});
    comando.opciones.append(VerificacionCli::OpcionSpots());
    comando.opciones.append({Json, QStringLiteral("Escribe cada resultado como un objeto JSON por renglón.")});
    comando.opciones.append(
        {SinCierre, QStringLiteral("No revisa los spots registrados justo en la medianoche que cierra el rango (el "
                                   "reporte la incluye); así lo reparte \"fidelos-cli plan\" por días.")});
    comando.ejecuta = Ejecuta;
    ComandoCli::PorEstacion porEstacion;
    porEstacion.ejecuta = VerificaEstacion;
    porEstacion.extensionDe = [](const QCommandLineParser &Parser) {
        return Parser.isSet(Json) ? QStringLiteral(".jsonl") : QStringLiteral(".txt");
    };
    porEstacion.opcionesDelPlan = {QStringLiteral("--json")};
    porEstacion.opcionesPermitidas = {QStringLiteral("clave"), QStringLiteral("tipos"), Window};
    porEstacion.porDia = true;
    porEstacion.opcionSinCierre = QStringLiteral("--") + SinCierre;
    comando.porEstacion = porEstacion;
    return comando;
}
