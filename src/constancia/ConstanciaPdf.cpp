/*
 * Lays out the transmission certificate and draws it as a PDF held in memory. Genera runs the same
 * Maquetador twice over the same data: first without a painter, to learn how many pages there are,
 * then with one, so each footer can print the total. Both passes take the same path through the
 * sections and move one shared cursor, y_, down the page; Reserva decides where a page ends. Text
 * is measured against the PDF writer in both passes, which keeps the breaks of the drawing pass
 * equal to the counted ones.
 */
#include "constancia/ConstanciaPdf.h"

#include "constancia/Constancia.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace {

constexpr int Resolucion = 300;  // dots per inch of the page's coordinates

// Converts millimetres to page units: 25.4 mm give 300 units, and the 1.5 mm of Hueco about 17.7.
// It holds only while the writer is set to Resolucion, as Genera does.
double Mm(double milimetros) { return milimetros * Resolucion / 25.4; }

QFont Letra(double puntos, bool negrita = false)
{
    QFont letra(QStringLiteral("DejaVu Sans"));
    letra.setPointSizeF(puntos);
    letra.setBold(negrita);
    // Without ligatures: "fi" stays two letters for whoever searches or copies the text.
    letra.setStyleStrategy(QFont::PreferNoShaping);
    return letra;
}

QString Dia(const QDate &Fecha) { return Fecha.toString(QStringLiteral("dd/MM/yyyy")); }

// "1 transmisión", "3 transmisiones".
QString Transmisiones(int Cuantas)
{
    return QString::number(Cuantas)
           + (Cuantas == 1 ? QStringLiteral(" transmisión") : QStringLiteral(" transmisiones"));
}

// A column is either fixed, with a sample in muestra that sets its width, or flexible, with an
// empty muestra and a share in parte. The position in Columnas matters: Celdas, Renglon and
// Observaciones refer to columns by index.
struct Columna {
    QString titulo;
    QString muestra;  // the widest text of a column of fixed width; empty: shares what is left
    // The shares of the flexible columns must add up to 1 for the table to fill the page width:
    // 0.13 + 0.42 + 0.45 = 1. Fixed columns carry 0, which is not read.
    double parte;     // share of what is left
    Qt::Alignment alineacion;
    Qt::TextElideMode recorte;  // how a text too wide for its one line is shortened
};

// One line per airing: the texts that may be long are shortened to the column (the CSV keeps them whole).
const QList<Columna> Columnas = {
    {QStringLiteral("Fecha y hora"), QStringLiteral("00/00/0000 00:00:00"), 0, Qt::AlignLeft, Qt::ElideRight},
    {QStringLiteral("Duración"), QStringLiteral("-00:00:00"), 0, Qt::AlignRight, Qt::ElideRight},
    {QStringLiteral("Clave"), QString(), 0.13, Qt::AlignLeft, Qt::ElideRight},
    {QStringLiteral("Título"), QString(), 0.42, Qt::AlignLeft, Qt::ElideRight},
    {QStringLiteral("Verificación"), QStringLiteral("Parcial 100 % (+00.00 s)"), 0, Qt::AlignLeft, Qt::ElideRight},
    {QStringLiteral("Fidelo"), QString(), 0.45, Qt::AlignLeft, Qt::ElideMiddle},
    {QStringLiteral("Entrada"), QStringLiteral("00:00:00"), 0, Qt::AlignLeft, Qt::ElideRight},
    {QStringLiteral("Salida"), QStringLiteral("00:00:00"), 0, Qt::AlignLeft, Qt::ElideRight},
    {QStringLiteral("SHA-256 (inicio)"), QStringLiteral("0000000000000000"), 0, Qt::AlignLeft, Qt::ElideRight},
};

constexpr double TamanoTabla = 7;  // points

