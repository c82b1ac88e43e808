#include "updates/nvkRESTws.h"

#include "core/CursorEspera.h"
#include "core/nvkDebugUtils.h"
#include "db/MuestraErrores.h"
#include "platform/MainThread.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <memory>

namespace {

const QByteArray AgenteUsuario =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; rv:42.0) Gecko/20100101 Firefox/42.0");
// A transfer that receives nothing for this long is abandoned.
constexpr int InactividadMaximaMs = 60 * 1000;
const QByteArray MarcaOrdenBytes = QByteArrayLiteral("\xEF\xBB\xBF");

// The address as a URL, refused unless it is https:// with a host: nothing is ever sent in clear.
QUrl DireccionHTTPS(const QString &Address)
{
    const QUrl url(Address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        throw ENetworkError(QStringLiteral("Solo se permiten direcciones https: ") + Address);
    return url;
}

// Certificate chain and host name are verified (Qt's default for clients, stated here so that it stays
// so); only TLS 1.2 and newer are offered. SSL errors are never ignored.
QNetworkRequest PeticionSegura(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, AgenteUsuario);
    // Bytes are counted and capped as sent: no compressed body that would expand beyond the cap.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(InactividadMaximaMs);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
    return request;
}

QString DescribeFalla(QNetworkReply *reply, const QStringList &erroresSsl)
{
    QString texto;
    // The status names the failure only when it is one: a transfer broken after "200 OK" failed on the way.
    const QVariant estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (estado.isValid() && (estado.toInt() < 200 || estado.toInt() > 299)) {
        texto = QStringLiteral("HTTP ") + estado.toString() + QLatin1Char(' ')
                + reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    } else {
        texto = reply->errorString();
    }
    // The certificate problems, unless the reply's own text already names them.
    QStringList faltantes;
    for (const QString &error : erroresSsl) {
        if (!texto.contains(error) && !faltantes.contains(error))
            faltantes << error;
    }
    if (!faltantes.isEmpty())
        texto += QStringLiteral(" (") + faltantes.join(QStringLiteral("; ")) + QLatin1Char(')');
    return texto;
}

// What the network side may hold of a body before it is written.
constexpr qint64 kBufferDeLectura = 1 << 20;

}  // namespace

// A catalogue is a few kilobytes; the close of the program waits on it.
const LimitesTransferencia LimitesRespuestaServicio{4 * 1024 * 1024, 4};

QString UneDireccion(const QString &BaseAddress, const QString &Path)
{
    const bool baseConDiagonal = BaseAddress.endsWith(QLatin1Char('/'));
    const bool rutaConDiagonal = Path.startsWith(QLatin1Char('/'));
    if (baseConDiagonal && rutaConDiagonal)
        return BaseAddress + Path.mid(1);
    if (baseConDiagonal || rutaConDiagonal)
        return BaseAddress + Path;
    return BaseAddress + QLatin1Char('/') + Path;
}

