/*
 * Prepares a configuration folder for the command-line program and runs that program as a child
 * process. PreparaCarpeta comes first: it points this process's application folder at the given
 * one, then writes the database and the server settings there. Ejecuta does not pass that folder
 * on, so the caller names it in the arguments.
 */
#include "CliFixture.h"

#include "common/TestEnvironment.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "core/NvkStrings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace CliFixture {

QString Programa() { return QCoreApplication::applicationDirPath() + QStringLiteral("/fidelos-cli"); }

void PreparaCarpeta(const QString &Carpeta, const QString &Nombre, const QString &CabinaIP, const QString &RutaGrabex)
{
    AppContext::setAppDir(Carpeta);
    AppContext::setExeBaseName(QStringLiteral("fidelos"));
    // Joined without a slash, so appDir() has to end in one.
    const QString config = AppContext::appDir() + QStringLiteral("Config.db");
    // QFile::copy does not overwrite, so a second call on the same folder needs the old file gone.
    QFile::remove(config);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Config.db"), config))
        qFatal("cannot copy Config.db");
    // The copy takes over the source's permissions; the INSERT below needs write access.
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        NvkConnection db;
        db.setProtocol(QStringLiteral("sqlite-3"));
        db.setDatabase(config);
        db.connect();
        EjecutaSQL(&db, QStringLiteral("INSERT INTO Estaciones (Nombre, CabinaIP, RutaGrabex) VALUES (%1, %2, %3)")
                            .arg(CadenaSQL(Nombre), CadenaSQL(CabinaIP), CadenaSQL(RutaGrabex)));
    }
    const TestEnvironment::MySqlServer server = TestEnvironment::mysqlServer();
    if (server.available())
        TestEnvironment::writeMySqlSettings(server);
}

Salida Ejecuta(const QStringList &Argumentos, const QString &CarpetaDeTrabajo, const QString &Ejecutable,
               const QProcessEnvironment &Entorno)
{
    QProcessEnvironment sinPantalla = Entorno;
    for (const QString &variable :
         {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        sinPantalla.remove(variable);
    QProcess proceso;
    proceso.setProgram(Ejecutable);
    proceso.setArguments(Argumentos);
    proceso.setProcessEnvironment(sinPantalla);
    if (!CarpetaDeTrabajo.isEmpty())
        proceso.setWorkingDirectory(CarpetaDeTrabajo);
    proceso.start();
    Salida salida;
    // A failed start or five minutes without an end returns the default Salida, with codigo -1. A
    // crash also gives -1, but keeps its output.
    if (!proceso.waitForStarted() || !proceso.waitForFinished(300000))
        return salida;
    salida.codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    salida.stdoutBytes = proceso.readAllStandardOutput();
    salida.stdoutText = QString::fromUtf8(salida.stdoutBytes);
    salida.stderrText = QString::fromUtf8(proceso.readAllStandardError());
    return salida;
}

}  // namespace CliFixture
