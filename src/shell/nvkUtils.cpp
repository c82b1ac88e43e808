/*
 * Bundles the helpers that the rest of the program calls: a nested wait cursor, folder, key and
 * version lookups, network addresses, read-only forms, desktop launchers, 7z archives, folder
 * walks and calls moved to the main thread. The archive functions share one path: open7z gives a
 * reader, nextEntry steps through it, and safeRelativePath decides which names may be used below
 * the destination. Listing stops at a refused entry, while extraction logs it, goes on and reports
 * failure at the end. Product name and versions come from the program's version data and raise an
 * error when empty, which also stops the keys and the temporary folder built from them. The wait
 * cursor's counter is the state kept between calls, and it has no locking.
 */
#include "shell/nvkUtils.h"

#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/Prompts.h"
#include "platform/TextMetrics.h"
#include "platform/VersionInfo.h"
#include "shell/NvkStrings.h"
#include "support/NvkProgress.h"
#include "support/nvkDebugUtils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QMetaProperty>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <archive.h>
#include <archive_entry.h>

#include <exception>
#include <memory>
#include <utility>

namespace {

// Wait-cursor state; user-interface thread only.
int cursorDepth = 0;
// True from the moment CursorEspera sets the override cursor until RestauraCursor removes it.
// Without it, an unmatched RestauraCursor could pop an override cursor that other code had set.
bool cursorPushed = false;

// Ties the wait cursor to a scope, so it is also restored when an exception leaves that scope.
// Copying is disabled because a second destructor would count down once too often.
class WaitCursor {
public:
    WaitCursor() { CursorEspera(); }
    ~WaitCursor() { RestauraCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Lets callers append a file name directly. An empty folder turns into "/", the root, which is why
// ListaArchivos7z and Extrae7z test for an empty folder before calling this.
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
    // The backslash is added in the same pass that copies the character, so added backslashes are
    // not escaped again. For example, /a$b/100% becomes "/a\$b/100%%", quotes included; entryValue
    // then doubles the backslash for the file.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The general escapes of a desktop-entry string value (applied after the Exec quoting).
QString entryValue(const QString &text)
{
    QString value;
    // Only a space in the first position needs \s, because leading blanks of a value are dropped
    // when the entry is read; spaces further on are kept as they are.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) value += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t')) value += QStringLiteral("\\t");
        else if (c == QLatin1Char(' ') && i == 0) value += QStringLiteral("\\s");
        else value += c;
    }
    return value;
}

// --- 7z archives ----------------------------------------------------------------------------------

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// The returned pointer owns the reader and frees it on every way out, including the throw below,
// whose message must be taken from the reader while it still exists.
ArchivePtr open7z(const QString &path)
{
    ArchivePtr reader(archive_read_new(), &archive_read_free);
    if (!reader)
        throw EInOutError(QStringLiteral("No se pudo preparar la lectura de %1").arg(path));
    archive_read_support_format_7zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        throw EInOutError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(archive_error_string(reader.get()))));
    return reader;
}

// The next entry, or nullptr at the end of the archive.
archive_entry *nextEntry(archive *reader)
{
    // The entry belongs to the reader and is reused by the next call, so name, type and
    // permissions must be read before moving on.
    archive_entry *entry = nullptr;
    const int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF)
        return nullptr;
    // Warnings leave a usable entry and pass; the codes below ARCHIVE_WARN, failed and fatal,
    // raise the reader's own error text.
    if (status < ARCHIVE_WARN)
        throw EInOutError(QString::fromUtf8(archive_error_string(reader)));
    return entry;
}

// Prefers the wide form of the name, which does not depend on how narrow strings are encoded. When
// there is none, the bytes are taken as UTF-8; with no name at all the result is empty, which
// safeRelativePath turns into a refusal.
QString entryName(archive_entry *entry)
{
    if (const wchar_t *wide = archive_entry_pathname_w(entry))
        return QString::fromWCharArray(wide);
    const char *name = archive_entry_pathname(entry);
    return name ? QString::fromUtf8(name) : QString();
}

// A trailing separator of either kind also marks a folder, whatever type the entry carries. Such
// entries are skipped silently rather than refused; writeEntry creates the folders that files
// need.
bool isFolderEntry(archive_entry *entry, const QString &name)
{
    return archive_entry_filetype(entry) == AE_IFDIR || name.endsWith(QLatin1Char('/'))
           || name.endsWith(QLatin1Char('\\'));
}

