/*
 * Shows the program's prompts as modal Qt dialogs and translates their outcome into the values the
 * callers expect. Message and choice boxes share the same preparation: the long text is moved into
 * a scrolling field, the box is widened for its caption, and the buttons are added before it runs.
 * The pressed button is then found by its pointer and mapped to a result or an index. The file
 * choosers return a path or an empty text, and the password box is laid out by hand in dialog
 * units.
 */
#include "platform/QtPrompts.h"

#include "platform/FileDialogFit.h"
#include "platform/FolderChooser.h"
#include "platform/Mnemonics.h"
#include "platform/TextMetrics.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

using namespace Prompts;

namespace {

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Null when no window of the program is active; the dialog then has no parent.
QWidget *dialogParent() { return QApplication::activeWindow(); }

// Dialog units: x in quarters of the average letter width, y in eighths of the letter height.
int dluX(int units, const QSize &average) { return units * average.width() / 4; }
// Multiplied before dividing, to lose less to integer rounding: 14 units at a letter height of 16
// are 224 / 8 = 28 pixels.
int dluY(int units, const QSize &average) { return units * average.height() / 8; }

// A question or message must show the normal pointer even while a wait cursor is up behind it.
class NormalCursor {
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; the
    // destructor gives it on every way out of a prompt, and copying is forbidden because a copy
    // would restore twice.
    NormalCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~NormalCursor() { QApplication::restoreOverrideCursor(); }
    NormalCursor(const NormalCursor &) = delete;
    NormalCursor &operator=(const NormalCursor &) = delete;
};

// A long message (the summary of a batch can list hundreds of entries) keeps its first line in the box
// and the rest in a scrolling text below it, so the box always fits on the screen.
void ScrollLongText(QMessageBox &box, const QString &text)
{
    const QStringList lines = text.split(QStringLiteral("\n"));
    // Up to 25 lines stay in the box as they are.
    if (lines.size() <= 25)
        return;
    box.setText(lines.constFirst().trimmed());
    auto *rest = new QPlainTextEdit(lines.mid(1).join(QLatin1Char('\n')).trimmed(), &box);
    rest->setObjectName(QStringLiteral("memTexto"));
    rest->setReadOnly(true);
    rest->setMinimumSize(560, 320);
    // A new row after the existing ones, across all columns, leaves the box's own layout
    // untouched.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(rest, grid->rowCount(), 0, 1, grid->columnCount());
}

// The title bar cuts a caption wider than the box ("Repo... dara"): the box is made wide enough for the
// caption, in the title bar's usually larger font, with room for the bar's icon and buttons.
void WidenForCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // A caption 200 pixels wide in the box's font asks for 200 * 5 / 4 + 160 = 410 pixels.
    const int needed = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + 160;
    // An item of no height that only sets a minimum width; a box that is already wider does not
    // change.
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

int QtPrompts::messageBox(Icon icon, const QString &caption, const QString &text, int buttons)
{
    const NormalCursor cursor;
    QMessageBox box(qtIcon(icon), caption.isEmpty() ? QApplication::applicationName() : caption, text,
                    QMessageBox::NoButton, dialogParent());
    ScrollLongText(box, text);
    WidenForCaption(box);
    struct Choice {
        int flag;
        QString label;
        QMessageBox::ButtonRole role;
        int result;
    };
    // Ties each button flag to its label, role and result; the buttons are added in this order,
    // while the role lets Qt place them as the platform does.
    const Choice choices[] = {
        {Yes, QStringLiteral("&Sí"), QMessageBox::YesRole, mrYes},
        {No, QStringLiteral("&No"), QMessageBox::NoRole, mrNo},
        {Ok, QStringLiteral("Aceptar"), QMessageBox::AcceptRole, mrOk},
        {Cancel, QStringLiteral("Cancelar"), QMessageBox::RejectRole, mrCancel},
    };
    std::vector<std::pair<QAbstractButton *, int>> added;
    for (const Choice &choice : choices) {
        if (buttons & choice.flag)
            added.emplace_back(box.addButton(choice.label, choice.role), choice.result);
    }
    // A call without any known flag still gets a button to close the box with.
    if (added.empty())
        added.emplace_back(box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole), mrOk);
    box.exec();
    // The buttons have labels of their own and are not Qt's standard ones, so the one pressed is
    // told by its pointer and not by what exec() returns.
    for (const auto &[button, result] : added) {
        if (box.clickedButton() == button)
            return result;
    }
    // Reached when none of the added buttons counts as pressed: Yes | No gives mrNo, Yes | No |
    // Cancel gives mrCancel.
    return (buttons & No) && !(buttons & Cancel) ? mrNo : mrCancel;
}

