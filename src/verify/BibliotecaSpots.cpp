/*
 * Keeps the versions of each spot as rows of BibliotecaSpots plus audio files named by their
 * content in a folder beside the database. Agrega proves that the audio can be read, copies it and
 * only then inserts the row; Quita goes the other way, row first and then the file, if no row
 * names it any more. Version rows are read through Lee, which rebuilds the absolute path from the
 * bare file name stored. AgregaElegida and Importa both add through Agrega, so its checks hold for
 * them too.
 */
#include "verify/BibliotecaSpots.h"

#include "core/NvkStrings.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "db/NvkZQuery.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "recordings/DuracionAudio.h"
#include "verify/IndiceAudios.h"
#include "verify/VerificaSpots.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

namespace {

// Ends without a space, so a condition that Lee appends has to begin with one.
const QString kColumnas = QStringLiteral(
    "SELECT ID, EstacionID, Clave, Version, Archivo, Original, SHA256, Desde, Hasta, Nota "
    "FROM BibliotecaSpots");

// An invalid date is stored as NULL, which Lee reads back as an invalid date, that is, an open
// side of the validity.
QString FechaTexto(const QDate &Dia)
{
    return Dia.isValid() ? CadenaSQL(Dia.toString(Qt::ISODate)) : QStringLiteral("NULL");
}

// Copies Origen into Carpeta under the name its SHA-256 gives (keeping the extension), reading it once;
// the copy appears whole or not at all. Returns the hash.
QString CopiaConHuella(const QString &Origen, const QString &Carpeta, QString &Copia)
{
    QFile entrada(Origen);
    if (!entrada.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Origen, entrada.errorString()));
    if (!QDir().mkpath(Carpeta))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta de la biblioteca de spots %1").arg(Carpeta));
    // Created inside the library folder so that the later rename stays within one file system. If
    // anything below throws, the destructor removes the temporary file.
    QTemporaryFile temporal(QDir(Carpeta).filePath(QStringLiteral(".nuevo-XXXXXX")));
    if (!temporal.open())
        throw EInOutError(QStringLiteral("No se pudo escribir en la biblioteca de spots %1: %2")
                              .arg(Carpeta, temporal.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray bloque;
    // Hash and copy are fed from the same 1 MiB blocks, so the name matches the bytes stored even
    // if the source changes meanwhile.
    while (!(bloque = entrada.read(1 << 20)).isEmpty()) {
        hash.addData(bloque);
        if (temporal.write(bloque) != bloque.size())
            throw EInOutError(QStringLiteral("No se pudo copiar %1 a la biblioteca de spots: %2")
                                  .arg(Origen, temporal.errorString()));
    }
    // An empty block means either the end of the file or a read error; only this test keeps a
    // truncated copy out of the library.
    if (entrada.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Origen, entrada.errorString()));
    // Forces buffered data out before the rename, so that a full disk shows up here and not after
    // the copy has its final name.
    if (!temporal.flush())
        throw EInOutError(
            QStringLiteral("No se pudo copiar %1 a la biblioteca de spots: %2").arg(Origen, temporal.errorString()));
    const QString huella = QString::fromLatin1(hash.result().toHex());
    const QString extension = QFileInfo(Origen).suffix().toLower();
    // "Promo.MP3" becomes the 64 hexadecimal digits followed by ".mp3". The same bytes under
    // another extension therefore get a second file.
    Copia = QDir(Carpeta).filePath(extension.isEmpty() ? huella : huella + QLatin1Char('.') + extension);
    // When a copy with this name already exists it is reused, and the temporary file disappears
    // with its object.
    if (!QFileInfo::exists(Copia)) {
        if (!temporal.rename(Copia))
            throw EInOutError(QStringLiteral("No se pudo copiar %1 a la biblioteca de spots: %2")
                                  .arg(Origen, temporal.errorString()));
        // After the rename the object refers to the final name, so leaving automatic removal on
        // would delete the new copy.
        temporal.setAutoRemove(false);
    }
    return huella;
}

}  // namespace

// Each side is tested only if its date is set: with no desde and hasta on the 10th, the 10th is
// valid and the 11th is not.
bool VersionSpot::VigenteEl(const QDate &Dia) const
{
    return (!desde.isValid() || Dia >= desde) && (!hasta.isValid() || Dia <= hasta);
}

// The connection is kept as a plain pointer and not owned, so it must outlive this object. Whether
// the table exists is asked once, here; a table created later is not noticed by this instance.
BibliotecaSpots::BibliotecaSpots(NvkConnection *Config)
    : config_(Config),
      carpeta_(CarpetaDe(Config->database())),
      existe_(ConfigEstaciones::TieneBiblioteca(Config))
{}

QString BibliotecaSpots::CarpetaDe(const QString &ConfigDb)
{
    return QFileInfo(ConfigDb).absoluteDir().filePath(QStringLiteral("BibliotecaSpots"));
}

