#pragma once
// The private scratch folder of one cut (joins and the tool's scratch files): unique, owner-only, named
// after the process that made it, and removed with everything in it when the cut ends. A program killed
// in the middle of a cut cannot remove its folder (a join alone may hold tens of megabytes); the next cut
// of the same user removes such folders of processes that no longer exist.

#include <QTemporaryDir>

// The start of every cut folder's name in the system's temporary folder; the process number and random
// letters follow.
extern const QString PrefijoCarpetaDeCorte;

class CarpetaDeCorte {
public:
    // Removes the leftovers of dead processes, then makes the folder (isValid() tells whether it could).
    CarpetaDeCorte();

    bool isValid() const { return carpeta_.isValid(); }
    QString errorString() const { return carpeta_.errorString(); }
    QString filePath(const QString &Nombre) const { return carpeta_.filePath(Nombre); }
    QString path() const { return carpeta_.path(); }

private:
    QTemporaryDir carpeta_;
};

// Removes the cut folders in the temporary folder that belong to the current user and were made by a
// process that no longer runs; a folder of another user, a link, or one of a live process is left alone.
void RetiraCarpetasDeCorteHuerfanas();
