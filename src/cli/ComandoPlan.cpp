// fidelos-cli plan: splits a month's task (verify, archivo, constancia) for every chosen Estación into
// units for a batch scheduler and writes the work list with a Slurm batch script and a Kubernetes
// Indexed Job beside it (PlanMensual, GuionesPlan).

#include "cli/ComandoCli.h"
#include "cli/Comandos.h"
#include "cli/CorridaEstaciones.h"
#include "cli/GuionesPlan.h"
#include "cli/PlanMensual.h"
#include "cli/SalidaCli.h"
#include "core/ConfigLocation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Tarea = QStringLiteral("tarea");
const QString Mes = QStringLiteral("mes");
const QString Salida = QStringLiteral("salida");

// The options a plan carries to its units, when its task takes them.
const QStringList OpcionesDeTarea = {QStringLiteral("clave"), QStringLiteral("tipos"), QStringLiteral("ventana"),
                                     QStringLiteral("verificar")};

QDate LeeMes(const QCommandLineParser &Parser)
{
    const QDate primero = QDate::fromString(Parser.value(Mes) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!primero.isValid())
        throw EArgumentoInvalido(
            QStringLiteral("Falta la opción --mes o no es válida: \"%1\" (se espera AAAA-MM).").arg(Parser.value(Mes)));
    return primero;
}

// The options of the plan's command line that go to every unit, in the task's own spelling.
QStringList OpcionesDeUnidad(const QCommandLineParser &Parser, const ComandoCli &Comando)
{
    QStringList opciones;
    for (const QString &nombre : OpcionesDeTarea) {
        if (!Parser.isSet(nombre))
            continue;
        if (!Comando.porEstacion->opcionesPermitidas.contains(nombre))
            throw EArgumentoInvalido(
                QStringLiteral("La opción --%1 no es de la tarea %2.").arg(nombre, Comando.nombre));
        opciones << QStringLiteral("--") + nombre;
        for (const QCommandLineOption &opcion : Comando.opciones) {
            if (opcion.names().contains(nombre) && !opcion.valueName().isEmpty())
                opciones << Parser.value(nombre);
        }
    }
    return opciones + Comando.porEstacion->opcionesDelPlan;
}

// A path written into the scheduler's scripts: one line, and no double quote, which a "#SBATCH" line
// cannot carry.
QString Ruta(const QString &Ruta)
{
    if (Ruta.contains(QLatin1Char('\n')) || Ruta.contains(QLatin1Char('"')))
        throw EArgumentoInvalido(
            QStringLiteral("La ruta %1 no puede ir en el guion del planificador (lleva comillas o un salto de línea).")
                .arg(Ruta));
    return Ruta;
}

