#pragma once
// Offering an error list to the user at the end of an operation: asked first when wanted, shown in the
// text viewer, and noted in the activity log (whether the user saw the errors or chose not to).

#include <QString>
#include <QStringList>

// Offers an error text to the user: 0 when Errores is blank (nothing shown); when Pregunta is not empty
// it is asked first in an error box with Yes and No, and any answer but Yes gives 2 (mrCancel); otherwise
// the result of MuestraTexto.
int MuestraErrores(const QString &Errores, const QString &Pregunta, const QString &Titulo, bool ConCancelar,
                   const QString &Encabezado);
// 0 for an empty list; otherwise MuestraErrores with every line followed by "\r\n".
int MuestraListaErrores(const QStringList &Lista, const QString &Pregunta, const QString &Titulo, bool ConCancelar,
                        const QString &Encabezado);
// Shows the text viewer (caption, heading, lines) modally and returns its modal result.
int MuestraTexto(const QString &Titulo, const QString &Encabezado, bool ConCancelar, const QString &Texto);
