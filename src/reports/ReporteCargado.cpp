/*
 * Keeps one loaded report in memory: its rows, the origin and settings they were loaded with, and
 * the airing check of each row checked so far. Carga replaces them together, and the other methods
 * then turn the rows into what the next step needs: a clip batch, spots to check, airings to
 * reconcile or the lines of a Constancia. Checks are stored by a key made from the row's content,
 * so they can be carried over to another load of the same Estación. Two free functions build the
 * station's identity and record a written Constancia.
 */
#include "reports/ReporteCargado.h"

#include "constancia/RegistroConstancias.h"
#include "core/FormatSettings.h"
#include "core/Settings.h"
#include "db/NvkDBUtils.h"
#include "reports/ArchivosSpots.h"
#include "reports/EstructuraBDOndara.h"

#include <QTimeZone>

IdentidadEstacion IdentidadDe(const ConfigEstaciones::AjustesEstacion &Estacion, const QString &Nombre)
{
    IdentidadEstacion identidad;
    identidad.nombre = Nombre;
    identidad.nombreLegal = Estacion.nombreLegal;
    identidad.siglas = Estacion.siglas;
    identidad.frecuencia = Estacion.frecuencia;
    identidad.domicilio = Estacion.domicilio;
    // An Estación without a time zone of its own takes this computer's, so the identity still
    // names one.
    identidad.zonaHoraria =
        Estacion.zonaHoraria.isEmpty() ? QString::fromLatin1(QTimeZone::systemTimeZoneId()) : Estacion.zonaHoraria;
    return identidad;
}

// Makes two independent records, first the diary and then the activity log on the Estación's
// server. A failure in one is turned into a message and doesn't stop the other, so the list
// returned is empty on success and holds up to two texts.
QStringList RegistraConstancia(const ConfigEstaciones::AjustesEstacion &Estacion, const DatosConstancia &Datos,
                               const ConstanciaEscrita &Escrita)
{
    QStringList problemas;
    try {
        RegistroConstancias::AnotaEnDiario(Datos, Escrita);
    } catch (const Exception &error) {
        problemas << error.message();
    }
    try {
        // The database name comes from the first day of the period alone, at midnight, even when
        // the Constancia covers several days.
        const auto conexion = NuevaConeccion(Estacion.cabinaIP, NombreBDReportes(QDateTime(Datos.desde, QTime(0, 0))),
                                             Settings::mysqlUser(), Settings::mysqlPassword());
        // A null connection ends the attempt here, so RegistraActividad is never called with one.
        if (!conexion)
            throw EDatabaseError(QStringLiteral("No fué posible conectarse a ") + Estacion.cabinaIP);
        RegistroConstancias::RegistraActividad(conexion.get(), Datos, Escrita, Estacion.id);
    } catch (const Exception &error) {
        problemas << QStringLiteral("No se pudo registrar la constancia en la bitácora de actividad: ")
                         + error.message();
    }
    return problemas;
}

ReporteCargado::ReporteCargado() { filas_.setObjectName(QStringLiteral("memReporte")); }

void ReporteCargado::Carga(NvkConnection &Conexion, const ConsultaReporte::Origen &Origen,
                           const ConfigEstaciones::AjustesEstacion &Ajustes, bool ConProgreso,
                           const std::function<void(const std::exception &)> &FallaLocuciones)
{
    // The query runs first: if it throws, the origin, settings and checks stay as they were. Once
    // it succeeds, the old checks go, because they belong to the previous rows.
    ConsultaReporte::Carga(filas_, Conexion, Origen.opciones, ConProgreso, FallaLocuciones);
    origen_ = Origen;
    ajustes_ = Ajustes;
    verificaciones_.clear();
}

bool ReporteCargado::Marcada(int Fila) const
{
    // Just the value 1 counts as ticked; an empty field converts to 0 and so reads as unticked.
    return filas_.value(Fila, filas_.fieldIndex(QStringLiteral("Seleccionado"))).toInt() == 1;
}

