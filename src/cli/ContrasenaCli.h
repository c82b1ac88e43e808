#pragma once
// The station's certificate for a command that signs, opened with a password that never appears on the
// command line: read from a file only its owner can read (--contrasena-archivo) or from the environment
// variable FIDELOS_CONTRASENA_CERTIFICADO; without either, the key is tried without a password.

#include <QCommandLineOption>
#include <memory>

class CertificadoEstacion;
class QCommandLineParser;

namespace ContrasenaCli {

inline constexpr char kVariable[] = "FIDELOS_CONTRASENA_CERTIFICADO";

QCommandLineOption Opcion();

// The password the command line gives. EArgumentoInvalido when its file cannot be read, is not a plain
// file of the user, or others may read it.
QString Lee(const QCommandLineParser &Parser);

// The configured certificate, opened and valid now; none when none is configured. EArgumentoInvalido
// when it cannot be used (wrong password, expired, ...): nothing is done then.
std::unique_ptr<CertificadoEstacion> Certificado(const QCommandLineParser &Parser);

}  // namespace ContrasenaCli
