#pragma once
// What the archive scan learnt of each recording, kept in an SQLite file beside Config.db so that a month
// is decoded once: an entry holds while the file keeps its size and modification time and the dead-air
// settings stay the same. The cache only saves time: a file that cannot be opened or written leaves the
// scan decoding everything, with one line in the debug log. User-interface (or main) thread only.

#include "recordings/AnalisisGrabacion.h"

#include <QString>

class CacheArchivo {
public:
    // The file beside Config.db.
    static QString RutaPorOmision();

    explicit CacheArchivo(const QString &Ruta = RutaPorOmision());
    ~CacheArchivo();
    CacheArchivo(const CacheArchivo &) = delete;
    CacheArchivo &operator=(const CacheArchivo &) = delete;

    // The analysis of Archivo kept for that size, modification time and settings; false when none holds.
    bool Busca(const QString &Archivo, qint64 Bytes, qint64 ModificadoMs, const ParametrosSilencio &Parametros,
               AnalisisGrabacion &Analisis) const;
    // Keeps a finished analysis (a cancelled one is not kept).
    void Guarda(const QString &Archivo, qint64 Bytes, qint64 ModificadoMs, const ParametrosSilencio &Parametros,
                const AnalisisGrabacion &Analisis);

private:
    QString conexion_;  // name of the Qt SQL connection; empty when the file could not be opened
};
