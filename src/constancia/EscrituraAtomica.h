#pragma once
// Files that appear under their final names all together or not at all: each is written under a hidden
// temporary name in its final folder and renamed over the final name only by Confirma(). Until then the
// previous files stay as they were; whatever was not confirmed is removed when this object goes.

#include <QFile>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class EscrituraAtomica {
public:
    EscrituraAtomica() = default;
    ~EscrituraAtomica();
    EscrituraAtomica(const EscrituraAtomica &) = delete;
    EscrituraAtomica &operator=(const EscrituraAtomica &) = delete;

    // A new file, open for writing, that Confirma() will rename to Destino. EInOutError when it cannot be
    // made.
    QFile &Archivo(const QString &Destino);

    // Flushes every file to disk and renames each to its final name. EInOutError when one fails (the
    // temporary files are removed).
    void Confirma();

private:
    struct Pendiente {
        QString destino;
        std::unique_ptr<QFile> archivo;
    };
    std::vector<Pendiente> pendientes_;
};
