/*
 * Turns a month folder into a MesArchivo. EscaneaMes lists and sorts the recordings, fills in
 * those the cache knows and hands the rest to Decodificacion, whose workers write each analysis
 * straight into the shared list and report its index to the calling thread. Only that thread
 * touches the cache and the progress. The cancelado flag of an analysis doubles as the mark of
 * "not decoded", and entries that still carry it are dropped before the month is built.
 */
#include "recordings/EscaneoArchivo.h"

#include "core/NvkProgress.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "recordings/Grabacion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Size and time are taken before decoding, so a file that grows meanwhile is cached under its old
// size and decoded again by the next scan.
struct Pendiente {
    qsizetype indice;  // in the month's list of recordings
    qint64 bytes;
    qint64 modificadoMs;
};

// Decodes the pending recordings on one thread per core; the calling thread keeps the progress, the
// cache and its own events going, and turns Cancelar into a stop between (and within) recordings.
class Decodificacion {
public:
    // Keeps references only: the list, the pending entries and the settings must outlive the
    // object, and the list must not be copied or resized while the workers run, as they write into
    // its elements.
    Decodificacion(QList<GrabacionEscaneada> &Grabaciones, const std::vector<Pendiente> &Pendientes,
                   const ParametrosSilencio &Parametros)
        : grabaciones_(Grabaciones),
          pendientes_(Pendientes),
          parametros_(Parametros)
    {}

    // Returns false when cancelled.
    bool Ejecuta(CacheArchivo &Cache, int NivelProgreso)
    {
        // No more threads than recordings: 8 cores and 3 pending files give 3 workers, and at
        // least one is started.
        const int hilos = std::clamp(QThread::idealThreadCount(), 1, int(std::max<size_t>(1, pendientes_.size())));
        // A jthread joins when destroyed, so no worker outlives this call and the references it
        // uses.
        std::vector<std::jthread> trabajadores;
        for (int i = 0; i < hilos; ++i)
            trabajadores.emplace_back([this] { Trabaja(); });
        size_t recibidos = 0;
        while (recibidos < pendientes_.size()) {
            std::vector<size_t> listos;
            {
                std::unique_lock candado(mutex_);
                // The wait ends after 100 ms even with nothing finished, so that events and
                // Cancelar are attended to during a long recording.
                listo_.wait_for(candado, std::chrono::milliseconds(100), [this] { return !terminados_.empty(); });
                // Takes the whole batch and frees the mutex, so the workers are not held up while
                // the cache writes to disk.
                listos.swap(terminados_);
                if (activos_ == 0 && listos.empty())
                    break;  // every worker stopped (cancelled)
            }
            for (const size_t n : listos) {
                const Pendiente &pendiente = pendientes_[n];
                const GrabacionEscaneada &grabacion = grabaciones_[pendiente.indice];
                Cache.Guarda(grabacion.archivo, pendiente.bytes, pendiente.modificadoMs, parametros_,
                             grabacion.analisis);
            }
            recibidos += listos.size();
            if (!listos.empty())
                StepProgress(NivelProgreso, int(listos.size()));
            // Cancelar can only be noticed if its click is processed, hence the events go before
            // the test. The loop then goes on until the workers have stopped, so analyses finished
            // meanwhile still reach the cache.
            QCoreApplication::processEvents();
            if (ProgressCancelled())
                cancelado_ = true;
        }
        return !cancelado_;
    }

private:
    void Trabaja()
    {
        {
            const std::lock_guard candado(mutex_);
            ++activos_;
        }
        for (;;) {
            // Each worker draws a different index, so no two write to the same recording; an index
            // past the end means that nothing is left to start.
            const size_t n = siguiente_.fetch_add(1);
            if (n >= pendientes_.size() || cancelado_)
                break;
            GrabacionEscaneada &grabacion = grabaciones_[pendientes_[n].indice];
            grabacion.analisis = AnalizaGrabacion(grabacion.archivo, parametros_, cancelado_);
            // A half-decoded recording is not reported: it stays marked as cancelled, is not
            // cached and is later removed from the list.
            if (grabacion.analisis.cancelado)
                break;
            // The analysis is written before the index is pushed under the mutex, which is what
            // lets the calling thread read it without a lock of its own.
            const std::lock_guard candado(mutex_);
            terminados_.push_back(n);
            listo_.notify_one();
        }
        const std::lock_guard candado(mutex_);
        --activos_;
        listo_.notify_one();
    }

