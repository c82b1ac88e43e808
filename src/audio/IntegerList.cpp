/*
 * Holds the integers and raises OnChange after storing each change, so listeners read the new
 * values; clearing an empty list raises it too.
 */
#include "audio/IntegerList.h"

#include <algorithm>

void TIntegerList::Add(int Value)
{
    FItems.append(Value);
    Q_EMIT OnChange();
}

void TIntegerList::Clear()
{
    FItems.clear();
    Q_EMIT OnChange();
}

void TIntegerList::Assign(const TIntegerList &Source) { Assign(Source.FItems); }

void TIntegerList::Assign(const QVector<int> &Values)
{
    FItems = Values;
    Q_EMIT OnChange();
}

int TIntegerList::Max() const
{
    int largest = 0;
    for (const int item : FItems)
        largest = std::max(largest, item);
    return largest;
}
