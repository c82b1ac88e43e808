#include "clips/CarpetaDeCorte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

const QString PrefijoCarpetaDeCorte = QStringLiteral("fidelos-corte-");

namespace {

// The folder's maker, from its name (prefix, process number, "-", six random letters); 0 for any other
// name, as the folders of earlier versions had.
qint64 ProcesoQueLaHizo(const QString &nombre)
{
    static const QRegularExpression forma(
        QStringLiteral("^%1([0-9]{1,10})-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(PrefijoCarpetaDeCorte)));
    const QRegularExpressionMatch partes = forma.match(nombre);
    return partes.hasMatch() ? partes.captured(1).toLongLong() : 0;
}

bool ProcesoTerminado(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// A real folder (not a link) of the current user.
bool EsCarpetaPropia(const QString &ruta)
{
    struct stat datos {};
    return ::lstat(QFile::encodeName(ruta).constData(), &datos) == 0 && S_ISDIR(datos.st_mode)
           && datos.st_uid == ::geteuid();
}

// The name pattern of this process's cut folders, once the leftovers of dead processes are gone.
QString PlantillaTrasRetirarHuerfanas()
{
    RetiraCarpetasDeCorteHuerfanas();
    return QDir::tempPath() + QLatin1Char('/') + PrefijoCarpetaDeCorte
           + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
}

}  // namespace

CarpetaDeCorte::CarpetaDeCorte() : carpeta_(PlantillaTrasRetirarHuerfanas()) {}

void RetiraCarpetasDeCorteHuerfanas()
{
    const QDir temporal(QDir::tempPath());
    const QStringList nombres =
        temporal.entryList({PrefijoCarpetaDeCorte + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::System);
    for (const QString &nombre : nombres) {
        const qint64 pid = ProcesoQueLaHizo(nombre);
        const QString ruta = temporal.filePath(nombre);
        if (pid != 0 && ProcesoTerminado(pid) && EsCarpetaPropia(ruta))
            QDir(ruta).removeRecursively();
    }
}
