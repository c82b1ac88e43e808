#pragma once
// Small services shared by the whole program: folders, the program's settings key, version data of the
// program and of files, network identity, desktop launchers, 7z extraction, file enumeration and the
// masked input box; with the wait cursor and the main-thread calls it brings in, the one header the rest
// of the code needs for them. User-interface thread only, except EsHiloPrincipal and
// EjecutaEnHiloPrincipal.

#include "core/CursorEspera.h"
#include "platform/MainThread.h"

#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// The user's desktop folder, with a trailing "/".
QString CarpetaEscritorio();
// "NORVIK\" + NombreProducto: the key path of the program's own settings (grid layouts live in QSettings
// with organisation "NORVIK" and application NombreProducto, groups following this path).
QString ClaveNorvik();
// ClaveNorvik + "\CONFVISUAL".
QString ClaveConfVisual();
// The program's temporary folder: below the system's temporary folder (in debug mode the folders of the INI
// keys DEBUG/TempPrimario or else DEBUG/TempSecundario when they exist), a folder NombreProducto +
// VersionMayor + "-" + random letters + "/", made owner-only by mkdtemp the first time this process asks for
// it under that base and removed when the process ends. Its name cannot be known beforehand, so no other
// user can take it or plant anything in its place. EInOutError when it cannot be made. Operations work in a
// CarpetaPrivada of their own below it.
QString CarpetaTemporal();

// The program's version data; each raises EAssertionFailed when the build did not define it.
QString NombreProducto();   // upper-cased: "FIDELOS"
QString VersionMayor();     // "1"
QString VersionPrograma();  // "1.4.6.35"
// The file version embedded in Archivo ("a.b.c.d"); empty when it has none.
QString VersionArchivo(const QString &Archivo);

// The first IPv4 address of the computer's own host name; "Error al obtener la IP de la PC" on failure.
QString DireccionIP();
// The hardware address of the first network adapter that has one other than 00-00-00-00-00-00, as six
// upper-case hexadecimal pairs joined by "-" (00-00-00-00-00-00 when no adapter has another); empty when
// no adapter reports an address.
QString DireccionMAC();

// Creates on the desktop a launcher NAME.desktop (NAME = Archivo's file name) that starts Archivo in its
// own folder, unless that file exists already. True when it was written.
bool CreaAccesoDirecto(const QString &Archivo);

// The file entries of the 7z archive, each prefixed with Carpeta + "/" (no prefix when Carpeta is empty).
// Raises EInOutError when the archive cannot be read, an entry would land outside Carpeta, or two entries
// name the same file.
QStringList ListaArchivos7z(const QString &Archivo, const QString &Carpeta);
// Extracts the archive into Carpeta and returns the paths of the files written. Raises EInOutError with
// the reason, after removing every file it had written, when an entry is refused (absolute, climbing with
// "..", resolving outside Carpeta, or naming a file a former entry named), a file cannot be written, the
// archive is truncated or damaged, or it expands beyond the limits of the settings
// (Settings::updateMaxExpansionMegabytes, updateMaxRatio). Wait cursor while working; the windows keep
// painting.
QStringList ExtraeArchivo7z(const QString &Archivo, const QString &Carpeta);
// ExtraeArchivo7z for callers that report nothing themselves: on failure the reason is logged, the list is
// empty and " No fue posible extraer los archivos." is shown.
QStringList Extrae7z(const QString &Archivo, const QString &Carpeta);

// Hands every file below Carpeta matching Mascara to AlArchivo with its full path, when Extensiones is
// empty or holds its extension (with the dot; ";"-separated, any case). With Recursivo every subfolder is
// walked. Stops as soon as the application is closing down.
void RecorreArchivos(const QString &Carpeta, const QString &Extensiones, bool Recursivo,
                     const std::function<void(const QString &)> &AlArchivo, const QString &Mascara);

// The average letter size of the font: the extent of A–Z + a–z with its width divided by 52.
QSize AnchoPromedio(const QFontMetrics &Metricas);

// Masked input box: true and the text in Valor when confirmed; false and Valor untouched otherwise.
bool PideClave(const QString &Titulo, const QString &Texto, QString &Valor);
