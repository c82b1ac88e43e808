/*
 * Turns exceptions into error boxes at two points: around a handler run on purpose and around Qt's
 * delivery of events.
 */
#include "core/GeneralErrorHandler.h"

#include "platform/Errors.h"
#include "platform/Prompts.h"

void ShowException(const std::exception &error)
{
    // Exception carries its message as a QString; for other types what() is read as UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        Prompts::showError(own->message());
    else
        Prompts::showError(QString::fromUtf8(error.what()));
}

void runShowingErrors(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        ShowException(error);
    } catch (...) {
        Prompts::showError(QStringLiteral("Error inesperado."));
    }
}

bool FidelosApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowException(error);
    }
    // Reached only after an exception: the event is reported as not handled.
    return false;
}
