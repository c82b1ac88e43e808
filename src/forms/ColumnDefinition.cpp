/*
 * Builds column definitions and puts them into an array, with one helper assigning all the fields
 * for both public functions. The order of the array matters, because the catalog grid pairs
 * definitions with query fields by position.
 */
#include "forms/ColumnDefinition.h"

namespace {

// GroupIndex comes before SortIndex here, the reverse of the struct; both are qint32, so swapped
// arguments would still compile.
TColumnDefinition definition(const QString &Expr, const QString &Caption, quint8 Kind, qint32 Width, bool Visible,
                             bool IsColor, qint32 GroupIndex, qint32 SortIndex, quint8 SortOrder, bool IsCheck)
{
    TColumnDefinition def;
    def.Expr = Expr;
    def.Caption = Caption;
    def.Kind = Kind;
    def.Width = Width;
    def.Visible = Visible;
    def.IsColor = IsColor;
    def.SortIndex = SortIndex;
    def.SortOrder = SortOrder;
    def.GroupIndex = GroupIndex;
    def.IsCheck = IsCheck;
    return def;
}

}  // namespace

void AddColumnDefinition(TColumnDefinitionArray &Defs, const QString &Expr, const QString &Caption, quint8 Kind,
                         qint32 Width, bool Visible, bool IsColor, qint32 GroupIndex, qint32 SortIndex,
                         quint8 SortOrder, bool IsCheck)
{
    Defs.append(definition(Expr, Caption, Kind, Width, Visible, IsColor, GroupIndex, SortIndex, SortOrder, IsCheck));
}

void InsertColumnDefinition(TColumnDefinitionArray &Defs, const QString &Expr, const QString &Caption, quint8 Kind,
                            qint32 Width, bool Visible, int Position, bool IsColor, qint32 GroupIndex, qint32 SortIndex,
                            quint8 SortOrder)
{
    const TColumnDefinition def =
        definition(Expr, Caption, Kind, Width, Visible, IsColor, GroupIndex, SortIndex, SortOrder, false);
    // With 3 definitions, positions 0 to 2 insert before the one there, while 3 or -1 appends.
    if (Position < 0 || Position >= Defs.size())
        Defs.append(def);
    else
        Defs.insert(Position, def);
}