// An invalid time gives an empty cell rather than a made-up hour.
QString Hora(const QDateTime &Momento)
{
    return Momento.isValid() ? Momento.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// Returns one text per entry of Columnas, in the same order; Renglon indexes both lists together,
// so a column added to one must be added to the other. The fingerprint is cut to its first 16
// characters, the length of that column's sample.
QStringList Celdas(const RenglonConstancia &Renglon)
{
    return {Renglon.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            Constancia::TextoDuracion(Renglon.duracionMs),
            Renglon.clave,
            Renglon.titulo,
            Renglon.verificacion,
            Renglon.fidelo.isEmpty() ? QStringLiteral("Sin fidelo: ") + Renglon.sinFidelo
                                     : QFileInfo(Renglon.fidelo).fileName(),
            Hora(Renglon.entrada),
            Hora(Renglon.salida),
            Renglon.sha256.left(16)};
}

// Lays the document out page by page. Run once without a painter to count the pages, then again to draw.
class Maquetador {
public:
    // Keeps a reference to Datos and a bare pointer to the device, so both must outlive this
    // object. The column widths are worked out here once and serve both passes.
    Maquetador(const DatosConstancia &Datos, const QString &Huella, const QRectF &Area, QPaintDevice *Dispositivo)
        : datos_(Datos),
          huella_(Huella),
          area_(Area),
          dispositivo_(Dispositivo)
    {
        // Columns with a sample keep the width of the sample or of their bold title; the others share the rest.
        const QFontMetricsF metrica(Letra(TamanoTabla), dispositivo_);
        // The titles are printed in bold, which may be wider than the sample in normal weight, so
        // each fixed column takes the larger of the two.
        const QFontMetricsF negrita(Letra(TamanoTabla, true), dispositivo_);
        double fijo = 0;
        // Fixed columns go first because the flexible ones divide what remains. The gap is part of
        // the column's width, and the extra unit leaves the sample a little room so it is not
        // shortened when drawn. Flexible columns get 0 for now, which keeps the indexes aligned
        // with Columnas.
        for (const Columna &columna : Columnas) {
            anchos_.append(columna.muestra.isEmpty() ? 0
                                                     : std::max(metrica.horizontalAdvance(columna.muestra),
                                                                negrita.horizontalAdvance(columna.titulo))
                                                           + Hueco() + 1);
            fijo += anchos_.last();
        }
        for (int i = 0; i < Columnas.size(); ++i) {
            if (Columnas[i].muestra.isEmpty())
                anchos_[i] = (area_.width() - fijo) * Columnas[i].parte;
        }
    }

    // Draws when Pintor is given (calling NuevaPagina on the writer between pages); returns the pages.
    int Recorre(QPainter *Pintor, QPdfWriter *Escritor, int Paginas);

private:
    // Blank space kept at the right end of each column; whoever draws a cell subtracts it from the
    // column's width.
    static double Hueco() { return Mm(1.5); }

    // Lays Texto out in lines of Ancho, breaking between words (or inside a word too long for a line);
    // draws it at Origen when there is a painter. Returns its height.
    double Parrafo(const QString &Texto, const QFont &Letra, double Ancho, Qt::Alignment Alineacion,
                   const QPointF *Origen) const
    {
        // Given the device so that lines are measured at the page's 300 dots per inch and not at
        // the screen's.
        QTextLayout maqueta(Texto, Letra, dispositivo_);
        QTextOption opcion(Alineacion);
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        maqueta.setTextOption(opcion);
        double alto = 0;
        maqueta.beginLayout();
        // Each line is placed under the previous one, so alto is both the position of the next
        // line and, at the end, the height of the whole paragraph. createLine returns an invalid
        // line once the text is used up.
        for (QTextLine linea = maqueta.createLine(); linea.isValid(); linea = maqueta.createLine()) {
            linea.setLineWidth(Ancho);
            linea.setPosition(QPointF(0, alto));
            alto += linea.height();
        }
        maqueta.endLayout();
        // The height is computed whether or not anything is drawn; that is what lets the counting
        // pass and Cierre's measurement advance exactly as the drawing does.
        if (Origen && pintor_)
            maqueta.draw(pintor_, *Origen);
        return alto;
    }

    // Measures without drawing even when there is a painter, since it passes no origin. Callers
    // use it to reserve room before they place a text.
    double Alto(const QString &Texto, const QFont &Letra, double Ancho) const
    {
        return Parrafo(Texto, Letra, Ancho, Qt::AlignLeft, nullptr);
    }

    // Only the corner and the width of Rect count: the text is neither cut at its height nor moves
    // y_. The caller advances the cursor, usually by a height it got from Alto.
    void Texto(const QRectF &Rect, const QString &Texto, const QFont &Letra, Qt::Alignment Alineacion = Qt::AlignLeft)
    {
        const QPointF origen = Rect.topLeft();
        Parrafo(Texto, Letra, Rect.width(), Alineacion, &origen);
    }

    // Texto on one line of Ancho, shortened by Recorte when too wide.
    void Linea1(double X, double Ancho, const QString &Texto, const QFont &Letra, Qt::Alignment Alineacion,
                Qt::TextElideMode Recorte)
    {
        // Leaving early does not upset the page count: a single line has a known height,
        // AltoLinea, which the callers add to y_ themselves.
        if (!pintor_)
            return;
        const QString corto = QFontMetricsF(Letra, dispositivo_).elidedText(Texto, Recorte, Ancho);
        pintor_->setFont(Letra);
        pintor_->drawText(QRectF(X, y_, Ancho, AltoLinea(Letra)), int(Alineacion | Qt::AlignVCenter), corto);
    }

    double AltoLinea(const QFont &Letra) const { return QFontMetricsF(Letra, dispositivo_).height(); }

    void Raya(double Y)
    {
        if (pintor_)
            pintor_->drawLine(QPointF(area_.left(), Y), QPointF(area_.right(), Y));
    }

    // Starts a new page when fewer than Alto remain on this one.
    void Reserva(double Alto)
    {
        // While measuring, y_ may run past the bottom without a break, because the measured block
        // is not being placed yet. Callers must ask before they draw, as what is already on the
        // page does not move.
        if (midiendo_ || y_ + Alto <= Fondo())
            return;
        NuevaPagina();
    }

    void NuevaPagina()
    {
        // The footer goes first: it belongs to the page being closed and must carry its number,
        // and after newPage the painter would already be on the next one.
        Pie();
        ++pagina_;
        // There is no writer in the counting pass; the page number still goes up, and that is the
        // count Recorre returns.
        if (escritor_)
            escritor_->newPage();
        y_ = area_.top();
        // Running head that identifies a loose sheet. The advertiser and the order are added only
        // when they are known, so no empty separators are left.
        QString cabeza = QStringLiteral("Constancia de transmisión · %1 · del %2 al %3")
                             .arg(datos_.estacion, Dia(datos_.desde), Dia(datos_.hasta));
        if (!datos_.emision.anunciante.isEmpty())
            cabeza += QStringLiteral(" · ") + datos_.emision.anunciante;
        if (!datos_.emision.orden.isEmpty())
            cabeza += QStringLiteral(" · Orden ") + datos_.emision.orden;
        Texto(QRectF(area_.left(), y_, area_.width(), Mm(5)), cabeza, Letra(7.5));
        y_ += Mm(6);
        // Repeats the column titles when the break falls among the rows of the airings table.
        // EncabezadoTabla does not reserve room itself, so it cannot start another page from here.
        if (enTabla_)
            EncabezadoTabla();
    }

    // Lower limit for content. It stops 8 mm above the edge of the area; the footer takes the last
    // 5 mm, which leaves 3 mm clear between them.
    double Fondo() const { return area_.bottom() - Mm(8); }

    // Every page ends in the package's fingerprint, so a printed page can be matched to its folder.
    void Pie()
    {
        // Both texts share one rectangle, the fingerprint aligned left and the page number right,
        // so they print on the same line.
        const QRectF pie(area_.left(), area_.bottom() - Mm(5), area_.width(), Mm(5));
        Texto(pie, QStringLiteral("Huella del paquete (SHA-256 de SHA256SUMS): ") + huella_, Letra(7));
        Texto(pie, QStringLiteral("Página %1 de %2").arg(pagina_).arg(paginas_), Letra(7), Qt::AlignRight);
    }

    void Encabezado();
    void EncabezadoTabla();
    void Renglon(const QStringList &Celdas, const QFont &Letra);
    void Tabla();
    void Observaciones();
    void CumplimientoPauta();
    // The totals, the attestation and the signature block, together on the last page.
    void Cierre();
    void Totales();
    void Declaracion();
    void Firmas();

    // A reference, not a copy: the data must stay alive and unchanged between the two passes, or
    // the page total would not match what is drawn.
    const DatosConstancia &datos_;
    QString huella_;
    QRectF area_;
    // Used for measuring text in both passes, also when pintor_ is null.
    QPaintDevice *dispositivo_;
    // Null means that nothing is drawn: in the counting pass and while Cierre measures its block.
    QPainter *pintor_ = nullptr;
    QPdfWriter *escritor_ = nullptr;
    // Top of the next free space on the current page, in page units; every section leaves it below
    // what it placed.
    double y_ = 0;
    int pagina_ = 1;
    // Total for the footers; 0 in the counting pass, where the footers are not drawn.
    int paginas_ = 0;
    bool enTabla_ = false;
    bool midiendo_ = false;  // measuring a block without drawing nor breaking pages
    // Width of each column of Columnas, gap included; Observaciones builds its own columns from
    // the first four.
    QList<double> anchos_;
};

// Resets the page and the cursor so that the second pass starts just like the first. The other
// state is left ready by the sections: Tabla clears enTabla_ and Cierre clears midiendo_.
int Maquetador::Recorre(QPainter *Pintor, QPdfWriter *Escritor, int Paginas)
{
    pintor_ = Pintor;
    escritor_ = Escritor;
    paginas_ = Paginas;
    pagina_ = 1;
    y_ = area_.top();
    Encabezado();
    Tabla();
    Observaciones();
    CumplimientoPauta();
    Cierre();
    // NuevaPagina writes the footer of the pages it closes; the last page has no break after it,
    // so its footer is written here.
    Pie();
    return pagina_;
}

void Maquetador::Encabezado()
{
    Texto(QRectF(area_.left(), y_, area_.width(), Mm(9)), QStringLiteral("Constancia de transmisión"), Letra(15, true));
    y_ += Mm(9);
    const IdentidadEstacion &id = datos_.identidad;
    // A missing detail shows as a dash, so the reader can tell it was left blank and the label
    // does not stand alone.
    const auto valor = [](const QString &texto) { return texto.isEmpty() ? QStringLiteral("—") : texto; };
    const QString periodo = QStringLiteral("del %1 al %2").arg(Dia(datos_.desde), Dia(datos_.hasta));
    // Two columns: who states it on the left, for whom and what on the right.
    const QList<QPair<QString, QString>> izquierda = {
        {QStringLiteral("Estación:"), datos_.estacion},
        {QStringLiteral("Titular:"), valor(id.nombreLegal)},
        {QStringLiteral("Siglas:"), valor(id.siglas)},
        {QStringLiteral("Frecuencia:"), valor(id.frecuencia)},
        {QStringLiteral("Domicilio:"), valor(id.domicilio)},
        {QStringLiteral("Zona horaria:"), valor(id.zonaHoraria) + QStringLiteral(" (todas las horas son locales)")},
    };
    QList<QPair<QString, QString>> derecha = {
        {QStringLiteral("Anunciante:"), valor(datos_.emision.anunciante)},
        {QStringLiteral("Orden o contrato:"), valor(datos_.emision.orden)},
        {QStringLiteral("Periodo:"), periodo},
        {QStringLiteral("Clave:"), datos_.clave.isEmpty() ? QStringLiteral("todas") : datos_.clave},
        {QStringLiteral("Margen:"),
         QStringLiteral("%1 s antes y %1 s después de cada transmisión").arg(datos_.emision.margenSegundos)},
        {QStringLiteral("Generada:"),
         QStringLiteral("el %1 a las %2 con Fidelos de transmisión v%3")
             .arg(Dia(datos_.generada.date()), datos_.generada.toString(QStringLiteral("HH:mm:ss")), datos_.version)},
    };
    // Index 3 puts the notice right after "Periodo:", the third pair. Adding a pair before it in
    // the list means changing this number.
    if (datos_.PeriodoAbierto())
        derecha.insert(3, {QStringLiteral("Aviso:"),
                           QStringLiteral("periodo en curso, incluye hasta el %1 %2")
                               .arg(Dia(datos_.generada.date()), datos_.generada.toString(QStringLiteral("HH:mm")))});
    // Says openly that rows were left out, for example "Incluye 8 de 10 transmisiones del
    // periodo"; when all of them are listed the line does not appear.
    if (datos_.transmisionesPeriodo > datos_.renglones.size())
        derecha.append({QStringLiteral("Alcance:"), QStringLiteral("Incluye %1 de %2 transmisiones del periodo")
                                                        .arg(datos_.renglones.size())
                                                        .arg(datos_.transmisionesPeriodo)});
    // Taking 3 mm from each half leaves 6 mm between the columns. With an area 255.4 mm wide, each
    // has 127.7 - 3 = 124.7 mm, of which 34 go to the label and 90.7 to the value.
    const double columna = area_.width() / 2 - Mm(3);
    const double etiqueta = Mm(34);
    // Lays one column of pairs from y_ down and returns where it ends. It works on its own y so
    // that both columns start at the same height; a value that wraps pushes down only the pairs of
    // its column.
    const auto bloque = [&](const QList<QPair<QString, QString>> &lineas, double x, bool pinta) {
        double y = y_;
        for (const auto &[nombre, texto] : lineas) {
            const double alto = Alto(texto, Letra(8.5), columna - etiqueta);
            if (pinta) {
                Texto(QRectF(x, y, etiqueta, alto), nombre, Letra(8.5, true));
                Texto(QRectF(x + etiqueta, y, columna - etiqueta, alto), texto, Letra(8.5));
            }
            y += alto + Mm(0.6);
        }
        return y;
    };
    // The table starts under the longer of the two columns.
    const double fin = std::max(bloque(izquierda, area_.left(), true),
                                bloque(derecha, area_.left() + area_.width() / 2 + Mm(3), true));
    y_ = fin + Mm(3);
}

void Maquetador::EncabezadoTabla()
{
    double x = area_.left();
    for (int i = 0; i < Columnas.size(); ++i) {
        Linea1(x, anchos_[i] - Hueco(), Columnas[i].titulo, Letra(TamanoTabla, true), Columnas[i].alineacion,
               Qt::ElideRight);
        x += anchos_[i];
    }
    y_ += AltoLinea(Letra(TamanoTabla, true)) + Mm(0.5);
    Raya(y_);
    y_ += Mm(0.8);
}

void Maquetador::Renglon(const QStringList &Celdas, const QFont &Letra)
{
    const double alto = AltoLinea(Letra) + Mm(0.5);
    // Reserving row by row is what makes the table flow: a row that does not fit starts a page,
    // and NuevaPagina has already put the titles back when it is drawn.
    Reserva(alto);
    double x = area_.left();
    for (int i = 0; i < Columnas.size(); ++i) {
        // A row without a clip says why, from its start.
        const Qt::TextElideMode recorte =
            i == 5 && Celdas[i].startsWith(QStringLiteral("Sin fidelo")) ? Qt::ElideRight : Columnas[i].recorte;
        Linea1(x, anchos_[i] - Hueco(), Celdas[i], Letra, Columnas[i].alineacion, recorte);
        x += anchos_[i];
    }
    y_ += alto;
}

void Maquetador::Tabla()
{
    // Keeps the section title together with the column titles and the first rows, instead of
    // leaving it alone at the foot of a page.
    Reserva(Mm(20));
    Texto(QRectF(area_.left(), y_, area_.width(), Mm(6)), QStringLiteral("Transmisiones"), Letra(10, true));
    y_ += Mm(6);
    // Set after the title's own Reserva; otherwise a break there would print the column titles
    // above "Transmisiones" and again below it.
    enTabla_ = true;
    EncabezadoTabla();
    for (const RenglonConstancia &renglon : datos_.renglones)
        Renglon(Celdas(renglon), Letra(TamanoTabla));
    // The message takes the place of the first cell, shortened to that column if need be; the
    // other eight are empty because Renglon reads one cell per column.
    if (datos_.renglones.isEmpty())
        Renglon({QStringLiteral("No hay transmisiones en el periodo."), QString(), QString(), QString(), QString(),
                 QString(), QString(), QString(), QString()},
                Letra(TamanoTabla));
    // Cleared before the next sections, so that their page breaks do not bring back the airings
    // titles.
    enTabla_ = false;
    Raya(y_);
    y_ += Mm(4);
}

void Maquetador::Observaciones()
{
    // Pointers into datos_.renglones, valid because the list is not changed while the document is
    // laid out.
    QList<const RenglonConstancia *> observadas;
    for (const RenglonConstancia &renglon : datos_.renglones) {
        if (renglon.Grupo() == GrupoConstancia::Observacion)
            observadas << &renglon;
    }
    if (observadas.isEmpty())
        return;
    Reserva(Mm(25));
    Texto(QRectF(area_.left(), y_, area_.width(), Mm(6)), QStringLiteral("Observaciones"), Letra(10, true));
    y_ += Mm(6);
    const QString nota = QStringLiteral(
        "La verificación al aire no confirmó las siguientes transmisiones; esta constancia no las declara "
        "transmitidas.");
    const double altoNota = Alto(nota, Letra(8.5), area_.width());
    Texto(QRectF(area_.left(), y_, area_.width(), altoNota), nota, Letra(8.5));
    y_ += altoNota + Mm(1.5);
    // One line each, the title shortened as in the table; the status whole, over as many lines as it needs.
    const QList<double> anchos{anchos_[0] + anchos_[1], anchos_[2], anchos_[3],
                               area_.width() - anchos_[0] - anchos_[1] - anchos_[2] - anchos_[3]};
    const auto renglon = [&](const QStringList &celdas, const QFont &letra) {
        // Only the status may wrap, so the row is as high as that text, or one line at least.
        // Reserving the full height keeps a wrapped status on one page.
        const double alto = std::max(AltoLinea(letra), Alto(celdas[3], letra, anchos[3] - Hueco())) + Mm(0.5);
        Reserva(alto);
        double x = area_.left();
        for (int i = 0; i < 3; ++i) {
            Linea1(x, anchos[i] - Hueco(), celdas[i], letra, Qt::AlignLeft, Qt::ElideRight);
            x += anchos[i];
        }
        Texto(QRectF(x, y_, anchos[3] - Hueco(), alto), celdas[3], letra);
        y_ += alto;
    };
    renglon({QStringLiteral("Fecha y hora"), QStringLiteral("Clave"), QStringLiteral("Título"),
             QStringLiteral("Estado de la verificación")},
            Letra(TamanoTabla, true));
    Raya(y_);
    y_ += Mm(0.8);
    for (const RenglonConstancia *observada : observadas)
        renglon({observada->fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), observada->clave, observada->titulo,
                 observada->verificacion},
                Letra(TamanoTabla));
    y_ += Mm(4);
}

