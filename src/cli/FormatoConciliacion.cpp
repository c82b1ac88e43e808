/*
 * Flattens a reconciliation into a list of records, each a run of column name and value pairs
 * holding only the fields that apply, and prints that list as JSON lines or CSV. Registros fixes
 * the order and content of the records, and both writers loop over its result, so they cannot
 * disagree on the data. Names made from the figures' titles pass through NombreDeColumna both in
 * the header and in the records. The CSV writer places values by name, so each name a record uses
 * has to be in Columnas.
 */
#include "cli/FormatoConciliacion.h"

#include "constancia/Csv.h"
#include "pauta/Conciliacion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <utility>

namespace {

// "Fuera de franja" as a column: "FueraDeFranja".
QString NombreDeColumna(const QString &Titulo)
{
    QString nombre;
    // Only the first letter of a word changes; the rest is kept as it is. An empty word, from two
    // spaces in a row, adds nothing.
    for (const QString &palabra : Titulo.split(QLatin1Char(' ')))
        nombre += palabra.left(1).toUpper() + palabra.mid(1);
    return nombre;
}

// The fixed columns, then one per title in CifrasPauta::Titulos(). Among those there must be one
// that yields "Faltantes", because the "faltante" records name that column directly.
QStringList Columnas()
{
    QStringList columnas = {QStringLiteral("Tipo"),  QStringLiteral("Anunciante"), QStringLiteral("Orden"),
                            QStringLiteral("Clave"), QStringLiteral("Linea"),      QStringLiteral("Fecha"),
                            QStringLiteral("Dias"),  QStringLiteral("Franja")};
    for (const QString &titulo : CifrasPauta::Titulos())
        columnas << NombreDeColumna(titulo);
    return columnas;
}

using Registro = QList<std::pair<QString, QVariant>>;  // the fields that apply, by column name

Registro DeLinea(const QString &Tipo, const LineaPauta &Linea)
{
    return {{QStringLiteral("Tipo"), Tipo},
            {QStringLiteral("Anunciante"), Linea.anunciante},
            {QStringLiteral("Orden"), Linea.orden},
            {QStringLiteral("Clave"), Linea.clave},
            {QStringLiteral("Linea"), Linea.numero}};
}

// Titles and values are paired by position, so Titulos() and Valores() must keep the same order
// and length. Campos is taken by value and returned with the figures added at its end.
Registro ConCifras(Registro Campos, const CifrasPauta &C)
{
    const QStringList titulos = CifrasPauta::Titulos();
    const QList<int> valores = C.Valores();
    for (qsizetype i = 0; i < titulos.size(); ++i)
        Campos.append({NombreDeColumna(titulos[i]), valores[i]});
    return Campos;
}

QList<Registro> Registros(const ResultadoConciliacion &R)
{
    QList<Registro> registros;
    // The fields shared by the "dia" and "faltante" records. d.linea is an index into
    // R.pauta.lineas, while the Linea column shows the line's own numero.
    const auto dia = [&](const QString &tipo, const DiaConciliado &d) {
        const LineaPauta &linea = R.pauta.lineas[d.linea];
        return DeLinea(tipo, linea)
               + Registro{{QStringLiteral("Fecha"), d.dia.toString(Qt::ISODate)},
                          {QStringLiteral("Franja"), linea.TextoFranjas()}};
    };
    for (const DiaConciliado &d : R.dias)
        registros << ConCifras(dia(QStringLiteral("dia"), d), d.cifras);
    // porLinea runs parallel to pauta.lineas: the same index gives a line and its total.
    for (int i = 0; i < R.pauta.lineas.size(); ++i) {
        const LineaPauta &linea = R.pauta.lineas[i];
        registros << ConCifras(DeLinea(QStringLiteral("linea"), linea)
                                   + Registro{{QStringLiteral("Dias"), linea.TextoDias()},
                                              {QStringLiteral("Franja"), linea.TextoFranjas()}},
                               R.porLinea[i]);
    }
    for (const TotalPauta &t : R.porOrden)
        registros << ConCifras({{QStringLiteral("Tipo"), QStringLiteral("orden")},
                                {QStringLiteral("Anunciante"), t.anunciante},
                                {QStringLiteral("Orden"), t.orden}},
                               t.cifras);
    for (const TotalPauta &t : R.porAnunciante)
        registros << ConCifras(
            {{QStringLiteral("Tipo"), QStringLiteral("anunciante")}, {QStringLiteral("Anunciante"), t.anunciante}},
            t.cifras);
    registros << ConCifras({{QStringLiteral("Tipo"), QStringLiteral("total")}}, R.total);
    for (const DiaConciliado *d : R.Faltantes())
        registros << dia(QStringLiteral("faltante"), *d) + Registro{{QStringLiteral("Faltantes"), d->cifras.faltantes}};
    return registros;
}

}  // namespace

namespace FormatoConciliacion {

QString Jsonl(const ResultadoConciliacion &Resultado)
{
    QString texto;
    for (const Registro &registro : Registros(Resultado)) {
        // QJsonObject keeps its keys sorted, so the fields come out in alphabetical order and not
        // in the record's. Whole numbers stay JSON numbers through fromVariant.
        QJsonObject objeto;
        for (const auto &[nombre, valor] : registro)
            objeto.insert(nombre, QJsonValue::fromVariant(valor));
        texto += QString::fromUtf8(QJsonDocument(objeto).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
    }
    return texto;
}

QString Csv(const ResultadoConciliacion &Resultado)
{
    const QStringList columnas = Columnas();
    QString texto = ::Csv::Registro(columnas);
    for (const Registro &registro : Registros(Resultado)) {
        // Starts with one empty string per column, so a field the record lacks leaves a gap and
        // the later columns stay aligned with the header.
        QStringList campos(columnas.size());
        for (const auto &[nombre, valor] : registro)
            campos[columnas.indexOf(nombre)] = valor.toString();
        texto += ::Csv::Registro(campos);
    }
    return texto;
}

}  // namespace FormatoConciliacion
