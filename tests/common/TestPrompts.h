#pragma once
// A prompt handler for tests: answers from a script and records every prompt shown.
// Install with TestPrompts::install(); the returned pointer stays valid until another handler is installed.

#include "platform/Prompts.h"

#include <QQueue>
#include <QStringList>
#include <QVariant>

class TestPrompts : public Prompts::PromptHandler {
public:
    struct Shown {
        QString kind;  // "message", "choice", "folder", "save", "open", "password", "text"
        QString caption;
        QString text;     // message text, prompt, or the lines of a text list
        QString heading;  // heading of a text list; the choices of a choice, joined by "|"
        int icon = -1;    // Prompts::Icon of a message box
        int buttons = 0;  // buttons of a message box
    };

    static TestPrompts *install();

    // Answers are taken in order; with none left a message box answers Cancel (or No, or OK when it is
    // the only button), a choice is cancelled (-1), a chooser answers "" and a password box is cancelled.
    void answer(const QVariant &value) { answers_.enqueue(value); }

    QList<Shown> shown;
    QStringList texts() const;  // text of each prompt, in order
    void clear()
    {
        shown.clear();
        answers_.clear();
    }

    int messageBox(Prompts::Icon icon, const QString &caption, const QString &text, int buttons) override;
    int askChoice(Prompts::Icon icon, const QString &caption, const QString &text, const QStringList &choices) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    QString chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter,
                           const QString &defaultSuffix) override;
    QString chooseOpenFile(const QString &caption, const QString &startPath, const QString &filter) override;
    bool askPassword(const QString &caption, const QString &prompt, QString &value) override;
    int showText(const QString &caption, const QString &heading, bool withCancel, const QString &text) override;

private:
    QVariant next();
    QQueue<QVariant> answers_;
};
