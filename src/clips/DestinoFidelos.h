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

    // The file to write the clip named Nombre to (Nombre itself or a numbered "... (2).m4a"), kept for
    // this clip from now on; empty when the clip is skipped because its file is there already.
    QString Asigna(const QString &Nombre);

    // "Nombre (2).m4a": Nombre with a number before its extension.
    static QString Numerado(const QString &Nombre, int Numero);

private:
    bool Tomado(const QString &Nombre) const;

    QSet<QString> enCarpeta_;  // file names, lower case
    QSet<QString> asignados_;  // file names given to clips of this batch, lower case
    ReglaExistentes regla_;
};
