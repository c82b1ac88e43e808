#pragma once
// TColumnDefinition: how a catalog shows one column of its list (select-list expression, caption, kind of
// data, width, visibility, sorting and grouping). Editor classes describe their tables with an array of
// them; the catalog builds its query and its grid from it.

#include <QList>
#include <QString>

struct TColumnDefinition {
    // Kind: the ordinal of the data kind shown in the column.
    enum : quint8 { kText = 1, kInteger = 3, kCurrency = 7, kDate = 9, kTime = 10, kDateTime = 11 };
    // SortOrder.
    enum : quint8 { soNone = 0, soAscending = 1, soDescending = 2 };

    QString Expr;     // select-list expression, e.g. "Cast(Nombre as Char(50)) as Nombre"
    QString Caption;  // column caption
    quint8 Kind = kText;
    qint32 Width = 0;  // pixels; 0 or less keeps the default
    bool Visible = true;
    bool IsColor = false;   // an integer shown as a colour
    qint32 SortIndex = -1;  // sort position, -1 none
    quint8 SortOrder = soNone;
    qint32 GroupIndex = -1;  // grouping position, -1 none
    bool IsCheck = false;    // an integer shown as a check box (1 checked, 0 unchecked)
};

using TColumnDefinitionArray = QList<TColumnDefinition>;

// Appends one definition.
void AddColumnDefinition(TColumnDefinitionArray &Defs, const QString &Expr, const QString &Caption, quint8 Kind,
                         qint32 Width, bool Visible, bool IsColor = false, qint32 GroupIndex = -1,
                         qint32 SortIndex = -1, quint8 SortOrder = TColumnDefinition::soNone, bool IsCheck = false);
// Inserts one definition at Position (appends when Position is beyond the end).
void InsertColumnDefinition(TColumnDefinitionArray &Defs, const QString &Expr, const QString &Caption, quint8 Kind,
                            qint32 Width, bool Visible, int Position, bool IsColor = false, qint32 GroupIndex = -1,
                            qint32 SortIndex = -1, quint8 SortOrder = TColumnDefinition::soNone);
