#pragma once
// The spot library ("Biblioteca de spots"): for each key of an Estación, or of every Estación, the versions
// of the spot's own audio, with an optional validity period and a note (table BibliotecaSpots of
// Config.db). Each version is a copy in a folder the program owns beside Config.db, named by its SHA-256:
// a moved or changed original never changes what a past check compared with, and two versions of the same
// audio share one copy. A service: the library window, the airing check and fidelos-cli use it alike.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class NvkConnection;
struct SpotAVerificar;

struct VersionSpot {
    qint64 id = -1;
    int estacionId = -1;  // -1: every Estación
    QString clave;
    QString version;   // its name as the user reads it
    QString archivo;   // the copy in the library folder (absolute path)
    QString original;  // the file it was copied from
    QString sha256;
    QDate desde;  // validity, both days included; a null date leaves that side open
    QDate hasta;
    QString nota;

    // Whether it is valid on Dia.
    bool VigenteEl(const QDate &Dia) const;
};

class BibliotecaSpots {
public:
    // The library of the Config.db open on Config. A Config.db without the table BibliotecaSpots (an older
    // file that could not be brought up to date, see ConfigEstaciones::ActualizaEsquema) reads as an empty
    // library and takes no version.
    explicit BibliotecaSpots(NvkConnection *Config);

    // The library folder beside that Config.db file.
    static QString CarpetaDe(const QString &ConfigDb);
    QString Carpeta() const { return carpeta_; }

    // The versions of the Estación with that ID and those of every Estación (all versions for -1), by key,
    // then version name.
    QList<VersionSpot> Lista(int EstacionId) const;

    // The versions of Clave (without regard to case) that serve the Estación: its own and those of every
    // Estación.
    QList<VersionSpot> DeClave(int EstacionId, const QString &Clave) const;

    // Copies Archivo into the library as a version of Clave for the Estación (-1: every Estación), named
    // Version (the file's name when empty). EInOutError when the file cannot be read or copied, or is not
    // audio the player can decode; EConvertError for an empty key.
    VersionSpot Agrega(int EstacionId, const QString &Clave, const QString &Archivo, const QString &Version = {},
                       const QString &Nota = {});

    // Adds Archivo as the version of Clave for the Estación that was picked while checking on air (its note
    // says so), in place of the one picked so before: a wrong pick is replaced, the other versions stay.
    VersionSpot AgregaElegida(int EstacionId, const QString &Clave, const QString &Archivo);
    static const QString kNotaElegida;

    // Renames a version. EConvertError for an empty name.
    void Renombra(qint64 Id, const QString &Version);
    // Ends a version's validity on Hasta (the last day it is valid).
    void TerminaVigencia(qint64 Id, const QDate &Hasta);
    // Removes a version, and its copy when no other version uses it.
    void Quita(qint64 Id);

    struct Importacion {
        QList<VersionSpot> agregadas;
        QStringList sinAudio;  // the keys that still have no version, in the order first logged
        int yaEstaban = 0;     // logged files already in the library
        QStringList errores;   // the files found that could not be added, each with the reason
    };
    // Fills the library from the Estación's spot folder (RutaAudios) with the files its log names: each
    // logged file found there (by its name, without regard to case; a Windows path is understood) becomes
    // a version of its key for that Estación unless the key already holds the same audio. EInOutError when
    // RutaAudios is not a folder.
    Importacion Importa(int EstacionId, const QString &RutaAudios, const QList<SpotAVerificar> &Registrados);

private:
    QList<VersionSpot> Lee(const QString &Condicion) const;
    VersionSpot Version(qint64 Id) const;

    NvkConnection *config_;
    QString carpeta_;
    bool existe_;  // whether Config.db holds the table
};
