/*
 * Gives update tests a local service to talk to: redirected user folders, a self-signed
 * certificate, and a child Python process that serves one folder over HTTPS. Test and server
 * exchange data through that folder, raiz_: the publishing methods write catalogues and files into
 * it, and Peticiones reads the request log from it. Redirect the folders first, then start the
 * server, because Inicia sets raiz_ and puerto_, on which publishing and Base() depend.
 */
#include "common/ServidorActualizaciones.h"

#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");

QString ScriptServidor() { return QStringLiteral(FIDELOS_HTTPS_SERVER_SCRIPT); }

bool Ejecuta(const QString &programa, const QStringList &argumentos, const QString &carpeta, QString &error)
{
    QProcess proceso;
    // Relative paths in the arguments resolve against carpeta; Crea7zConHerramienta relies on
    // this.
    proceso.setWorkingDirectory(carpeta);
    // Merged, so that what the tool prints on its error channel also reaches the error text below.
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(programa, argumentos);
    // A wait that fails covers both a program that did not start and one still running after 120
    // seconds; the latter is killed when proceso is destroyed. The exit status is checked before
    // the code because a crashed process has no meaningful exit code.
    if (!proceso.waitForFinished(120000) || proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0) {
        error = programa + QStringLiteral(": ") + proceso.errorString() + QLatin1Char(' ')
                + QString::fromLocal8Bit(proceso.readAll());
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<QTemporaryDir> UsaCarpetasDePrueba(const QString &casa)
{
    qputenv("HOME", QFile::encodeName(casa));
    // TMPDIR must be set, and its folder made, before useTemporaryAppDir: QTemporaryDir creates
    // its folder below the system temporary path and does not create missing parents.
    qputenv("TMPDIR", QFile::encodeName(casa + QStringLiteral("/tmp")));
    QDir().mkpath(casa + QStringLiteral("/tmp"));
    // An inherited value would take precedence over HOME when configuration folders are looked up.
    qunsetenv("XDG_CONFIG_HOME");
    return TestEnvironment::useTemporaryAppDir();
}

void UsaServicio(const QString &base)
{
    IniFile(AppContext::iniPath()).writeString(QStringLiteral("ACTUALIZACIONES"), QStringLiteral("URL"), base);
}

QString LogDePrueba()
{
    QString texto;
    // Files come in directory order, which is not sorted, so lines from different logs need not be
    // in time order. Without a LOGS folder the text is empty.
    QDirIterator it(AppContext::appDir() + QStringLiteral("LOGS"), {QStringLiteral("*.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        texto += QString::fromUtf8(readFile(it.next()));
    return texto;
}

Certificado CreaCertificado(const QString &carpeta, const QString &nombre, QString &error)
{
    const Certificado resultado{carpeta + QLatin1Char('/') + nombre + QStringLiteral(".crt"),
                                carpeta + QLatin1Char('/') + nombre + QStringLiteral(".key")};
    // The subjectAltName entry is what lets a client that connects by address accept the
    // certificate. -nodes leaves the key unencrypted, so the server can load it without a
    // passphrase.
    const QStringList argumentos = {QStringLiteral("req"),
                                    QStringLiteral("-x509"),
                                    QStringLiteral("-newkey"),
                                    QStringLiteral("ec"),
                                    QStringLiteral("-pkeyopt"),
                                    QStringLiteral("ec_paramgen_curve:prime256v1"),
                                    QStringLiteral("-nodes"),
                                    QStringLiteral("-days"),
                                    QStringLiteral("2"),
                                    QStringLiteral("-subj"),
                                    QStringLiteral("/CN=127.0.0.1"),
                                    QStringLiteral("-addext"),
                                    QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                    QStringLiteral("-keyout"),
                                    resultado.clave,
                                    QStringLiteral("-out"),
                                    resultado.certificado};
    if (!Ejecuta(QStringLiteral("/usr/bin/openssl"), argumentos, carpeta, error))
        return {};
    return resultado;
}

bool ConfiaEn(const QString &certificado)
{
    // The list is empty when the file is missing or holds no PEM certificate.
    const QList<QSslCertificate> certificados = QSslCertificate::fromPath(certificado);
    if (certificados.isEmpty())
        return false;
    // defaultConfiguration returns a copy, so the change counts only once it is set back. It
    // applies to connections configured afterwards and lasts for the rest of the process. A
    // self-signed certificate is its own issuer, which is why it can be added as an authority.
    QSslConfiguration configuracion = QSslConfiguration::defaultConfiguration();
    configuracion.addCaCertificates(certificados);
    QSslConfiguration::setDefaultConfiguration(configuracion);
    return true;
}

ServidorHTTPS::~ServidorHTTPS()
{
    if (proceso_.state() != QProcess::NotRunning) {
        proceso_.kill();
        // Waits for the killed child to be gone, so that QProcess is not destroyed with it still
        // running.
        proceso_.waitForFinished(10000);
    }
}

bool ServidorHTTPS::Inicia(const Certificado &certificado, const QString &raiz, QString &error)
{
    raiz_ = raiz;
    QDir().mkpath(raiz + QStringLiteral("/catalogos"));
    QDir().mkpath(raiz + QStringLiteral("/archivos"));
    // Standard output stays readable here for the port line, while the server's errors go straight
    // to the test's own error output.
    proceso_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso_.start(Python, {ScriptServidor(), QStringLiteral("--certificado"), certificado.certificado,
                            QStringLiteral("--clave"), certificado.clave, QStringLiteral("--raiz"), raiz});
    if (!proceso_.waitForStarted(30000)) {
        error = QStringLiteral("No arrancó ") + Python + QStringLiteral(": ") + proceso_.errorString();
        return false;
    }
    // The server prints its port once it listens.
    while (!proceso_.canReadLine()) {
        // A wait may end with only part of a line, so the loop goes on until a line break arrives.
        // It fails after 30 seconds of silence or when the server exits.
        if (!proceso_.waitForReadyRead(30000)) {
            error = QStringLiteral("El servidor HTTPS (%1) no informó su puerto: %2, código de salida %3")
                        .arg(ScriptServidor(), proceso_.errorString())
                        .arg(proceso_.exitCode());
            return false;
        }
    }
    const QString linea = QString::fromUtf8(proceso_.readLine()).trimmed();
    // "PUERTO 43521" gives 43521. Text that is not a number gives 0, which the next check rejects.
    puerto_ = linea.section(QLatin1Char(' '), 1).toInt();
    if (!linea.startsWith(QLatin1String("PUERTO ")) || puerto_ <= 0) {
        error = QStringLiteral("Respuesta inesperada del servidor HTTPS: ") + linea;
        return false;
    }
    return true;
}

bool ServidorHTTPS::IniciaConCertificadoNuevo(const QString &trabajo, const QString &nombre, bool confiable,
                                              const QString &raiz, QString &error)
{
    const Certificado certificado = CreaCertificado(trabajo, nombre, error);
    if (certificado.certificado.isEmpty())
        return false;
    // With confiable false the server still starts, but with a certificate this process was not
    // told to trust.
    if (confiable && !ConfiaEn(certificado.certificado)) {
        error = QStringLiteral("No se pudo confiar en ") + certificado.certificado;
        return false;
    }
    // raiz is a folder name below trabajo, so the certificate and key written to trabajo lie
    // outside the served folder.
    return Inicia(certificado, trabajo + QLatin1Char('/') + raiz, error);
}

QString ServidorHTTPS::Base() const { return QStringLiteral("https://127.0.0.1:%1/").arg(puerto_); }

QStringList ServidorHTTPS::Peticiones() const
{
    // The log is read afresh at each call. A missing file reads as empty and gives an empty list,
    // which is why OlvidaPeticiones only has to remove it.
    return QString::fromUtf8(readFile(raiz_ + QStringLiteral("/peticiones.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void ServidorHTTPS::OlvidaPeticiones() { QFile::remove(raiz_ + QStringLiteral("/peticiones.log")); }

void ServidorHTTPS::PublicaCatalogo(const QString &programa, int version, const QList<QJsonObject> &registros,
                                    bool conMarcaBOM)
{
    QJsonArray lista;
    for (const QJsonObject &registro : registros)
        lista.append(registro);
    // An empty registros still gives a valid document, with an empty "records" array.
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("records"), lista}}).toJson();
    PublicaCuerpoCatalogo(programa, version, conMarcaBOM ? QByteArrayLiteral("\xEF\xBB\xBF") + json : json);
}

void ServidorHTTPS::PublicaCuerpoCatalogo(const QString &programa, int version, const QByteArray &cuerpo)
{
    // Program FIDELOS, version 1 becomes catalogos/FIDELOS-1.json; publishing the same pair again
    // replaces it. The body is written as given, so it need not be valid JSON.
    EscribeArchivo(QStringLiteral("%1/catalogos/%2-%3.json").arg(raiz_, programa).arg(version), cuerpo);
}

QString ServidorHTTPS::PublicaArchivo(const QString &relativo, const QByteArray &contenido)
{
    EscribeArchivo(raiz_ + QStringLiteral("/archivos/") + relativo, contenido);
    return Direccion(relativo);
}

QJsonObject Registro(const QString &archivo, const QString &versionArchivo, const QString &ubicacion,
                     const QString &destino, const QString &fecha, const QString &extra, const QString &programa,
                     int version)
{
    // version is stored as a JSON number, the other fields as strings. An omitted fecha or extra
    // is present as an empty string, not left out.
    return QJsonObject{
        {QStringLiteral("programa"), programa},        {QStringLiteral("version"), version},
        {QStringLiteral("archivo"), archivo},          {QStringLiteral("versionarchivo"), versionArchivo},
        {QStringLiteral("ubicacion"), ubicacion},      {QStringLiteral("destino"), destino},
        {QStringLiteral("fechaactualizacion"), fecha}, {QStringLiteral("extra"), extra}};
}

QByteArray ContenidoConVersion(const QString &version, const QByteArray &relleno)
{
    // Put together at run time, so that the test program itself never holds a second, foreign marker.
    return relleno + QByteArray("FIDELOS-VERSION-")
           + QByteArray("MARKER{ProductName=FIDELOS;MajorVersion=1;FileVersion=") + version.toLatin1() + QByteArray("}")
           + relleno;
}

bool EscribeArchivo(const QString &ruta, const QByteArray &contenido)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a reader sees the old
    // content or the new, not half of it. If a step fails, the previous file stays.
    QSaveFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(contenido) == contenido.size() && archivo.commit();
}

bool Crea7zConHerramienta(const QString &archivo7z, const QString &carpeta, QString &error)
{
    // Packing "." from inside carpeta keeps entry names relative to it. Give archivo7z as an
    // absolute path, since a relative one would land in carpeta; an archive that already exists is
    // added to, not replaced.
    return Ejecuta(QStringLiteral("/usr/bin/7zz"),
                   {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-bd"), archivo7z, QStringLiteral(".")},
                   carpeta, error);
}
