// fidelos-cli unir: merges the results of a plan's units into the month's results, one per Estación and
// named as the one-machine run over several Estaciones names them (CorridaEstaciones), with the same
// bytes in the same order: each Estación's units in the order of their days. An Estación with a unit
// missing gets no result; each missing unit is named with the reason it failed.

#include "cli/ComandoCli.h"
#include "cli/CorridaEstaciones.h"
#include "cli/PlanMensual.h"
#include "cli/SalidaCli.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray LeeArchivo(const QString &Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer %1: %2").arg(Ruta, archivo.errorString()));
    return archivo.readAll();
}

// The tree of the folder Origen (a Constancia's own folder with its clips, say) copied into the folder
// Destino, which is made anew: the copy is made beside it and takes its name at the end.
void CopiaCarpeta(const QString &Origen, const QString &Destino)
{
    const QString provisional = Destino + QStringLiteral(".tmp");
    QDir(provisional).removeRecursively();
    if (!QDir().mkpath(provisional))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta %1").arg(provisional));
    QDirIterator contenido(Origen, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDirIterator::Subdirectories);
    while (contenido.hasNext()) {
        const QFileInfo archivo(contenido.next());
        const QString copia = QDir(provisional).filePath(QDir(Origen).relativeFilePath(archivo.absoluteFilePath()));
        const bool copiado =
            archivo.isDir() ? QDir().mkpath(copia)
                            : QDir().mkpath(QFileInfo(copia).path()) && QFile::copy(archivo.absoluteFilePath(), copia);
        if (!copiado)
            throw EInOutError(QStringLiteral("No se pudo copiar %1").arg(archivo.absoluteFilePath()));
    }
    QDir(Destino).removeRecursively();
    if (!QDir().rename(provisional, Destino))
        throw EInOutError(QStringLiteral("No se pudo guardar %1").arg(Destino));
}

int Ejecuta(const QCommandLineParser &Parser)
{
    // The first argument is the command's name.
    if (Parser.positionalArguments().size() < 2)
        throw EArgumentoInvalido(QStringLiteral("Falta la carpeta del plan."));
    const QString carpeta = Parser.positionalArguments().at(1);
    const PlanMensual plan = PlanMensual::Lee(carpeta);
    if (plan.unidades.isEmpty())
        throw EArgumentoInvalido(QStringLiteral("El plan de %1 no tiene unidades.").arg(carpeta));
    const QString extension = plan.AnalizaUnidad(0).extension;
    const QDir resultados(QDir(carpeta).filePath(QStringLiteral("resultados")));
    if (!QDir().mkpath(resultados.path()))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta %1").arg(resultados.path()));

    QStringList faltantes;
    int estaciones = 0;
    int completas = 0;
    for (int primera = 0; primera < plan.unidades.size();) {
        const QString estacion = plan.unidades[primera].estacion;
        int fin = primera;
        while (fin < plan.unidades.size() && plan.unidades[fin].estacion == estacion)
            ++fin;
        ++estaciones;
        QStringList faltanAqui;
        for (int i = primera; i < fin; ++i) {
            if (QFileInfo::exists(PlanMensual::Resultado(carpeta, i, extension)))
                continue;
            const QString falla = PlanMensual::Falla(carpeta, i);
            faltanAqui << QStringLiteral("  %1: %2")
                              .arg(plan.Describe(i), QFileInfo::exists(falla)
                                                         ? QString::fromUtf8(LeeArchivo(falla)).trimmed()
                                                         : QStringLiteral("no se ha hecho (o sigue en curso)"));
        }
        const QString destino = resultados.filePath(CorridaEstaciones::ResultadoDe(estacion, extension));
        if (!faltanAqui.isEmpty()) {
            faltantes += faltanAqui;
        } else if (extension.isEmpty()) {
            CopiaCarpeta(PlanMensual::Resultado(carpeta, primera, extension), destino);
            ++completas;
        } else {
            QByteArray unidos;
            for (int i = primera; i < fin; ++i)
                unidos += LeeArchivo(PlanMensual::Resultado(carpeta, i, extension));
            SalidaCli::GuardaBytes(destino, unidos);
            ++completas;
        }
        primera = fin;
    }
    SalidaCli::Resultado(QStringLiteral("Resultados de %1 de %2 Estaciones en %3\n")
                             .arg(completas)
                             .arg(estaciones)
                             .arg(resultados.absolutePath()));
    if (faltantes.isEmpty())
        return SalidaExito;
    SalidaCli::Linea(QStringLiteral("Faltan %1 de %2 unidades; sus Estaciones no tienen resultado:\n")
                         .arg(faltantes.size())
                         .arg(plan.unidades.size())
                     + faltantes.join(QLatin1Char('\n')));
    return SalidaConFallas;
}

}  // namespace

ComandoCli ComandoUnir()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("unir");
    comando.uso = QStringLiteral("CARPETA_DEL_PLAN");
    comando.descripcion = QStringLiteral(
        "Une los resultados de las unidades de un plan en los resultados del mes, uno por Estación en la carpeta "
        "resultados del plan: los mismos archivos, byte por byte, que la misma tarea con --todas en una sola "
        "máquina. Una Estación a la que le falta una unidad queda sin resultado; cada unidad que falta se nombra "
        "con el motivo de su falla, y el estado de salida es entonces 1.");
    comando.argumentos = 1;
    comando.ejecuta = Ejecuta;
    return comando;
}
