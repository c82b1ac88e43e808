/*
 * Keeps a month's work, split into units, in a JSON file, and turns a unit back into a command
 * line. Escribe prepares the folder and saves the plan; Lee restores it, and the unit's position
 * in the list is from then on its identity. Argumentos rebuilds the options for one index and
 * AnalizaUnidad parses them as the command itself would. The paths of a unit's result and failure
 * files come from the same index, so separate processes agree on them without sharing anything but
 * the folder.
 */
#include "cli/PlanMensual.h"

#include "cli/Comandos.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString Archivo = QStringLiteral("plan.json");
// Used both to write and to read the dates of the plan, so a change here makes plans already
// written unreadable.
const QString Fecha = QStringLiteral("yyyy-MM-dd");

QJsonArray Arreglo(const QStringList &Textos)
{
    QJsonArray arreglo;
    for (const QString &texto : Textos)
        arreglo.append(texto);
    return arreglo;
}

QStringList Textos(const QJsonArray &Arreglo)
{
    QStringList textos;
    for (const QJsonValue &valor : Arreglo)
        textos << valor.toString();
    return textos;
}

// Pads the index to four digits, 7 giving "0007", so that names sort in the units' order up to
// 9999. Larger indexes are simply longer.
QString Nombre(int Indice) { return QStringLiteral("%1").arg(Indice, 4, 10, QLatin1Char('0')); }

}  // namespace

// Throws EArgumentoInvalido for a file that cannot be opened, is not JSON, names no task or has a
// unit with a bad date. Other missing fields come back empty or false.
PlanMensual PlanMensual::Lee(const QString &Carpeta)
{
    const QString ruta = QDir(Carpeta).filePath(Archivo);
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EArgumentoInvalido(QStringLiteral("No se puede leer el plan %1: %2").arg(ruta, archivo.errorString()));
    QJsonParseError error;
    // On a parse error the document is empty and object() gives an empty object, so the value can
    // be read before the error is tested.
    const QJsonObject objeto = QJsonDocument::fromJson(archivo.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError || objeto.value(QStringLiteral("tarea")).toString().isEmpty())
        throw EArgumentoInvalido(QStringLiteral("El plan %1 no es válido.").arg(ruta));
    PlanMensual plan;
    plan.tarea = objeto.value(QStringLiteral("tarea")).toString();
    plan.mes = objeto.value(QStringLiteral("mes")).toString();
    plan.porMes = objeto.value(QStringLiteral("porMes")).toBool();
    plan.opciones = Textos(objeto.value(QStringLiteral("opciones")).toArray());
    plan.programa = objeto.value(QStringLiteral("programa")).toString();
    plan.config = objeto.value(QStringLiteral("config")).toString();
    for (const QJsonValue &valor : objeto.value(QStringLiteral("unidades")).toArray()) {
        const QJsonObject unidad = valor.toObject();
        // The values follow the order of Unidad's members: station, first day, last day, extra
        // option.
        plan.unidades.append({unidad.value(QStringLiteral("estacion")).toString(),
                              QDate::fromString(unidad.value(QStringLiteral("desde")).toString(), Fecha),
                              QDate::fromString(unidad.value(QStringLiteral("hasta")).toString(), Fecha),
                              unidad.value(QStringLiteral("sinCierre")).toString()});
        // fromString() gives an invalid date for missing or malformed text; stopping here keeps
        // such a date from reaching a command line.
        if (!plan.unidades.constLast().desde.isValid() || !plan.unidades.constLast().hasta.isValid())
            throw EArgumentoInvalido(QStringLiteral("El plan %1 no es válido.").arg(ruta));
    }
    return plan;
}

