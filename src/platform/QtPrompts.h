#pragma once
// The prompts of a real run: Qt's message boxes and file dialogs, and the password box.

#include "platform/Prompts.h"

class QtPrompts : public Prompts::PromptHandler {
public:
    int messageBox(Prompts::Icon icon, const QString &caption, const QString &text, int buttons) override;
    int askChoice(Prompts::Icon icon, const QString &caption, const QString &text, const QStringList &choices) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    QString chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter,
                           const QString &defaultSuffix) override;
    QString chooseOpenFile(const QString &caption, const QString &startPath, const QString &filter) override;
    bool askPassword(const QString &caption, const QString &prompt, QString &value) override;
    // Plain fallback; the program's own text viewer window replaces it (see forms/WindowPrompts).
    int showText(const QString &caption, const QString &heading, bool withCancel, const QString &text) override;
};
