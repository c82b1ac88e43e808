/*
 * Obtains the password for the station's certificate and opens the certificate with it.
 * Certificado calls Lee only when a certificate is configured, and Lee prefers the file of the
 * option over the environment variable. Problems with either the password file or the certificate
 * reach the caller as EArgumentoInvalido.
 */
#include "cli/ContrasenaCli.h"

#include "cli/ComandoCli.h"
#include "constancia/CertificadoEstacion.h"

#include <QCommandLineParser>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kOpcion = QStringLiteral("contrasena-archivo");

}  // namespace

namespace ContrasenaCli {

QCommandLineOption Opcion()
{
    return {kOpcion,
            QStringLiteral("Archivo con la contraseña del certificado de la estación (la primera línea). Solo su dueño "
                           "debe poder leerlo (chmod 600). También puede darse en la variable de entorno %1.")
                .arg(QLatin1String(kVariable)),
            QStringLiteral("ARCHIVO")};
}

QString Lee(const QCommandLineParser &Parser)
{
    if (!Parser.isSet(kOpcion))
        return qEnvironmentVariable(kVariable);
    const QString ruta = Parser.value(kOpcion);
    // Opened first and judged by what was opened, so the file cannot be swapped between the two.
    const int descriptor = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Covers a missing or unreadable file and also a symbolic link as the last part of the path,
    // which O_NOFOLLOW rejects.
    if (descriptor < 0)
        throw EArgumentoInvalido(QStringLiteral("No se pudo abrir el archivo de la contraseña %1.").arg(ruta));
    QFile archivo;
    // Once this succeeds the QFile closes the descriptor, also when a check below throws; if it
    // fails, the descriptor must be closed by hand.
    if (!archivo.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw EArgumentoInvalido(QStringLiteral("No se pudo leer el archivo de la contraseña %1.").arg(ruta));
    }
    struct stat estado {};
    if (::fstat(descriptor, &estado) != 0 || !S_ISREG(estado.st_mode) || estado.st_uid != ::geteuid())
        throw EArgumentoInvalido(
            QStringLiteral("El archivo de la contraseña %1 debe ser un archivo común de este usuario.").arg(ruta));
    // Any permission bit for group or others is refused: 0640 & 077 leaves 040, while 0600 and
    // 0400 leave 0.
    if ((estado.st_mode & 077) != 0)
        throw EArgumentoInvalido(QStringLiteral("Otros usuarios pueden leer el archivo de la contraseña %1 (permisos "
                                                "%2); déjelo solo para su dueño: chmod 600 %1")
                                     .arg(ruta, QString::number(estado.st_mode & 0777, 8)));
    // Only line ends are removed, so "clave\r\n" gives "clave"; blanks are kept as part of the
    // password.
    QByteArray linea = archivo.readLine();
    while (linea.endsWith('\n') || linea.endsWith('\r'))
        linea.chop(1);
    return QString::fromUtf8(linea);
}

std::unique_ptr<CertificadoEstacion> Certificado(const QCommandLineParser &Parser)
{
    if (!CertificadoEstacion::HayConfigurado())
        return nullptr;
    try {
        return CertificadoEstacion::Configurado(Lee(Parser));
    } catch (const ECertificadoInvalido &error) {
        throw EArgumentoInvalido(error.message());
    }
}

}  // namespace ContrasenaCli
