/*
 * Gathers the desktop and system helpers of the program: product and version names, a temporary
 * folder per process, network identity, a desktop launcher, 7z unpacking and a folder walk. The
 * product name feeds both the NORVIK key and the temporary folder's name, so a build without it
 * makes those calls throw. Unpacking takes its limits from Settings and either delivers every file
 * or removes what it wrote; Extrae7z wraps it for callers that want a message on screen instead of
 * an exception.
 */
#include "core/nvkUtils.h"

#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "core/nvkDebugUtils.h"
#include "platform/AppContext.h"
#include "platform/CarpetaPrivada.h"
#include "platform/Errors.h"
#include "platform/FilePermissions.h"
#include "platform/IniFile.h"
#include "platform/Prompts.h"
#include "platform/SevenZipArchive.h"
#include "platform/TextMetrics.h"
#include "platform/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <map>
#include <memory>
#include <mutex>

namespace {

// An empty folder would become "/", the root, which is why both 7z functions test for an empty
// Carpeta before calling this.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString required(const QString &value, const char *message)
{
    if (value.isEmpty())
        throw EAssertionFailed(QString::fromUtf8(message));
    return value;
}

// --- desktop launcher -------------------------------------------------------------------------------

// An Exec argument of a desktop entry: always quoted, with ", `, $ and \ escaped inside the quotes and
// a literal % doubled.
QString execArgument(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A lone % in Exec starts a field code such as %f, so a path holding one would be altered at
    // launch. For example, /a b/5%$x ends as "/a b/5%%\$x", quotes included.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The general escapes of a desktop-entry string value (applied after the Exec quoting).
QString entryValue(const QString &text)
{
    // Backslashes added by execArgument are doubled here, so \$ is stored as \\$; the reader of
    // the entry undoes this layer first and the Exec quoting second. A blank needs \s only in
    // first place, where it would otherwise be dropped as padding after the "=".
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char(' ') && i == 0)
            value += QStringLiteral("\\s");
        else
            value += c;
    }
    return value;
}

// --- file enumeration ----------------------------------------------------------------------------------

bool matchesMask(const QString &mask, const QString &fileName)
{
    // "*.*" is handled here because QDir::match would take the dot literally and leave out names
    // without one, such as README.
    if (mask.isEmpty() || mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    return QDir::match(mask, fileName);
}

QString extensionOf(const QString &fileName)
{
    // The dot is part of the result, so lists of extensions must carry it too: "a.tar.gz" gives
    // ".gz", to be matched by an item ".gz" and not "gz". A name without a dot gives an empty
    // text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

}  // namespace

QString CarpetaEscritorio() { return withSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)); }

QString ClaveNorvik() { return QStringLiteral("NORVIK\\") + NombreProducto(); }

QString ClaveConfVisual() { return ClaveNorvik() + QStringLiteral("\\CONFVISUAL"); }

QString CarpetaTemporal()
{
    QString base = QDir::tempPath();
    if (IsDebugMode()) {
        // The developers' own folders, when configured and present.
        const IniFile ini(AppContext::iniPath());
        // Order is priority: the first key that names an existing folder wins, and with neither
        // usable the system's temporary folder stays.
        for (const char *key : {"TempPrimario", "TempSecundario"}) {
            const QString folder = ini.readString(QStringLiteral("DEBUG"), QString::fromLatin1(key));
            if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
                base = folder;
                break;
            }
        }
    }
    // One folder per process and base, kept until the process ends.
    static std::mutex guarda;
    // Keyed by base because the base can change during a run, when debug mode or those INI keys
    // change. The new base then gets its own folder, while paths already handed out from the
    // earlier one keep their owner.
    static std::map<QString, std::unique_ptr<CarpetaPrivada>> carpetas;
    const std::lock_guard bloqueo(guarda);
    // The lookup inserts an empty pointer for a new base. If creating the folder throws, that
    // pointer stays empty and the next call tries again.
    std::unique_ptr<CarpetaPrivada> &carpeta = carpetas[base];
    if (!carpeta)
        carpeta = std::make_unique<CarpetaPrivada>(base, NombreProducto() + VersionMayor() + QLatin1Char('-'));
    return carpeta->Ruta();
}