// The entry's path below the destination folder with "/" separators, or empty when the entry must be
// refused: not a plain file, an absolute path, a drive letter, or a ".." step.
QString safeRelativePath(archive_entry *entry, QString name)
{
    if (archive_entry_filetype(entry) != AE_IFREG)
        return {};
    // Separators are unified before any check, so that "..\x" and "\x" are caught by the same
    // tests as their "/" forms.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return {};
    QStringList kept;
    // Empty and "." steps are dropped: "a\.\b//c.txt" gives "a/b/c.txt". A ".." refuses the entry
    // even where the path would stay inside the folder, as in "a/../b". A name made of "." alone
    // ends up empty and so counts as refused too.
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept << part;
    }
    return kept.join(QLatin1Char('/'));
}

// Whether any folder on the way from folder to folder + relative (the file itself included) is a
// symbolic link, which could lead the write outside the destination.
bool passesThroughLink(const QString &folder, const QString &relative)
{
    // Tests each growing prefix: for "/d/" and "a/b.txt" these are "/d/a" and "/d/a/b.txt". The
    // destination itself is not tested, and parts that do not exist yet are not links, so a new
    // path passes.
    QString path = folder;
    for (const QString &part : relative.split(QLatin1Char('/'))) {
        path += part;
        if (QFileInfo(path).isSymLink())
            return true;
        path += QLatin1Char('/');
    }
    return false;
}

// Translates octal mode bits one by one into Qt flags. For example, 0750 gives the owner all three
// rights, the group read and execute, and others none. The owner bits set both the Owner and the
// User flags.
QFileDevice::Permissions permissionsOf(mode_t mode)
{
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {040, QFileDevice::ReadGroup}, {020, QFileDevice::WriteGroup}, {010, QFileDevice::ExeGroup},
        {04, QFileDevice::ReadOther}, {02, QFileDevice::WriteOther}, {01, QFileDevice::ExeOther},
    };
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

// Writes the data of the current entry to target. False when the file cannot be written.
bool writeEntry(archive *reader, archive_entry *entry, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    // The data goes to a temporary file that replaces target at commit, so an early return or an
    // exception leaves a file already there untouched.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t size = archive_read_data(reader, buffer, sizeof buffer);
        // A read error throws and ends the whole extraction, whereas a write error returns false
        // and costs just this entry.
        if (size < 0)
            throw EInOutError(QString::fromUtf8(archive_error_string(reader)));
        if (size == 0)
            break;
        if (file.write(buffer, size) != size)
            return false;  // QSaveFile drops the partial file
    }
    // The permissions come after the commit because only then does the new file stand under its
    // final name. A stored mode of 0777 is reduced to 0755, and a mode with none of these bits
    // keeps the permissions the file was created with.
    if (!file.commit())
        return false;
    // Keep the execute bits of programs; never set-id bits or write access for others.
    if (const mode_t mode = archive_entry_perm(entry) & 0755)
        QFile::setPermissions(target, permissionsOf(mode));
    return true;
}

// Extracts every file entry into folder (with a trailing "/"), adding its path to extracted. Refused and
// unwritable entries are logged and skipped; the result is false when there was any.
bool extractArchive(const QString &path, const QString &folder, QStringList &extracted)
{
    if (!QDir().mkpath(folder))
        return false;
    const ArchivePtr reader = open7z(path);
    bool complete = true;
    while (archive_entry *entry = nextEntry(reader.get())) {
        const QString name = entryName(entry);
        if (isFolderEntry(entry, name))
            continue;
        const QString relative = safeRelativePath(entry, name);
        // The link test is made for each entry right before writing, so it sees the folders and
        // files that earlier entries have created.
        if (relative.isEmpty() || passesThroughLink(folder, relative)) {
            WriteLog(QStringLiteral("nvkUtils.Extrae7z: entrada rechazada: ") + name);
            complete = false;
            continue;
        }
        // Skipping an entry with its data unread is fine: the next header call passes over
        // whatever is left of it.
        if (!writeEntry(reader.get(), entry, folder + relative)) {
            WriteLog(QStringLiteral("nvkUtils.Extrae7z: no se pudo escribir ") + folder + relative);
            complete = false;
            continue;
        }
        extracted << folder + relative;
    }
    return complete;
}

