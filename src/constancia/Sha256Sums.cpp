/*
 * Hashes files and turns manifest entries into text and back. Linea builds one line from a hash
 * such as DeArchivo returns, and Lee splits a whole manifest and undoes the same escapes. Failures
 * leave as EInOutError, so Lee returns no partial list.
 */
#include "constancia/Sha256Sums.h"

#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace Sha256Sums {

QString DeArchivo(const QString &Ruta)
{
    QFile archivo(Ruta);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the open file to its end by itself, and false means that reading failed.
    if (!archivo.open(QIODevice::ReadOnly) || !hash.addData(&archivo))
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Ruta, archivo.errorString()));
    return QString::fromLatin1(hash.result().toHex());
}

QString Linea(const QString &Hash, const QString &Nombre)
{
    if (!Nombre.contains(QLatin1Char('\\')) && !Nombre.contains(QLatin1Char('\n'))
        && !Nombre.contains(QLatin1Char('\r')))
        return Hash + QStringLiteral("  ") + Nombre + QLatin1Char('\n');
    QString escapado = Nombre;
    // Backslashes go first; otherwise those added for the line breaks would be doubled.
    escapado.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('\\') + Hash + QStringLiteral("  ") + escapado + QLatin1Char('\n');
}

QList<Entrada> Lee(const QByteArray &Manifiesto)
{
    // The groups are the escape mark, the hash and the name. An asterisk is accepted in place of
    // the second blank.
    static const QRegularExpression kEntrada(QStringLiteral("^(\\\\?)([0-9a-f]{64}) [ *](.+)$"));
    QList<Entrada> entradas;
    // Skipping empty parts drops the piece after the final line break, and an empty manifest gives
    // an empty list.
    for (const QString &linea : QString::fromUtf8(Manifiesto).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch partes = kEntrada.match(linea);
        if (!partes.hasMatch())
            throw EInOutError(QStringLiteral("Línea no válida en el manifiesto: %1").arg(linea));
        QString nombre = partes.captured(3);
        if (!partes.captured(1).isEmpty()) {
            QString claro;
            for (qsizetype i = 0; i < nombre.size(); ++i) {
                const QChar letra = nombre.at(i);
                if (letra != QLatin1Char('\\') || i + 1 == nombre.size()) {
                    claro += letra;
                    continue;
                }
                // Each pair is consumed together, so two backslashes and an "n" give a backslash
                // and an "n", not a line break.
                const QChar siguiente = nombre.at(++i);
                claro += siguiente == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                         : siguiente == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                                         : siguiente;
            }
            nombre = claro;
        }
        entradas.append({partes.captured(2), nombre});
    }
    return entradas;
}

}  // namespace Sha256Sums
