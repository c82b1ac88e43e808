#pragma once
// The clips of a report cut from the command line: the options --destino, --segundos and --existentes,
// the checks of the report window's batch, the cut of every row and the summary (failed clips on stderr,
// one each). Nobody is there to ask, so a clip whose file is in the folder already follows --existentes:
// skipped unless the option says to replace it or to keep both; a file is never replaced silently.

#include "cli/ComandoCli.h"
#include "clips/DestinoFidelos.h"
#include "clips/GeneracionFidelos.h"

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
class ReporteCli;

class LoteCli {
public:
    static QList<QCommandLineOption> Opciones();

    // Reads the options; the destination folder (Destino, or by default the one of --destino) is made when
    // missing. EArgumentoInvalido for a margin that is not a whole number of seconds from 0 to 3600, a
    // destination that cannot be made or written, or an unknown --existentes.
    LoteCli(const QCommandLineParser &Parser, const ReporteCli &Reporte, const QString &Destino = QString());

    struct Resultado {
        EstadoSalida estado = SalidaExito;
        QList<FideloCortado> fidelos;  // every clip tried, in the report's order
    };

    // Cuts the clip of every row of the (loaded) report and writes the summary, the skipped clips listed.
    // ErrorDeUso when the batch's checks refuse to start (archive or month folders missing); an empty
    // report cuts nothing.
    Resultado Corta() const;

    const QString &Destino() const { return destino_; }
    // The clips' margin (--segundos).
    int Segundos() const { return segundos_; }

private:
    const ReporteCli &reporte_;
    QString destino_;  // with its trailing "/"
    int segundos_ = 0;
    ReglaExistentes regla_ = ReglaExistentes::Omitir;
};