    QList<GrabacionEscaneada> &grabaciones_;
    const std::vector<Pendiente> &pendientes_;
    const ParametrosSilencio &parametros_;
    std::atomic<size_t> siguiente_{0};
    std::atomic<bool> cancelado_{false};
    std::mutex mutex_;
    std::condition_variable listo_;
    std::vector<size_t> terminados_;  // finished, not yet taken by the calling thread
    int activos_ = 0;
};

}  // namespace

EscaneoArchivo::EscaneoArchivo(const QString &RutaGrabex, const ParametrosSilencio &Parametros,
                               const QString &RutaCache)
    : raiz_(RutaGrabex.endsWith(QLatin1Char('/')) ? RutaGrabex : RutaGrabex + QLatin1Char('/')),
      parametros_(Parametros),
      cache_(RutaCache)
{}

MesArchivo EscaneoArchivo::EscaneaMes(const QDate &Mes)
{
    const QDate primero(Mes.year(), Mes.month(), 1);
    const QString carpeta = raiz_ + CarpetaMes(AppContext::wallClock(primero, QTime(0, 0)));
    QList<GrabacionEscaneada> grabaciones;
    const bool existe = QFileInfo(carpeta).isDir();
    if (existe) {
        RecorreArchivos(
            carpeta, QStringLiteral(".m4a"), true,
            [&grabaciones](const QString &archivo) {
                // A name without a valid start would otherwise end the whole listing; the file is
                // left out and logged.
                try {
                    grabaciones.append({archivo, InicioDeGrabacion(archivo), {}});
                } catch (const Exception &error) {
                    WriteLog(QStringLiteral("Archivo de grabaciones: se omite ") + archivo + QStringLiteral(": ")
                                 + error.describe(),
                             0);
                }
            },
            QStringLiteral("*.*"));
    }
    // Sorting must come before the pending list is made, because Pendiente refers to recordings by
    // position.
    std::sort(grabaciones.begin(), grabaciones.end(),
              [](const GrabacionEscaneada &a, const GrabacionEscaneada &b) { return a.inicio < b.inicio; });

    std::vector<Pendiente> pendientes;
    for (qsizetype i = 0; i < grabaciones.size(); ++i) {
        const QFileInfo info(grabaciones[i].archivo);
        const qint64 modificado = info.lastModified().toMSecsSinceEpoch();
        if (!cache_.Busca(grabaciones[i].archivo, info.size(), modificado, parametros_, grabaciones[i].analisis)) {
            grabaciones[i].analisis.cancelado = true;  // not known until decoded
            pendientes.push_back({i, info.size(), modificado});
        }
    }

    bool completo = true;
    if (!pendientes.empty()) {
        const ProgressScope progreso(int(pendientes.size()),
                                     QStringLiteral("Revisando las grabaciones de ") + carpeta + QStringLiteral(" ..."),
                                     true);
        completo = Decodificacion(grabaciones, pendientes, parametros_).Ejecuta(cache_, progreso.level());
    }
    // What a cancelled scan did not decode is not known: it counts as missing rather than as whole.
    grabaciones.removeIf([](const GrabacionEscaneada &g) { return g.analisis.cancelado; });
    MesArchivo mes = ArmaMesArchivo(primero, grabaciones, parametros_, AppContext::now());
    mes.carpetaExiste = existe;
    mes.completo = completo;
    return mes;
}
