#pragma once
// The prompts of a run without windows: nobody can answer, so a message goes to stderr, a question is
// answered as if cancelled, and a chooser or password box gets no answer. Nothing ever waits for a user.

#include "platform/Prompts.h"

class PromptsTerminal : public Prompts::PromptHandler {
public:
    int messageBox(Prompts::Icon icon, const QString &caption, const QString &text, int buttons) override;
    int askChoice(Prompts::Icon icon, const QString &caption, const QString &text, const QStringList &choices) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    QString chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter,
                           const QString &defaultSuffix) override;
    QString chooseOpenFile(const QString &caption, const QString &startPath, const QString &filter) override;
    bool askPassword(const QString &caption, const QString &prompt, QString &value) override;
    int showText(const QString &caption, const QString &heading, bool withCancel, const QString &text) override;
};