int QtPrompts::askChoice(Icon icon, const QString &caption, const QString &text, const QStringList &choices)
{
    const NormalCursor cursor;
    QMessageBox box(qtIcon(icon), caption.isEmpty() ? QApplication::applicationName() : caption, text,
                    QMessageBox::NoButton, dialogParent());
    ScrollLongText(box, text);
    WidenForCaption(box);
    // Cancelar goes through the same call so that its "C" counts as taken: "Conservar ambos" then
    // becomes "Conservar &ambos".
    const QStringList labels = WithMnemonics(QStringList(choices) << QStringLiteral("&Cancelar"));
    QList<QAbstractButton *> buttons;
    // Added in the order of choices, so a button's position in the list is the index to return.
    for (qsizetype i = 0; i < choices.size(); ++i)
        buttons << box.addButton(labels.at(i), QMessageBox::AcceptRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.constFirst()));
    // Named explicitly, so that Escape and closing the box count as Cancelar whatever the other
    // buttons are.
    box.setEscapeButton(box.addButton(labels.constLast(), QMessageBox::RejectRole));
    box.exec();
    // The Cancelar button is not in the list, so indexOf gives the -1 that stands for it.
    return int(buttons.indexOf(box.clickedButton()));
}

QString QtPrompts::chooseFolder(const QString &caption, const QString &startFolder)
{
    const NormalCursor cursor;
    return ChooseFolder(dialogParent(), caption, startFolder);
}

QString QtPrompts::chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter,
                                  const QString &defaultSuffix)
{
    const NormalCursor cursor;
    QFileDialog dialog(dialogParent(), caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix may come with or without its dot: ".avi" and "avi" both give "avi".
    dialog.setDefaultSuffix(defaultSuffix.startsWith(QLatin1Char('.')) ? defaultSuffix.mid(1) : defaultSuffix);
    FitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::chooseOpenFile(const QString &caption, const QString &startPath, const QString &filter)
{
    const NormalCursor cursor;
    QFileDialog dialog(dialogParent(), caption, startPath, filter);
    // Only a single file that exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    FitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtPrompts::askPassword(const QString &caption, const QString &prompt, QString &value)
{
    const NormalCursor cursor;
    // Laid out like the platform's standard one-line input query, in dialog units.
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    const QSize average = averageCharSize(dialog.fontMetrics());

    auto *label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    label->setGeometry(dluX(8, average), dluY(8, average), dluX(164, average), 0);
    label->adjustSize();
    label->setFixedWidth(dluX(164, average));
    // The wrapped height depends on the width, so the width is fixed first; the field and the
    // buttons below are placed from this height.
    label->setFixedHeight(label->heightForWidth(dluX(164, average)));

    auto *edit = new QLineEdit(value, &dialog);
    edit->setObjectName(QStringLiteral("edClave"));
    edit->setEchoMode(QLineEdit::Password);
    // A longer initial value is cut to this length.
    edit->setMaxLength(255);
    edit->setGeometry(dluX(8, average), label->y() + label->height() + 5, dluX(164, average),
                      edit->sizeHint().height());
    // Typing replaces the initial text at once.
    edit->selectAll();

    const int buttonTop = edit->y() + edit->height() + 15;
    const int buttonWidth = dluX(50, average);
    // At least 23 pixels high, even with a small font.
    const int buttonHeight = std::max(dluY(14, average), 23);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    // The two buttons are centred in the 180 units of width: 38 to 88 and 92 to 142 leave 38 on
    // each side.
    ok->setGeometry(dluX(38, average), buttonTop, buttonWidth, buttonHeight);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
    cancel->setGeometry(dluX(92, average), buttonTop, buttonWidth, buttonHeight);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    // The width is the 164 units of the field plus a margin of 8 on each side.
    dialog.setFixedSize(dluX(180, average), buttonTop + buttonHeight + 13);
    // dialog.rect() starts at 0, so its centre is half the size; subtracting it puts the dialog's
    // middle on the screen's.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->geometry().center() - dialog.rect().center());
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only after acceptance, so a cancelled dialog leaves the caller's text alone.
    value = edit->text();
    return true;
}

int QtPrompts::showText(const QString &caption, const QString &heading, bool withCancel, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, caption, heading, QMessageBox::Ok, dialogParent());
    if (withCancel)
        box.addButton(QMessageBox::Cancel);
    // Qt keeps this text folded away behind a details button, with the heading as the visible
    // message.
    box.setDetailedText(text);
    // OK and Cancel are standard buttons here, so exec() returns which one it was and no pointers
    // need comparing.
    return box.exec() == QMessageBox::Ok ? mrOk : mrCancel;
}
