/*
 * Translates between moments and the archive's names: CarpetaMes gives the month folder, and
 * InicioDeGrabacion reads a start back from a file name.
 */
#include "recordings/Grabacion.h"

#include "core/NvkStrings.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QFileInfo>

QString CarpetaMes(const QDateTime &Momento) { return Momento.toString(QStringLiteral("yyyy MM")); }

QDateTime InicioDeGrabacion(const QString &FileName)
{
    // Only the name counts, not its folders.
    const QString nombre = QFileInfo(FileName).fileName();
    if (nombre.size() < 19)
        throw EConvertError(QStringLiteral("'%1' no termina en una fecha y hora").arg(nombre));
    // Of "Radio 20120131-235900.m4a" this keeps "20120131-235900.m4a": the date at 0, the time at
    // 9. Position 8 may hold any character, and the extension is not checked.
    const QString fecha = nombre.right(19);
    const auto numero = [&](int desde, int largo) {
        const QString texto = fecha.mid(desde, largo);
        bool ok = SoloDigitos(texto);
        const int valor = ok ? texto.toInt(&ok) : 0;
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
        return valor;
    };
    const QDate dia(numero(0, 4), numero(4, 2), numero(6, 2));
    const QTime hora(numero(9, 2), numero(11, 2), numero(13, 2));
    if (!dia.isValid() || !hora.isValid())
        throw EConvertError(QStringLiteral("'%1' no es una fecha y hora válida").arg(fecha.left(15)));
    return AppContext::wallClock(dia, hora);
}
