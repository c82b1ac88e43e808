#pragma once
// Every modal question, message box, folder or file chooser, password box and text list shown by the
// program goes through this module. Real runs install a handler that shows Qt dialogs; tests install one
// that answers from a script and records what was asked.

#include <QString>
#include <QStringList>
#include <memory>

namespace Prompts {

// Modal results, numbered as the forms of the program return them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

enum class Icon { Information, Warning, Error, Question };

// Buttons of a message box, combined with "|".
enum Button : int { Ok = 1, Cancel = 2, Yes = 4, No = 8 };

class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    // Returns the ModalResult of the button pressed; closing the box counts as mrCancel (or mrNo when the
    // box has No but no Cancel).
    virtual int messageBox(Icon icon, const QString &caption, const QString &text, int buttons) = 0;
    // A question answered by one of several actions, shown as buttons in that order beside "Cancelar"; the
    // first is the default. Returns the index of the action chosen; -1 for Cancelar or when the box is closed.
    virtual int askChoice(Icon icon, const QString &caption, const QString &text, const QStringList &choices) = 0;
    // Each chooser returns the chosen path, or an empty text when cancelled.
    virtual QString chooseFolder(const QString &caption, const QString &startFolder) = 0;
    virtual QString chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter,
                                   const QString &defaultSuffix) = 0;
    virtual QString chooseOpenFile(const QString &caption, const QString &startPath, const QString &filter) = 0;
    // Masked one-line input. True and the text in value when confirmed; value untouched otherwise.
    virtual bool askPassword(const QString &caption, const QString &prompt, QString &value) = 0;
    // Shows a list of lines with a heading (the error-list viewer); returns its ModalResult.
    virtual int showText(const QString &caption, const QString &heading, bool withCancel, const QString &text) = 0;
};

// Replaces the handler; the module owns it. Without an installed handler the Qt dialogs are used.
void install(std::unique_ptr<PromptHandler> handler);
PromptHandler &handler();

// Shortcuts for the common boxes.
void showMessage(const QString &text);  // information, OK
void showError(const QString &text);    // error, OK
int messageBox(Icon icon, const QString &caption, const QString &text, int buttons);

}  // namespace Prompts
