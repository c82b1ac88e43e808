/*
 * The setting is read before the box is shown, and the answer is compared, case included, only
 * once confirmed.
 */
#include "core/DeveloperAccess.h"

#include "core/Settings.h"
#include "core/nvkUtils.h"

bool CodigoDesarrolladorConfirmado()
{
    const QString codigo = Settings::developerAccessCode();
    if (codigo.isEmpty())
        return false;
    QString respuesta;
    return PideClave(QStringLiteral("Insert password"), QStringLiteral("Insert code:"), respuesta)
           && respuesta == codigo;
}
