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
    const bool continued = typing();
    typed_ = continued ? typed_ + search : search;
    sinceLastKey_.start();

    const bool sameKey = typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size();
    const QString text = sameKey ? QString(typed_.back()) : typed_;
    const QModelIndex current = currentIndex();
    const int first = !current.isValid() ? 0 : (continued && !sameKey ? current.row() : current.row() + 1);
    for (int i = 0; i < rows; ++i) {
        const int row = (first + i) % rows;
        if (rowBeginsWith(row, text)) {
            setCurrentIndex(model()->index(row, current.isValid() ? current.column() : 0, rootIndex()));
            return;
        }
    }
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

bool IncrementalSearchTable::rowBeginsWith(int row, const QString &text) const
{
    for (int column : searchColumns_) {
        if (model()->index(row, column, rootIndex()).data().toString().startsWith(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