void ReporteCargado::Descarta()
{
    filas_.close();
    origen_.reset();
    verificaciones_.clear();
}

// Config.db is written before the copy in memory, so a write that throws leaves ajustes_ with the
// former folder. Updating the copy spares loading the report again.
void ReporteCargado::GuardaRutaGuardar(NvkConnection *Config, const QString &Ruta)
{
    ConfigEstaciones::GuardaRutaGuardar(Config, ajustes_.id, Ruta);
    ajustes_.rutaGuardar = Ruta;
}

// Identifies a row by its content, not its position: a Fecha at 1700000000000 ms with ID 42 gives
// "1700000000000|42". Rows equal in both share one check. A row out of range or a missing field
// gives an empty key, which PonVerificacion refuses to store, so looking it up finds nothing.
QString ReporteCargado::ClaveDeFila(int Fila) const
{
    if (Fila < 0 || Fila >= filas_.recordCount())
        return {};
    const int fecha = filas_.findField(QStringLiteral("Fecha"));
    const int id = filas_.findField(QStringLiteral("ID"));
    if (fecha < 0 || id < 0)
        return {};
    return QString::number(filas_.value(Fila, fecha).toDateTime().toMSecsSinceEpoch()) + QLatin1Char('|')
           + filas_.value(Fila, id).toString();
}

void ReporteCargado::PonVerificacion(int Fila, const ResultadoVerificacion &Resultado)
{
    const QString clave = ClaveDeFila(Fila);
    if (!clave.isEmpty())
        verificaciones_.insert(clave, Resultado);
}

// Null means the row hasn't been checked. The pointer leads into verificaciones_, so don't keep it
// across a call that adds or clears checks.
const ResultadoVerificacion *ReporteCargado::VerificacionDe(int Fila) const
{
    const auto encontrada = verificaciones_.constFind(ClaveDeFila(Fila));
    return encontrada == verificaciones_.constEnd() ? nullptr : &*encontrada;
}

void ReporteCargado::BorraVerificaciones() { verificaciones_.clear(); }

void ReporteCargado::TomaVerificaciones(const ReporteCargado &Otro)
{
    // The key doesn't include the Estación, so equal keys from two of them could be different
    // spots; hence both reports must be of the same one.
    if (!Cargado() || !Otro.Cargado() || Otro.Origen().estacion != Origen().estacion)
        return;
    // Checks whose row isn't in this report are left behind; a match replaces any check the row
    // already had.
    for (int fila = 0; fila < filas_.recordCount(); ++fila) {
        if (const auto otra = Otro.verificaciones_.constFind(ClaveDeFila(fila));
            otra != Otro.verificaciones_.constEnd())
            verificaciones_.insert(otra.key(), *otra);
    }
}

LoteFidelos ReporteCargado::Lote(int Margen, const QString &RutaGuardar,
                                 std::function<void(const QString &)> GuardaRutaGuardar) const
{
    LoteFidelos lote;
    // With no rows the batch carries just this flag, and origen_ isn't touched, as it may be
    // empty.
    lote.reporteVacio = !Cargado() || !filas_.isActive() || filas_.isEmpty();
    if (lote.reporteVacio)
        return lote;
    lote.filas = ConsultaReporte::Spots(filas_);
    const int clave = filas_.fieldIndex(QStringLiteral("Clave"));
    for (int fila = 0; fila < lote.filas.size(); ++fila) {
        // A warning goes to rows that were checked with a result other than Verified; unchecked
        // rows get none. The index is shared, so lote.filas must keep the order of filas_.
        if (const ResultadoVerificacion *aire = VerificacionDe(fila); aire && aire->estado != EstadoAire::Verified)
            lote.filas[fila].avisoAire = lote.filas[fila].fecha.toString(FormatSettings::DateTimeFormat)
                                         + QLatin1Char(' ') + filas_.value(fila, clave).toString()
                                         + QStringLiteral(": ") + TextoVerificacion(*aire);
    }
    lote.nombreEstacion = origen_->nombreEstacion;
    lote.rutaGrabex = ajustes_.rutaGrabex;
    lote.rutaGuardar = RutaGuardar;
    lote.guardaRutaGuardar = std::move(GuardaRutaGuardar);
    // The margin is captured by value, so the batch keeps the one it was made with.
    lote.margen = [Margen] { return Margen; };
    return lote;
}

