// fidelos-cli ejecutar: runs one unit of a plan, as one task of the batch scheduler's array. Its result
// is made under a name of this process's own and renamed into place only when complete, so a task killed
// or stopped in the middle leaves no result, and a unit whose result is there already is not run again:
// a requeued or repeated task never doubles nor loses a result.

#include "cli/ComandoCli.h"
#include "cli/PlanMensual.h"
#include "cli/SalidaCli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Unidad = QStringLiteral("unidad");

void Borra(const QString &Ruta)
{
    if (QFileInfo(Ruta).isDir())
        QDir(Ruta).removeRecursively();
    else
        QFile::remove(Ruta);
}

// Keeps the reason a unit failed beside the units, for "fidelos-cli unir" to name it.
void AnotaFalla(const QString &Archivo, const QString &Motivo)
{
    SalidaCli::Error(Motivo);
    SalidaCli::GuardaResultado(Archivo, Motivo + QLatin1Char('\n'));
}

int Ejecuta(const QCommandLineParser &Parser)
{
    // The first argument is the command's name.
    if (Parser.positionalArguments().size() < 2)
        throw EArgumentoInvalido(QStringLiteral("Falta la carpeta del plan."));
    const QString carpeta = Parser.positionalArguments().at(1);
    const PlanMensual plan = PlanMensual::Lee(carpeta);
    bool numero = false;
    const int indice = Parser.value(Unidad).toInt(&numero);
    if (!numero || indice < 0 || indice >= plan.unidades.size())
        throw EArgumentoInvalido(QStringLiteral("La unidad de --unidad debe ser un número de 0 a %1: \"%2\".")
                                     .arg(plan.unidades.size() - 1)
                                     .arg(Parser.value(Unidad)));
    const PlanMensual::Tarea tarea = plan.AnalizaUnidad(indice);
    const QString resultado = PlanMensual::Resultado(carpeta, indice, tarea.extension);
    const QString falla = PlanMensual::Falla(carpeta, indice);
    if (QFileInfo::exists(resultado)) {
        SalidaCli::Linea(QStringLiteral("La %1 ya estaba hecha: %2").arg(plan.Describe(indice), resultado));
        return SalidaExito;
    }
    const QFileInfo final(resultado);
    const QString provisional = final.dir().filePath(QStringLiteral(".%1.%2.tmp%3")
                                                         .arg(final.completeBaseName())
                                                         .arg(QCoreApplication::applicationPid())
                                                         .arg(tarea.extension));
    Borra(provisional);
    SalidaCli::Linea(QStringLiteral("La %1 empieza.").arg(plan.Describe(indice)));
    int estado = SalidaErrorDeUso;
    try {
        estado = tarea.comando.porEstacion->ejecuta(*tarea.opciones, plan.unidades[indice].estacion, provisional);
    } catch (const EArgumentoInvalido &error) {
        Borra(provisional);
        AnotaFalla(falla, error.message());
        return SalidaConFallas;
    } catch (const Exception &error) {
        Borra(provisional);
        AnotaFalla(falla, error.describe());
        return SalidaConFallas;
    }
    if (estado == SalidaInterrumpida || estado == SalidaErrorDeUso) {
        Borra(provisional);
        if (estado == SalidaErrorDeUso)
            AnotaFalla(falla, QStringLiteral("No se pudo hacer la %1 (el motivo, arriba).").arg(plan.Describe(indice)));
        return estado;
    }
    // Another run of the same unit may have finished first: its result stays, this one goes.
    if (!QDir().rename(provisional, resultado)) {
        Borra(provisional);
        if (!QFileInfo::exists(resultado))
            throw EInOutError(QStringLiteral("No se pudo guardar el resultado %1").arg(resultado));
    }
    QFile::remove(falla);
    SalidaCli::Linea(QStringLiteral("La %1 está hecha: %2").arg(plan.Describe(indice), resultado));
    return estado;
}

}  // namespace

ComandoCli ComandoEjecutar()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("ejecutar");
    comando.uso = QStringLiteral("CARPETA_DEL_PLAN --unidad N");
    comando.descripcion = QStringLiteral(
        "Hace una unidad del plan que escribió \"fidelos-cli plan\": es lo que corre cada tarea del arreglo "
        "del planificador. Su resultado aparece completo o no aparece; una unidad que ya está hecha no se "
        "repite, así que una tarea repetida o reencolada no duplica ni pierde resultados. Cuando la unidad "
        "falla (por ejemplo, su servidor no responde), el motivo queda junto a las unidades y \"fidelos-cli "
        "unir\" lo muestra.");
    comando.opciones = {
        {Unidad, QStringLiteral("Número de la unidad, desde 0 ($SLURM_ARRAY_TASK_ID)."), QStringLiteral("N")},
    };
    comando.pinta = true;  // a unit may write a Constancia's PDF
    comando.argumentos = 1;
    comando.ejecuta = Ejecuta;
    return comando;
}
