#include "clips/HerramientaDeCorte.h"

#include "core/nvkDebugUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

namespace {

// Must agree with the tool (tools/mp4box/BatchServer.h).
const QStringList kOpcionLote{QStringLiteral("-batch")};
const QByteArray kSaludoLote = QByteArrayLiteral("mp4box-batch 1\n");

// A tool that does not greet within this time is taken for one without the batch mode.
constexpr int kEsperaSaludoMs = 10000;

QByteArray Solicitud(const QStringList &argumentos)
{
    QByteArray solicitud = QByteArray::number(argumentos.size()) + '\n';
    for (const QString &argumento : argumentos) {
        const QByteArray bytes = QFile::encodeName(argumento);  // as a command line passes it
        solicitud += QByteArray::number(bytes.size()) + '\n' + bytes;
    }
    return solicitud;
}

// Waits for Listo while dispatching the thread's events every 10 ms (windows repaint, Cancelar reacts).
// False when the process ended first, or at Limite.
template <typename Condicion>
bool EsperaA(QProcess &proceso, Condicion listo, QDeadlineTimer limite = QDeadlineTimer::Forever)
{
    while (!listo()) {
        if (proceso.state() == QProcess::NotRunning || limite.hasExpired())
            return listo();
        if (!proceso.waitForReadyRead(10))
            QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace

HerramientaDeCorte::HerramientaDeCorte(ConfiguracionMP4Box Config) : config_(std::move(Config)) {}

HerramientaDeCorte::~HerramientaDeCorte() { TerminaServidor(); }

ProcessRunner::Result HerramientaDeCorte::Ejecuta(const QStringList &Argumentos)
{
    // A server that ended since the last job (killed, or out of memory) is replaced before it is given one.
    if (servidor_) {
        servidor_->waitForFinished(0);  // takes notice of an end not yet seen
        if (servidor_->state() == QProcess::NotRunning)
            TerminaServidor();
    }
    if (!servidor_ && (sinModoLote_ || !IniciaServidor()))
        return ProcessRunner::RunAndWait(config_.exePath, Argumentos);
    ProcessRunner::Result resultado;
    resultado.started = true;
    servidor_->write(Solicitud(Argumentos));
    if (!EsperaRespuesta(resultado)) {
        // The server went away during the job, and the job with it (it dies with its server): told as an
        // interrupted run; the next call starts a new server.
        WriteLog(QStringLiteral("HerramientaDeCorte: el servidor de ") + config_.exePath
                     + QStringLiteral(" terminó sin responder"),
                 0);
        resultado.crashed = true;
        TerminaServidor();
    }
    return resultado;
}

bool HerramientaDeCorte::IniciaServidor()
{
    servidor_ = std::make_unique<QProcess>();
    servidor_->setProgram(config_.exePath);
    servidor_->setArguments(kOpcionLote);
    servidor_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ProcessRunner::endWithThisProgram(*servidor_);  // and its jobs with it
    servidor_->start();
    const bool saludo = servidor_->waitForStarted()
                        && EsperaA(
                            *servidor_, [this] { return servidor_->canReadLine(); }, QDeadlineTimer(kEsperaSaludoMs))
                        && servidor_->readLine() == kSaludoLote;
    if (saludo)
        return true;
    WriteLog(QStringLiteral("HerramientaDeCorte: ") + config_.exePath
                 + QStringLiteral(" no tiene modo por lotes; se ejecutará una vez por corte"),
             0);
    TerminaServidor();
    sinModoLote_ = true;
    return false;
}

bool HerramientaDeCorte::EsperaRespuesta(ProcessRunner::Result &Resultado)
{
    QProcess &servidor = *servidor_;
    if (!EsperaA(servidor, [&servidor] { return servidor.canReadLine(); }))
        return false;
    // "exit STATUS LENGTH" or "signal NUMBER LENGTH", then LENGTH bytes of the job's error output.
    const QList<QByteArray> campos = servidor.readLine().trimmed().split(' ');
    bool numeroBien = false, largoBien = false;
    const int numero = campos.value(1).toInt(&numeroBien);
    const qint64 largo = campos.value(2).toLongLong(&largoBien);
    if (campos.size() != 3 || !numeroBien || !largoBien || largo < 0 || (campos[0] != "exit" && campos[0] != "signal"))
        return false;
    if (!EsperaA(servidor, [&servidor, largo] { return servidor.bytesAvailable() >= largo; }))
        return false;
    Resultado.crashed = campos[0] == "signal";
    Resultado.exitCode = Resultado.crashed ? -1 : numero;
    Resultado.errorOutput = QString::fromLocal8Bit(servidor.read(largo)).trimmed();
    return true;
}

void HerramientaDeCorte::TerminaServidor()
{
    if (!servidor_)
        return;
    // The end of its input ends the server; one that does not end at once is stopped.
    servidor_->closeWriteChannel();
    if (!servidor_->waitForFinished(2000)) {
        servidor_->kill();
        servidor_->waitForFinished(2000);
    }
    servidor_.reset();
}
