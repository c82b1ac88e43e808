/*
 * Runs a procedure on the main thread and carries its exception back to the waiting caller.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

bool EsHiloPrincipal()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void EjecutaEnHiloPrincipal(const std::function<void()> &Procedimiento)
{
    // A blocking call queued to the caller's own thread would deadlock; without an application
    // there is no thread to queue to.
    if (EsHiloPrincipal() || !QCoreApplication::instance()) {
        Procedimiento();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                Procedimiento();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}