// --- file enumeration ----------------------------------------------------------------------------------

bool matchesMask(const QString &mask, const QString &fileName)
{
    // "*.*" is taken as every file, so "README" matches although it has no dot; as a plain
    // wildcard it would not.
    if (mask.isEmpty() || mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    return QDir::match(mask, fileName);
}

// The extension keeps its dot and starts at the last one: "a.tar.gz" gives ".gz" and ".profile"
// gives ".profile". Entries in the list passed to RecorreArchivos are compared with this form.
QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

}  // namespace

// Calls nest: only the step from 0 to 1 sets the cursor. While a progress window exists the call
// does nothing, and the depth is not counted either.
void CursorEspera()
{
    if (ProgressWindowExists())
        return;
    if (++cursorDepth == 1) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        cursorPushed = true;
    }
}

void RestauraCursor()
{
    if (ProgressWindowExists())
        return;
    // Two CursorEspera calls need two calls here: the first takes the depth from 2 to 1 and keeps
    // the cursor, the second reaches 0 and restores it. Surplus calls are held at 0, so the next
    // CursorEspera starts from a clean count.
    if (--cursorDepth <= 0) {
        cursorDepth = 0;
        if (cursorPushed) {
            QGuiApplication::restoreOverrideCursor();
            cursorPushed = false;
        }
    }
}

QString CarpetaEscritorio()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString ClaveNorvik() { return QStringLiteral("NORVIK\\") + NombreProducto(); }

// Levels are separated by backslashes and the product name is in upper case: a product called Demo
// gives a key ending in \DEMO\CONFVISUAL.
QString ClaveConfVisual() { return ClaveNorvik() + QStringLiteral("\\CONFVISUAL"); }

QString CarpetaTemporal()
{
    QString base = QDir::tempPath();
    if (IsDebugMode()) {
        // The developers' own folders, when configured and present.
        const IniFile ini(AppContext::iniPath());
        // The order of the keys is the order of preference; the first one that names an existing
        // folder wins, and with neither the system's temporary folder stays.
        for (const char *key : {"TempPrimario", "TempSecundario"}) {
            const QString folder = ini.readString(QStringLiteral("DEBUG"), QString::fromLatin1(key));
            if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
                base = folder;
                break;
            }
        }
    }
    // Product and major version form a single folder name: "/tmp", "DEMO" and "3" give
    // "/tmp/DEMO3/". The folder is created on each call, so one deleted meanwhile comes back.
    const QString result = withSlash(base) + NombreProducto() + VersionMayor() + QLatin1Char('/');
    QDir().mkpath(result);
    return result;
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

// Unlike VersionPrograma, this passes an empty version on to the caller instead of raising an
// error.
QString VersionArchivo(const QString &Archivo) { return VersionInfo::ofFile(Archivo).fileVersion; }

// Resolves the machine's own host name, waiting for the lookup, and takes the first IPv4 address,
// which can be a loopback one if the name is mapped that way. On failure the result is a message
// text, so callers must not assume that it parses as an address.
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
    static const QRegularExpression sixBytes(QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
    const QString none = QStringLiteral("00-00-00-00-00-00");
    QString result;
    // The pattern leaves out adapters with no hardware address or one of another length. An
    // address of zeros is remembered but the search goes on, so it is returned only when nothing
    // better follows; with no match the result is empty. Case and separators change on the way:
    // "1a:2b" becomes "1A-2B".
    for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces()) {
        const QString address = adapter.hardwareAddress();
        if (!sixBytes.match(address).hasMatch())
            continue;
        result = address.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        if (result != none)
            break;
    }
    return result;
}

void SoloLectura(QWidget *form)
{
    if (!form)
        return;
    // The search covers nested children as well. Views lose their edit triggers but stay enabled,
    // so they can still be scrolled and selected. The class comparison is exact: a class derived
    // from QPushButton is not disabled here and reaches the last branch, which acts on widgets
    // with a writable readOnly property.
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else if (qobject_cast<QComboBox *>(widget) || widget->metaObject() == &QPushButton::staticMetaObject) {
            widget->setEnabled(false);
        } else {
            const int index = widget->metaObject()->indexOfProperty("readOnly");
            if (index >= 0 && widget->metaObject()->property(index).isWritable())
                widget->setProperty("readOnly", true);
        }
    }
}

