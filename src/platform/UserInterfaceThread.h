#pragma once
// The check at the entry of the services meant for the user-interface thread only.

#include "platform/MainThread.h"

#include <QCoreApplication>

// Stops a debug build where such a service is entered on another thread (without an application there is
// no such thread to keep to).
inline void assertUserInterfaceThread()
{
    Q_ASSERT_X(EsHiloPrincipal() || !QCoreApplication::instance(), "assertUserInterfaceThread",
               "user-interface thread only");
}
