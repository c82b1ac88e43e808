#pragma once
// The length of an audio file, measured by the decoder the player itself plays with, without a player,
// an output device or a window: any thread and any kind of application may ask.

#include <QString>

// The length of an audio file in seconds, the very value the player reports for it (0 with the player's
// error text in Error when the file cannot be opened).
void GetAudioDuration(const QString &FileName, double &Seconds, QString &Error);