bool CreaAccesoDirecto(const QString &Archivo)
{
    const QFileInfo program(Archivo);
    const QString desktop = CarpetaEscritorio();
    const QString launcher = desktop + program.fileName() + QStringLiteral(".desktop");
    // exists follows links and reports false for a dangling one, hence the separate link test. An
    // existing launcher is never replaced; the result is then false.
    if (QFileInfo::exists(launcher) || QFileInfo(launcher).isSymLink())
        return false;
    if (!QDir().mkpath(desktop))
        return false;
    // The three values go into one arg call, which fills the places in a single pass. With chained
    // calls, a "%2" inside a file name would be replaced as well.
    const QString text = QStringLiteral("[Desktop Entry]\n"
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
    // Desktops commonly ask for the execute bit before they start a launcher.
    return QFile::setPermissions(launcher, permissionsOf(0755));
}

// Names what an extraction into Carpeta would write, without writing: "/d" and "a\b.txt" give
// "/d/a/b.txt", and an empty Carpeta gives "a/b.txt". Errors while opening or reading reach the
// caller, unlike in Extrae7z.
QStringList ListaArchivos7z(const QString &Archivo, const QString &Carpeta)
{
    const QString prefix = Carpeta.isEmpty() ? QString() : withSlash(Carpeta);
    const ArchivePtr reader = open7z(Archivo);
    QStringList names;
    while (archive_entry *entry = nextEntry(reader.get())) {
        const QString name = entryName(entry);
        if (isFolderEntry(entry, name))
            continue;
        const QString relative = safeRelativePath(entry, name);
        if (relative.isEmpty())
            throw EInOutError(QStringLiteral("Entrada no permitida en %1: %2").arg(Archivo, name));
        names << prefix + relative;
    }
    return names;
}

QStringList Extrae7z(const QString &Archivo, const QString &Carpeta)
{
    QStringList extracted;
    bool complete = false;
    if (!Carpeta.isEmpty()) {
        // The cursor lives in this block, so it is restored before the error message below is
        // shown.
        const WaitCursor waitCursor;
        try {
            complete = extractArchive(Archivo, withSlash(Carpeta), extracted);
        } catch (const Exception &error) {
            WriteLog(QStringLiteral("nvkUtils.Extrae7z: ") + error.describe());
        }
    }
    // The result is all or nothing: after one refused or unwritable entry the list comes back
    // empty, though files already written stay on disk. An archive without files also gives an
    // empty list, but shows no message.
    if (!complete) {
        Prompts::showError(QStringLiteral(" No fue posible extraer los archivos."));
        return {};
    }
    return extracted;
}

void RecorreArchivos(const QString &Carpeta, const QString &Extensiones, bool Recursivo,
                     const std::function<void(const QString &)> &AlArchivo, const QString &Mascara)
{
    if (QCoreApplication::closingDown())
        return;
    const QString folder = withSlash(Carpeta);
    // The list is complete before the first callback, so AlArchivo may delete or rename files
    // without disturbing the loop. Files and folders come mixed in name order, ignoring case. The
    // System flag also brings in broken links, which are not folders and are therefore treated as
    // files.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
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
            AlArchivo(path);
        }
    }
}

bool EsHiloPrincipal()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void EjecutaEnHiloPrincipal(const std::function<void()> &Procedimiento)
{
    // Already on the main thread, the call must be direct: a blocking queued call to one's own
    // thread would wait for itself forever. Without an application object there is no thread to
    // hand over to, so the procedure runs on the caller's.
    if (EsHiloPrincipal() || !QCoreApplication::instance()) {
        Procedimiento();
        return;
    }
    std::exception_ptr error;
    // The caller waits until the main thread's event loop has run the lambda, which is why
    // capturing locals by reference works. The caller must not hold a lock that the main thread
    // needs meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                Procedimiento();
            } catch (...) {
                // Exceptions must not travel through Qt's event loop, so they are stored here and
                // thrown again on the calling thread.
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

QSize AnchoPromedio(const QFontMetrics &Metricas) { return averageCharSize(Metricas); }

bool PideClave(const QString &Titulo, const QString &Texto, QString &Valor)
{
    return Prompts::handler().askPassword(Titulo, Texto, Valor);
}
