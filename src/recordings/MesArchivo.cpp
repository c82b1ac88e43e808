/*
 * Turns the decoded recordings of one month into a row of hours, each with a state, and a list of
 * silences. ArmaMesArchivo joins the silences first, then measures each hour against the
 * recordings' intervals through Cobertura, with positions in whole milliseconds since the epoch.
 * The methods of MesArchivo only read that result, and Hora depends on the hours being stored
 * without gaps from the first midnight.
 */
#include "recordings/MesArchivo.h"

#include "platform/AppContext.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kHoraMs = 3600 * 1000;
// Two stretches of dead air this close are one: the silence goes on from one recording into the next.
constexpr qint64 kUnionSilenciosMs = 50;

struct Intervalo {
    qint64 desde = 0;
    qint64 hasta = 0;
};

qint64 Ms(const QDateTime &Momento) { return Momento.toMSecsSinceEpoch(); }
// Rounds to the nearest millisecond instead of cutting: 1.9996 s gives 2000, not 1999.
qint64 Ms(double Segundos) { return qint64(std::llround(Segundos * 1000)); }

// Milliseconds covered at least once, and at least twice, by the intervals within [Desde, Hasta).
std::pair<qint64, qint64> Cobertura(const std::vector<Intervalo> &Intervalos, qint64 Desde, qint64 Hasta)
{
    // Each interval, clipped to the window, adds a layer at its start and takes it off at its end,
    // so the layer count is constant between two events. With [0, 2000) and [1500, 3600) in a
    // window of [0, 3600), 3600 ms are covered and 500 ms are covered twice.
    std::vector<std::pair<qint64, int>> eventos;
    for (const Intervalo &intervalo : Intervalos) {
        const qint64 a = std::max(intervalo.desde, Desde);
        const qint64 b = std::min(intervalo.hasta, Hasta);
        if (a < b) {
            eventos.emplace_back(a, 1);
            eventos.emplace_back(b, -1);
        }
    }
    std::sort(eventos.begin(), eventos.end());
    qint64 cubierto = 0, doble = 0, anterior = Desde;
    int capas = 0;
    for (const auto &[momento, cambio] : eventos) {
        // The stretch that ends at this event is measured with the layers it had, so capas may
        // change only afterwards.
        if (capas >= 1)
            cubierto += momento - anterior;
        if (capas >= 2)
            doble += momento - anterior;
        capas += cambio;
        anterior = momento;
    }
    return {cubierto, doble};
}

// Places each recording's silences on the clock, sorts them and joins those that touch or overlap,
// whichever recordings they come from. The minimum is applied after joining: with a minimum of 10
// s, 6 s at the end of one recording and 5 s at the start of the next count as one silence of 11
// s.
QList<SilencioArchivo> Silencios(const QList<GrabacionEscaneada> &Grabaciones, double MinimoSegundos)
{
    struct Tramo {
        qint64 desde, hasta;
        QString archivo;
    };
    std::vector<Tramo> tramos;
    for (const GrabacionEscaneada &grabacion : Grabaciones) {
        for (const TramoSilencio &tramo : grabacion.analisis.silencios) {
            const qint64 desde = Ms(grabacion.inicio) + Ms(tramo.inicio);
            tramos.push_back({desde, desde + Ms(tramo.segundos), grabacion.archivo});
        }
    }
    std::sort(tramos.begin(), tramos.end(), [](const Tramo &a, const Tramo &b) { return a.desde < b.desde; });
    std::vector<Tramo> unidos;
    for (Tramo &tramo : tramos) {
        if (!unidos.empty() && tramo.desde <= unidos.back().hasta + kUnionSilenciosMs)
            unidos.back().hasta = std::max(unidos.back().hasta, tramo.hasta);
        else
            unidos.push_back(std::move(tramo));
    }
    QList<SilencioArchivo> silencios;
    for (const Tramo &tramo : unidos) {
        if (tramo.hasta - tramo.desde >= Ms(MinimoSegundos))
            silencios.append({QDateTime::fromMSecsSinceEpoch(tramo.desde, Qt::UTC),
                              double(tramo.hasta - tramo.desde) / 1000, tramo.archivo});
    }
    return silencios;
}

}  // namespace

QString NombreEstadoHora(EstadoHora Estado)
{
    switch (Estado) {
    case EstadoHora::Presente: return QStringLiteral("presente");
    case EstadoHora::Corta: return QStringLiteral("corta");
    case EstadoHora::Falta: return QStringLiteral("falta");
    case EstadoHora::Ilegible: return QStringLiteral("ilegible");
    case EstadoHora::Encimada: return QStringLiteral("encimada");
    }
    return QString();
}

const HoraArchivo *MesArchivo::Hora(const QDateTime &Momento) const
{
    if (Momento.date().year() != mes.year() || Momento.date().month() != mes.month())
        return nullptr;
    // The third day at 05:00 is index 2 × 24 + 5 = 53. The size check gives null for a month whose
    // hours have not been filled in.
    const qsizetype indice = qsizetype(Momento.date().day() - 1) * 24 + Momento.time().hour();
    return indice < horas.size() ? &horas[indice] : nullptr;
}

int MesArchivo::HorasConEstado(EstadoHora Estado) const
{
    // A pending hour also carries a state, worked out from what is recorded so far, so it has to
    // be left out here.
    return int(std::count_if(horas.cbegin(), horas.cend(),
                             [Estado](const HoraArchivo &h) { return !h.pendiente && h.estado == Estado; }));
}

double MesArchivo::MinutosSilencio() const
{
    // Unlike the counts by state, this includes the silence already found in an hour still
    // running.
    double segundos = 0;
    for (const HoraArchivo &hora : horas)
        segundos += hora.segundosSilencio;
    return segundos / 60;
}

