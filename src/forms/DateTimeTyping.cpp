/*
 * Lets a typed digit replace a date or time section that is already full. An event filter sees the
 * key press before the editor does, compares the section's length with the display format and
 * selects the section if it is full; the key then goes on to the editor, which types over the
 * selection.
 */
#include "forms/DateTimeTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

QChar FormatLetter(QDateTimeEdit::Section section)
{
    // Case matters: M counts months, m minutes.
    switch (section) {
    case QDateTimeEdit::DaySection: return QLatin1Char('d');
    case QDateTimeEdit::MonthSection: return QLatin1Char('M');
    case QDateTimeEdit::YearSection: return QLatin1Char('y');
    case QDateTimeEdit::HourSection: return QLatin1Char('H');
    case QDateTimeEdit::MinuteSection: return QLatin1Char('m');
    case QDateTimeEdit::SecondSection: return QLatin1Char('s');
    default: return {};
    }
}

class FullSectionTyping : public QObject {
public:
    explicit FullSectionTyping(QDateTimeEdit *editor) : QObject(editor), editor_(editor) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == editor_ && event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            const auto *edit = editor_->findChild<QLineEdit *>();
            if (text.size() == 1 && text.front().isDigit() && edit && !edit->hasSelectedText()) {
                const QDateTimeEdit::Section section = editor_->currentSection();
                const QChar letter = FormatLetter(section);
                // With "dd/MM/yyyy", day "14" has 2 characters against two d's, so it is selected;
                // day "1" is not, and the digit joins it.
                if (!letter.isNull() && editor_->sectionText(section).size() >= editor_->displayFormat().count(letter))
                    editor_->setSelectedSection(section);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateTimeEdit *editor_;
};

}  // namespace

void AllowTypingAnywhere(QDateTimeEdit *Editor) { Editor->installEventFilter(new FullSectionTyping(Editor)); }
