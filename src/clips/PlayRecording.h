#pragma once
// Opening the player window on the air recording that holds a moment.

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkDXPlayer.h"  // completes the player type the strip points to

#include <QDateTime>
#include <QString>

// Finds the recording below Root that holds Momento and opens a window of PlayerClass (TFrmAudioPlayer
// when none is given) on it, on AudioDevice (−1: the system's default), playing from Momento and showing
// the clock time. Returns after the modal window closed: True when a recording was found and shown.
// An empty Root or no qualifying recording is told to the user here, and gives False.
bool PlayRecordingAt(const QString &Root, int AudioDevice, TAudioPlayerClass PlayerClass, const QDateTime &Momento);
