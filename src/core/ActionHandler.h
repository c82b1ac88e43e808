#pragma once
// Connecting the user's actions (an action triggered, a button clicked) to the window's handlers. Qt leaves
// undefined what happens when an exception leaves a slot, so every handler is run through runShowingErrors:
// its error is shown to the user and the window goes on. User-interface thread only.

#include "core/GeneralErrorHandler.h"

#include <QObject>
#include <functional>

// Connects Signal of Sender to Handler for as long as Context lives; the signal's arguments are dropped.
template <typename Sender, typename Signal>
QMetaObject::Connection connectAction(Sender *sender, Signal signal, const QObject *context,
                                      std::function<void()> handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)] { runShowingErrors(handler); });
}

// The same with a handler that is a member function of the window.
template <typename Sender, typename Signal, typename Window, typename Owner>
QMetaObject::Connection connectAction(Sender *sender, Signal signal, Window *window, void (Owner::*handler)())
{
    return connectAction(sender, signal, window, std::function<void()>([window, handler] { (window->*handler)(); }));
}
