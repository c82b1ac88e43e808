/*
 * Shows error texts to the user and leaves an activity row that says whether they were seen or
 * declined. A list is joined into one text and takes the same path, which ends at the prompt
 * handler. The result is 0 when there is nothing to show, mrCancel when the user declines, and
 * otherwise the handler's answer.
 */
#include "db/MuestraErrores.h"

#include "db/ActivityLog.h"
#include "platform/Prompts.h"

namespace {

// An activity row about errors shown to the user, on the default connection; a failed write must never
// disturb the user.
void RegistraSinFallar(const QString &Accion)
{
    try {
        RegistraActividad(nullptr, Accion, QString(), -1, QString());
    } catch (...) {
    }
}

}  // namespace

int MuestraErrores(const QString &Errores, const QString &Pregunta, const QString &Titulo, bool ConCancelar,
                   const QString &Encabezado)
{
    if (Errores.trimmed().isEmpty())
        return 0;
    // An empty Pregunta skips the question; any answer but Yes counts as declining.
    if (!Pregunta.isEmpty()
        && Prompts::messageBox(Prompts::Icon::Error, QString(), Pregunta, Prompts::Yes | Prompts::No)
               != Prompts::mrYes) {
        RegistraSinFallar(QStringLiteral("El usuario eligió no ver los siguientes errores: \r\n") + Errores);
        return Prompts::mrCancel;
    }
    RegistraSinFallar(QStringLiteral("Se notificó al usuario de errores: \r\n") + Errores);
    return MuestraTexto(Titulo, Encabezado, ConCancelar, Errores);
}

int MuestraListaErrores(const QStringList &Lista, const QString &Pregunta, const QString &Titulo, bool ConCancelar,
                        const QString &Encabezado)
{
    if (Lista.isEmpty())
        return 0;
    QString text;
    // Items "a" and "b" become two lines, each ended by CR LF; a list of blank items is trimmed to
    // nothing later and returns 0.
    for (const QString &line : Lista)
        text += line + QStringLiteral("\r\n");
    return MuestraErrores(text, Pregunta, Titulo, ConCancelar, Encabezado);
}

int MuestraTexto(const QString &Titulo, const QString &Encabezado, bool ConCancelar, const QString &Texto)
{
    return Prompts::handler().showText(Titulo, Encabezado, ConCancelar, Texto);
}