void PlanMensual::Escribe(const QString &Carpeta) const
{
    const QDir carpeta(Carpeta);
    // mkpath() also makes the plan's folder itself when it is missing. This has to come before the
    // file is saved, since QSaveFile does not create folders.
    if (!carpeta.mkpath(QStringLiteral("unidades")) || !carpeta.mkpath(QStringLiteral("registro")))
        throw EInOutError(QStringLiteral("No se pudieron crear las carpetas del plan en %1").arg(Carpeta));
    QJsonArray lista;
    for (const Unidad &unidad : unidades)
        lista.append(QJsonObject{{QStringLiteral("estacion"), unidad.estacion},
                                 {QStringLiteral("desde"), unidad.desde.toString(Fecha)},
                                 {QStringLiteral("hasta"), unidad.hasta.toString(Fecha)},
                                 {QStringLiteral("sinCierre"), unidad.opcionSinCierre}});
    const QJsonObject objeto{{QStringLiteral("tarea"), tarea},       {QStringLiteral("mes"), mes},
                             {QStringLiteral("porMes"), porMes},     {QStringLiteral("opciones"), Arreglo(opciones)},
                             {QStringLiteral("programa"), programa}, {QStringLiteral("config"), config},
                             {QStringLiteral("unidades"), lista}};
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier plan.json as it was and a reader does not meet half a plan.
    QSaveFile archivo(carpeta.filePath(Archivo));
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(QJsonDocument(objeto).toJson()) < 0 || !archivo.commit())
        throw EInOutError(
            QStringLiteral("No se pudo escribir %1: %2").arg(carpeta.filePath(Archivo), archivo.errorString()));
}

// Indice must be from 0 to the number of units less one, as at() requires. The program's name
// comes first because QCommandLineParser skips the first argument.
QStringList PlanMensual::Argumentos(int Indice) const
{
    const Unidad &unidad = unidades.at(Indice);
    QStringList argumentos{QStringLiteral("fidelos-cli"), tarea, QStringLiteral("--estacion"), unidad.estacion};
    // A plan by month passes --mes and leaves the unit's own dates out; otherwise a unit of one
    // day repeats it, as in --desde 2026-01-05 --hasta 2026-01-05.
    if (porMes)
        argumentos << QStringLiteral("--mes") << mes;
    else
        argumentos << QStringLiteral("--desde") << unidad.desde.toString(Fecha) << QStringLiteral("--hasta")
                   << unidad.hasta.toString(Fecha);
    // The plan's shared options go to every unit; opcionSinCierre belongs to one unit and is added
    // only when it is not empty.
    argumentos += opciones;
    if (!unidad.opcionSinCierre.isEmpty())
        argumentos << unidad.opcionSinCierre;
    return argumentos;
}

// The task's name comes from a file, so it is checked again here: it must be a known command and
// one that can be divided by station.
PlanMensual::Tarea PlanMensual::AnalizaUnidad(int Indice) const
{
    std::optional<ComandoCli> comando = BuscaComando(tarea);
    if (!comando || !comando->porEstacion)
        throw EArgumentoInvalido(
            QStringLiteral("La tarea \"%1\" no se puede repartir por Estación (use verify, archivo o constancia).")
                .arg(tarea));
    // The parser is held by pointer because QCommandLineParser cannot be copied or moved, while
    // the result has to be returned.
    Tarea resultado{*comando, std::make_unique<QCommandLineParser>(), QString()};
    const QString invalido = AnalizaOpciones(*resultado.opciones, resultado.comando, Argumentos(Indice));
    if (!invalido.isEmpty())
        throw EArgumentoInvalido(invalido);
    // The extension depends on the options, so it can be asked for only after they have been
    // parsed without error.
    resultado.extension = resultado.comando.porEstacion->extensionDe(*resultado.opciones);
    return resultado;
}

// Extension must bring its own dot, as none is added: index 7 with ".csv" gives unidades/0007.csv.
QString PlanMensual::Resultado(const QString &Carpeta, int Indice, const QString &Extension)
{
    return QDir(Carpeta).filePath(QStringLiteral("unidades/") + Nombre(Indice) + Extension);
}

// Has the same stem as the unit's result, so the two lie side by side and can be matched by index.
QString PlanMensual::Falla(const QString &Carpeta, int Indice)
{
    return QDir(Carpeta).filePath(QStringLiteral("unidades/") + Nombre(Indice) + QStringLiteral(".falla"));
}

QString PlanMensual::Describe(int Indice) const
{
    const Unidad &unidad = unidades.at(Indice);
    const QString dias = unidad.desde == unidad.hasta
                             ? unidad.desde.toString(Fecha)
                             : unidad.desde.toString(Fecha) + QStringLiteral(" a ") + unidad.hasta.toString(Fecha);
    // The first arg() fills %1 and the second fills %2 and %3 together, so a percent sign in the
    // station's name is not replaced by the dates.
    return QStringLiteral("unidad %1 (%2, %3)").arg(Indice).arg(unidad.estacion, dias);
}
