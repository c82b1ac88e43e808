// fidelos-cli biblioteca: the spot library of Config.db, the spots' own audio that the airing check
// compares with: list it, add a file as a version of a key, fill it from an Estación's spot folder by the
// files its log names, remove a version.

#include "cli/ComandoCli.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"
#include "core/ConfigLocation.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkConnection.h"
#include "verify/BibliotecaSpots.h"

#include <QCommandLineParser>
#include <QDir>
#include <QHash>

namespace {

// These names serve both to register the options and to look them up in the parser. Sharing one
// constant keeps the two from drifting apart, since QCommandLineParser finds an option only by its
// exact name.
const QString Agregar = QStringLiteral("agregar");
const QString Importar = QStringLiteral("importar");
const QString Quitar = QStringLiteral("quitar");

// Config.db of the configuration folder, brought up to this version: the library needs its table.
void AbreConfig(NvkConnection &Config)
{
    const QString ruta = ConfigLocation::preparedConfigDbPath();
    try {
        // The connection belongs to the caller, which keeps it open for the BibliotecaSpots it
        // builds next. The schema update has to follow the connection, and it has to come before
        // the first use of the library.
        ConfigEstaciones::Conecta(Config, ruta);
        ConfigEstaciones::ActualizaEsquema(&Config);
    } catch (const Exception &error) {
        // A database that cannot be opened or updated is reported as a configuration error with
        // its path, so the command ends with SalidaErrorDeUso and not as if some items had failed.
        throw EArgumentoInvalido(QStringLiteral("No se puede usar %1: %2").arg(ruta, error.message()));
    }
}

// The validity range as text, where an open end leaves its side of the dots blank. A version valid
// from 2024-03-01 with no end gives "2024-03-01..", one that only ends that day gives
// "..2024-03-01", and one with neither date gives "siempre".
QString Vigencia(const VersionSpot &Version)
{
    if (!Version.desde.isValid() && !Version.hasta.isValid())
        return QStringLiteral("siempre");
    return (Version.desde.isValid() ? Version.desde.toString(Qt::ISODate) : QString()) + QStringLiteral("..")
           + (Version.hasta.isValid() ? Version.hasta.toString(Qt::ISODate) : QString());
}

// Prints the library as tab-separated text, also when no version matches, in which case only the
// header line comes out. --estacion and --clave narrow it independently of each other.
int Lista(const QCommandLineParser &Parser)
{
    NvkConnection config;
    AbreConfig(config);
    // Without --estacion the id is -1, which stands for no particular Estación. The test is isSet
    // and not an empty value, so --estacion with an empty name goes to BuscaEstacion and is not
    // taken as a request for all.
    const int estacion = Parser.isSet(QStringLiteral("estacion"))
                             ? ReporteCli::BuscaEstacion(config, Parser.value(QStringLiteral("estacion"))).id
                             : -1;
    // The names are loaded once, so that each row finds its Estación by id without another query.
    // An id that is not in the table gives an empty cell, because QHash::value returns a default
    // QString.
    QHash<int, QString> nombres;
    for (const ConfigEstaciones::Estacion &e : ConfigEstaciones::Lista(&config))
        nombres.insert(e.id, e.nombre);
    const QString clave = Parser.value(QStringLiteral("clave")).trimmed();
    QString salida = QStringLiteral("ID\tEstacion\tClave\tVersion\tVigencia\tSHA256\tArchivo\n");
    for (const VersionSpot &v : BibliotecaSpots(&config).Lista(estacion)) {
        // The key must match whole, ignoring case: "abc1" lists the versions of "ABC1" but not
        // those of "ABC12". A blank --clave filters nothing.
        if (!clave.isEmpty() && v.clave.compare(clave, Qt::CaseInsensitive) != 0)
            continue;
        // The cells must stay in the order of the header line above, because the columns are tied
        // to their titles only by position. A negative estacionId marks a version that serves
        // every Estación.
        salida += QStringList{QString::number(v.id),
                              v.estacionId < 0 ? QStringLiteral("(todas)") : nombres.value(v.estacionId),
                              v.clave,
                              v.version,
                              Vigencia(v),
                              v.sha256,
                              v.archivo}
                      .join(QLatin1Char('\t'))
                  + QLatin1Char('\n');
    }
    SalidaCli::Resultado(salida);
    return SalidaExito;
}

// Adds one file as a version of a key. The key is checked before Config.db is opened, so a missing
// one leaves the configuration untouched.
int Agrega(const QCommandLineParser &Parser)
{
    if (Parser.value(QStringLiteral("clave")).trimmed().isEmpty())
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --clave (la clave del spot)."));
    NvkConnection config;
    AbreConfig(config);
    // Here -1 stores the version for every Estación, and Lista later shows it as "(todas)".
    const int estacion = Parser.isSet(QStringLiteral("estacion"))
                             ? ReporteCli::BuscaEstacion(config, Parser.value(QStringLiteral("estacion"))).id
                             : -1;
    const VersionSpot v =
        BibliotecaSpots(&config).Agrega(estacion, Parser.value(QStringLiteral("clave")), Parser.value(Agregar),
                                        Parser.value(QStringLiteral("version")), Parser.value(QStringLiteral("nota")));
    // The four values go in one arg() call, which replaces all the markers in a single pass. With
    // chained calls, a version name containing "%4" would be taken for a marker.
    SalidaCli::Resultado(QStringLiteral("Versión %1 de %2 agregada: \"%3\", %4\n")
                             .arg(QString::number(v.id), v.clave, v.version, QDir::toNativeSeparators(v.archivo)));
    return SalidaExito;
}

// Fills the library from the files named by the log of the period. The report is loaded first,
// because its spots tell Importa which keys and files to look for. The database is opened only
// once that load has finished, so Ctrl+C during it leaves the library as it was.
int Importa(const QCommandLineParser &Parser)
{
    // The default types must match those given to ReporteCli::Opciones when the command is
    // registered, or the help would announce a different default from the one applied.
    ReporteCli reporte(Parser, QStringLiteral("c"));
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    const QList<SpotAVerificar> registrados = reporte.Reporte().SpotsParaVerificar({}, reporte.Conexion()).spots;
    NvkConnection config;
    AbreConfig(config);
    // The Estación's id and audio folder come from the loaded report, so the versions are filed
    // under the same Estación whose log was read.
    const BibliotecaSpots::Importacion importacion =
        BibliotecaSpots(&config).Importa(reporte.Estacion().id, reporte.Estacion().rutaAudios, registrados);
    QString salida;
    for (const VersionSpot &v : importacion.agregadas)
        salida += QStringLiteral("Agregada\t%1\t%2\n").arg(v.clave, v.version);
    // A key without audio is listed but does not change the exit status, since only the entries in
    // errores do. An import that adds 3 versions and leaves 2 keys without audio still returns
    // SalidaExito when errores is empty.
    for (const QString &clave : importacion.sinAudio)
        salida += QStringLiteral("Sin audio\t%1\n").arg(clave);
    salida += QStringLiteral("%1 versiones agregadas, %2 ya estaban; %3 claves sin audio.\n")
                  .arg(importacion.agregadas.size())
                  .arg(importacion.yaEstaban)
                  .arg(importacion.sinAudio.size());
    // The result is written before the errors, and through a separate call, so what was imported
    // is reported even when some files failed.
    SalidaCli::Resultado(salida);
    for (const QString &error : importacion.errores)
        SalidaCli::Error(error);
    return importacion.errores.isEmpty() ? SalidaExito : SalidaConFallas;
}

int Quita(const QCommandLineParser &Parser)
{
    bool numero = false;
    // toLongLong leaves numero false for empty text, for text such as "12a" and for a number too
    // large for 64 bits. Without the flag all of these would turn into 0 and be passed on as an
    // ID.
    const qint64 id = Parser.value(Quitar).toLongLong(&numero);
    if (!numero)
        throw EArgumentoInvalido(
            QStringLiteral("--quitar espera el número (ID) de la versión: \"%1\".").arg(Parser.value(Quitar)));
    NvkConnection config;
    AbreConfig(config);
    // An error from the database while removing is reported as a bad argument, with the message it
    // brought. Other kinds of exception go on to the dispatcher unchanged.
    try {
        BibliotecaSpots(&config).Quita(id);
    } catch (const EDatabaseError &error) {
        throw EArgumentoInvalido(error.message());
    }
    SalidaCli::Resultado(QStringLiteral("Versión %1 quitada de la biblioteca.\n").arg(id));
    return SalidaExito;
}

// Chooses the action from the options given. Listing is what remains when there is none, so a
// plain "biblioteca" changes no version.
int Ejecuta(const QCommandLineParser &Parser)
{
    // Each option given counts as 1, so --agregar together with --quitar adds up to 2 and is
    // refused. Without this the order of the tests below would silently choose one and ignore the
    // other.
    const int acciones = int(Parser.isSet(Agregar)) + int(Parser.isSet(Importar)) + int(Parser.isSet(Quitar));
    if (acciones > 1)
        throw EArgumentoInvalido(QStringLiteral("Use sólo una de --agregar, --importar y --quitar."));
    if (Parser.isSet(Agregar))
        return Agrega(Parser);
    if (Parser.isSet(Importar))
        return Importa(Parser);
    if (Parser.isSet(Quitar))
        return Quita(Parser);
    return Lista(Parser);
}

}  // namespace

