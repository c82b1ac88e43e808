#pragma once
// The HTTPS client of the update service: plain GET requests whose body is returned as text or bytes.
// Only https:// addresses are accepted; the server's certificate and host name are always verified and
// the connection uses TLS 1.2 or newer.

#include "platform/Errors.h"

#include <QByteArray>
#include <QString>
#include <functional>

// A request that could not be made or did not succeed (refused address, network, TLS or HTTP status).
FIDELOS_ERROR_CLASS(ENetworkError, Exception)

// BaseAddress and Path joined by exactly one "/".
QString UneDireccion(const QString &BaseAddress, const QString &Path);

// Receives the bytes received so far and the expected total (-1 while unknown).
using AlProgresoDescarga = std::function<void(qint64 Recibidos, qint64 Total)>;

// GETs Address and returns the body. Runs a local event loop until the reply is complete. Throws
// ENetworkError on any failure (an address that is not https://, a network or TLS error, an HTTP status
// other than success).
QByteArray DescargaHTTPS(const QString &Address, const AlProgresoDescarga &AlProgreso = {});

// Fetches Path below BaseAddress and returns the body as text (a leading UTF-8 byte-order mark removed).
// On failure the result is empty, ErrorText is "class: message" and the failure is logged; an empty body
// gives an empty result with ErrorText "Stream vacio". In debug mode, on the main thread, the response or
// the error is shown in the text viewer. Wait cursor while the request runs on the main thread.
QString nvkWSGet(const QString &BaseAddress, const QString &Path, QString &ErrorText);