void DescargaHTTPS(const QString &Address, QIODevice &Destino, const LimitesTransferencia &Limites,
                   const AlProgresoDescarga &AlProgreso)
{
    const QUrl url = DireccionHTTPS(Address);
    if (!QSslSocket::supportsSsl())
        throw ENetworkError(QStringLiteral("No hay soporte de TLS disponible"));

    QNetworkAccessManager cliente;
    std::unique_ptr<QNetworkReply> reply(cliente.get(PeticionSegura(url)));
    // The network side stops reading when this much waits to be written: a body that arrives faster than
    // the disk takes it never piles up in memory.
    reply->setReadBufferSize(kBufferDeLectura);
    QStringList erroresSsl;
    QString corte;  // why the transfer was cut short here
    std::exception_ptr falloProgreso;
    qint64 recibidos = 0;
    qint64 total = -1;

    const auto corta = [&](const QString &motivo) {
        if (corte.isEmpty() && !falloProgreso)
            corte = motivo;
        reply->abort();
    };
    // An exception must not cross Qt's signal dispatch: keep it and stop the transfer.
    const auto avisa = [&] {
        if (!AlProgreso || falloProgreso || reply->isFinished())
            return;
        try {
            AlProgreso(recibidos, total);
        } catch (...) {
            falloProgreso = std::current_exception();
            reply->abort();
        }
    };
    const auto guarda = [&] {
        const QByteArray parte = reply->readAll();
        if (parte.isEmpty())
            return;
        recibidos += parte.size();
        if (recibidos > Limites.BytesMaximos)
            return corta(QStringLiteral("La respuesta excede el máximo de %1 bytes").arg(Limites.BytesMaximos));
        if (Destino.write(parte) != parte.size())
            return corta(QStringLiteral("No se pudo guardar lo recibido: ") + Destino.errorString());
        avisa();
    };

    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                     [&erroresSsl](const QList<QSslError> &errores) {
                         for (const QSslError &error : errores)
                             erroresSsl << error.errorString();
                     });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant largo = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!largo.isValid())
            return;
        total = largo.toLongLong();
        if (total > Limites.BytesMaximos)
            corta(QStringLiteral("El servidor anuncia %1 bytes; el máximo es %2").arg(total).arg(Limites.BytesMaximos));
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), guarda);

    QTimer pulso;  // lets the caller see a cancel request while nothing arrives
    pulso.setInterval(200);
    QObject::connect(&pulso, &QTimer::timeout, reply.get(), avisa);
    QTimer plazo;
    plazo.setSingleShot(true);
    QObject::connect(&plazo, &QTimer::timeout, reply.get(), [&] {
        corta(QStringLiteral("La transferencia no terminó en el tiempo máximo de %1 s").arg(Limites.SegundosMaximos));
    });
    QEventLoop espera;
    QObject::connect(reply.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    if (!reply->isFinished()) {
        pulso.start();
        plazo.start(std::chrono::seconds(Limites.SegundosMaximos));
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }

    if (falloProgreso)
        std::rethrow_exception(falloProgreso);
    if (corte.isEmpty() && reply->error() == QNetworkReply::NoError)
        guarda();  // what arrived together with the end
    if (!corte.isEmpty())
        throw ENetworkError(corte);
    if (reply->error() != QNetworkReply::NoError)
        throw ENetworkError(DescribeFalla(reply.get(), erroresSsl));
    // A connection closed early is a failed transfer, never a complete file.
    if (total >= 0 && recibidos != total)
        throw ENetworkError(
            QStringLiteral("Transferencia incompleta: se recibieron %1 de %2 bytes").arg(recibidos).arg(total));
}

QString nvkWSGet(const QString &BaseAddress, const QString &Path, QString &ErrorText)
{
    ErrorText.clear();
    const QString direccion = UneDireccion(BaseAddress, Path);
    const CursorEsperaPrincipal cursor;
    QByteArray cuerpo;
    try {
        QBuffer buffer(&cuerpo);
        buffer.open(QIODevice::WriteOnly);
        DescargaHTTPS(direccion, buffer, LimitesRespuestaServicio);
    } catch (const Exception &error) {
        ErrorText = error.describe();
        WriteLog(QStringLiteral("nvkRESTws.nvkWSGet(") + direccion + QStringLiteral(") ") + ErrorText);
        if (IsDebugMode() && EsHiloPrincipal())
            MuestraTexto(QStringLiteral("nvkWSGet"), QStringLiteral("ERROR"), false,
                         direccion + QStringLiteral("\r\n\r\n") + ErrorText);
        return {};
    }
    if (cuerpo.startsWith(MarcaOrdenBytes))
        cuerpo.remove(0, MarcaOrdenBytes.size());
    if (cuerpo.isEmpty()) {
        ErrorText = QStringLiteral("Stream vacio");
        return {};
    }
    const QString texto = QString::fromUtf8(cuerpo);
    if (IsDebugMode() && EsHiloPrincipal())
        MuestraTexto(QStringLiteral("nvkWSGet"), QStringLiteral("Respuesta"), false,
                     direccion + QStringLiteral("\r\n\r\n") + texto);
    return texto;
}
