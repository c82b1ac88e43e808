/*
 * Asks the user for a code and confirms only an exact match with the one in the settings; without
 * a configured code it refuses and asks nothing.
 */
#include "support/DeveloperAccess.h"

#include "shell/Settings.h"
#include "shell/nvkUtils.h"

bool CodigoDesarrolladorConfirmado()
{
    const QString codigo = Settings::developerAccessCode();
    if (codigo.isEmpty())
        return false;
    QString respuesta;
    return PideClave(QStringLiteral("Insert password"), QStringLiteral("Insert code:"), respuesta) &&
           respuesta == codigo;
}
