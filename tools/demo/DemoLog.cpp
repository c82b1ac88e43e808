/*
 * Makes up one day of play log by moving a simulated clock on from just after midnight and
 * appending rows as it goes. Escritor holds the clock, the rows and one random generator;
 * DemoLogDay calls it in a repeating cycle of songs, breaks and occasional extras until the clock
 * reaches Hasta, then trims the end. Content and the choice of extras draw from the same
 * generator, so the same day and seed give the same rows, and one added draw changes everything
 * after it.
 */
#include "DemoLog.h"

#include "platform/AppContext.h"

#include <QRandomGenerator>

namespace {

// DemoAiredDay looks clave up among the base names of the spot WAV files, so a key changed here no
// longer finds its sound there.
struct Spot {
    const char *clave;
    const char *titulo;
    int segundos;
};
const Spot Anunciantes[] = {
    {"CM-0101", "Farmacias del Centro 30s", 30}, {"CM-0102", "Farmacias del Centro 20s", 20},
    {"CM-0215", "Mueblería La Económica", 30},   {"CM-0342", "Refaccionaria El Pistón", 20},
    {"CM-0408", "Banco Regional Nómina", 60},    {"CM-0513", "Taquería Los Compadres", 20},
    {"CM-0620", "Óptica Visión Clara", 30},      {"CM-0777", "Gobierno Municipal Predial", 60},
    {"CM-0856", "Ferretería Martínez", 30},      {"CM-0901", "Clínica Dental Sonrisa", 20},
};
struct Cancion {
    const char *clave;
    const char *titulo;
    const char *interprete;
};
const Cancion Canciones[] = {
    {"M10021", "Amor de lejos", "Los Cardenales"},
    {"M10087", "Camino al puerto", "Ana Belén Ruiz"},
    {"M10112", "Noches de Monterrey", "Grupo Frontera Sur"},
    {"M10230", "La última carta", "Julián Sosa"},
    {"M10315", "Bailando en la plaza", "Sonora Azul"},
    {"M10444", "Río grande", "Marisa Luna"},
    {"M10502", "Corazón de acero", "Los Tigres del Valle"},
    {"M10618", "Primavera", "Orquesta Tropical"},
    {"M10733", "Sin ti no soy", "Daniela Prado"},
    {"M10890", "El viajero", "Trío Los Arrieros"},
};
const char *const Locutores[] = {"VT Mañanera Carlos", "VT Tarde Lupita", "VT Noche Rafa"};

class Escritor {
public:
    Escritor(const QDate &dia, const QDateTime &hasta, unsigned semilla)
        : reloj_(AppContext::wallClock(dia, QTime(0, 0, 2))),
          hasta_(hasta),
          azar_(semilla * 7919u ^ unsigned(dia.toJulianDay()))
    {}

    bool terminado() const { return reloj_ >= hasta_ || reloj_.date() != dia(); }

    void Cancion()
    {
        const auto &c = Canciones[azar_.bounded(int(std::size(Canciones)))];
        Audio(1, c.clave, c.titulo, c.interprete, 170 + azar_.bounded(100), QStringLiteral("AUTOMATICO"));
    }

    // A break is the station identification, 3 to 5 spots and, one time in four, a live mention.
    // Spots are drawn independently, so one can repeat within a break.
    void Corte()
    {
        Audio(3, QStringLiteral("ID-ESTACION"), QStringLiteral("Identificación de estación"),
              QStringLiteral("Cortinilla"), 6, QStringLiteral("AUTOMATICO"));
        const int spots = 3 + azar_.bounded(3);
        for (int i = 0; i < spots; ++i) {
            const auto &s = Anunciantes[azar_.bounded(int(std::size(Anunciantes)))];
            // Up to 0.6 s is added to the nominal length, so a 30 s spot may log 30.5; about one
            // spot in eight gets no end time.
            Audio(2, s.clave, s.titulo, QStringLiteral("Pauta comercial"), s.segundos + azar_.generateDouble() * 0.6,
                  QStringLiteral("PAUTA"), azar_.bounded(8) == 0);
        }
        if (azar_.bounded(4) == 0)
            Audio(7, QStringLiteral("TX-0042"), QStringLiteral("Mención Farmacias del Centro"),
                  QStringLiteral("Texto en vivo"), 15, QStringLiteral("PAUTA"));
    }

