// The hand-off of work from a worker thread to the main thread.

#include "platform/Errors.h"
#include "platform/MainThread.h"

#include <QEventLoop>
#include <QThread>
#include <QtTest>

#include <memory>

// A worker thread hands work to the main thread, and the test checks where it ran and that an
// exception thrown there reaches the worker. The results are plain locals captured by reference;
// they are read only after the worker's finished signal has ended the event loop.
class TestMainThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hiloPrincipal()
    {
        QVERIFY(EsHiloPrincipal());
        bool workerIsMain = true;
        bool ranOnMain = false;
        QThread *ranIn = nullptr;
        QString caught;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            workerIsMain = EsHiloPrincipal();
            EjecutaEnHiloPrincipal([&] {
                ranOnMain = EsHiloPrincipal();
                ranIn = QThread::currentThread();
            });
            try {
                EjecutaEnHiloPrincipal([] { throw EConvertError(QStringLiteral("no es un número")); });
            } catch (const Exception &error) {
                caught = error.describe();
            }
        }));
        QEventLoop loop;
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        // The main thread has to process events while the worker runs; blocking in wait() here
        // would leave the handed-over calls unserved and both threads stuck.
        loop.exec();
        QVERIFY(!workerIsMain);
        QVERIFY(ranOnMain);
        QCOMPARE(ranIn, QThread::currentThread());
        QCOMPARE(caught, QStringLiteral("EConvertError: no es un número"));

        // On the main thread the call is direct.
        bool direct = false;
        EjecutaEnHiloPrincipal([&] { direct = true; });
        QVERIFY(direct);
    }
};

QTEST_MAIN(TestMainThread)
#include "test_MainThread.moc"