// Registers the command. porEstacion stays empty, so it has no form that runs over several
// Estaciones and no plan.
ComandoCli ComandoBiblioteca()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("biblioteca");
    comando.uso = QStringLiteral(
        "[--estacion NOMBRE] [--clave CLAVE]\n"
        "       fidelos-cli biblioteca --agregar AUDIO --clave CLAVE [--estacion NOMBRE] [--version NOMBRE] "
        "[--nota TEXTO]\n"
        "       fidelos-cli biblioteca --importar --estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD "
        "[--clave CLAVE] [--tipos c,o]\n"
        "       fidelos-cli biblioteca --quitar ID");
    comando.descripcion = QStringLiteral(
        "Maneja la biblioteca de spots: el audio propio de cada clave, en una o más versiones, con el que "
        "\"verify\" y \"constancia --verificar\" comparan lo transmitido. Sin acción lista las versiones (de la "
        "Estación y de todas con --estacion). --agregar copia el archivo a la carpeta de la biblioteca, junto a "
        "Config.db, con su huella SHA-256, como versión de la clave para la Estación (sin --estacion, para todas). "
        "--importar llena la biblioteca desde la carpeta de audios de la Estación con los archivos que su "
        "registro nombra en el periodo, y lista las claves que siguen sin audio. --quitar borra una versión.");
    // The report's options are the base because Importa builds a ReporteCli from the same parser.
    // The ones appended below belong to this command alone.
    comando.opciones = ReporteCli::Opciones(QStringLiteral("c"));
    comando.opciones.append(
        {Agregar, QStringLiteral("Agrega este archivo de audio como versión de --clave."), QStringLiteral("AUDIO")});
    comando.opciones.append({QStringLiteral("version"),
                             QStringLiteral("Nombre de la versión que se agrega (por omisión, el del archivo)."),
                             QStringLiteral("NOMBRE")});
    comando.opciones.append(
        {QStringLiteral("nota"), QStringLiteral("Nota de la versión que se agrega."), QStringLiteral("TEXTO")});
    // This option has no value name, so the parser treats it as a plain flag: the files to import
    // come from the log and not from the command line. --agregar and --quitar do take a value.
    comando.opciones.append({Importar, QStringLiteral("Importa desde la carpeta de audios de la Estación los "
                                                      "archivos que nombra su registro del periodo.")});
    comando.opciones.append({Quitar, QStringLiteral("Quita la versión con este ID."), QStringLiteral("ID")});
    comando.ejecuta = Ejecuta;
    return comando;
}