bool MesArchivo::Entero() const
{
    // Pending hours pass whatever they hold, so a month with no hour over yet, or with no hours at
    // all, counts as whole.
    return std::all_of(horas.cbegin(), horas.cend(), [](const HoraArchivo &h) {
        return h.pendiente || (h.estado == EstadoHora::Presente && h.segundosSilencio == 0);
    });
}

QString MesArchivo::Resumen() const
{
    // Each arg fills the lowest-numbered place left, so the calls must follow the order of the
    // sentence. Zero takes the plural.
    const int faltan = HorasConEstado(EstadoHora::Falta);
    return QStringLiteral("%1 %2 %3, %4 %5, %6 %7, %8 %9; %10 %11 de silencio (%12 min)")
        .arg(faltan == 1 ? QStringLiteral("Falta") : QStringLiteral("Faltan"))
        .arg(faltan)
        .arg(faltan == 1 ? QStringLiteral("hora") : QStringLiteral("horas"))
        .arg(HorasConEstado(EstadoHora::Corta))
        .arg(HorasConEstado(EstadoHora::Corta) == 1 ? QStringLiteral("corta") : QStringLiteral("cortas"))
        .arg(HorasConEstado(EstadoHora::Ilegible))
        .arg(HorasConEstado(EstadoHora::Ilegible) == 1 ? QStringLiteral("ilegible") : QStringLiteral("ilegibles"))
        .arg(HorasConEstado(EstadoHora::Encimada))
        .arg(HorasConEstado(EstadoHora::Encimada) == 1 ? QStringLiteral("encimada") : QStringLiteral("encimadas"))
        .arg(silencios.size())
        .arg(silencios.size() == 1 ? QStringLiteral("tramo") : QStringLiteral("tramos"))
        .arg(QString::number(MinutosSilencio(), 'f', 1));
}

MesArchivo ArmaMesArchivo(const QDate &Mes, const QList<GrabacionEscaneada> &Grabaciones,
                          const ParametrosSilencio &Parametros, const QDateTime &Ahora)
{
    MesArchivo resultado;
    resultado.mes = QDate(Mes.year(), Mes.month(), 1);
    resultado.silencios = Silencios(Grabaciones, Parametros.minimoSegundos);

    std::vector<Intervalo> intervalos;
    // Index i here is the same recording as index i in Grabaciones; the loop below relies on it.
    for (const GrabacionEscaneada &grabacion : Grabaciones)
        intervalos.push_back({Ms(grabacion.inicio), Ms(grabacion.inicio) + Ms(grabacion.analisis.segundos)});

    const QDateTime primera = AppContext::wallClock(resultado.mes, QTime(0, 0));
    const int horas = resultado.mes.daysInMonth() * 24;
    for (int h = 0; h < horas; ++h) {
        HoraArchivo hora;
        hora.inicio = primera.addSecs(qint64(h) * 3600);
        const qint64 desde = Ms(hora.inicio), hasta = desde + kHoraMs;
        // At 10:20 the 10:00 hour is pending; at 11:00 exactly it no longer is. Pending hours are
        // still measured.
        hora.pendiente = hasta > Ms(Ahora);
        for (qsizetype i = 0; i < Grabaciones.size(); ++i) {
            const GrabacionEscaneada &grabacion = Grabaciones[i];
            const Intervalo &intervalo = intervalos[size_t(i)];
            const bool empiezaAqui = intervalo.desde >= desde && intervalo.desde < hasta;
            // The encoder's last few milliseconds past the hour do not make a recording part of the next one.
            const qint64 dentro = std::min(intervalo.hasta, hasta) - std::max(intervalo.desde, desde);
            // A 09:00 recording that lasts 3600.4 s leaves 400 ms in the 10:00 hour and is not
            // listed there. One that starts in the hour is listed however short it is, even with
            // nothing decoded.
            if (!empiezaAqui && dentro <= Ms(HolguraArchivoSegundos))
                continue;
            hora.archivos << grabacion.archivo;
            // The first failing recording that starts here gives the reason. One that began in an
            // earlier hour does not make this hour unreadable.
            if (empiezaAqui && !grabacion.analisis.error.isEmpty() && hora.motivo.isEmpty())
                hora.motivo = QFileInfo(grabacion.archivo).fileName() + QStringLiteral(": ") + grabacion.analisis.error;
        }
        const auto [cubierto, doble] = Cobertura(intervalos, desde, hasta);
        hora.segundosCubiertos = double(cubierto) / 1000;
        for (const SilencioArchivo &silencio : resultado.silencios) {
            // A silence across the hour is shared out: 30 s from 10:59:50 give 10 s to one hour
            // and 20 s to the next.
            const qint64 a = std::max(Ms(silencio.inicio), desde);
            const qint64 b = std::min(Ms(silencio.inicio) + Ms(silencio.segundos), hasta);
            if (a < b)
                hora.segundosSilencio += double(b - a) / 1000;
        }
        // The order decides when several apply: an unreadable recording outranks any coverage, and
        // a short hour stays Corta even if part of it is doubled. With the slack of one second,
        // 3599 s already count as a whole hour.
        if (!hora.motivo.isEmpty())
            hora.estado = EstadoHora::Ilegible;
        else if (cubierto == 0)
            hora.estado = EstadoHora::Falta;
        else if (cubierto < kHoraMs - Ms(HolguraArchivoSegundos))
            hora.estado = EstadoHora::Corta;
        else if (doble > Ms(HolguraArchivoSegundos))
            hora.estado = EstadoHora::Encimada;
        else
            hora.estado = EstadoHora::Presente;
        // Pending and missing hours are appended too, or the index in Hora would point at the
        // wrong hour.
        resultado.horas.append(hora);
    }
    return resultado;
}
