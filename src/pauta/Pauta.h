#pragma once
// The advertiser's order (pauta) as traffic systems and spreadsheets export it: each line orders so many
// spots of one key a day, on some days of the week between two dates, inside one or more time bands.

#include "platform/Errors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

// An order file that cannot be used: the message lists every bad line with its number and the reason.
FIDELOS_ERROR_CLASS(EPautaInvalida, Exception)

// A time band of a day: from its start (included) to its end (excluded); 24:00 is the end of the day.
struct FranjaPauta {
    int inicioMs = 0;  // from midnight
    int finMs = 0;
    bool Contiene(const QTime &Hora) const;
    QString Texto() const;  // "06:00-09:00"
};

struct LineaPauta {
    int numero = 0;  // line of the file, the header being line 1
    QString anunciante;
    QString orden;
    QString clave;
    QDate desde;
    QDate hasta;
    std::array<bool, 7> dias{};  // Monday first
    QList<FranjaPauta> franjas;
    int cantidad = 0;                  // spots a day, inside any of the bands
    std::optional<qint64> duracionMs;  // the ordered length, when given

    // Whether the line orders spots on Dia: between its dates and on one of its days of the week.
    bool Cubre(const QDate &Dia) const;
    bool EnFranja(const QTime &Hora) const;
    // The bands as written in an order file: "06:00-09:00|12:00-14:00".
    QString TextoFranjas() const;
    // The days as letters: "L-V", "L,X,V", "S-D", "L-D".
    QString TextoDias() const;
};

struct Pauta {
    QString archivo;  // where it was read from
    QList<LineaPauta> lineas;
};
