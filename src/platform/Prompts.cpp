/*
 * Keeps the single prompt handler and forwards the shortcut boxes to it.
 */
#include "platform/Prompts.h"

#include "platform/QtPrompts.h"

namespace {
std::unique_ptr<Prompts::PromptHandler> &current()
{
    static std::unique_ptr<Prompts::PromptHandler> handler;
    return handler;
}
}  // namespace

namespace Prompts {

void install(std::unique_ptr<PromptHandler> handler) { current() = std::move(handler); }

PromptHandler &handler()
{
    // Created on first use, so a handler installed earlier prevents the Qt one from being made;
    // installing a null one brings it back at the next prompt.
    if (!current())
        current() = std::make_unique<QtPrompts>();
    return *current();
}

void showMessage(const QString &text) { handler().messageBox(Icon::Information, QString(), text, Ok); }

void showError(const QString &text) { handler().messageBox(Icon::Error, QString(), text, Ok); }

int messageBox(Icon icon, const QString &caption, const QString &text, int buttons)
{
    return handler().messageBox(icon, caption, text, buttons);
}

}  // namespace Prompts
