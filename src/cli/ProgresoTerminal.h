#pragma once
// Progress of long work on stderr: on a terminal one bar redrawn in place with the count, the rate and the
// time left; otherwise plain lines, at most one a second; nothing at all when silent. Cancelled once
// Ctrl+C was pressed. Nested levels show the innermost one.

#include "core/NvkProgress.h"

#include <QElapsedTimer>
#include <QList>

class ProgresoTerminal : public ProgressDisplay {
public:
    ProgresoTerminal(bool Silencio, bool EsTerminal);

    int Begin(int Max, const QString &Text, int Levels, const QString &Caption, bool Cancelable) override;
    void Step(int Level, int Delta, const QString &Text) override;
    void SetPosition(int Level, int Value) override;
    void SetMax(int Level, int Value) override;
    bool Cancelled() const override;
    void End(int Level) override;

    // The line shown for a level: text, count, percentage, rate and time left.
    static QString Renglon(const QString &Texto, int Posicion, int Maximo, qint64 TranscurridoMs);

private:
    struct Barra {
        int max = 0;
        int posicion = 0;
        QString texto;
        QElapsedTimer desde;
    };

    void Muestra(bool Forzado);
    void TerminaRenglon();

    bool silencio_;
    bool esTerminal_;
    QList<Barra> barras_;
    QElapsedTimer ultimaLinea_;
    bool renglonAbierto_ = false;  // a bar is drawn on the terminal's current line
};