int Ejecuta(const QCommandLineParser &Parser)
{
    const QString tarea = Parser.value(Tarea);
    const std::optional<ComandoCli> comando = BuscaComando(tarea);
    if (tarea.isEmpty() || !comando || !comando->porEstacion)
        throw EArgumentoInvalido(
            QStringLiteral("La tarea de --tarea debe ser verify, archivo o constancia: \"%1\".").arg(tarea));
    const QDate primero = LeeMes(Parser);
    // The voice-over gaps are measured between one audio and the next, across midnight too.
    if (comando->porEstacion->porDia && Parser.value(QStringLiteral("tipos")).contains(QLatin1Char('l')))
        throw EArgumentoInvalido(QStringLiteral("Las locuciones (tipo l) no se pueden repartir por días."));
    if (Parser.value(Salida).isEmpty())
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --salida (carpeta del plan)."));
    const QString carpeta = Ruta(QFileInfo(Parser.value(Salida)).absoluteFilePath());
    if (QFileInfo::exists(QDir(carpeta).filePath(QStringLiteral("plan.json"))))
        throw EArgumentoInvalido(
            QStringLiteral("Ya hay un plan en %1; use otra carpeta para un plan nuevo.").arg(carpeta));

    PlanMensual plan;
    plan.tarea = tarea;
    plan.mes = primero.toString(QStringLiteral("yyyy-MM"));
    plan.porMes = comando->porEstacion->porMes;
    plan.opciones = OpcionesDeUnidad(Parser, *comando);
    plan.programa = Ruta(QCoreApplication::applicationFilePath());
    plan.config = Ruta(QFileInfo(ConfigLocation::configDbPath()).absolutePath());
    const QDate ultimo = primero.addMonths(1).addDays(-1);
    for (const QString &estacion : CorridaEstaciones::Elegidas(Parser)) {
        if (!comando->porEstacion->porDia) {
            plan.unidades.append({estacion, primero, ultimo, QString()});
            continue;
        }
        for (QDate dia = primero; dia <= ultimo; dia = dia.addDays(1))
            plan.unidades.append(
                {estacion, dia, dia, dia < ultimo ? comando->porEstacion->opcionSinCierre : QString()});
    }
    plan.AnalizaUnidad(0);  // the options must be the task's before anything is written
    plan.Escribe(carpeta);
    const QString slurm = QDir(carpeta).filePath(QStringLiteral("fidelos.sbatch"));
    SalidaCli::GuardaResultado(slurm, GuionesPlan::Slurm(plan, carpeta));
    QFile::setPermissions(slurm, QFile::permissions(slurm) | QFileDevice::ExeOwner);
    SalidaCli::GuardaResultado(QDir(carpeta).filePath(QStringLiteral("fidelos-job.yaml")),
                               GuionesPlan::Kubernetes(plan, carpeta, 2));
    SalidaCli::Resultado(QStringLiteral("Plan de %1 unidades escrito en %2\n"
                                        "Enviar a Slurm: sbatch %3\n"
                                        "Al terminar: fidelos-cli unir %2\n")
                             .arg(QString::number(plan.unidades.size()), carpeta, slurm));
    return SalidaExito;
}

}  // namespace

ComandoCli ComandoPlan()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("plan");
    comando.uso = QStringLiteral(
        "--tarea verify|archivo|constancia --mes AAAA-MM (--todas | --estacion NOMBRE ...) --salida CARPETA "
        "[--clave CLAVE] [--tipos c,o] [--ventana SEGUNDOS] [--verificar]");
    comando.descripcion = QStringLiteral(
        "Reparte la tarea de un mes en unidades para un planificador de trabajos: una por Estación y día (una por "
        "Estación para la constancia). Escribe en la carpeta la lista de trabajo (plan.json), un guion de Slurm "
        "(fidelos.sbatch, un arreglo de tareas en el que cada una corre \"fidelos-cli ejecutar CARPETA --unidad "
        "N\") y el mismo trabajo como Job indexado de Kubernetes (fidelos-job.yaml). La carpeta del plan, la "
        "de configuración y las grabaciones deben verse en las mismas rutas desde cada nodo. Al terminar, "
        "\"fidelos-cli unir CARPETA\" junta los resultados del mes.");
    comando.opciones = {
        {Tarea, QStringLiteral("La tarea: verify, archivo o constancia."), QStringLiteral("TAREA")},
        {Mes, QStringLiteral("El mes."), QStringLiteral("AAAA-MM")},
        {QStringLiteral("estacion"), QStringLiteral("Una Estación, como aparece en Config.db (puede repetirse)."),
         QStringLiteral("NOMBRE")},
        {QStringLiteral("todas"), QStringLiteral("Todas las Estaciones de Config.db.")},
        {Salida, QStringLiteral("Carpeta del plan (se crea si no existe; no debe tener ya un plan)."),
         QStringLiteral("CARPETA")},
        {QStringLiteral("clave"), QStringLiteral("Sólo los audios con esta clave."), QStringLiteral("CLAVE")},
        {QStringLiteral("tipos"), QStringLiteral("Tipos de audio, como en la tarea (c, o, l)."),
         QStringLiteral("TIPOS")},
        {QStringLiteral("ventana"), QStringLiteral("verify: segundos que se buscan antes y después de cada spot."),
         QStringLiteral("SEGUNDOS")},
        {QStringLiteral("verificar"), QStringLiteral("constancia: verifica al aire cada spot.")},
    };
    comando.ejecuta = Ejecuta;
    return comando;
}