void Maquetador::CumplimientoPauta()
{
    if (!datos_.pauta)
        return;
    const ResultadoConciliacion &r = *datos_.pauta;
    const QStringList titulos = CifrasPauta::Titulos();
    // A table of its own: each figure as wide as the longest word of its title, the names sharing the rest.
    const QFontMetricsF negrita(Letra(TamanoTabla, true), dispositivo_);
    QList<double> anchos;
    double resto = area_.width();
    for (const QString &titulo : titulos) {
        // Five bold digits are the least width, so that a column with a short title still has room
        // for its figures.
        double ancho = negrita.horizontalAdvance(QStringLiteral("00000"));
        for (const QString &palabra : titulo.split(QLatin1Char(' ')))
            ancho = std::max(ancho, negrita.horizontalAdvance(palabra));
        anchos << ancho + Hueco() + 1;
        resto -= anchos.last();
    }
    // The four name columns go in front, with shares 0.27 + 0.26 + 0.17 + 0.3 = 1 of what the
    // figures left. Index 4 is therefore the first figure, which renglon relies on to align to the
    // right.
    anchos = QList<double>{resto * 0.27, resto * 0.26, resto * 0.17, resto * 0.3} + anchos;
    // Unlike the airings table, each cell wraps here and none is shortened. The tallest cell sets
    // the height of the row, so it must be found before reserving and drawing.
    const auto renglon = [&](const QStringList &celdas, const QFont &letra) {
        double alto = 0;
        for (int i = 0; i < celdas.size(); ++i)
            alto = std::max(alto, Alto(celdas[i], letra, anchos[i] - Hueco()));
        Reserva(alto + Mm(1));
        double x = area_.left();
        for (int i = 0; i < celdas.size(); ++i) {
            Texto(QRectF(x, y_, anchos[i] - Hueco(), alto), celdas[i], letra, i >= 4 ? Qt::AlignRight : Qt::AlignLeft);
            x += anchos[i];
        }
        y_ += alto + Mm(1);
    };
    const auto cifras = [](const CifrasPauta &c) {
        QStringList textos;
        for (const int valor : c.Valores())
            textos << QString::number(valor);
        return textos;
    };
    // The 20 mm reserved exceed the 7 of the title, so some of what follows stays with it.
    const auto titulo = [&](const QString &texto) {
        Reserva(Mm(20));
        Texto(QRectF(area_.left(), y_, area_.width(), Mm(7)), texto, Letra(11, true));
        y_ += Mm(7);
    };

    titulo(QStringLiteral("Cumplimiento de la pauta"));
    QString nota = QStringLiteral("Pauta %1, del %2 al %3.")
                       .arg(QFileInfo(r.pauta.archivo).fileName(), r.desde.toString(QStringLiteral("dd/MM/yyyy")),
                            r.hasta.toString(QStringLiteral("dd/MM/yyyy")));
    if (r.soloVerificadas)
        nota += QStringLiteral(" Sólo cuentan como transmitidos los spots escuchados en la grabación del aire.");
    const double altoNota = Alto(nota, Letra(9), area_.width());
    Texto(QRectF(area_.left(), y_, area_.width(), altoNota), nota, Letra(9));
    y_ += altoNota + Mm(2);

    renglon(QStringList{QStringLiteral("Anunciante"), QStringLiteral("Orden"), QStringLiteral("Clave"),
                        QStringLiteral("Días y franja")}
                + titulos,
            Letra(TamanoTabla, true));
    Raya(y_);
    y_ += Mm(1);
    // porLinea runs parallel to pauta.lineas: the same index gives the line and its figures.
    for (int i = 0; i < r.pauta.lineas.size(); ++i) {
        const LineaPauta &linea = r.pauta.lineas[i];
        renglon(QStringList{linea.anunciante, linea.orden, linea.clave,
                            linea.TextoDias() + QLatin1Char(' ') + linea.TextoFranjas()}
                    + cifras(r.porLinea[i]),
                Letra(TamanoTabla));
    }
    Raya(y_);
    y_ += Mm(1);
    for (const TotalPauta &t : r.porOrden)
        renglon(QStringList{t.anunciante, t.orden, QString(), QStringLiteral("Total de la orden")} + cifras(t.cifras),
                Letra(TamanoTabla));
    for (const TotalPauta &t : r.porAnunciante)
        renglon(
            QStringList{t.anunciante, QString(), QString(), QStringLiteral("Total del anunciante")} + cifras(t.cifras),
            Letra(TamanoTabla));
    renglon(QStringList{QStringLiteral("Total"), QString(), QString(), QString()} + cifras(r.total),
            Letra(TamanoTabla, true));
    y_ += Mm(4);

    const QList<const DiaConciliado *> faltantes = r.Faltantes();
    // With no missing spots the section ends at the totals, without an empty table.
    if (faltantes.isEmpty())
        return;
    titulo(QStringLiteral("Espacios faltantes (a reponer)"));
    // Pads the row to the width of the table above so that renglon can be reused: 5 cells plus one
    // empty cell for each figure but the first. The missing count falls at index 4, in the first
    // figure column.
    const auto faltante = [&](const QStringList &celdas, const QFont &letra) {
        renglon(celdas + QStringList(titulos.size() - 1), letra);
    };
    faltante({QStringLiteral("Fecha"), QStringLiteral("Orden"), QStringLiteral("Clave"), QStringLiteral("Franja"),
              QStringLiteral("Faltantes")},
             Letra(TamanoTabla, true));
    for (const DiaConciliado *dia : faltantes) {
        // Each day holds the index of its line in the order, not a copy of it.
        const LineaPauta &linea = r.pauta.lineas[dia->linea];
        faltante({dia->dia.toString(QStringLiteral("dd/MM/yyyy")), linea.orden, linea.clave, linea.TextoFranjas(),
                  QString::number(dia->cifras.faltantes)},
                 Letra(TamanoTabla));
    }
    y_ += Mm(4);
}

