#pragma once
// The program's settings kept in the INI file beside the executable. The file is read once and kept; a
// change made on disk by another window or a test is seen at the next read. A missing key reads as its
// default; a file that exists but cannot be read throws EInOutError on every read and write.
//
//   [CONFIG]   Segundos=40             margin of every proof clip, in seconds
//              DeveloperAccessCode=    code that opens the developer tools (empty: only in debug mode)
//              FooterText=             footer of printed catalogs
//   [MYSQL]    Usuario=norvik          account used on every MySQL server
//              Password=               its password (the file is kept readable by its owner only)
//              Puerto=3306             port of every MySQL server
//              TiempoConexion=10       seconds a server may take to answer a connection
//              TiempoLectura=120       seconds a server may stay silent while a statement runs
//              TiempoEscritura=60      seconds a server may take to accept what is sent
//   [GRABACIONES] UmbralSilencio=-50   level in dBFS below which a recording counts as dead air
//              SilencioMinimo=10       seconds below that level that make a stretch of dead air
//   [ACTUALIZACIONES] URL=             base address of the update service (empty: no update check)
//              TamanoMaximoMB=256      largest download accepted, in megabytes
//              TiempoMaximo=1800       longest a download may last, in seconds
//              ExpansionMaximaMB=1024  most that a downloaded 7z archive may unpack to, in megabytes
//              ProporcionMaxima=200    most times its own size that an archive may unpack to (past 16 MB)
//              CarpetasPermitidas=     further folders (";"-separated) that updates may write into,
//                                      besides the program's folder

#include <QString>
#include <QStringList>

namespace Settings {

int marginSeconds();                 // [CONFIG] Segundos, 40 when missing or not a number
void setMarginSeconds(int seconds);  // throws EInOutError when the file cannot be written

QString developerAccessCode();
QString footerText();

QString mysqlUser();
QString mysqlPassword();
int mysqlPort();
int mysqlConnectTimeout();
int mysqlReadTimeout();
int mysqlWriteTimeout();
void setMySqlAccount(const QString &user, const QString &password, int port);

int silenceThresholdDb();     // [GRABACIONES] UmbralSilencio, -50; kept within -120..0
int silenceMinimumSeconds();  // [GRABACIONES] SilencioMinimo, 10; kept within 1..3600

QString updateServiceUrl();
qint64 updateMaxMegabytes();
int updateMaxSeconds();
qint64 updateMaxExpansionMegabytes();
qint64 updateMaxRatio();
QStringList updateAllowedFolders();

}  // namespace Settings
