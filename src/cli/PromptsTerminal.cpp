/*
 * Answers each prompt at once without reading any input. Texts that carry information go to stderr
 * through SalidaCli, so stdout holds only results, and the value returned is the refusing one
 * wherever the prompt offers it.
 */
#include "cli/PromptsTerminal.h"

#include "cli/SalidaCli.h"

int PromptsTerminal::messageBox(Prompts::Icon, const QString &, const QString &text, int buttons)
{
    SalidaCli::Linea(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Cancel is preferred to No, and OK is returned only when neither is offered: a Yes/No
    // question gets No, a Yes/No/Cancel one gets Cancel.
    if (buttons & Prompts::Cancel)
        return Prompts::mrCancel;
    if (buttons & Prompts::No)
        return Prompts::mrNo;
    return Prompts::mrOk;
}

int PromptsTerminal::askChoice(Prompts::Icon, const QString &, const QString &text, const QStringList &)
{
    SalidaCli::Linea(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return -1;
}

QString PromptsTerminal::chooseFolder(const QString &, const QString &) { return QString(); }

QString PromptsTerminal::chooseSaveFile(const QString &, const QString &, const QString &, const QString &)
{
    return QString();
}

QString PromptsTerminal::chooseOpenFile(const QString &, const QString &, const QString &) { return QString(); }

bool PromptsTerminal::askPassword(const QString &, const QString &, QString &) { return false; }

int PromptsTerminal::showText(const QString &, const QString &heading, bool withCancel, const QString &text)
{
    SalidaCli::Linea(heading + QLatin1Char('\n') + text);
    return withCancel ? Prompts::mrCancel : Prompts::mrOk;
}
