/*
 * Yields the station's opened certificate, going through the settings and the password box before
 * the key is touched.
 */
#include "constancia/PideCertificado.h"

#include "constancia/CertificadoEstacion.h"
#include "platform/Prompts.h"

std::optional<std::unique_ptr<CertificadoEstacion>> PideCertificado()
{
    // Callers test the optional first and the pointer next: an optional with a value may hold
    // null.
    if (!CertificadoEstacion::HayConfigurado())
        return std::unique_ptr<CertificadoEstacion>();
    QString contrasena;
    if (!Prompts::handler().askPassword(QStringLiteral("Firma de la constancia"),
                                        QStringLiteral("Contraseña de la llave del certificado de la estación:"),
                                        contrasena))
        return std::nullopt;
    return CertificadoEstacion::Configurado(contrasena);
}
