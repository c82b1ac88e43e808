/*
 * Sends text lists to the modal viewer and passes back its result.
 */
#include "forms/WindowPrompts.h"

#include "forms/ViewStringListFrm.h"

int WindowPrompts::showText(const QString &caption, const QString &heading, bool withCancel, const QString &text)
{
    return TFrmViewStringList::Muestra(caption, heading, withCancel, text);
}