void Maquetador::Cierre()
{
    // Measured first without drawing: the block moves to a new page as a whole when it does not fit here
    // (a block taller than a page flows, keeping the attestation and the signatures together).
    QPainter *pintor = pintor_;
    const double inicio = y_;
    pintor_ = nullptr;
    midiendo_ = true;
    Totales();
    const double altoTotales = y_ - inicio;
    Declaracion();
    Firmas();
    const double alto = y_ - inicio;
    // Height of the attestation plus the signatures, the part that must not be split.
    const double altoFinal = alto - altoTotales;
    midiendo_ = false;
    pintor_ = pintor;
    // Back to where the block starts; the measurement only moved the cursor, because Reserva does
    // not break pages while midiendo_ is set.
    y_ = inicio;
    // Compares with the room of a fresh page, less the 6 mm of its running head: about 191.9 - 8 -
    // 6 = 177.9 mm on this paper. A taller block would not fit there either, so it starts here and
    // Totales breaks it row by row.
    if (alto <= Fondo() - area_.top() - Mm(6))
        Reserva(alto);
    Totales();
    // Has no effect when the block went in whole; when the totals flowed, it moves the attestation
    // and the signatures together to a page with room for both.
    Reserva(altoFinal);
    Declaracion();
    Firmas();
}

