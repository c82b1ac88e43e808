#include "recordings/DuracionAudio.h"

#include "platform/AudioDecoder.h"
#include "platform/AudioFileErrors.h"

void GetAudioDuration(const QString &FileName, double &Seconds, QString &Error)
{
    Seconds = 0;
    Error = AudioFileErrors::Missing(FileName);
    if (!Error.isEmpty())
        return;
    // Opened as the player opens a file: all its channels, the length the container states.
    AudioDecoder decoder;
    int code = 0;
    if (!decoder.open(FileName, false, false, code)) {
        Error = AudioFileErrors::CannotOpen(FileName, code);
        return;
    }
    Seconds = double(decoder.lengthFrames()) / double(decoder.sampleRate());
}
