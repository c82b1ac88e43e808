/*
 * Fills two text templates that let a scheduler run each unit of a plan as its own task. The
 * scheduler hands every task its index, from 0 to the number of units less one, and the task
 * passes it on to "fidelos-cli ejecutar" as --unidad. Paths and names are quoted for the place
 * they land in: Comillas for the shell, Yaml for the Job's fields. The values go in with a single
 * call of arg(), so a "%1" inside a path is not taken for a placeholder.
 */
#include "cli/GuionesPlan.h"

#include "cli/PlanMensual.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// A word of the shell between single quotes: nothing inside is expanded; a quote ends the word, is
// written escaped and a new word begins.
QString Comillas(const QString &Texto)
{
    // The copy is needed because replace() changes the string it is called on. The text a'b
    // becomes 'a'\''b'.
    return QLatin1Char('\'') + QString(Texto).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// A YAML scalar in double quotes: JSON's string syntax is valid YAML.
QString Yaml(const QString &Texto)
{
    // QJsonDocument takes an array or an object at its top level, not a bare string. The text goes
    // in as the only element, and the first and last bytes, the brackets, are then cut off: ["x"]
    // leaves "x".
    const QByteArray arreglo = QJsonDocument(QJsonArray{Texto}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(arreglo.mid(1, arreglo.size() - 2));
}

// The job's name: the task and the month, in the letters every scheduler accepts ("fidelos-verify-2026-01").
QString NombreTrabajo(const PlanMensual &Plan)
{
    QString nombre = QStringLiteral("fidelos-") + Plan.tarea + QLatin1Char('-') + Plan.mes;
    for (QChar &c : nombre) {
        // isLetterOrNumber() accepts accented letters too, hence the extra limit to ASCII.
        // Anything else becomes a hyphen, and the lower case at the end is what Kubernetes
        // requires of an object's name.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
            c = QLatin1Char('-');
    }
    return nombre.toLower();
}

QString Descripcion(const PlanMensual &Plan)
{
    return QStringLiteral("fidelos-cli %1 de %2: %3 unidades")
        .arg(Plan.tarea, Plan.mes, QString::number(Plan.unidades.size()));
}

}  // namespace

namespace GuionesPlan {

QString Slurm(const PlanMensual &Plan, const QString &Carpeta)
{
    // Slurm replaces %a with the task's index, which gives each unit its own log. QString::arg()
    // leaves it alone because no digit follows the percent sign.
    const QString registro = Carpeta + QStringLiteral("/registro/unidad-%a.log");
    // The array's bounds are inclusive, so 31 units give 0-30, the same indexes the plan's list
    // uses; the plan needs at least one unit. With exec the program takes the shell's place, and
    // its exit status becomes the task's. The append mode keeps the earlier log when a requeued
    // task starts again.
    return QStringLiteral(
               "#!/bin/bash\n"
               "# %1. Enviar: sbatch %2\n"
               "# Al terminar: fidelos-cli unir %3\n"
               "#SBATCH --job-name=%4\n"
               "#SBATCH --array=0-%5\n"
               "#SBATCH --ntasks=1\n"
               "#SBATCH --cpus-per-task=1\n"
               "#SBATCH --requeue\n"
               "#SBATCH --open-mode=append\n"
               "#SBATCH --output=\"%6\"\n"
               "exec %7 --config %8 ejecutar %9 --unidad \"$SLURM_ARRAY_TASK_ID\"\n")
        .arg(Descripcion(Plan), Comillas(Carpeta + QStringLiteral("/fidelos.sbatch")), Comillas(Carpeta),
             NombreTrabajo(Plan), QString::number(Plan.unidades.size() - 1), registro, Comillas(Plan.programa),
             Comillas(Plan.config), Comillas(Carpeta));
}

// Paralelas goes into the Job as given; it limits how many units run at once, not how many there
// are.
QString Kubernetes(const PlanMensual &Plan, const QString &Carpeta, int Paralelas)
{
    // The shell of the container gets the paths as its arguments ($0, $1, $2), never inside its script.
    const QString guion =
        QStringLiteral("exec \"$0\" --config \"$1\" ejecutar \"$2\" --unidad \"$JOB_COMPLETION_INDEX\"");
    // With "sh -c", the words after the script become $0, $1 and $2: here the program, the
    // configuration and the plan's folder, in that order, so %8, %9 and %10 must match their use
    // in guion. The folder is also the volume's mount path. Since restartPolicy is Never, a failed
    // pod is replaced by a new one, and backoffLimit counts the failures of the whole Job; it
    // therefore grows with the units, 31 of them allowing 93.
    return QStringLiteral(
               "# %1, como Job indexado de Kubernetes: kubectl apply -f fidelos-job.yaml\n"
               "# Cada índice hace su unidad (JOB_COMPLETION_INDEX); al terminar: fidelos-cli unir %2\n"
               "# La imagen debe tener fidelos-cli; el volumen compartido debe mostrar la carpeta del plan, la de\n"
               "# configuración y las grabaciones de las Estaciones en las mismas rutas que en esta máquina.\n"
               "apiVersion: batch/v1\n"
               "kind: Job\n"
               "metadata:\n"
               "  name: %3\n"
               "spec:\n"
               "  completionMode: Indexed\n"
               "  completions: %4\n"
               "  parallelism: %5\n"
               "  backoffLimit: %6\n"
               "  template:\n"
               "    spec:\n"
               "      restartPolicy: Never\n"
               "      containers:\n"
               "        - name: fidelos\n"
               "          image: \"fidelos-cli:CAMBIAR\"\n"
               "          command: [\"/bin/sh\", \"-c\", %7, %8, %9, %10]\n"
               "          volumeMounts:\n"
               "            - name: compartido\n"
               "              mountPath: %11\n"
               "      volumes:\n"
               "        - name: compartido\n"
               "          persistentVolumeClaim:\n"
               "            claimName: \"CAMBIAR\"\n")
        .arg(Descripcion(Plan), Carpeta, NombreTrabajo(Plan), QString::number(Plan.unidades.size()),
             QString::number(Paralelas), QString::number(Plan.unidades.size() * 3), Yaml(guion), Yaml(Plan.programa),
             Yaml(Plan.config), Yaml(Carpeta), Yaml(Carpeta));
}

}  // namespace GuionesPlan
