/*
 * Runs the job directly or on a temporary thread, carrying any exception back to the caller.
 */
#include "platform/EsperaSinCongelar.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

void EsperaSinCongelar(const std::function<void()> &Trabajo)
{
    const QCoreApplication *aplicacion = QCoreApplication::instance();
    if (!aplicacion || QThread::currentThread() != aplicacion->thread()) {
        Trabajo();
        return;
    }
    std::exception_ptr falla;
    const std::unique_ptr<QThread> hilo(QThread::create([&Trabajo, &falla] {
        try {
            Trabajo();
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept for
            // rethrowing.
            falla = std::current_exception();
        }
    }));
    QEventLoop espera;
    // Queued to this thread, so a call that ends before the loop starts still ends the loop.
    QObject::connect(hilo.get(), &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);
    hilo->start();
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted just before the thread really ends, and destroying a QThread still
    // running is fatal.
    hilo->wait();
    if (falla)
        std::rethrow_exception(falla);
}