    void VoiceTrack()
    {
        // The hour divided by 8 picks the voice: 7 gives index 0, 8 gives 1 and 23 gives 2, the
        // last entry of Locutores.
        Audio(4, QStringLiteral("VT-%1").arg(reloj_.time().hour(), 2, 10, QLatin1Char('0')),
              QStringLiteral("Enlace de locución"), QString::fromUtf8(Locutores[reloj_.time().hour() / 8]),
              8 + azar_.bounded(20), QStringLiteral("AUTOMATICO"));
    }

    void Boton()
    {
        Audio(3, QStringLiteral("EF-0007"), QStringLiteral("Efecto aplausos"), QStringLiteral("Efectos"), 4,
              QStringLiteral("BOTONES"));
    }

    // A command of the automation system: logged, never aired.
    void Comando()
    {
        // The clock does not move and duracion stays 0, so the next row can start at this same
        // instant.
        DemoLogRow row;
        row.fecha = reloj_;
        row.tipo = 2;
        row.tipoAudio = 0;
        row.comando = QStringLiteral("CAMBIO DE PAUTA");
        row.fuente = QStringLiteral("AUTOMATICO");
        rows_.append(row);
    }

    // The announcer talks live: a silence in the log.
    void Pausa() { reloj_ = reloj_.addSecs(6 + azar_.bounded(40)); }

    int Azar(int limite) { return azar_.bounded(limite); }
    QList<DemoLogRow> rows_;

private:
    QDate dia() const { return reloj_.date(); }

    void Audio(int tipoAudio, const QString &clave, const QString &titulo, const QString &interprete, double segundos,
               const QString &fuente, bool sinFin = false)
    {
        DemoLogRow row;
        row.fecha = reloj_;
        row.duracion = segundos;
        row.tipoAudio = tipoAudio;
        row.clave = clave;
        row.titulo = titulo;
        row.interprete = interprete;
        row.fuente = fuente;
        // The clock keeps the milliseconds but the logged end is cut to whole seconds: 30.5 s from
        // 00:10:00 logs 00:10:30, and the clock goes on from 00:10:30.500 or one second later.
        const QDateTime fin = reloj_.addMSecs(qint64(segundos * 1000));
        if (!sinFin)
            row.fechaFin =
                QDateTime(fin.date(), QTime(fin.time().hour(), fin.time().minute(), fin.time().second()), Qt::UTC);
        rows_.append(row);
        // The next audio starts when this one ends, give or take a second of automation latency.
        reloj_ = fin.addSecs(azar_.bounded(2));
    }

    QDateTime reloj_;
    QDateTime hasta_;
    QRandomGenerator azar_;
};

}  // namespace

QList<DemoLogRow> DemoLogDay(const QDate &Dia, const QDateTime &Hasta, unsigned Semilla)
{
    Escritor log(Dia, Hasta, Semilla);
    while (!log.terminado()) {
        log.Cancion();
        if (log.Azar(3) == 0)
            log.VoiceTrack();
        log.Cancion();
        if (log.Azar(5) == 0)
            log.Pausa();
        log.Corte();
        if (log.Azar(6) == 0)
            log.Boton();
        if (log.Azar(10) == 0)
            log.Comando();
        if (log.Azar(4) == 0)
            log.Pausa();
    }
    QList<DemoLogRow> rows = std::move(log.rows_);
    // The clock never goes back, so rows are in start order and trimming from the back is enough.
    // An entry that starts before Hasta and ends after it stays, with its full duration.
    while (!rows.isEmpty() && (rows.last().fecha >= Hasta || rows.last().fecha.date() != Dia))
        rows.removeLast();
    return rows;
}
