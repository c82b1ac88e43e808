/*
 * Finds a row by typed text, looking through the chosen columns and moving the current cell to the
 * nearest match. Each key comes through keyboardSearch, which extends or restarts typed_ according
 * to the timer; keyPressEvent sends a space there only while typing is under way.
 */
#include "forms/IncrementalSearchTable.h"

#include <QApplication>
#include <QKeyEvent>

IncrementalSearchTable::IncrementalSearchTable(QList<int> SearchColumns, QWidget *parent)
    : QTableView(parent),
      searchColumns_(std::move(SearchColumns))
{}

void IncrementalSearchTable::keyboardSearch(const QString &search)
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (search.isEmpty() || rows == 0)
        return;
    // Asked before the timer restarts, or every key would count as a continuation.
    const bool continued = typing();
    typed_ = continued ? typed_ + search : search;
    sinceLastKey_.start();

    const bool sameKey = typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size();
    const QString text = sameKey ? QString(typed_.back()) : typed_;
    const QModelIndex current = currentIndex();
    // Of 10 rows with row 9 current, a new text starts at (9 + 1) % 10 = 0.
    const int first = !current.isValid() ? 0 : (continued && !sameKey ? current.row() : current.row() + 1) % rows;
    // The nearest row on from the first, over every search column; the model may search faster than
    // reading each row's data (the report model does).
    int nearest = -1;
    int distance = rows;
    for (int column : searchColumns_) {
        const QModelIndexList found = model()->match(model()->index(first, column, rootIndex()), Qt::DisplayRole, text,
                                                     1, Qt::MatchStartsWith | Qt::MatchWrap);
        // Distance is counted forwards with wrapping: from row 8 of 10, a match in row 2 is (2 - 8
        // + 10) % 10 = 4 away.
        if (!found.isEmpty() && (found.constFirst().row() - first + rows) % rows < distance) {
            nearest = found.constFirst().row();
            distance = (nearest - first + rows) % rows;
        }
    }
    if (nearest >= 0)
        setCurrentIndex(model()->index(nearest, current.isValid() ? current.column() : 0, rootIndex()));
}

void IncrementalSearchTable::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && typing()) {
        keyboardSearch(event->text());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool IncrementalSearchTable::typing() const
{
    return sinceLastKey_.isValid() && sinceLastKey_.elapsed() <= QApplication::keyboardInputInterval();
}
