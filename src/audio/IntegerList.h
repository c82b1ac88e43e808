#pragma once
// TIntegerList: a list of integers (waveform summaries). Adding an item, clearing the list and assigning
// another list raise OnChange.

#include <QObject>
#include <QVector>

class TIntegerList : public QObject {
    Q_OBJECT

public:
    explicit TIntegerList(QObject *parent = nullptr) : QObject(parent) {}

    void Add(int Value);
    void Clear();
    // Copies the values of Source (one change event).
    void Assign(const TIntegerList &Source);
    void Assign(const QVector<int> &Values);

    int Count() const { return int(FItems.size()); }
    int Items(int Index) const { return FItems.at(Index); }
    // The largest item; 0 for an empty list and never below 0.
    int Max() const;
    const QVector<int> &Values() const { return FItems; }

Q_SIGNALS:
    void OnChange();

private:
    QVector<int> FItems;
};
