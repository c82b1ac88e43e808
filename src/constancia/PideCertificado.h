#pragma once
// The station's certificate for a Constancia made in the program's windows: the password of its key is
// asked in a password box each time and kept only while the key is opened.

#include <memory>
#include <optional>

class CertificadoEstacion;

// Nothing inside when the settings name no certificate (the Constancia goes unsigned); nullopt when the
// user cancels the password box. ECertificadoInvalido when it cannot be used (wrong password, expired...).
std::optional<std::unique_ptr<CertificadoEstacion>> PideCertificado();