QString NombreProducto()
{
    return required(VersionInfo::program().productName, "No se ha definido el ProductName en las opciones del proyecto")
        .toUpper();
}

QString VersionMayor()
{
    return required(VersionInfo::program().majorVersion,
                    "No se ha definido la Versión Mayor en las opciones del proyecto");
}

QString VersionPrograma()
{
    return required(VersionInfo::program().fileVersion, "No se ha definido la Versión en las opciones del proyecto");
}

QString VersionArchivo(const QString &Archivo) { return VersionInfo::ofFile(Archivo).fileVersion; }

// Gives the first IPv4 address that the local host name resolves to, in the resolver's order, and
// waits for that lookup. On failure the result is a message for display, not an empty text.
QString DireccionIP()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    if (info.error() == QHostInfo::NoError) {
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return address.toString();
        }
    }
    return QStringLiteral("Error al obtener la IP de la PC");
}

QString DireccionMAC()
{
    // Adapters whose hardware address is empty or of another length are passed over.
    static const QRegularExpression sixBytes(QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
    const QString none = QStringLiteral("00-00-00-00-00-00");
    QString result;
    for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces()) {
        const QString address = adapter.hardwareAddress();
        if (!sixBytes.match(address).hasMatch())
            continue;
        result = address.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        // An all-zero address, as the loopback adapter usually has, is kept only until a real one
        // turns up. The result is empty when no adapter has a six-byte address.
        if (result != none)
            break;
    }
    return result;
}

bool CreaAccesoDirecto(const QString &Archivo)
{
    const QFileInfo program(Archivo);
    const QString desktop = CarpetaEscritorio();
    const QString launcher = desktop + program.fileName() + QStringLiteral(".desktop");
    // exists() follows links and is false for a broken one, so the link test is needed to leave
    // that in place too. A launcher already on the desktop is never overwritten, and the result is
    // then false.
    if (QFileInfo::exists(launcher) || QFileInfo(launcher).isSymLink())
        return false;
    if (!QDir().mkpath(desktop))
        return false;
    // The three values go into a single arg() call, which fills all places in one pass; chained
    // calls would also replace a "%2" that happened to be part of a file name.
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=%1\n"
                             "Exec=%2\n"
                             "Path=%3\n"
                             "Terminal=false\n")
                             .arg(entryValue(program.fileName()), entryValue(execArgument(program.absoluteFilePath())),
                                  entryValue(program.absolutePath()));
    QSaveFile file(launcher);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return false;
    // Many desktops start a launcher only when it is marked executable.
    return QFile::setPermissions(launcher, permissionsOf(0755));
}

QStringList ListaArchivos7z(const QString &Archivo, const QString &Carpeta)
{
    const QString prefix = Carpeta.isEmpty() ? QString() : withSlash(Carpeta);
    QStringList names;
    for (const QString &relative : SevenZipArchive::fileEntries(Archivo))
        names << prefix + relative;
    return names;
}

