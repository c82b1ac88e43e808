#include "db/EsperaServidor.h"

#include "core/NvkProgress.h"
#include "db/MySqlClient.h"
#include "db/NvkConnection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace {

// How long a wait goes unannounced, how often its time is shown, and how long a KILL QUERY may take before
// the connection is cut instead.
constexpr int kAnunciaTrasMs = 1000;
constexpr int kPulsoMs = 100;
constexpr int kPlazoKillMs = 1000;

// Kills the statement running on the server under ServerThreadId, from a connection of its own with
// one-second time-outs. Failures are left unsaid: the connection is cut anyway when this does not help.
void MataConsulta(const QString &Host, int Port, const QString &User, const QString &Password,
                  unsigned long ServerThreadId)
{
    static QAtomicInteger<quint64> contador;
    const QString nombre = QStringLiteral("EsperaServidor_kill_%1").arg(++contador);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
        db.setHostName(Host);
        db.setPort(Port);
        db.setUserName(User);
        db.setPassword(Password);
        db.setConnectOptions(
            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1;MYSQL_OPT_READ_TIMEOUT=1;MYSQL_OPT_WRITE_TIMEOUT=1"));
        if (db.open()) {
            QSqlQuery kill(db);
            kill.exec(QStringLiteral("KILL QUERY %1").arg(ServerThreadId));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

QString Segundos(qint64 Ms) { return QStringLiteral("%1 s").arg(Ms / 1000); }

}  // namespace

void EsperaServidor(NvkConnection &Conexion, const std::function<void()> &Trabajo,
                    const std::function<QString()> &Estado)
{
    const QCoreApplication *aplicacion = QCoreApplication::instance();
    if (!aplicacion || QThread::currentThread() != aplicacion->thread()) {
        Trabajo();
        return;
    }
    // Read before the worker uses the connection: the handle is not touched from here afterwards.
    const MySqlClient::ConnectionEnds extremos = MySqlClient::endsOf(Conexion.sqlDatabase());

    std::exception_ptr falla;
    bool terminado = false;
    const std::unique_ptr<QThread> hilo(QThread::create([&Trabajo, &falla] {
        try {
            Trabajo();
        } catch (...) {
            falla = std::current_exception();
        }
    }));
    QObject::connect(
        hilo.get(), &QThread::finished, hilo.get(), [&terminado] { terminado = true; }, Qt::QueuedConnection);

    QElapsedTimer reloj;
    reloj.start();
    std::optional<ProgressScope> progreso;
    std::optional<qint64> canceladoEn;  // ms on the clock when the user cancelled
    bool cortada = false;
    std::thread asesino;
    const auto texto = [&] {
        const QString estado = Estado ? Estado() : QString();
        return (estado.isEmpty() ? QStringLiteral("Esperando al servidor %1").arg(Conexion.hostName()) : estado)
               + QStringLiteral(" (") + Segundos(reloj.elapsed()) + QLatin1Char(')');
    };
    std::exception_ptr fallaAlMostrar;  // an exception must not leave through the event loop
    const auto pulsa = [&] {
        if (!progreso && reloj.elapsed() >= kAnunciaTrasMs)
            progreso.emplace(0, texto(), true);
        if (progreso)
            StepProgress(progreso->level(), 0, texto());
        if (!canceladoEn && ProgressCancelled()) {
            canceladoEn = reloj.elapsed();
            if (extremos.serverThreadId != 0)
                asesino = std::thread(MataConsulta, Conexion.hostName(), Conexion.port(), Conexion.user(),
                                      Conexion.password(), extremos.serverThreadId);
        }
        if (canceladoEn && !cortada && reloj.elapsed() - *canceladoEn >= kPlazoKillMs) {
            cortada = true;
            MySqlClient::cutConnection(extremos);
        }
    };
    QTimer pulso;
    QObject::connect(&pulso, &QTimer::timeout, &pulso, [&] {
        try {
            pulsa();
        } catch (...) {
            fallaAlMostrar = std::current_exception();
            pulso.stop();
        }
    });
    pulso.start(kPulsoMs);
    hilo->start();
    QEventLoop espera;
    while (!terminado) {
        // User input reaches the windows only once the progress window, with its Cancelar, is up: as it
        // does while any progress is shown.
        espera.processEvents(QEventLoop::WaitForMoreEvents
                             | (progreso ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    }
    pulso.stop();
    hilo->wait();
    if (asesino.joinable())
        asesino.join();
    if (canceladoEn) {
        Conexion.disconnect();
        throw EEsperaCancelada(QStringLiteral("Se canceló la espera del servidor %1 después de %2.")
                                   .arg(Conexion.hostName(), Segundos(reloj.elapsed())));
    }
    if (falla)
        std::rethrow_exception(falla);
    if (fallaAlMostrar)
        std::rethrow_exception(fallaAlMostrar);
}