void Maquetador::Totales()
{
    struct Total {
        int transmisiones = 0;
        int verificadas = 0;
        int registradas = 0;
        int observaciones = 0;
        qint64 ms = 0;
        // Adds one airing to its group and to the running time. An airing of unknown duration
        // counts as an airing but adds 0 ms.
        void Suma(const RenglonConstancia &renglon)
        {
            ++transmisiones;
            switch (renglon.Grupo()) {
            case GrupoConstancia::Verificada: ++verificadas; break;
            case GrupoConstancia::Registrada: ++registradas; break;
            case GrupoConstancia::Observacion: ++observaciones; break;
            }
            ms += renglon.duracionMs.value_or(0);
        }
        QStringList Cifras() const
        {
            return {QString::number(transmisiones), QString::number(verificadas), QString::number(registradas),
                    QString::number(observaciones), Constancia::TextoDuracion(ms)};
        }
    };
    // QMap keeps the keys sorted, so the rows come out in the same order in both passes, with
    // airings without a key first.
    QMap<QString, Total> porClave;
    Total total;
    for (const RenglonConstancia &renglon : datos_.renglones) {
        porClave[renglon.clave].Suma(renglon);
        total.Suma(renglon);
    }
    const double alto = AltoLinea(Letra(8.5)) + Mm(0.8);
    // Room for the title, the column titles and one row, so the heading is not left alone.
    Reserva(Mm(7) + 2 * alto);
    Texto(QRectF(area_.left(), y_, area_.width(), Mm(6)), QStringLiteral("Totales"), Letra(10, true));
    y_ += Mm(6);
    const QList<double> anchos{area_.width() * 0.28, area_.width() * 0.12, area_.width() * 0.15,
                               area_.width() * 0.2,  area_.width() * 0.13, area_.width() * 0.12};
    const auto renglon = [&](const QStringList &celdas, const QFont &letra) {
        Reserva(alto);
        double x = area_.left();
        for (int i = 0; i < celdas.size(); ++i) {
            Linea1(x, anchos[i] - Hueco(), celdas[i], letra, i == 0 ? Qt::AlignLeft : Qt::AlignRight, Qt::ElideRight);
            x += anchos[i];
        }
        y_ += alto;
    };
    renglon({QStringLiteral("Clave"), QStringLiteral("Transmisiones"), QStringLiteral("Verificadas al aire"),
             QStringLiteral("Registradas sin verificar"), QStringLiteral("Observaciones"),
             QStringLiteral("Duración total")},
            Letra(8.5, true));
    for (auto it = porClave.cbegin(); it != porClave.cend(); ++it)
        renglon(QStringList{it.key().isEmpty() ? QStringLiteral("(sin clave)") : it.key()} + it->Cifras(), Letra(8.5));
    renglon(QStringList{QStringLiteral("Total")} + total.Cifras(), Letra(8.5, true));
    y_ += Mm(4);
}

