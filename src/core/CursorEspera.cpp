/*
 * Counts nested requests, so that only the outermost pair reaches Qt's stack of override cursors.
 */
#include "core/CursorEspera.h"

#include "core/NvkProgress.h"
#include "platform/UserInterfaceThread.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Wait-cursor state; user-interface thread only.
int cursorDepth = 0;
bool cursorPushed = false;

}  // namespace

void CursorEspera()
{
    assertUserInterfaceThread();
    if (ProgressWindowExists())
        return;
    if (++cursorDepth == 1) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        cursorPushed = true;
    }
}

void RestauraCursor()
{
    assertUserInterfaceThread();
    if (ProgressWindowExists())
        return;
    if (--cursorDepth <= 0) {
        // An unmatched call would leave the depth negative, and the next CursorEspera would not
        // reach 1 and show the cursor.
        cursorDepth = 0;
        if (cursorPushed) {
            QGuiApplication::restoreOverrideCursor();
            cursorPushed = false;
        }
    }
}
