/*
 * Looks up the recording that holds a moment and opens the player at that second of it, or tells
 * the user why it cannot.
 */
#include "clips/PlayRecording.h"

#include "platform/Prompts.h"
#include "recordings/IndiceGrabaciones.h"

#include <cstdlib>

bool PlayRecordingAt(const QString &Root, int AudioDevice, TAudioPlayerClass PlayerClass, const QDateTime &Momento)
{
    if (Root.isEmpty()) {
        Prompts::showError(QStringLiteral("No está definida la ruta de los archivos de grabex."));
        return false;
    }
    QString fileName;
    QDateTime fileStart;
    int fileCount = 0;
    FindRecordingFile(Root, Momento, fileName, fileStart, fileCount);
    if (fileName.isEmpty()) {
        Prompts::showError(QStringLiteral("No se encontraron archivos para la fecha hora seleccionada."));
        return false;
    }
    // Whole seconds from the recording's start to the moment.
    const qint64 startSecond = std::llabs(fileStart.msecsTo(Momento)) / 1000;
    // For a recording started at 10:00:00 and a moment of 10:12:30.900, startSecond is 750; the
    // fraction is dropped.
    ShowAudioPlayer(PlayerClass, fileName, AudioDevice, startSecond, tsShowPlayed, fileStart);
    return true;
}
