/*
 * Turns the update service's catalogue into installed files. ArchivosPorActualizar downloads and
 * parses the catalogue and keeps the entries RequiereActualizacion finds outdated; InstalaArchivo
 * then checks, downloads and copies one of them. The TArchivoActualizacion record carries the
 * state between the two: the first step resolves Destino to a plain path, which the second relies
 * on, and the second puts the path of the downloaded copy in Ubicacion and its failures in
 * Errores. Query errors come back as text, installation errors in the record, and several of the
 * helpers in between report by throwing.
 */
#include "updates/nvkActualizaciones.h"

#include "core/CursorEspera.h"
#include "core/NvkProgress.h"
#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/UserInterfaceThread.h"
#include "updates/nvkRESTws.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace {

const QString MarcaCarpetaPrograma = QStringLiteral("%EXE_DIR%");
const QString MarcaAccesoDirecto = QStringLiteral("%CREAR_SHORTCUT%");
const QString CarpetaRespaldos = QStringLiteral("Versiones_Anteriores");

QString ConDiagonal(const QString &carpeta)
{
    // The final slash makes prefix tests stop at a folder boundary: "/opt/app/" is no prefix of
    // "/opt/app2/x", whereas "/opt/app" would be.
    return carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

QString Entrecomillado(const QString &texto) { return QLatin1Char('"') + texto + QLatin1Char('"'); }

// --- catalogue ----------------------------------------------------------------------------------------

QJsonValue Miembro(const QJsonObject &registro, const QString &nombre)
{
    const auto it = registro.constFind(nombre);
    if (it == registro.constEnd())
        throw EConvertError(QStringLiteral("Falta el campo \"%1\" en un registro").arg(nombre));
    return it.value();
}

// A text member; null reads as empty, a number as its JSON text.
QString Texto(const QJsonObject &registro, const QString &nombre)
{
    const QJsonValue valor = Miembro(registro, nombre);
    if (valor.isString())
        return valor.toString();
    if (valor.isNull())
        return QString();
    if (valor.isDouble())
        return QString::number(valor.toDouble(), 'g', 17);
    throw EConvertError(QStringLiteral("El campo \"%1\" no es un texto").arg(nombre));
}

int Entero(const QJsonObject &registro, const QString &nombre)
{
    const QJsonValue valor = Miembro(registro, nombre);
    if (valor.isDouble()) {
        const double numero = valor.toDouble();
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined. 5 and 5.0 pass, 5.5 ends in the error below; a text has to be a plain
        // integer, so " 5 " passes and "5.0" does not.
        if (numero == std::floor(numero) && numero >= INT_MIN && numero <= INT_MAX)
            return int(numero);
    } else if (valor.isString()) {
        bool valido = false;
        const int numero = valor.toString().trimmed().toInt(&valido);
        if (valido)
            return numero;
    }
    throw EConvertError(QStringLiteral("El campo \"%1\" no es un número entero").arg(nombre));
}

// Year from characters 1-4, month from 6-7, day from 9-10, whatever stands between them; a null moment
// when they are not numbers or not a valid date (a day-first text is therefore no date).
QDateTime FechaPorPosicion(const QString &texto)
{
    const QString anio = texto.mid(0, 4);
    const QString mes = texto.mid(5, 2);
    const QString dia = texto.mid(8, 2);
    if (!SoloDigitos(anio) || !SoloDigitos(mes) || !SoloDigitos(dia))
        return {};
    // Parts missing from a short text are empty; if they got this far they would read as 0, which
    // QDate rejects. A day-first "dd/mm/yyyy" fails earlier, because its first four characters
    // include the slash.
    const QDate fecha(anio.toInt(), mes.toInt(), dia.toInt());
    // The time of day is dropped. A file modified locally at 09:00 on the publication day is thus
    // later than the published midnight and does not count as outdated when the dates decide.
    return fecha.isValid() ? AppContext::wallClock(fecha, QTime(0, 0)) : QDateTime();
}

// Every member is required: one that is missing or of the wrong type raises, and
// ExtraerArchivosDeJSON then discards the whole catalogue. The local version and date are filled
// in later by RequiereActualizacion.
TArchivoActualizacion LeeRegistro(const QJsonValue &elemento)
{
    if (!elemento.isObject())
        throw EConvertError(QStringLiteral("Un registro del catálogo no es un objeto"));
    const QJsonObject registro = elemento.toObject();
    TArchivoActualizacion archivo;
    archivo.Programa = Texto(registro, QStringLiteral("programa"));
    archivo.Version = Entero(registro, QStringLiteral("version"));
    archivo.Archivo = Texto(registro, QStringLiteral("archivo"));
    archivo.VersionArchivo = Texto(registro, QStringLiteral("versionarchivo"));
    archivo.Ubicacion = Texto(registro, QStringLiteral("ubicacion"));
    archivo.Destino = Texto(registro, QStringLiteral("destino"));
    archivo.Extra = Texto(registro, QStringLiteral("extra"));
    archivo.FechaActualizacion = FechaPorPosicion(Texto(registro, QStringLiteral("fechaactualizacion")));
    return archivo;
}

// --- paths ----------------------------------------------------------------------------------------------

// The clean path of Relativa below Carpeta (backslashes taken as folder separators), or empty when it
// would not lie strictly inside Carpeta.
QString RutaDentroDe(const QString &Carpeta, QString Relativa)
{
    // Done before cleaning, so that "..\" is resolved as a parent folder and not kept as part of a
    // name.
    Relativa.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (Relativa.trimmed().isEmpty())
        return {};
    const QString prefijo = ConDiagonal(QDir::cleanPath(Carpeta));
    const QString ruta = QDir::cleanPath(prefijo + Relativa);
    // With Carpeta "/opt/app", "sub\a.txt" gives "/opt/app/sub/a.txt", while "../app2/a.txt"
    // becomes "/opt/app2/a.txt" and fails the prefix test. The size test matters when Carpeta is
    // the root: there "." cleans to "/", which equals the prefix and names no file.
    return ruta.startsWith(prefijo) && ruta.size() > prefijo.size() ? ruta : QString();
}

// As RutaDentroDe, refusing a path outside Carpeta with an error.
QString RutaEnDestino(const QString &Carpeta, const QString &Relativa)
{
    const QString ruta = RutaDentroDe(Carpeta, Relativa);
    if (ruta.isEmpty())
        throw EInOutError(QStringLiteral("La ruta %1 queda fuera de la carpeta %2")
                              .arg(Entrecomillado(Relativa), Entrecomillado(Carpeta)));
    return ruta;
}

// The path with every folder that exists resolved (links followed), the missing rest appended as written.
QString RutaResuelta(const QString &ruta)
{
    QString existente = QFileInfo(QDir::cleanPath(ruta)).absoluteFilePath();
    QString resto;
    // canonicalFilePath is empty for a path that does not exist, so the walk goes up to the
    // nearest existing folder, or to the root, whose parent is itself. If "/opt/app" is a link to
    // "/srv/app", "/opt/app/nuevo/sub" resolves to "/srv/app/nuevo/sub" before those folders are
    // made.
    while (!QFileInfo::exists(existente) && QFileInfo(existente).path() != existente) {
        resto.prepend(QLatin1Char('/') + QFileInfo(existente).fileName());
        existente = QFileInfo(existente).path();
    }
    return QDir::cleanPath(QFileInfo(existente).canonicalFilePath() + resto);
}

// Whether Destino is the program's folder, one of the folders the INI file allows for updates, or a
// folder below one of them: a catalogue must not be able to write anywhere else (a launcher into the
// user's autostart folder, say).
bool DestinoPermitido(const QString &Destino)
{
    const QString destino = RutaResuelta(Destino);
    QStringList permitidas = Settings::updateAllowedFolders();
    permitidas.prepend(AppContext::appDir());
    return std::any_of(permitidas.cbegin(), permitidas.cend(), [&destino](const QString &carpeta) {
        const QString permitida = RutaResuelta(carpeta);
        // Both sides went through RutaResuelta, so a link in either does not upset the comparison.
        // The equality covers the folder itself, which has no final slash and would fail the
        // prefix test.
        return destino == permitida || destino.startsWith(ConDiagonal(permitida));
    });
}

// Temporary files removed, with the subfolders that held them when these are left empty, on every path.
class ArchivosTemporales {
public:
    explicit ArchivosTemporales(QString carpeta) : carpeta_(std::move(carpeta)) {}
    ~ArchivosTemporales()
    {
        const QDir carpeta(carpeta_);
        for (const QString &archivo : archivos_) {
            QFile::remove(archivo);
            // Climbs from the file's folder towards carpeta_: for "a/b/f.txt" it tries "a/b", then
            // "a", and stops at ".", the temporary folder itself. rmdir refuses a folder that
            // still holds something, which ends the climb; paths starting with ".." lie outside
            // and are left alone.
            for (QString sub = QFileInfo(carpeta.relativeFilePath(archivo)).path();
                 sub != QLatin1String(".") && !sub.startsWith(QLatin1String("..")) && carpeta.rmdir(sub);
                 sub = QFileInfo(sub).path()) {
            }
        }
    }
    ArchivosTemporales(const ArchivosTemporales &) = delete;
    ArchivosTemporales &operator=(const ArchivosTemporales &) = delete;

    void Agrega(const QString &archivo) { archivos_ << archivo; }
    void Agrega(const QStringList &archivos) { archivos_ << archivos; }

private:
    QString carpeta_;
    QStringList archivos_;
};

// A launcher must be able to start its program: the file becomes executable for whoever may read it.
void CreaAccesoAPrograma(const QString &programa)
{
    QFile::Permissions permisos = QFile::permissions(programa);
    permisos |= QFile::ExeOwner | QFile::ExeUser;
    // Execution follows reading: 0640 becomes 0750 and 0644 becomes 0755.
    if (permisos & QFile::ReadGroup)
        permisos |= QFile::ExeGroup;
    if (permisos & QFile::ReadOther)
        permisos |= QFile::ExeOther;
    QFile::setPermissions(programa, permisos);
    CreaAccesoDirecto(programa);
}

// Unpacks the downloaded archive in the temporary folder and copies each of its files to the same
// subfolder below File.Destino. The archive is read first: an unreadable archive, one with an entry that
// would land outside the folder or two entries for one file raise before anything is extracted; an
// archive that turns out truncated, damaged or too large raises with nothing installed and nothing left.
bool Instala7z(TArchivoActualizacion &File, const QString &copia, const QString &carpetaTemporal, bool conAcceso)
{
    if (ListaArchivos7z(copia, carpetaTemporal).isEmpty())
        return true;
    const QStringList extraidos = ExtraeArchivo7z(copia, carpetaTemporal);
    ArchivosTemporales limpieza(carpetaTemporal);
    limpieza.Agrega(extraidos);
    const QDir temporal(carpetaTemporal);
    for (const QString &extraido : extraidos) {
        // An entry extracted as "sub/a.dat" goes to the same place below Destino. A path outside
        // Destino raises here, and InstalaArchivo turns that into an error line.
        const QString destino = RutaEnDestino(File.Destino, temporal.relativeFilePath(extraido));
        if (!CopiaConRespaldo(extraido, destino)) {
            AgregaMensaje(QStringLiteral("No se pudo copiar el archivo ") + Entrecomillado(extraido)
                              + QStringLiteral(" a ") + Entrecomillado(destino),
                          File.Errores);
            return false;
        }
        // The launcher is for the entry named as File.Archivo, not for everything in the archive;
        // case is ignored in the match.
        if (conAcceso && QFileInfo(destino).fileName().compare(File.Archivo, Qt::CaseInsensitive) == 0)
            CreaAccesoAPrograma(destino);
    }
    return true;
}

// Progress positions are int: a negative total becomes 0, and 3000000000 bytes are capped at
// 2147483647.
int EnteroAcotado(qint64 valor) { return int(std::clamp<qint64>(valor, 0, INT_MAX)); }

LimitesTransferencia LimitesDescarga()
{
    return {Settings::updateMaxMegabytes() * 1024 * 1024, Settings::updateMaxSeconds()};
}

}  // namespace

