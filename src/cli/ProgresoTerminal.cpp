/*
 * Keeps a stack of nested progress levels and draws the last one on stderr. Begin pushes a level
 * and returns its index, which Step, SetPosition, SetMax and End take back; an index outside the
 * stack is ignored. The changes reach Muestra, which limits how often it draws, builds the text
 * with Renglon and either overwrites the terminal's line or passes a plain line to SalidaCli. End
 * closes the open line before it drops the level.
 */
#include "cli/ProgresoTerminal.h"

#include "cli/SalidaCli.h"
#include "core/TimeLeft.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

int AnchoTerminal()
{
    winsize tamano{};
    // A terminal that reports no width, or 20 columns or fewer, counts as 80 columns.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &tamano) == 0 && tamano.ws_col > 20)
        return tamano.ws_col;
    return 80;
}

}  // namespace

ProgresoTerminal::ProgresoTerminal(bool Silencio, bool EsTerminal) : silencio_(Silencio), esTerminal_(EsTerminal) {}

QString ProgresoTerminal::Renglon(const QString &Texto, int Posicion, int Maximo, qint64 TranscurridoMs)
{
    // Work of unknown size (rows not counted before they arrive) tells its count in its text.
    QString renglon = Texto.trimmed();
    // 30 of 120 after 60 seconds adds " 30 de 120 (25 %)" and then ", 0.5/s". The product is taken
    // in 64 bits because a large count times 100 would overflow an int.
    if (Maximo > 0)
        renglon += QStringLiteral(" %1 de %2 (%3 %)").arg(Posicion).arg(Maximo).arg(qint64(Posicion) * 100 / Maximo);
    if (Posicion > 0 && TranscurridoMs > 0) {
        const double porSegundo = Posicion * 1000.0 / double(TranscurridoMs);
        renglon += QStringLiteral(", %1/s").arg(porSegundo, 0, 'f', porSegundo < 10 ? 1 : 0);
        const QString faltan = TimeLeftText(Posicion, Maximo, TranscurridoMs);
        if (!faltan.isEmpty())
            renglon += QStringLiteral(", ") + faltan;
    }
    return renglon;
}

int ProgresoTerminal::Begin(int Max, const QString &Text, int, const QString &, bool)
{
    Barra barra;
    barra.max = std::max(Max, 0);
    barra.texto = Text;
    barra.desde.start();
    barras_.append(barra);
    Muestra(true);
    return int(barras_.size()) - 1;
}

void ProgresoTerminal::Step(int Level, int Delta, const QString &Text)
{
    if (Level < 0 || Level >= barras_.size())
        return;
    Barra &barra = barras_[Level];
    barra.posicion = std::max(0, barra.posicion + Delta);
    if (!Text.isEmpty())
        barra.texto = Text;
    // Reaching the maximum draws at once, so the last state is not lost to the interval between
    // drawings.
    Muestra(barra.posicion >= barra.max);
}

void ProgresoTerminal::SetPosition(int Level, int Value)
{
    if (Level >= 0 && Level < barras_.size()) {
        barras_[Level].posicion = std::max(Value, 0);
        Muestra(false);
    }
}

void ProgresoTerminal::SetMax(int Level, int Value)
{
    if (Level >= 0 && Level < barras_.size()) {
        barras_[Level].max = std::max(Value, 0);
        Muestra(false);
    }
}

bool ProgresoTerminal::Cancelled() const { return SalidaCli::Interrumpido(); }

void ProgresoTerminal::End(int Level)
{
    if (Level < 0 || Level >= barras_.size())
        return;
    // The line must be closed while the level is still on the stack, since closing it redraws the
    // last bar. The resize then drops this level and any deeper one left open.
    TerminaRenglon();
    barras_.resize(Level);
}

void ProgresoTerminal::Muestra(bool Forzado)
{
    if (silencio_ || barras_.isEmpty())
        return;
    // A terminal is redrawn ten times a second, a log file gets a line a second.
    const qint64 intervalo = esTerminal_ ? 100 : 1000;
    if (!Forzado && ultimaLinea_.isValid() && ultimaLinea_.elapsed() < intervalo)
        return;
    ultimaLinea_.start();
    const Barra &barra = barras_.constLast();
    QString renglon = Renglon(barra.texto, barra.posicion, barra.max, barra.desde.elapsed());
    if (!esTerminal_) {
        SalidaCli::Linea(renglon);
        return;
    }
    // One column stays free so that the cursor does not wrap; after a wrap the carriage return
    // would no longer reach the start of the bar.
    const int ancho = AnchoTerminal() - 1;
    const int anchoBarra = std::min(30, ancho / 4);
    // With 80 columns the bar takes min(30, 79 / 4) = 19 cells, and 30 of 120 fills 4. Capping the
    // position at the maximum keeps the count of dots from going negative.
    const int llenos = barra.max > 0 ? int(qint64(anchoBarra) * std::min(barra.posicion, barra.max) / barra.max) : 0;
    renglon = QLatin1Char('[') + QString(llenos, QLatin1Char('#')) + QString(anchoBarra - llenos, QLatin1Char('.'))
              + QStringLiteral("] ") + renglon;
    if (renglon.size() > ancho)
        renglon.truncate(ancho);
    // The escape sequence erases to the end of the line, where a longer earlier text would
    // otherwise remain.
    const QByteArray utf8 = (QLatin1Char('\r') + renglon + QStringLiteral("\x1b[K")).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fflush(stderr);
    renglonAbierto_ = true;
}

void ProgresoTerminal::TerminaRenglon()
{
    if (renglonAbierto_) {
        // Draws the final state past the interval, then the newline leaves it on screen. The flag
        // is cleared last because Muestra sets it again.
        Muestra(true);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        renglonAbierto_ = false;
    }
}
