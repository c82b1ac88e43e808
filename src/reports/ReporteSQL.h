#pragma once
// The report's statements and the voice-over gap rule. The report reads one month table per month
// touched by the range, joined with UNION, so that however many days the range covers the server sees a
// single statement.

#include <QDateTime>
#include <QList>
#include <QString>

class DataSet;

namespace ReporteSQL {

struct Filtro {
    QDate desde;             // first day listed
    QDate hasta;             // last day listed (the next midnight is included)
    QString clave;           // empty: every key
    bool comerciales = false;
    bool otrosAudios = false;
};

// The qualified log tables read for the range: one per month from desde to the day after hasta.
QStringList TablasDelRango(const QDate &desde, const QDate &hasta);

// The report statement; Clave becomes a MySQL string literal with every special character escaped.
QString SQLReporte(const Filtro &filtro);

// The statement of the aired audios used by the gap search (no key or kind filter).
QString SQLLocuciones(const QDate &desde, const QDate &hasta);

struct Locucion {
    QDateTime inicio;
    QDateTime fin;
};

// The gaps of 5 seconds or more between the end of one aired audio and the start of the next. Audios
// holds the rows of SQLLocuciones (fields Fecha and fechafin) in its order; the first gap may start at
// the midnight of desde. The distance is absolute, so an audio starting 5 s or more before the previous
// one ended yields a gap whose end lies before its start.
QList<Locucion> CalculaLocuciones(DataSet &Audios, const QDate &desde);

}  // namespace ReporteSQL