void Maquetador::Declaracion()
{
    // Counted over the same rows as the totals table, so the sentences and the table agree.
    int verificadas = 0, registradas = 0, observaciones = 0;
    for (const RenglonConstancia &renglon : datos_.renglones) {
        switch (renglon.Grupo()) {
        case GrupoConstancia::Verificada: ++verificadas; break;
        case GrupoConstancia::Registrada: ++registradas; break;
        case GrupoConstancia::Observacion: ++observaciones; break;
        }
    }
    const IdentidadEstacion &id = datos_.identidad;
    QString quien = id.nombreLegal.isEmpty()
                        ? QStringLiteral("La Estación %1").arg(datos_.estacion)
                        : QStringLiteral("%1, titular de la Estación %2").arg(id.nombreLegal, datos_.estacion);
    if (!id.siglas.isEmpty())
        quien += QStringLiteral(" (%1)").arg(id.siglas);
    // Each group is stated for what the document can stand behind, and nothing else.
    QStringList partes;
    // The endings follow the number: 1 gives "1 transmisión marcada ... se escucha", 3 gives "3
    // transmisiones marcadas ... se escuchan". A group with no airings adds no sentence.
    if (verificadas > 0)
        partes << QStringLiteral(
                      "%1 marcada%2 \"Verificado\" se escucha%3 en la grabación del aire de la Estación en la fecha "
                      "y hora indicadas")
                      .arg(Transmisiones(verificadas), verificadas == 1 ? QString() : QStringLiteral("s"),
                           verificadas == 1 ? QString() : QStringLiteral("n"));
    if (registradas > 0)
        partes << QStringLiteral(
                      "%1 marcada%2 \"Sin verificar\" consta%3 como transmitida%2 en el registro del sistema de "
                      "automatización de la Estación, sin verificación en la grabación del aire")
                      .arg(Transmisiones(registradas), registradas == 1 ? QString() : QStringLiteral("s"),
                           registradas == 1 ? QString() : QStringLiteral("n"));
    QString declaracion;
    // With nothing verified or registered, which includes an empty list, the text says that
    // nothing is declared, instead of "hace constar que" with nothing after it.
    if (partes.isEmpty())
        declaracion = quien + QStringLiteral(" no declara transmitida ninguna de las transmisiones listadas.");
    else
        declaracion =
            quien + QStringLiteral(" hace constar que ") + partes.join(QStringLiteral(", y que ")) + QLatin1Char('.');
    if (observaciones > 0)
        declaracion +=
            QStringLiteral(" %1 listada%2 en \"Observaciones\" no se declara%3 transmitida%2 en esta constancia.")
                .arg(Transmisiones(observaciones), observaciones == 1 ? QString() : QStringLiteral("s"),
                     observaciones == 1 ? QString() : QStringLiteral("n"));
    declaracion += QStringLiteral(
        " Cada fidelo es un extracto de la grabación del aire; su huella SHA-256 está en el archivo SHA256SUMS que "
        "acompaña a esta constancia, y la huella de ese archivo se imprime al pie de cada página.");
    const double alto = Alto(declaracion, Letra(9), area_.width());
    Texto(QRectF(area_.left(), y_, area_.width(), alto), declaracion, Letra(9));
    // The 20 mm leave room for signing and for the stamp box, which Firmas draws 18 mm upwards
    // from y_.
    y_ += alto + Mm(20);
}

