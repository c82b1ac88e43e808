#pragma once
// The cutting tool as a cut sees it: run it with the arguments of one join or one cut, get its exit
// status and error output. Starting the tool costs more than most cuts (it loads FFmpeg's libraries),
// so the first call starts our mp4box once in its batch mode and every later call of the same
// HerramientaDeCorte hands it the job; a batch of clips keeps one for all its clips. A tool without
// that mode (another program named by EXEPATH, a wrapper that refuses it) is run once per call, as
// before. Either way each job runs in a process of its own and is told exactly as a separate run.
// User-interface thread only: while the tool works, the thread keeps dispatching events.

#include "clips/ConfiguracionMP4Box.h"
#include "platform/ProcessRunner.h"

#include <QProcess>
#include <QStringList>
#include <memory>

class HerramientaDeCorte {
public:
    explicit HerramientaDeCorte(ConfiguracionMP4Box Config);
    ~HerramientaDeCorte();
    HerramientaDeCorte(const HerramientaDeCorte &) = delete;
    HerramientaDeCorte &operator=(const HerramientaDeCorte &) = delete;

    const ConfiguracionMP4Box &Config() const { return config_; }

    // Runs the tool with Argumentos for one job and waits for its end.
    ProcessRunner::Result Ejecuta(const QStringList &Argumentos);

private:
    bool IniciaServidor();
    bool EsperaRespuesta(ProcessRunner::Result &Resultado);
    void TerminaServidor();

    ConfiguracionMP4Box config_;
    std::unique_ptr<QProcess> servidor_;  // the tool in its batch mode, while it runs
    bool sinModoLote_ = false;            // the tool did not answer as our batch server: one run per job
};
