/*
 * Answers the program's prompts in a test without showing a window. Each override first appends
 * what it was asked to the shown list, then takes one value from the answer queue through next().
 * An invalid QVariant means the script has run out, and the override falls back to its own
 * default. Answers therefore have to be queued before the code that prompts is run, in the order
 * its prompts come.
 */
#include "common/TestPrompts.h"

TestPrompts *TestPrompts::install()
{
    // The raw pointer is read before the move, because the unique_ptr gives up the object when
    // Prompts takes ownership.
    auto handler = std::make_unique<TestPrompts>();
    TestPrompts *raw = handler.get();
    Prompts::install(std::move(handler));
    return raw;
}

QStringList TestPrompts::texts() const
{
    QStringList result;
    for (const Shown &item : shown)
        result << item.text;
    return result;
}

// The emptiness check must come first, since dequeue() may not be called on an empty QQueue.
QVariant TestPrompts::next() { return answers_.isEmpty() ? QVariant() : answers_.dequeue(); }

int TestPrompts::messageBox(Prompts::Icon icon, const QString &caption, const QString &text, int buttons)
{
    shown.append({QStringLiteral("message"), caption, text, QString(), int(icon), buttons});
    const QVariant value = next();
    if (value.isValid())
        return value.toInt();
    if (buttons & Prompts::Cancel)
        return Prompts::mrCancel;
    if (buttons & Prompts::No)
        return Prompts::mrNo;
    return Prompts::mrOk;
}

int TestPrompts::askChoice(Prompts::Icon icon, const QString &caption, const QString &text, const QStringList &choices)
{
    shown.append({QStringLiteral("choice"), caption, text, choices.join(QLatin1Char('|')), int(icon), 0});
    const QVariant value = next();
    return value.isValid() ? value.toInt() : -1;
}

QString TestPrompts::chooseFolder(const QString &caption, const QString &startFolder)
{
    shown.append({QStringLiteral("folder"), caption, startFolder, QString(), -1, 0});
    return next().toString();
}

QString TestPrompts::chooseSaveFile(const QString &caption, const QString &startPath, const QString &filter,
                                    const QString &defaultSuffix)
{
    shown.append({QStringLiteral("save"), caption, startPath, filter + QLatin1Char('|') + defaultSuffix, -1, 0});
    return next().toString();
}

QString TestPrompts::chooseOpenFile(const QString &caption, const QString &startPath, const QString &filter)
{
    shown.append({QStringLiteral("open"), caption, startPath, filter, -1, 0});
    return next().toString();
}

bool TestPrompts::askPassword(const QString &caption, const QString &prompt, QString &value)
{
    shown.append({QStringLiteral("password"), caption, prompt, QString(), -1, 0});
    const QVariant answer = next();
    // A queued empty string is still a valid answer and counts as an accepted empty password. An
    // invalid one cancels and leaves value untouched.
    if (!answer.isValid())
        return false;
    value = answer.toString();
    return true;
}

int TestPrompts::showText(const QString &caption, const QString &heading, bool withCancel, const QString &text)
{
    shown.append({QStringLiteral("text"), caption, text, heading, -1, withCancel ? Prompts::Cancel : 0});
    const QVariant value = next();
    return value.isValid() ? value.toInt() : Prompts::mrOk;
}