void Maquetador::Firmas()
{
    const double ancho = area_.width() * 0.35;
    const double derecha = area_.right() - ancho;
    // Lines and boxes go straight to the painter, so they need this check; Texto makes its own.
    if (pintor_) {
        pintor_->drawLine(QPointF(area_.left(), y_), QPointF(area_.left() + ancho, y_));
        pintor_->drawRect(QRectF(derecha, y_ - Mm(18), ancho, Mm(18)));
    }
    Texto(QRectF(area_.left(), y_ + Mm(1), ancho, Mm(10)), QStringLiteral("Nombre, cargo y firma del responsable"),
          Letra(9), Qt::AlignHCenter);
    Texto(QRectF(derecha, y_ + Mm(1), ancho, Mm(10)), QStringLiteral("Sello de la Estación"), Letra(9),
          Qt::AlignHCenter);
    y_ += Mm(8);
}

}  // namespace

namespace ConstanciaPdf {

// Returns the whole PDF as bytes and writes no file.
QByteArray Genera(const DatosConstancia &Datos, const QString &Huella)
{
    QByteArray contenido;
    QBuffer buffer(&contenido);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter escritor(&buffer);
        escritor.setResolution(Resolucion);
        escritor.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                           QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        escritor.setTitle(QStringLiteral("Constancia de transmisión - ") + Datos.estacion);
        escritor.setCreator(QStringLiteral("Fidelos de transmisión v") + Datos.version);
        // The writer's size already excludes the 12 mm margins, and the painter's origin is the
        // corner inside them, so the area starts at 0, 0.
        const QRectF area(QPointF(0, 0), QSizeF(escritor.width(), escritor.height()));
        Maquetador maquetador(Datos, Huella, area, &escritor);
        // Done before the painter exists, since measuring needs only the writer.
        const int paginas = maquetador.Recorre(nullptr, nullptr, 0);
        // Opening the painter starts the first page, so newPage is called only between pages. The
        // inner block destroys it before the writer, and both before contenido is returned, so the
        // PDF is complete by then.
        QPainter pintor(&escritor);
        maquetador.Recorre(&pintor, &escritor, paginas);
    }
    return contenido;
}

}  // namespace ConstanciaPdf
