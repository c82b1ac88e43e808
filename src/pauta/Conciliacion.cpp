#include "pauta/Conciliacion.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

using Conciliacion::ClaveComparable;

using Grupo = QPair<QString, QDate>;  // a key on a day

// The airings and order lines of one key on one day, reconciled together: the lines compete for the same
// airings.
class ConciliacionDelGrupo {
public:
    ConciliacionDelGrupo(ResultadoConciliacion &Resultado, const QList<int> &Dias, const QList<int> &Transmisiones)
        : r_(Resultado),
          dias_(Dias)
    {
        for (const int t : Transmisiones) {
            const std::optional<EstadoAire> &aire = r_.transmisiones[t].aire;
            if (r_.soloVerificadas && aire != EstadoAire::Verified)
                Deja(t, DestinoTransmision::NoVerificada);
            else
                libres_ << t;
        }
    }

    void Concilia()
    {
        // In band and in full first, the most slots possible; then in full at another hour of the day; then
        // what aired too short. What is left aired beyond the order.
        Asigna(DestinoTransmision::EnFranja,
               [this](int k, int t) { return Linea(k).EnFranja(Aire(t).fecha.time()) && Completa(k, t); });
        Asigna(DestinoTransmision::FueraDeFranja, [this](int k, int t) { return Completa(k, t); });
        Asigna(DestinoTransmision::Incompleta, [](int, int) { return true; });
        for (const int t : std::as_const(libres_))
            Deja(t, DestinoTransmision::Extra);
        for (const int d : dias_) {
            CifrasPauta &cifras = r_.dias[d].cifras;
            cifras.faltantes = cifras.ordenados - cifras.enFranja - cifras.fueraDeFranja - cifras.incompletos;
            std::sort(r_.dias[d].transmisiones.begin(), r_.dias[d].transmisiones.end(),
                      [](const TransmisionAsignada &a, const TransmisionAsignada &b) {
                          return a.transmision < b.transmision;
                      });
        }
    }

private:
    const LineaPauta &Linea(int k) const { return r_.pauta.lineas[r_.dias[dias_[k]].linea]; }
    const Transmision &Aire(int t) const { return r_.transmisiones[t]; }

    // Not shorter than the ordered length by more than a second (a length the log lacks is not judged).
    bool Completa(int k, int t) const
    {
        const LineaPauta &linea = Linea(k);
        const Transmision &aire = Aire(t);
        return !linea.duracionMs || !aire.duracionMs || *aire.duracionMs >= *linea.duracionMs - 1000;
    }

    int Abiertos(int k) const
    {
        const CifrasPauta &c = r_.dias[dias_[k]].cifras;
        return c.ordenados - c.enFranja - c.fueraDeFranja - c.incompletos;
    }

    // A maximum assignment of the free airings to the open slots where Admite(line, airing) holds, found
    // by augmenting paths. The slots are taken in the order of the lines, and a slot once served stays
    // served, so among the largest assignments the earlier lines of the file are served first.
    void Asigna(DestinoTransmision Destino, const std::function<bool(int, int)> &Admite)
    {
        QList<int> lineaDeRanura;  // the line of each open slot
        for (int k = 0; k < dias_.size(); ++k)
            lineaDeRanura += QList<int>(Abiertos(k), k);
        QList<int> ranuraDe(libres_.size(), -1);  // the slot each free airing serves
        QList<int> aireDe(lineaDeRanura.size(), -1);
        QList<bool> visto;
        const std::function<bool(int)> Aumenta = [&](int ranura) {
            for (int i = 0; i < libres_.size(); ++i) {
                if (visto[i] || !Admite(lineaDeRanura[ranura], libres_[i]))
                    continue;
                visto[i] = true;
                if (ranuraDe[i] < 0 || Aumenta(ranuraDe[i])) {
                    ranuraDe[i] = ranura;
                    aireDe[ranura] = i;
                    return true;
                }
            }
            return false;
        };
        for (int ranura = 0; ranura < lineaDeRanura.size(); ++ranura) {
            visto = QList<bool>(libres_.size(), false);
            // The slots of one line are alike: when one finds no airing, neither do the rest.
            if (!Aumenta(ranura))
                while (ranura + 1 < lineaDeRanura.size() && lineaDeRanura[ranura + 1] == lineaDeRanura[ranura])
                    ++ranura;
        }
        QList<int> siguenLibres;
        for (int i = 0; i < libres_.size(); ++i) {
            if (ranuraDe[i] < 0) {
                siguenLibres << libres_[i];
                continue;
            }
            DiaConciliado &dia = r_.dias[dias_[lineaDeRanura[ranuraDe[i]]]];
            dia.transmisiones << TransmisionAsignada{libres_[i], Destino};
            switch (Destino) {
            case DestinoTransmision::EnFranja: ++dia.cifras.enFranja; break;
            case DestinoTransmision::FueraDeFranja: ++dia.cifras.fueraDeFranja; break;
            default: ++dia.cifras.incompletos; break;
            }
        }
        libres_ = siguenLibres;
    }

    // An airing that serves no slot belongs to the first line whose band holds it, else to the first line.
    void Deja(int t, DestinoTransmision Destino)
    {
        int casa = 0;
        for (int k = dias_.size() - 1; k >= 0; --k) {
            if (Linea(k).EnFranja(Aire(t).fecha.time()))
                casa = k;
        }
        DiaConciliado &dia = r_.dias[dias_[casa]];
        dia.transmisiones << TransmisionAsignada{t, Destino};
        ++(Destino == DestinoTransmision::Extra ? dia.cifras.extra : dia.cifras.noVerificados);
    }

    ResultadoConciliacion &r_;
    const QList<int> &dias_;  // the line days of the group, in the order of the lines
    QList<int> libres_;       // airings that may still serve a slot, in the order they aired
};

