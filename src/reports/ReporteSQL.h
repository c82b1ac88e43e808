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
    QDate desde;    // first day listed
    QDate hasta;    // last day listed (the next midnight is included)
    QString clave;  // empty: every key
    bool comerciales = false;
    bool otrosAudios = false;
    bool operator==(const Filtro &) const = default;
};

// One month's log table.
struct TablaMes {
    QString nombre;  // qualified: "REPORTES_ONDARA_2012.R05"
    QDate mes;       // the first day of its month
};

// The log tables of the range: one per month from desde to the day after hasta. The last one may be
// there only for the closing midnight (a range ending on the last day of a month).
QList<TablaMes> TablasDelRango(const QDate &desde, const QDate &hasta);
QStringList Nombres(const QList<TablaMes> &tablas);

// The statement that lists which of the tables exist on the server: rows of TABLE_SCHEMA and TABLE_NAME,
// to be compared without regard to case (servers of the broadcasters fold names to lower case).
QString SQLTablasExistentes(const QList<TablaMes> &tablas);

// The report statement over the given tables, joined with UNION; Clave becomes a MySQL string literal
// with every special character escaped.
QString SQLReporte(const Filtro &filtro, const QStringList &tablas);

// The statement of the aired audios used by the gap search (no key or kind filter), over the same tables.
QString SQLLocuciones(const QDate &desde, const QDate &hasta, const QStringList &tablas);

struct Locucion {
    QDateTime inicio;
    QDateTime fin;
};

// The gaps of 5 seconds or more between the end of one aired audio and the start of the next. Audios
// holds the rows of SQLLocuciones (fields Fecha, fechafin and Duracion) in its order; the first gap may
// start at the midnight of desde. An audio without fechafin ends at its start plus its Duracion seconds
// (at its start when that is missing too). The distance is absolute, so an audio starting 5 s or more
// before the previous one ended yields a gap whose end lies before its start.
QList<Locucion> CalculaLocuciones(DataSet &Audios, const QDate &desde);

}  // namespace ReporteSQL
