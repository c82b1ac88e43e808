/*
 * Builds the Spanish texts for a file that is missing or that the engine refused.
 */
#include "platform/AudioFileErrors.h"

#include "platform/AudioEngine.h"

#include <QFileInfo>

namespace AudioFileErrors {

QString Missing(const QString &FileName)
{
    if (FileName.isEmpty())
        return QStringLiteral("Se paso un nombre de archivo vacio al reproductor");
    if (!QFileInfo(FileName).isFile())
        return QStringLiteral("El archivo ") + FileName + QStringLiteral(" no existe");
    return QString();
}

QString CannotOpen(const QString &FileName, int ErrorCode)
{
    // Both values go in with one arg() call, so a "%2" inside the file name is left as it is.
    return QStringLiteral("Ocurrió un error al abrir el archivo \"%1\" (%2)")
        .arg(FileName, AudioEngine::ErrorName(ErrorCode));
}

}  // namespace AudioFileErrors
