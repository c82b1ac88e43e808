/*
 * Turns the text of a Constancia's CSV into one self-contained HTML page, with style and script
 * written inside it. The header record says where each needed column is, and every later record
 * becomes a table row. Cell text is escaped for HTML and file names are also encoded as relative
 * addresses. The clips themselves are not opened here: the browser reads their lengths when the
 * page is shown.
 */
#include "constancia/PaginaAnunciante.h"

#include "constancia/Csv.h"
#include "core/FormatSettings.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QUrl>

#include <cmath>

namespace {

// In print the players vanish, the header repeats on each sheet and rows are kept whole.
const QString kEstilo = QStringLiteral(R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 13px; margin: 24px; color: #111; }
h1 { font-size: 20px; margin: 0 0 4px; }
p.documentos { margin: 0 0 16px; }
code { font-size: 11px; word-break: break-all; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #bbb; padding: 4px 6px; text-align: left; vertical-align: middle; }
th { background: #eee; }
td.numero { text-align: right; white-space: nowrap; }
td.fecha { white-space: nowrap; }
audio { height: 32px; width: 260px; display: block; }
.nombre-fidelo { font-size: 11px; }
.largo-fidelo { font-size: 11px; color: #555; }
.sin-fidelo, .nota { font-size: 11px; color: #555; }
@media print {
  @page { size: landscape; margin: 12mm; }
  body { margin: 0; font-size: 10px; }
  audio { display: none; }
  a { color: inherit; text-decoration: none; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
)");

// Writes each clip's length beside its player once the player has read it.
const QString kGuion = QStringLiteral(R"(
document.querySelectorAll('audio').forEach(function (reproductor) {
  var largo = reproductor.parentNode.querySelector('.largo-fidelo');
  function muestra() {
    if (!isFinite(reproductor.duration)) return;
    largo.dataset.segundos = reproductor.duration.toFixed(3);
    var s = Math.round(reproductor.duration);
    largo.textContent = 'Audio de ' + Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  }
  reproductor.addEventListener('loadedmetadata', muestra);
  reproductor.addEventListener('error', function () {
    largo.dataset.error = '1';
    largo.textContent = 'No se pudo abrir el audio';
  });
  if (reproductor.readyState >= 1) muestra();
});
)");

QString Html(const QString &Texto) { return Texto.toHtmlEscaped(); }

// A relative address of a file below the page: each folder step encoded on its own.
QString Enlace(const QString &Archivo)
{
    // Encoding the whole path would turn its slashes into %2F, so it is split first: "fidelos/a
    // b.mp3" becomes "fidelos/a%20b.mp3".
    QStringList pasos;
    for (const QString &paso : Archivo.split(QLatin1Char('/')))
        pasos << QString::fromLatin1(QUrl::toPercentEncoding(paso));
    return pasos.join(QLatin1Char('/'));
}

// Only Texto is escaped; Clase goes in as it is, so it must be a plain class name such as the
// literals used here.
QString Celda(const QString &Texto, const QString &Clase = QString())
{
    return (Clase.isEmpty() ? QStringLiteral("<td>") : QStringLiteral("<td class=\"%1\">").arg(Clase)) + Html(Texto)
           + QStringLiteral("</td>");
}

QString CeldaFidelo(const QString &Fidelo, const QString &SinFidelo)
{
    // A row without a clip shows the reason the CSV gives or, when there is none, a dash.
    if (Fidelo.isEmpty())
        return Celda(SinFidelo.isEmpty() ? QStringLiteral("—") : SinFidelo, QStringLiteral("sin-fidelo"));
    // Both values go in a single arg() call, which replaces in one pass. Chained calls would take
    // the %20 of an encoded address for a placeholder. The script finds the empty span by its
    // class, inside the same cell as the player.
    return QStringLiteral(
               "<td><audio controls preload=\"metadata\" src=\"%1\"></audio>"
               "<a class=\"nombre-fidelo\" href=\"%1\">%2</a> <span class=\"largo-fidelo\"></span></td>")
        .arg(Enlace(Fidelo), Html(Fidelo.section(QLatin1Char('/'), -1)));
}

// Text that is not a number is shown unchanged. Rounding matters because a decimal fraction is
// seldom exact in binary: "30.383" must give 30383 ms, and cutting off the decimals could lose
// one.
QString TextoLargo(const QString &Segundos)
{
    bool numero = false;
    const double valor = Segundos.toDouble(&numero);
    return numero ? FormatSettings::TextoDuracion(qint64(std::llround(valor * 1000))) : Segundos;
}

}  // namespace

namespace PaginaAnunciante {

QByteArray Genera(const Documentos &Documentos, const QString &Csv)
{
    const QList<QStringList> registros = Csv::Lee(Csv);
    // An empty text has no records, so the header is empty too and the first column looked for
    // raises the error.
    const QStringList cabeza = registros.value(0);
    const QStringList nombres{QStringLiteral("Fecha"),  QStringLiteral("Duracion"),     QStringLiteral("Clave"),
                              QStringLiteral("Titulo"), QStringLiteral("Verificacion"), QStringLiteral("Fidelo")};
    // Positions in the same order as nombres, so the CSV may order its columns differently or hold
    // more of them.
    QList<qsizetype> columnas;
    for (const QString &nombre : nombres) {
        columnas << cabeza.indexOf(nombre);
        if (columnas.last() < 0)
            throw EInOutError(QStringLiteral("La tabla de la constancia no tiene la columna %1.").arg(nombre));
    }
    // This column is optional: without it the position is -1 and the rows fall back to the dash.
    const qsizetype sinFidelo = cabeza.indexOf(QStringLiteral("SinFidelo"));  // why a row has no clip
    QString filas;
    // Record 0 is the header.
    for (qsizetype i = 1; i < registros.size(); ++i) {
        const QStringList &registro = registros.at(i);
        // campo is an index into nombres. A record shorter than the header gives empty text for
        // what it lacks.
        const auto valor = [&](int campo) { return registro.value(columnas.at(campo)); };
        // A moment that cannot be parsed gives an invalid date, whose toString is empty: the row
        // stays, with blank date and time cells.
        const QDateTime fecha = QDateTime::fromString(valor(0), Qt::ISODateWithMs);
        filas += QStringLiteral("<tr>") + Celda(fecha.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("fecha"))
                 + Celda(fecha.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("fecha"))
                 + Celda(TextoLargo(valor(1)), QStringLiteral("numero")) + Celda(valor(2)) + Celda(valor(3))
                 + Celda(valor(4)) + CeldaFidelo(valor(5), sinFidelo < 0 ? QString() : registro.value(sinFidelo))
                 + QStringLiteral("</tr>\n");
    }
    // All nine values go in one arg() call, so a percent sign and digit inside a title, an address
    // or a row is not replaced again. Style, rows and script go in unescaped because they are
    // already markup.
    const QString pagina =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n<h1>Constancia de transmisión</h1>\n"
            "<p class=\"documentos\">%1<br>Constancia (PDF): <a href=\"%3\">%4</a> · Tabla: <a "
            "href=\"%5\">%6</a><br>Huella del paquete (SHA-256 de SHA256SUMS): <code>%7</code><br>"
            "<span class=\"nota\">Cada fidelo se escucha en su reproductor. \"sha256sum -c SHA256SUMS\" "
            "comprueba los archivos; la firma del PDF y SHA256SUMS.p7s, quién los emitió.</span></p>\n"
            "<table>\n<thead><tr><th>Fecha</th><th>Hora</th><th>Duración</th><th>Clave</th><th>Título</th>"
            "<th>Estado</th><th>Fidelo</th></tr></thead>\n<tbody>\n%8</tbody>\n</table>\n"
            "<script>%9</script>\n</body>\n</html>\n")
            .arg(Html(Documentos.titulo), kEstilo, Enlace(Documentos.pdf), Html(Documentos.pdf), Enlace(Documentos.csv),
                 Html(Documentos.csv), Documentos.huella, filas, kGuion);
    return pagina.toUtf8();
}

}  // namespace PaginaAnunciante
