/*
 * Turns one row of a report into a JSON line or a CSV line. Valores reads the row once per column
 * into text plus two flags, and both writers build on that, so a column's value is formatted in a
 * single place. The list Columnas sets the order of the header, the values and the JSON fields
 * alike.
 */
#include "cli/FormatoReporte.h"

#include "constancia/Csv.h"
#include "db/DataSet.h"
#include "reports/ConsultaReporte.h"

#include <QDateTime>

namespace {

const QStringList Columnas = {QStringLiteral("Fecha"),  QStringLiteral("ID"),     QStringLiteral("TipoAudio"),
                              QStringLiteral("Clave"),  QStringLiteral("Titulo"), QStringLiteral("Descripcion"),
                              QStringLiteral("Fuente"), QStringLiteral("DurAire")};

QString CadenaJson(const QString &Texto)
{
    QString resultado = QStringLiteral("\"");
    for (const QChar c : Texto) {
        switch (c.unicode()) {
        case '"': resultado += QStringLiteral("\\\""); break;
        case '\\': resultado += QStringLiteral("\\\\"); break;
        case '\n': resultado += QStringLiteral("\\n"); break;
        case '\r': resultado += QStringLiteral("\\r"); break;
        case '\t': resultado += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                resultado += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                resultado += c;
        }
    }
    return resultado + QLatin1Char('"');
}

// Each column of a row as text, with whether it is a JSON string; a null value is an empty optional.
struct Valor {
    // When nulo is set the writers ignore valor, which may still hold something, such as the "0"
    // of a null ID.
    bool nulo = true;
    bool texto = false;
    QString valor;
};

// One Valor per entry of Columnas, in the same order; Jsonl relies on this to pair names and
// values by index.
QList<Valor> Valores(const DataSet &Reporte, int Fila)
{
    QList<Valor> valores;
    for (const QString &columna : Columnas) {
        Valor v;
        if (columna == QLatin1String("DurAire")) {
            // The duration is worked out by ConsultaReporte and not read from a field of that
            // name; without a result v keeps nulo true. It is a number, so texto stays false and
            // JSON shows it without quotes.
            if (const auto ms = ConsultaReporte::DuracionAireMs(Reporte, Fila)) {
                v.nulo = false;
                v.valor = Csv::Segundos(*ms);
            }
        } else {
            const QVariant dato = Reporte.value(Fila, Reporte.fieldIndex(columna));
            v.nulo = dato.isNull();
            if (columna == QLatin1String("Fecha")) {
                v.texto = true;
                v.valor = Csv::FechaIso(dato.toDateTime());
            } else if (columna == QLatin1String("ID") || columna == QLatin1String("TipoAudio")) {
                v.valor = QString::number(dato.toLongLong());
            } else {
                v.texto = true;
                v.valor = dato.toString();
            }
        }
        valores.append(v);
    }
    return valores;
}

}  // namespace

namespace FormatoReporte {

QString Jsonl(const DataSet &Reporte, int Fila)
{
    const QList<Valor> valores = Valores(Reporte, Fila);
    QStringList pares;
    for (int i = 0; i < Columnas.size(); ++i) {
        const Valor &v = valores[i];
        // The null test comes first, so a null text column gives null and not an empty string in
        // quotes. Joining the pairs by hand keeps the fields in the order of Columnas.
        pares << CadenaJson(Columnas[i]) + QLatin1Char(':')
                     + (v.nulo    ? QStringLiteral("null")
                        : v.texto ? CadenaJson(v.valor)
                                  : v.valor);
    }
    return QLatin1Char('{') + pares.join(QLatin1Char(',')) + QStringLiteral("}\n");
}

QString EncabezadoCsv() { return Csv::Registro(Columnas); }

QString Csv(const DataSet &Reporte, int Fila)
{
    QStringList campos;
    for (const Valor &v : Valores(Reporte, Fila))
        campos << (v.nulo ? QString() : v.valor);
    // Before "::" the name Csv is looked up among namespaces and types only, so this reaches the
    // namespace and not the function being defined.
    return Csv::Registro(campos);
}

}  // namespace FormatoReporte
