#include "updates/nvkRESTws.h"

#include "core/CursorEspera.h"
#include "core/NvkStrings.h"
#include "platform/MainThread.h"
#include "support/nvkDebugUtils.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QUrl>

#include <exception>
#include <memory>

namespace {

const QByteArray AgenteUsuario =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; rv:42.0) Gecko/20100101 Firefox/42.0");
// A transfer that receives nothing for this long is abandoned, so a silent server cannot hang the close.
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
    const QVariant estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (estado.isValid()) {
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

}  // namespace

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

QByteArray DescargaHTTPS(const QString &Address, const AlProgresoDescarga &AlProgreso)
{
    const QUrl url = DireccionHTTPS(Address);
    if (!QSslSocket::supportsSsl())
        throw ENetworkError(QStringLiteral("No hay soporte de TLS disponible"));

    QNetworkAccessManager cliente;
    std::unique_ptr<QNetworkReply> reply(cliente.get(PeticionSegura(url)));
    QStringList erroresSsl;
    std::exception_ptr falloProgreso;
    QEventLoop espera;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [&erroresSsl](const QList<QSslError> &errores) {
        for (const QSslError &error : errores)
            erroresSsl << error.errorString();
    });
    if (AlProgreso) {
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                         [&AlProgreso, &falloProgreso, &reply](qint64 recibidos, qint64 total) {
                             // An exception must not cross Qt's signal dispatch: keep it and stop the transfer.
                             try {
                                 AlProgreso(recibidos, total);
                             } catch (...) {
                                 falloProgreso = std::current_exception();
                                 reply->abort();
                             }
                         });
    }
    QObject::connect(reply.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    if (!reply->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);

    if (falloProgreso)
        std::rethrow_exception(falloProgreso);
    if (reply->error() != QNetworkReply::NoError)
        throw ENetworkError(DescribeFalla(reply.get(), erroresSsl));
    return reply->readAll();
}

QString nvkWSGet(const QString &BaseAddress, const QString &Path, QString &ErrorText)
{
    ErrorText.clear();
    const QString direccion = UneDireccion(BaseAddress, Path);
    const CursorEsperaPrincipal cursor;
    QByteArray cuerpo;
    try {
        cuerpo = DescargaHTTPS(direccion);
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
