#pragma once
// The scan of one Estación's recording archive, a month at a time: lists the month folder, decodes every
// recording the cache does not know yet on worker threads (one per core), keeps what each one held in the
// cache, and builds the month (see MesArchivo). Progress goes through the six progress functions, with
// Cancelar; the calling thread keeps processing its events while it waits. Called on the user-interface
// (or main) thread.

#include "recordings/AnalisisGrabacion.h"
#include "recordings/CacheArchivo.h"
#include "recordings/MesArchivo.h"

#include <QString>

class EscaneoArchivo {
public:
    // RutaGrabex is the archive's root; the cache lives at RutaCache.
    explicit EscaneoArchivo(const QString &RutaGrabex,
                            const ParametrosSilencio &Parametros = ParametrosSilencio::DeAjustes(),
                            const QString &RutaCache = CacheArchivo::RutaPorOmision());

    // The month that holds Mes. When cancelled the result is partial (completo false): the recordings not
    // decoded count as missing.
    MesArchivo EscaneaMes(const QDate &Mes);

    const ParametrosSilencio &Parametros() const { return parametros_; }

private:
    QString raiz_;
    ParametrosSilencio parametros_;
    CacheArchivo cache_;
};
