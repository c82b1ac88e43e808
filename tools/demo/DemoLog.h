#pragma once
// Plausible days of an automation system's play log for the demo: songs, commercial breaks with keys,
// voicetracks, jingles fired from the buttons panel, entries that are not aired audio, and silent gaps
// where the announcer talks.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

struct DemoLogRow {
    QDateTime fecha;
    QVariant fechaFin;  // null for some entries, whose length is then only in duracion
    double duracion = 0;
    int tipo = 1;
    int tipoAudio = 1;
    QString clave;
    QString titulo;
    QString interprete;
    QString fuente;
    QString comando;
};

// The rows of one day, up to (not including) Hasta; Semilla makes each Estación's log its own.
QList<DemoLogRow> DemoLogDay(const QDate &Dia, const QDateTime &Hasta, unsigned Semilla);