ReporteCargado::SpotsDelReporte ReporteCargado::SpotsParaVerificar(const Incluye &Alcance,
                                                                   NvkConnection &Conexion) const
{
    SpotsDelReporte spots;
    // The rows are chosen first because the spots are then looked up for exactly those.
    spots.filas = FilasConAudio(filas_, Alcance);
    spots.spots = ::SpotsAVerificar(filas_, spots.filas, Conexion);
    return spots;
}

DatosConstancia ReporteCargado::PreparaConstancia(const Incluye &Alcance, const QString &Carpeta,
                                                  const EmisionConstancia &Emision) const
{
    // Needs a loaded report, since origen_ is read unchecked. The total row count goes along with
    // the chosen lines: 3 rows taken out of 10 pass 3 lines and the number 10.
    const ReporteSQL::Filtro &filtro = origen_->opciones.filtro;
    return Constancia::Prepara(IdentidadDe(ajustes_, origen_->nombreEstacion), Emision, filtro.desde, filtro.hasta,
                               filtro.clave, RenglonesConstancia(Alcance), filas_.recordCount(), Carpeta);
}

QList<Transmision> ReporteCargado::Transmisiones() const
{
    QList<Transmision> transmisiones;
    transmisiones.reserve(filas_.recordCount());
    const int fecha = filas_.fieldIndex(QStringLiteral("Fecha"));
    const int clave = filas_.fieldIndex(QStringLiteral("Clave"));
    const int titulo = filas_.fieldIndex(QStringLiteral("Titulo"));
    for (int fila = 0; fila < filas_.recordCount(); ++fila) {
        Transmision transmision;
        transmision.fecha = filas_.value(fila, fecha).toDateTime();
        transmision.duracionMs = ConsultaReporte::DuracionAireMs(filas_, fila);
        transmision.clave = filas_.value(fila, clave).toString();
        transmision.titulo = filas_.value(fila, titulo).toString();
        // With no checks at all, the test for empty saves building a key for every row. Unchecked
        // rows keep the default aire and textoAire.
        if (const ResultadoVerificacion *aire = verificaciones_.isEmpty() ? nullptr : VerificacionDe(fila)) {
            transmision.aire = aire->estado;
            transmision.textoAire = TextoVerificacion(*aire);
        }
        transmisiones.append(transmision);
    }
    return transmisiones;
}

QList<RenglonConstancia> ReporteCargado::RenglonesConstancia(const Incluye &Alcance) const
{
    QList<RenglonConstancia> renglones;
    const int fecha = filas_.fieldIndex(QStringLiteral("Fecha"));
    const int clave = filas_.fieldIndex(QStringLiteral("Clave"));
    const int titulo = filas_.fieldIndex(QStringLiteral("Titulo"));
    for (int fila = 0; fila < filas_.recordCount(); ++fila) {
        // An empty Alcance takes every row; otherwise it's asked with the row's position in the
        // whole table.
        if (Alcance && !Alcance(fila))
            continue;
        RenglonConstancia renglon;
        renglon.fecha = filas_.value(fila, fecha).toDateTime();
        renglon.duracionMs = ConsultaReporte::DuracionAireMs(filas_, fila);
        renglon.clave = filas_.value(fila, clave).toString();
        renglon.titulo = filas_.value(fila, titulo).toString();
        if (const ResultadoVerificacion *aire = VerificacionDe(fila)) {
            renglon.estado = aire->estado;
            renglon.verificacion = TextoVerificacion(*aire);
        }
        renglones.append(renglon);
    }
    return renglones;
}
