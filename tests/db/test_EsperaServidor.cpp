// Waits on a MySQL server that stalls: before the first row, after some rows, and a server that answers
// nothing at all once the statement is sent (a proxy that stops passing bytes and takes no new connection).
// Cancelling ends each wait with EEsperaCancelada, the statement no longer runs on a real server, and the
// connection opens again for the next statement.

#include "common/TestEnvironment.h"
#include "core/NvkProgress.h"
#include "db/EsperaServidor.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "db/NvkZQuery.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

const QString kDatabase = QStringLiteral("fidelos_espera");

// Cancels on the third time the wait shows its time, and keeps the texts it was shown.
class CancelsTheWait : public ProgressDisplay {
public:
    int Begin(int, const QString &Text, int, const QString &, bool Cancelable) override
    {
        cancelable_ = cancelable_ || Cancelable;
        texts << Text;
        return levels_++;
    }
    void Step(int, int, const QString &Text) override
    {
        texts << Text;
        if (++steps_ == 3)
            cancelledAt.start();
    }
    void SetPosition(int, int) override {}
    void SetMax(int, int) override {}
    bool Cancelled() const override { return cancelable_ && cancelledAt.isValid(); }
    void End(int Level) override { levels_ = Level; }

    QStringList texts;
    QElapsedTimer cancelledAt;

private:
    bool cancelable_ = false;
    int levels_ = 0;
    int steps_ = 0;
};

// Passes bytes between the program and the server until silenced; from then on it passes nothing and takes
// no new connection: a server gone silent. It runs on a thread of its own, so it keeps passing bytes while
// the test's thread is blocked on the connection.
class SilencingProxy {
public:
    explicit SilencingProxy(const TestEnvironment::MySqlServer &server)
    {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_,
            [this, server] {
                listener_ = std::make_unique<QTcpServer>();
                listener_->listen(QHostAddress::LocalHost);
                QObject::connect(listener_.get(), &QTcpServer::newConnection, listener_.get(), [this, server] {
                    while (QTcpSocket *client = listener_->nextPendingConnection()) {
                        auto *upstream = new QTcpSocket(client);
                        upstream->connectToHost(server.host, quint16(server.port));
                        Pass(client, upstream);
                        Pass(upstream, client);
                    }
                });
                port_ = listener_->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~SilencingProxy()
    {
        QMetaObject::invokeMethod(
            &context_, [this] { listener_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    SilencingProxy(const SilencingProxy &) = delete;
    SilencingProxy &operator=(const SilencingProxy &) = delete;

    int port() const { return port_; }
    void silence()
    {
        silent_ = true;
        QMetaObject::invokeMethod(
            &context_, [this] { listener_->close(); }, Qt::BlockingQueuedConnection);
    }

private:
    void Pass(QTcpSocket *from, QTcpSocket *to)
    {
        QObject::connect(from, &QTcpSocket::readyRead, to, [this, from, to] {
            const QByteArray bytes = from->readAll();
            if (!silent_)
                to->write(bytes);
        });
    }

    QThread thread_;
    QObject context_;
    std::unique_ptr<QTcpServer> listener_;  // lives on thread_, with the sockets it accepted
    std::atomic<bool> silent_ = false;
    int port_ = 0;
};

}  // namespace

class TestEsperaServidor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        REQUIRE_MYSQL(server);
        server_ = server;
        setup_ = TestEnvironment::freshDatabase(server_, kDatabase);
        QVERIFY(setup_);
    }

    void cancelledWaitsEnd_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("streamed");
        QTest::newRow("before the first row") << "SELECT SLEEP(600) AS s" << false;
        QTest::newRow("after some rows, streamed")
            << "SELECT seq, IF(seq = 3000, SLEEP(600), 0) AS s FROM seq_1_to_5000" << true;
        QTest::newRow("a statement that returns nothing") << "DO SLEEP(600)" << false;
    }
    void cancelledWaitsEnd()
    {
        QFETCH(QString, sql);
        QFETCH(bool, streamed);
        NvkConnection conexion;
        open(conexion, server_.host, server_.port);
        auto *display = new CancelsTheWait;
        InstallProgressDisplay(std::unique_ptr<ProgressDisplay>(display));
        const auto restore = qScopeGuard([] { InstallProgressDisplay(nullptr); });

        TNVKZQuery query;
        query.setConnection(&conexion);
        query.setSQL(sql);
        int rows = 0;
        QVERIFY_THROWS_EXCEPTION(EEsperaCancelada, [&] {
            if (streamed)
                query.stream([](const QList<BufferedResult::Field> &) {}, [&rows](const FetchedValue *) { ++rows; },
                             [&rows] { return QStringLiteral("Leídos %1").arg(rows); });
            else if (sql.startsWith(QLatin1String("DO")))
                query.execSQL();
            else
                query.open();
        }());
        qInfo("cancelled wait ended %lld ms after Cancelar", display->cancelledAt.elapsed());
        // The wait said what it awaited and for how long.
        QVERIFY2(display->texts.filter(QRegularExpression(QStringLiteral("\\(\\d+ s\\)$"))).size() >= 3,
                 qPrintable(display->texts.join(QLatin1Char('|'))));
        if (streamed)  // the rows before the stall were counted as they came
            QVERIFY2(!display->texts.filter(QRegularExpression(QStringLiteral("^Leídos [1-9]"))).isEmpty(),
                     qPrintable(display->texts.join(QLatin1Char('|'))));
        // The server stopped the statement, and the connection serves the next one.
        QCOMPARE(AbreQry(setup_.get(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                                      "WHERE INFO LIKE '%SLEEP(600)%' AND ID <> CONNECTION_ID()"))
                     ->value(0, 0)
                     .toInt(),
                 0);
        QCOMPARE(AbreQry(&conexion, QStringLiteral("SELECT 7"))->value(0, 0).toInt(), 7);
    }

    // A server that answers nothing, not even the KILL: the connection is cut.
    void silentServerIsCut()
    {
        SilencingProxy proxy(server_);
        NvkConnection conexion;
        open(conexion, QStringLiteral("127.0.0.1"), proxy.port());
        auto *display = new CancelsTheWait;
        InstallProgressDisplay(std::unique_ptr<ProgressDisplay>(display));
        const auto restore = qScopeGuard([] { InstallProgressDisplay(nullptr); });
        proxy.silence();
        QVERIFY_THROWS_EXCEPTION(EEsperaCancelada, AbreQry(&conexion, QStringLiteral("SELECT 1")));
        qInfo("silent server: wait ended %lld ms after Cancelar", display->cancelledAt.elapsed());
        QVERIFY(!conexion.connected());
    }

private:
    void open(NvkConnection &conexion, const QString &host, int port)
    {
        conexion.setProtocol(QStringLiteral("mysql"));
        conexion.setHostName(host);
        conexion.setPort(port);
        conexion.setUser(server_.user);
        conexion.setPassword(server_.password);
        conexion.setDatabase(kDatabase);
        conexion.connect();
    }

    std::unique_ptr<QTemporaryDir> appDir_;
    TestEnvironment::MySqlServer server_;
    std::unique_ptr<NvkConnection> setup_;
};

QTEST_MAIN(TestEsperaServidor)
#include "test_EsperaServidor.moc"
