#pragma once
// A table view in which typing finds a row by chosen columns, whatever column holds the focus: the row
// whose text in any of those columns begins with what was typed (without regard to case) becomes the
// current row, in the column that was current. Keys typed within the platform's keyboard input interval
// add to the text and keep the row while it still matches; a new text, or one key typed again ("ccc"),
// looks from the next row on, so repeating a letter steps through the rows that begin with it. A space
// typed while a text is being typed belongs to it ("Coca C"); otherwise it does what it always does (it
// ticks a check box).

#include <QElapsedTimer>
#include <QList>
#include <QTableView>

class IncrementalSearchTable : public QTableView {
    Q_OBJECT

public:
    explicit IncrementalSearchTable(QList<int> SearchColumns, QWidget *parent = nullptr);

    void keyboardSearch(const QString &search) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool typing() const;

    QList<int> searchColumns_;
    QString typed_;
    QElapsedTimer sinceLastKey_;
};
