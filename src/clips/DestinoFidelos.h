#pragma once
// Where each clip of a batch is written in the destination folder, so that no file is ever replaced
// without the user's word: the files already in the folder, the rule for a clip whose file is there
// (skip it, replace it, or keep both with the new one under a numbered name), and the names the batch has
// written, which are never written again (two spots of the same second get two files). Names are
// compared without regard to case: the clip takes the recording's extension, and a folder on a memory
// card or a Windows share holds one file for both spellings.

#include <QSet>
#include <QString>

enum class ReglaExistentes { Omitir, Reemplazar, Numerar };

class DestinoFidelos {
public:
    // Lists Carpeta once.
    DestinoFidelos(const QString &Carpeta, ReglaExistentes Regla);

    void PonRegla(ReglaExistentes Regla) { regla_ = Regla; }

    // Whether the folder held the clip file Nombre (a full path) when the batch began.
    bool Existe(const QString &Nombre) const;

    // The file to write the clip named Nombre to, kept for this clip from now on; or, with omitido, the
    // file already there that the clip is skipped for. The clip's own name is Nombre, or "Nombre (2).m4a" for the
    // second spot of one second, as in an empty folder; that name is what the rule is applied to, so a
    // batch run again skips or replaces exactly the files it wrote the first time.
    struct Asignacion {
        QString archivo;
        bool omitido = false;
    };
    Asignacion Asigna(const QString &Nombre);

    // "Nombre (2).m4a": Nombre with a number before its extension.
    static QString Numerado(const QString &Nombre, int Numero);

    // The clips' own names for the names Nombres, in the batch's order (what Asigna starts from).
    static QStringList NombresPropios(const QStringList &Nombres);

private:
    bool EnCarpeta(const QString &Nombre) const;
    bool Tomado(const QString &Nombre) const;
    // Nombre, or its first numbered form not in Usados (lower-case file names).
    static QString PrimeroLibre(const QString &Nombre, const QSet<QString> &Usados);

    QSet<QString> enCarpeta_;  // file names, lower case
    QSet<QString> asignados_;  // the clips' own names and the files written, lower case
    ReglaExistentes regla_;
};