bool ExtraerArchivosDeJSON(const QString &Json, TArchivosActualizacion &Files)
{
    const CursorEsperaPrincipal cursor;
    Files.clear();
    try {
        QJsonParseError falla;
        const QJsonDocument documento = QJsonDocument::fromJson(Json.toUtf8(), &falla);
        if (falla.error != QJsonParseError::NoError)
            throw EConvertError(QStringLiteral("El texto no es JSON válido (%1, posición %2)")
                                    .arg(falla.errorString())
                                    .arg(falla.offset));
        // Valid JSON without a "records" array, including a top-level value that is not an object,
        // means an empty catalogue and not an error: object() is then empty and the lookup finds
        // nothing.
        const QJsonValue registros = documento.object().value(QStringLiteral("records"));
        if (!registros.isArray())
            return true;
        for (const QJsonValue &elemento : registros.toArray())
            Files.append(LeeRegistro(elemento));
        return true;
    } catch (const Exception &error) {
        // Drops the records read before the bad one, so that a catalogue is taken whole or not at
        // all.
        Files.clear();
        if (IsDebugMode())
            WriteLog(QStringLiteral("nvkActualizaciones.ExtraerArchivosDeJSON: ") + error.className()
                     + error.message());
        return false;
    }
}

QString ConsultaActualizaciones(const QString &Programa, int Version, const QString &Archivo,
                                TArchivosActualizacion &Files)
{
    const QString programa = Programa.isEmpty() ? NombreProducto() : Programa;
    const int version = Version == -1 ? VersionMayor().toInt() : Version;
    const QString ruta = QStringLiteral("api/actualizaciones/actualizaciones.php?programa=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(programa)) + QStringLiteral("&version=")
                         + QString::number(version) + QStringLiteral("&archivo=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(Archivo));
    QString error;
    const QString cuerpo = nvkWSGet(Settings::updateServiceUrl(), ruta, error);
    // The parse stands first so that it runs even after a network error, when it has to empty
    // Files. A network error already in error is kept, since it tells more than the complaint
    // about an unreadable body.
    if (!ExtraerArchivosDeJSON(cuerpo, Files) && error.isEmpty())  // Files is emptied when it cannot be read
        error = QStringLiteral("La respuesta del servicio no es un catálogo de actualizaciones");
    return error;
}

// Decides whether File has to be installed and, on the way, fills in its local version and date
// and resolves Destino; these changes are made whatever the answer.
bool RequiereActualizacion(TArchivoActualizacion &File)
{
    File.VersionLocal.clear();
    File.FechaLocal = QDateTime();

    const QString carpetaPrograma = AppContext::appDir();
    QString destino = File.Destino;
    destino.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With the program in "/opt/app", "%EXE_DIR%\plugins" becomes "/opt/app/plugins". cleanPath
    // takes a final slash off the program's folder, so none is doubled.
    destino.replace(MarcaCarpetaPrograma, QDir::cleanPath(carpetaPrograma));
    if (destino.isEmpty())
        destino = ConDiagonal(carpetaPrograma);
    File.Destino = destino;

    const QString instalado = RutaDentroDe(destino, File.Archivo);
    // An outside path leaves the local version and date empty, so the entry can still count as
    // outdated; InstalaArchivo then refuses it with an error line.
    if (instalado.isEmpty()) {
        WriteLog(QStringLiteral("nvkActualizaciones.RequiereActualizacion: el archivo ") + Entrecomillado(File.Archivo)
                 + QStringLiteral(" queda fuera de la carpeta ") + Entrecomillado(destino));
    } else if (const QFileInfo copia(instalado); copia.isFile()) {
        File.VersionLocal = VersionArchivo(instalado);
        const QDateTime modificado = copia.lastModified();
        File.FechaLocal = AppContext::wallClock(modificado.date(), modificado.time());
    }

    // A published version decides alone, whatever the dates say; a negative result means that the
    // local one is older.
    if (!File.VersionArchivo.trimmed().isEmpty())
        return CompareVersions(File.VersionLocal, File.VersionArchivo, 0) < 0;
    // Without a published version the dates decide; an entry without a date is never installed.
    return File.FechaActualizacion.isValid()
           && (!File.FechaLocal.isValid() || File.FechaLocal < File.FechaActualizacion);
}

QString ArchivosPorActualizar(const QString &Programa, int Version, TArchivosActualizacion &Files)
{
    assertUserInterfaceThread();
    TArchivosActualizacion catalogo;
    const QString error = ConsultaActualizaciones(Programa, Version, QString(), catalogo);
    Files.clear();
    // Taken by reference because RequiereActualizacion completes the entry; the copy appended
    // afterwards carries the resolved Destino that InstalaArchivo needs.
    for (TArchivoActualizacion &archivo : catalogo) {
        if (RequiereActualizacion(archivo))
            Files.append(archivo);
    }
    return error;
}

// Expects a File that went through RequiereActualizacion, as its Destino may otherwise still hold
// the folder mark. Each return of false leaves a message in File.Errores.
bool InstalaArchivo(TArchivoActualizacion &File, const QString &TempFolder)
{
    assertUserInterfaceThread();
    const QString carpetaTemporal = ConDiagonal(TempFolder);
    // This name serves for the temporary copy and, for a plain file, for the installed one, hence
    // the tests below: ".." would address the folder above TempFolder.
    const QString nombre = DespuesDeDiagonal(File.Ubicacion);
    const QString copia = carpetaTemporal + nombre;
    const bool conAcceso = File.Extra.trimmed().toUpper() == MarcaAccesoDirecto;

    // Names that would leave their folder are refused before anything is fetched or written.
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String("..")
        || nombre.contains(QLatin1Char('\\'))) {
        AgregaMensaje(QStringLiteral("Se rechazó la descarga ") + Entrecomillado(File.Ubicacion)
                          + QStringLiteral(": no termina en un nombre de archivo válido"),
                      File.Errores);
        return false;
    }
    if (RutaDentroDe(File.Destino, File.Archivo).isEmpty()) {
        AgregaMensaje(QStringLiteral("Se rechazó el archivo ") + Entrecomillado(File.Archivo)
                          + QStringLiteral(": queda fuera de la carpeta ") + Entrecomillado(File.Destino),
                      File.Errores);
        return false;
    }

    // Needed besides the check above, which compares texts and only relates Archivo to Destino;
    // this one resolves links and judges Destino itself.
    if (!DestinoPermitido(File.Destino)) {
        AgregaMensaje(QStringLiteral("Se rechazó el archivo ") + Entrecomillado(File.Archivo)
                          + QStringLiteral(": su destino ") + Entrecomillado(File.Destino)
                          + QStringLiteral(" no está dentro de la carpeta del programa ni de las carpetas permitidas"),
                      File.Errores);
        return false;
    }

    QString errorDescarga;
    if (!DescargaArchivo(File.Ubicacion, copia, errorDescarga, true)) {
        AgregaMensaje(QStringLiteral("No se pudo descargar el archivo ") + Entrecomillado(File.Ubicacion)
                          + QStringLiteral(" en ") + Entrecomillado(copia) + QStringLiteral(" (") + errorDescarga
                          + QLatin1Char(')'),
                      File.Errores);
        return false;
    }
    // From here on Ubicacion is the local copy and no longer the address, so the record cannot be
    // passed in for a second download.
    File.Ubicacion = copia;
    // Declared outside the try, so the download is removed after success, failure and exceptions
    // alike, once nothing reads it any more.
    ArchivosTemporales limpieza(carpetaTemporal);
    limpieza.Agrega(copia);

    bool resultado = true;
    try {
        // The last suffix decides, in capitals or not: "datos.7z" and "DATOS.7Z" are unpacked,
        // "datos.tar.gz" is copied as it is.
        if (QFileInfo(copia).suffix().toUpper() != QLatin1String("7Z")) {
            const QString destino = RutaEnDestino(File.Destino, nombre);
            if (!CopiaConRespaldo(copia, destino)) {
                AgregaMensaje(QStringLiteral("No se pudo copiar el archivo a ") + Entrecomillado(destino),
                              File.Errores);
                resultado = false;
            } else if (conAcceso) {
                CreaAccesoAPrograma(destino);
            }
        } else {
            resultado = Instala7z(File, copia, carpetaTemporal, conAcceso);
        }
    } catch (const Exception &error) {
        AgregaMensaje(QStringLiteral("Ocurrio un error al procesar el archivo ") + Entrecomillado(File.Ubicacion)
                          + QStringLiteral(". (") + error.className() + QStringLiteral(": ") + error.message()
                          + QLatin1Char(')'),
                      File.Errores);
        resultado = false;
    }
    return resultado;
}

bool CopiaConRespaldo(const QString &Source, const QString &Dest)
{
    const QFileInfo destino(Dest);
    const QString carpeta = destino.absolutePath();
    if (!QDir().mkpath(carpeta))
        return false;

    QString respaldo;
    QFile::Permissions permisos;
    // exists() follows links and is false for one whose target is gone; such a link still occupies
    // the name, hence the second test.
    if (destino.exists() || destino.isSymLink()) {
        const QString carpetaRespaldo = carpeta + QLatin1Char('/') + CarpetaRespaldos;
        if (!QDir().mkpath(carpetaRespaldo))
            return false;
        respaldo = carpetaRespaldo + QLatin1Char('/') + destino.fileName() + QStringLiteral(".old");
        // QFile::rename does not overwrite, so the earlier backup has to go first. One generation
        // is kept: "app" is backed up as "app.old" each time.
        if (QFileInfo(respaldo).exists() || QFileInfo(respaldo).isSymLink())
            QFile::remove(respaldo);
        permisos = QFile::permissions(Dest);
        if (!QFile::rename(Dest, respaldo))
            return false;
    }

    if (QFile::copy(Source, Dest)) {
        if (!respaldo.isEmpty())
            QFile::setPermissions(Dest, permisos);  // an updated program stays executable
        return true;
    }
    // A failed copy never leaves the program without the file: the replaced one comes back.
    if (!respaldo.isEmpty() && !QFile::rename(respaldo, Dest))
        WriteLog(QStringLiteral("nvkActualizaciones.CopiaConRespaldo: no se pudo restaurar ") + Entrecomillado(Dest)
                 + QStringLiteral(" desde ") + Entrecomillado(respaldo));
    return false;
}

bool DescargaArchivo(const QString &Address, const QString &FileName, QString &ErrorText, bool ShowProgress)
{
    assertUserInterfaceThread();
    ErrorText.clear();
    try {
        QSaveFile archivo(FileName);
        if (!archivo.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("No se pudo escribir %1: %2").arg(FileName, archivo.errorString()));
        std::optional<ProgressScope> progreso;
        AlProgresoDescarga alProgreso;
        if (ShowProgress) {
            progreso.emplace(0, QStringLiteral("Descargando ") + DespuesDeDiagonal(Address), true);
            alProgreso = [&progreso, maximo = 0](qint64 recibidos, qint64 total) mutable {
                // Throwing is how a cancel leaves DescargaHTTPS: the catch below turns it into
                // ErrorText, and the uncommitted file is dropped.
                if (ProgressCancelled())
                    throw ENetworkError(QStringLiteral("Descarga cancelada por el usuario"));
                const int esperado = EnteroAcotado(total);
                if (esperado != maximo) {
                    SetProgressMax(progreso->level(), esperado);
                    maximo = esperado;
                }
                SetProgressPosition(progreso->level(), EnteroAcotado(recibidos));
            };
        }
        DescargaHTTPS(Address, archivo, LimitesDescarga(), alProgreso);
        progreso.reset();
        // Written only when the whole body arrived: QSaveFile drops a partial download.
        if (!archivo.commit())
            throw EInOutError(QStringLiteral("No se pudo escribir %1: %2").arg(FileName, archivo.errorString()));
        return true;
    } catch (const Exception &error) {
        ErrorText = error.describe();
        return false;
    }
}