// Returns the paths written below Carpeta. One refused or unwritable entry fails the whole
// archive, and the files already written are then removed before the error goes on to the caller.
QStringList ExtraeArchivo7z(const QString &Archivo, const QString &Carpeta)
{
    if (Carpeta.isEmpty())
        throw EInOutError(QStringLiteral("No se indicó la carpeta donde extraer %1").arg(Archivo));
    const QString folder = withSlash(Carpeta);
    const CursorEsperaPrincipal waitCursor;
    // Declared outside the try block so that the handler can still see which files were written.
    SevenZipArchive::Extraction extraction;
    // Megabytes become bytes in 64-bit arithmetic: the default 1024 gives 1073741824.
    const SevenZipArchive::Limits limits{Settings::updateMaxExpansionMegabytes() * 1024 * 1024,
                                         Settings::updateMaxRatio()};
    // The windows keep painting while a large archive unpacks.
    QElapsedTimer sincePaint;
    sincePaint.start();
    const auto keepPainting = [&sincePaint](qint64) {
        // Events are handled at most about every 100 ms, so painting does not slow the unpacking.
        // Clicks and keys stay queued until later, which keeps the user from starting another
        // action halfway through.
        if (sincePaint.elapsed() >= 100) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
    };
    try {
        SevenZipArchive::extract(Archivo, folder, extraction, limits, keepPainting);
        if (!extraction.refused.isEmpty())
            throw EInOutError(QStringLiteral("Entradas no permitidas o repetidas en %1: %2")
                                  .arg(Archivo, extraction.refused.join(QStringLiteral(", "))));
        if (!extraction.unwritable.isEmpty())
            throw EInOutError(
                QStringLiteral("No se pudo escribir %1").arg(extraction.unwritable.join(QStringLiteral(", "))));
    } catch (const Exception &) {
        // A failed unpack leaves nothing behind: no half of an update waits to be picked up.
        const QDir base(folder);
        for (const QString &path : std::as_const(extraction.written)) {
            QFile::remove(path);
            // Climbs from the file's folder towards the base, removing folders until one is not
            // empty: for a/b/c.txt it tries a/b, then a, and stops at ".", so the base folder
            // itself stays. rmdir refuses a folder that still holds something, which protects
            // other content.
            for (QString sub = QFileInfo(base.relativeFilePath(path)).path();
                 sub != QLatin1String(".") && base.rmdir(sub); sub = QFileInfo(sub).path()) {
            }
        }
        throw;
    }
    return extraction.written;
}

QStringList Extrae7z(const QString &Archivo, const QString &Carpeta)
{
    try {
        return ExtraeArchivo7z(Archivo, Carpeta);
    } catch (const Exception &error) {
        // The log gets the full error, while the user sees only a general message.
        WriteLog(QStringLiteral("nvkUtils.Extrae7z: ") + error.describe());
        Prompts::showError(QStringLiteral(" No fue posible extraer los archivos."));
        return {};
    }
}

void RecorreArchivos(const QString &Carpeta, const QString &Extensiones, bool Recursivo,
                     const std::function<void(const QString &)> &AlArchivo, const QString &Mascara)
{
    if (QCoreApplication::closingDown())
        return;
    const QString folder = withSlash(Carpeta);
    // The listing is complete before the first callback, so AlArchivo may delete or rename files
    // of this folder without upsetting the loop. Hidden entries are included, and files and
    // subfolders come mixed in name order, ignoring case.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // Tested again at each entry, so a walk under way, at whatever depth, ends once the
        // application starts to close.
        if (QCoreApplication::closingDown())
            return;
        const QString path = folder + entry.fileName();
        if (entry.isDir()) {
            // Every subfolder is walked, whatever the mask; links to folders are not followed (no loops).
            if (Recursivo && !entry.isSymLink())
                RecorreArchivos(path, Extensiones, Recursivo, AlArchivo, Mascara);
        } else if (matchesMask(Mascara, entry.fileName())
                   && (Extensiones.isEmpty()
                       || EnLista(extensionOf(entry.fileName()), QStringLiteral(";"), Extensiones, true, false))) {
            // Reached only when both the mask and the extension list accept the name; ".TXT; .log"
            // accepts a.txt, since case and blanks around items are ignored. The path begins with
            // Carpeta as given, so a relative folder yields relative paths.
            AlArchivo(path);
        }
    }
}

QSize AnchoPromedio(const QFontMetrics &Metricas) { return averageCharSize(Metricas); }

bool PideClave(const QString &Titulo, const QString &Texto, QString &Valor)
{
    return Prompts::handler().askPassword(Titulo, Texto, Valor);
}