// Condicion goes into the SQL as it stands, so it must be built from fixed text and numbers, as
// the callers here do.
QList<VersionSpot> BibliotecaSpots::Lee(const QString &Condicion) const
{
    if (!existe_)
        return {};
    const auto query = AbreQry(config_, kColumnas + Condicion + QStringLiteral(" ORDER BY Clave, Version, ID"));
    QList<VersionSpot> versiones;
    for (query->first(); !query->eof(); query->next()) {
        VersionSpot v;
        v.id = query->value(QStringLiteral("ID")).toLongLong();
        const QVariant estacion = query->value(QStringLiteral("EstacionID"));
        // NULL in the table stands for every Estación and is -1 in memory; Agrega makes the
        // opposite conversion.
        v.estacionId = estacion.isNull() ? -1 : estacion.toInt();
        v.clave = query->value(QStringLiteral("Clave")).toString();
        v.version = query->value(QStringLiteral("Version")).toString();
        // Only the bare name is stored, so the folder can move together with Config.db without
        // touching the rows.
        v.archivo = QDir(carpeta_).filePath(query->value(QStringLiteral("Archivo")).toString());
        v.original = query->value(QStringLiteral("Original")).toString();
        v.sha256 = query->value(QStringLiteral("SHA256")).toString();
        v.desde = QDate::fromString(query->value(QStringLiteral("Desde")).toString(), Qt::ISODate);
        v.hasta = QDate::fromString(query->value(QStringLiteral("Hasta")).toString(), Qt::ISODate);
        v.nota = query->value(QStringLiteral("Nota")).toString();
        versiones << v;
    }
    return versiones;
}

// Also throws when the table does not exist, because Lee then returns nothing.
VersionSpot BibliotecaSpots::Version(qint64 Id) const
{
    const QList<VersionSpot> una = Lee(QStringLiteral(" WHERE ID = ") + QString::number(Id));
    if (una.isEmpty())
        throw EDatabaseError(QStringLiteral("La biblioteca de spots no tiene la versión %1").arg(Id));
    return una.constFirst();
}

// For 3 this gives the rows of Estación 3 and those with NULL, but not those of 4.
QList<VersionSpot> BibliotecaSpots::Lista(int EstacionId) const
{
    return Lee(EstacionId < 0
                   ? QString()
                   : QStringLiteral(" WHERE EstacionID IS NULL OR EstacionID = ") + QString::number(EstacionId));
}

// Keys are trimmed and case-folded here on both sides instead of in SQL, so "ñ" also matches "Ñ",
// which SQLite's own NOCASE would not do. The order from Lee is kept.
QList<VersionSpot> BibliotecaSpots::DeClave(int EstacionId, const QString &Clave) const
{
    QList<VersionSpot> deClave;
    const QString buscada = Clave.trimmed().toCaseFolded();
    for (const VersionSpot &v : Lista(EstacionId)) {
        if (v.clave.trimmed().toCaseFolded() == buscada)
            deClave << v;
    }
    return deClave;
}

VersionSpot BibliotecaSpots::Agrega(int EstacionId, const QString &Clave, const QString &Archivo,
                                    const QString &Version, const QString &Nota)
{
    if (!existe_)
        throw EDatabaseError(QStringLiteral("Config.db no tiene la biblioteca de spots: %1").arg(config_->database()));
    if (Clave.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("Indique la clave del spot."));
    // The audio is tested before anything is copied, so a rejected file leaves neither a copy nor
    // a row behind. A length of zero is refused even without an error text.
    double segundos = 0;
    QString error;
    GetAudioDuration(Archivo, segundos, error);
    if (!error.isEmpty() || segundos <= 0)
        throw EInOutError(
            QStringLiteral("%1 no es un audio que se pueda leer: %2")
                .arg(QDir::toNativeSeparators(Archivo), error.isEmpty() ? QStringLiteral("vacío") : error));
    QString copia;
    const QString huella = CopiaConHuella(Archivo, carpeta_, copia);
    const QString nombre = Version.trimmed().isEmpty() ? QFileInfo(Archivo).fileName() : Version.trimmed();
    EjecutaSQL(config_, QStringLiteral("INSERT INTO BibliotecaSpots (EstacionID, Clave, Version, Archivo, Original, "
                                       "SHA256, Nota, Alta) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                            .arg(EstacionId < 0 ? QStringLiteral("NULL") : QString::number(EstacionId),
                                 CadenaSQL(Clave.trimmed()), CadenaSQL(nombre), CadenaSQL(QFileInfo(copia).fileName()),
                                 CadenaSQL(QFileInfo(Archivo).absoluteFilePath()), CadenaSQL(huella), CadenaSQL(Nota),
                                 CadenaSQL(AppContext::now().toString(Qt::ISODate))));
    // last_insert_rowid belongs to the connection and changes with its next insert, so it has to
    // be read straight after this one. The qualifier this-> is needed because the parameter
    // Version hides the method.
    return this->Version(
        AbreQry(config_, QStringLiteral("SELECT last_insert_rowid() AS ID"))->value(QStringLiteral("ID")).toLongLong());
}

// This text is also the mark by which AgregaElegida finds earlier picks; if it changes, rows
// holding the old text are no longer replaced.
const QString BibliotecaSpots::kNotaElegida = QStringLiteral("Elegida al verificar al aire");

