#pragma once
// The HTTPS client of the update service: plain GET requests whose body is returned as text or bytes.
// Only https:// addresses are accepted; the server's certificate and host name are always verified and
// the connection uses TLS 1.2 or newer.

#include "platform/Errors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// A request that could not be made or did not succeed (refused address, network, TLS or HTTP status).
FIDELOS_ERROR_CLASS(ENetworkError, Exception)

// BaseAddress and Path joined by exactly one "/".
QString UneDireccion(const QString &BaseAddress, const QString &Path);

// Receives the bytes received so far and the expected total (-1 while unknown). It is also called a few
// times a second while nothing arrives, so that it can notice a cancel request; an exception it throws
// ends the transfer and reaches the caller of DescargaHTTPS.
using AlProgresoDescarga = std::function<void(qint64 Recibidos, qint64 Total)>;

// Bounds of one transfer. A body that is (or is announced as) larger than BytesMaximos, a transfer that
// lasts longer than SegundosMaximos in all, or one that receives nothing for a minute is abandoned.
struct LimitesTransferencia {
    qint64 BytesMaximos;
    int SegundosMaximos;
};

// GETs Address and writes the body to Destino (open for writing) as it arrives, so that memory stays
// small whatever the size. Runs a local event loop until the reply is complete. Throws ENetworkError on
// any failure: an address that is not https://, a network or TLS error, an HTTP status other than
// success, a body shorter than announced, or a limit passed. Destino may then hold part of the body.
void DescargaHTTPS(const QString &Address, QIODevice &Destino, const LimitesTransferencia &Limites,
                   const AlProgresoDescarga &AlProgreso = {});

// What nvkWSGet accepts of a service: a few megabytes within a few seconds.
extern const LimitesTransferencia LimitesRespuestaServicio;

// Fetches Path below BaseAddress and returns the body as text (a leading UTF-8 byte-order mark removed).
// A service answer is small and quick: more than LimitesRespuestaServicio allows is a failure, so that a
// hostile or stalled service cannot eat memory or hold up the caller (the program's close) for long.
// On failure the result is empty, ErrorText is "class: message" and the failure is logged; an empty body
// gives an empty result with ErrorText "Stream vacio". In debug mode, on the main thread, the response or
// the error is shown in the text viewer. Wait cursor while the request runs on the main thread.
QString nvkWSGet(const QString &BaseAddress, const QString &Path, QString &ErrorText);