void Suma(QList<TotalPauta> &Totales, QHash<QString, int> &Indice, const QString &Anunciante, const QString &Orden,
          const CifrasPauta &Cifras)
{
    const QString clave = Anunciante + QChar(0) + Orden;
    auto i = Indice.constFind(clave);
    if (i == Indice.constEnd()) {
        i = Indice.insert(clave, int(Totales.size()));
        Totales << TotalPauta{Anunciante, Orden, {}};
    }
    Totales[*i].cifras += Cifras;
}

}  // namespace

QString TextoDestino(DestinoTransmision Destino)
{
    switch (Destino) {
    case DestinoTransmision::EnFranja: return QStringLiteral("En franja");
    case DestinoTransmision::FueraDeFranja: return QStringLiteral("Fuera de franja");
    case DestinoTransmision::Incompleta: return QStringLiteral("Incompleto");
    case DestinoTransmision::Extra: return QStringLiteral("Extra");
    case DestinoTransmision::NoVerificada: return QStringLiteral("No verificado");
    }
    return QString();
}

CifrasPauta &CifrasPauta::operator+=(const CifrasPauta &Otras)
{
    ordenados += Otras.ordenados;
    enFranja += Otras.enFranja;
    fueraDeFranja += Otras.fueraDeFranja;
    incompletos += Otras.incompletos;
    faltantes += Otras.faltantes;
    extra += Otras.extra;
    noVerificados += Otras.noVerificados;
    return *this;
}

QString CifrasPauta::TextoResultados() const
{
    return QStringLiteral(
               "%1 en franja, %2 fuera de franja, %3 incompletos, %4 faltantes; %5 extra; %6 no "
               "verificados.")
        .arg(enFranja)
        .arg(fueraDeFranja)
        .arg(incompletos)
        .arg(faltantes)
        .arg(extra)
        .arg(noVerificados);
}

QList<int> CifrasPauta::Valores() const
{
    return {ordenados, enFranja, fueraDeFranja, incompletos, faltantes, extra, noVerificados};
}

QStringList CifrasPauta::Titulos()
{
    return {QStringLiteral("Ordenados"),     QStringLiteral("En franja"), QStringLiteral("Fuera de franja"),
            QStringLiteral("Incompletos"),   QStringLiteral("Faltantes"), QStringLiteral("Extra"),
            QStringLiteral("No verificados")};
}

QList<const DiaConciliado *> ResultadoConciliacion::Faltantes() const
{
    QList<const DiaConciliado *> faltantes;
    for (const DiaConciliado &dia : dias) {
        if (dia.cifras.faltantes > 0)
            faltantes << &dia;
    }
    return faltantes;
}

namespace Conciliacion {

QString ClaveComparable(const QString &Clave) { return Clave.trimmed().toCaseFolded(); }

ResultadoConciliacion Concilia(const Pauta &Pauta, const QList<Transmision> &Transmisiones, const QDate &Desde,
                               const QDate &Hasta, bool SoloVerificadas)
{
    ResultadoConciliacion r;
    r.pauta = Pauta;
    r.desde = Desde;
    r.hasta = Hasta;
    r.soloVerificadas = SoloVerificadas;
    r.transmisiones = Transmisiones;

    QHash<Grupo, QList<int>> diasDelGrupo;
    for (int i = 0; i < Pauta.lineas.size(); ++i) {
        const LineaPauta &linea = Pauta.lineas[i];
        for (QDate dia = std::max(Desde, linea.desde); dia <= std::min(Hasta, linea.hasta); dia = dia.addDays(1)) {
            if (!linea.Cubre(dia))
                continue;
            diasDelGrupo[{ClaveComparable(linea.clave), dia}] << int(r.dias.size());
            r.dias << DiaConciliado{i, dia, {}, {}};
            r.dias.last().cifras.ordenados = linea.cantidad;
        }
    }
    QHash<Grupo, QList<int>> transmisionesDelGrupo;
    for (int t = 0; t < Transmisiones.size(); ++t) {
        const Grupo grupo{ClaveComparable(Transmisiones[t].clave), Transmisiones[t].fecha.date()};
        if (diasDelGrupo.contains(grupo))
            transmisionesDelGrupo[grupo] << t;
    }
    for (auto grupo = diasDelGrupo.cbegin(); grupo != diasDelGrupo.cend(); ++grupo)
        ConciliacionDelGrupo(r, grupo.value(), transmisionesDelGrupo.value(grupo.key())).Concilia();

    r.porLinea = QList<CifrasPauta>(Pauta.lineas.size());
    QHash<QString, int> ordenes, anunciantes;
    for (const DiaConciliado &dia : std::as_const(r.dias)) {
        r.porLinea[dia.linea] += dia.cifras;
        r.total += dia.cifras;
    }
    // Lines with no day in the range still name their order and advertiser, with nothing ordered.
    for (int i = 0; i < Pauta.lineas.size(); ++i) {
        const LineaPauta &linea = Pauta.lineas[i];
        Suma(r.porOrden, ordenes, linea.anunciante, linea.orden, r.porLinea[i]);
        Suma(r.porAnunciante, anunciantes, linea.anunciante, QString(), r.porLinea[i]);
    }
    return r;
}

bool HayVerificacion(const Pauta &Pauta, const QList<Transmision> &Transmisiones)
{
    QSet<QString> claves;
    for (const LineaPauta &linea : Pauta.lineas)
        claves.insert(ClaveComparable(linea.clave));
    return std::any_of(Transmisiones.cbegin(), Transmisiones.cend(), [&](const Transmision &t) {
        return t.aire.has_value() && claves.contains(ClaveComparable(t.clave));
    });
}

}  // namespace Conciliacion