VersionSpot BibliotecaSpots::AgregaElegida(int EstacionId, const QString &Clave, const QString &Archivo)
{
    // The new version is added before the old one goes, so a failure in Agrega leaves the earlier
    // pick in place. Picking the same file again is fine too: both rows name one copy, and Quita
    // keeps it for the new row.
    const VersionSpot nueva = Agrega(EstacionId, Clave, Archivo, QString(), kNotaElegida);
    for (const VersionSpot &v : DeClave(EstacionId, Clave)) {
        // DeClave also returns the versions for every Estación; comparing estacionId keeps those
        // from being removed by a pick made for one.
        if (v.id != nueva.id && v.estacionId == EstacionId && v.nota == kNotaElegida)
            Quita(v.id);
    }
    return nueva;
}

void BibliotecaSpots::Renombra(qint64 Id, const QString &Version)
{
    if (Version.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("Indique el nombre de la versión."));
    EjecutaSQL(config_, QStringLiteral("UPDATE BibliotecaSpots SET Version = %1 WHERE ID = %2")
                            .arg(CadenaSQL(Version.trimmed()), QString::number(Id)));
}

// An invalid Hasta writes NULL and so opens the end of the validity again.
void BibliotecaSpots::TerminaVigencia(qint64 Id, const QDate &Hasta)
{
    EjecutaSQL(config_, QStringLiteral("UPDATE BibliotecaSpots SET Hasta = %1 WHERE ID = %2")
                            .arg(FechaTexto(Hasta), QString::number(Id)));
}

void BibliotecaSpots::Quita(qint64 Id)
{
    // Read before the delete because the file name is needed afterwards; an unknown ID throws here
    // with nothing changed.
    const VersionSpot version = this->Version(Id);
    EjecutaSQL(config_, QStringLiteral("DELETE FROM BibliotecaSpots WHERE ID = ") + QString::number(Id));
    const QString nombre = QFileInfo(version.archivo).fileName();
    // Runs after the delete, so a row found here belongs to another version, for example another
    // key with the same audio, and the file must stay.
    if (AbreQry(config_, QStringLiteral("SELECT ID FROM BibliotecaSpots WHERE Archivo = ") + CadenaSQL(nombre))
            ->isEmpty())
        QFile::remove(version.archivo);
}

BibliotecaSpots::Importacion BibliotecaSpots::Importa(int EstacionId, const QString &RutaAudios,
                                                      const QList<SpotAVerificar> &Registrados)
{
    if (RutaAudios.isEmpty() || !QFileInfo(RutaAudios).isDir())
        throw EInOutError(
            QStringLiteral("No se encuentra la carpeta de audios de la Estación: \"%1\"").arg(RutaAudios));
    const IndiceAudios indice(RutaAudios);
    // Lista includes the versions for every Estación, so audio already held by one of those counts
    // as present.
    QHash<QString, QSet<QString>> huellas;  // case-folded key -> SHA-256 of its versions
    for (const VersionSpot &v : Lista(EstacionId))
        huellas[v.clave.trimmed().toCaseFolded()].insert(v.sha256);
    Importacion importacion;
    QSet<QString> vistos;  // key and file already handled
    QStringList sinAudio;
    for (const SpotAVerificar &spot : Registrados) {
        const QString clave = spot.clave.trimmed().toCaseFolded();
        if (clave.isEmpty())
            continue;
        const QString archivo = indice.Busca(spot.archivo);
        // A log names the same spot many times; each pair of key and file is looked at once, which
        // avoids hashing the file for each airing.
        if (vistos.contains(clave + QLatin1Char('|') + archivo))
            continue;
        vistos.insert(clave + QLatin1Char('|') + archivo);
        if (archivo.isEmpty()) {
            if (!sinAudio.contains(spot.clave.trimmed()))
                sinAudio << spot.clave.trimmed();
            continue;
        }
        QFile leido(archivo);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // A file that cannot be opened or hashed falls through to Agrega, whose exception then
        // supplies the reason for errores.
        if (leido.open(QIODevice::ReadOnly) && hash.addData(&leido)
            && huellas.value(clave).contains(QString::fromLatin1(hash.result().toHex()))) {
            ++importacion.yaEstaban;
            continue;
        }
        try {
            const VersionSpot agregada = Agrega(EstacionId, spot.clave.trimmed(), archivo);
            // Recorded at once, so a second file with the same bytes under another name counts as
            // yaEstaban later in this run.
            huellas[clave].insert(agregada.sha256);
            importacion.agregadas << agregada;
        } catch (const Exception &error) {
            // A file that fails is noted and the loop goes on, so one bad audio does not stop the
            // import.
            importacion.errores << error.message();
            if (!sinAudio.contains(spot.clave.trimmed()))
                sinAudio << spot.clave.trimmed();
        }
    }
    // Decided only at the end, because a key may fail with one file and succeed with another: if
    // a.mp3 is not found but b.mp3 is added, the key is not reported.
    for (const QString &clave : sinAudio) {
        if (huellas.value(clave.toCaseFolded()).isEmpty())
            importacion.sinAudio << clave;
    }
    return importacion;
}
