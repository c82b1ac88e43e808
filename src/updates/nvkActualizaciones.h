#pragma once
// The update catalogue and the installation of updated files. The maker's update service publishes, per
// program and major version, the files that can be installed beside the executable; these routines read
// that catalogue, decide which files are older here, and download, unpack and put the newer ones in place,
// keeping each replaced file in "Versiones_Anteriores". User-interface thread; no window of its own (the
// download shows the shared progress window).

#include <QDateTime>
#include <QList>
#include <QString>

// One published file. Dates are zone-free wall-clock moments; a null date stands for "no date" (-1).
struct TArchivoActualizacion {
    QString Programa;              // "programa": program the file belongs to
    int Version = 0;               // "version": major version of that program
    QString Archivo;               // "archivo": file name, relative to the destination folder
    QString VersionArchivo;        // "versionarchivo": published dotted version; may be empty
    QString Ubicacion;             // "ubicacion": download address; after a download, the local temporary copy
    QString Destino;               // "destino": destination folder; "%EXE_DIR%" allowed; empty = program folder
    QDateTime FechaActualizacion;  // "fechaactualizacion": publication date (date part only); null = none
    QString Extra;                 // "extra": "%CREAR_SHORTCUT%" asks for a desktop launcher
    QString VersionLocal;          // version of the installed copy; empty when none or without version
    QDateTime FechaLocal;          // modification moment of the installed copy; null when there is none
    QString Errores;               // error lines gathered while installing this file
};
using TArchivosActualizacion = QList<TArchivoActualizacion>;

// Reads the catalogue document {"records": [ {...}, ... ]} into Files (emptied first). False when the
// text is not JSON or a record cannot be read; a document without a "records" array gives true and no
// files. The publication date is read by position (yyyy?mm?dd...); anything else is no date.
bool ExtraerArchivosDeJSON(const QString &Json, TArchivosActualizacion &Files);

// Asks the update service (Settings::updateServiceUrl) for the catalogue of Programa and Version. Returns
// why the catalogue could not be had (the service's failure, or a body that is no catalogue), with Files
// empty; an empty text when it was read. An empty Programa means NombreProducto, a Version of -1
// VersionMayor.
QString ConsultaActualizaciones(const QString &Programa, int Version, const QString &Archivo,
                                TArchivosActualizacion &Files);

// Resolves File.Destino ("%EXE_DIR%" and empty → the program's folder), fills VersionLocal and FechaLocal
// from the installed copy and answers whether the published file is newer: by version when one is
// published, otherwise by date. An Archivo that would lie outside Destino is never looked at (treated as
// not installed); installing it is refused later.
bool RequiereActualizacion(TArchivoActualizacion &File);

// ConsultaActualizaciones, then only the entries that RequiereActualizacion, in catalogue order. Returns
// ConsultaActualizaciones's reason.
QString ArchivosPorActualizar(const QString &Programa, int Version, TArchivosActualizacion &Files);

// Downloads File.Ubicacion into TempFolder and installs it below File.Destino: a 7z archive is unpacked
// and each of its files copied to the same subfolder below Destino; any other file is copied as it is.
// Replaced files are kept by CopiaConRespaldo. Errors are appended to File.Errores; false when any step
// failed. Names that would land outside Destino are refused and nothing is written for them; so is a
// Destino outside the program's folder and the folders of Settings::updateAllowedFolders. TempFolder should
// be private to the operation (a CarpetaPrivada).
bool InstalaArchivo(TArchivoActualizacion &File, const QString &TempFolder);

// Copies Source to Dest, first moving an existing Dest to Dest's folder + "Versiones_Anteriores/" + its
// name + ".old" (replacing an earlier backup). When the copy then fails the backup is moved back, so Dest
// is never left missing. The new file keeps the permissions of the file it replaces.
bool CopiaConRespaldo(const QString &Source, const QString &Dest);

// GETs Address (https only) and streams the body to FileName, within the size and time limits of the
// settings (Settings::updateMaxMegabytes, updateMaxSeconds). With ShowProgress the progress window shows
// "Descargando " + the name after the last "/" while bytes arrive, with "Cancelar". On failure (also a
// cancel, a limit passed or a body shorter than announced) false, ErrorText set to "class: message", and
// no file is written.
bool DescargaArchivo(const QString &Address, const QString &FileName, QString &ErrorText, bool ShowProgress);
