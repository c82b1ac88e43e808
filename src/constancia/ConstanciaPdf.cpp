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

struct Columna {
    QString titulo;
    QString muestra;  // the widest text of a column of fixed width; empty: shares what is left
    double parte;     // share of what is left
    Qt::Alignment alineacion;
};

const QList<Columna> Columnas = {
    {QStringLiteral("Fecha y hora"), QStringLiteral("00/00/0000 00:00:00"), 0, Qt::AlignLeft},
    {QStringLiteral("Duración"), QStringLiteral("-00:00:00"), 0, Qt::AlignRight},
    {QStringLiteral("Clave"), QString(), 0.18, Qt::AlignLeft},
    {QStringLiteral("Título"), QString(), 0.44, Qt::AlignLeft},
    {QStringLiteral("Verificación"), QStringLiteral("Sin verificar"), 0, Qt::AlignLeft},
    {QStringLiteral("Fidelo"), QString(), 0.38, Qt::AlignLeft},
    {QStringLiteral("SHA-256 (inicio)"), QStringLiteral("0000000000000000"), 0, Qt::AlignLeft},
};

constexpr double TamanoTabla = 7.5;  // points

QStringList Celdas(const RenglonConstancia &Renglon)
{
    return {Renglon.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            Constancia::TextoDuracion(Renglon.duracionMs),
            Renglon.clave,
            Renglon.titulo,
            Renglon.verificacion,
            Renglon.fidelo.isEmpty() ? QStringLiteral("—") : Renglon.fidelo,
            Renglon.sha256.left(16)};
}

// Lays the document out page by page. Run once without a painter to count the pages, then again to draw.
class Maquetador {
public:
    Maquetador(const DatosConstancia &Datos, const QRectF &Area, QPaintDevice *Dispositivo)
        : datos_(Datos),
          area_(Area),
          dispositivo_(Dispositivo)
    {
        // Columns with a sample keep the width of the sample or of their bold title; the others share the rest.
        const QFontMetricsF metrica(Letra(TamanoTabla), dispositivo_);
        const QFontMetricsF negrita(Letra(TamanoTabla, true), dispositivo_);
        double fijo = 0;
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
    static double Hueco() { return Mm(1.5); }

    // Lays Texto out in lines of Ancho, breaking between words (or inside a word too long for a line);
    // draws it at Origen when there is a painter. Returns its height.
    double Parrafo(const QString &Texto, const QFont &Letra, double Ancho, Qt::Alignment Alineacion,
                   const QPointF *Origen) const
    {
        QTextLayout maqueta(Texto, Letra, dispositivo_);
        QTextOption opcion(Alineacion);
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        maqueta.setTextOption(opcion);
        double alto = 0;
        maqueta.beginLayout();
        for (QTextLine linea = maqueta.createLine(); linea.isValid(); linea = maqueta.createLine()) {
            linea.setLineWidth(Ancho);
            linea.setPosition(QPointF(0, alto));
            alto += linea.height();
        }
        maqueta.endLayout();
        if (Origen && pintor_)
            maqueta.draw(pintor_, *Origen);
        return alto;
    }

    double Alto(const QString &Texto, const QFont &Letra, double Ancho) const
    {
        return Parrafo(Texto, Letra, Ancho, Qt::AlignLeft, nullptr);
    }

    void Texto(const QRectF &Rect, const QString &Texto, const QFont &Letra, Qt::Alignment Alineacion = Qt::AlignLeft)
    {
        const QPointF origen = Rect.topLeft();
        Parrafo(Texto, Letra, Rect.width(), Alineacion, &origen);
    }

    void Linea(double Y)
    {
        if (pintor_)
            pintor_->drawLine(QPointF(area_.left(), Y), QPointF(area_.right(), Y));
    }

    // Starts a new page when fewer than Alto remain on this one.
    void Reserva(double Alto)
    {
        if (y_ + Alto <= Fondo())
            return;
        NuevaPagina();
    }

    void NuevaPagina()
    {
        Pie();
        ++pagina_;
        if (escritor_)
            escritor_->newPage();
        y_ = area_.top();
        const QString cabeza = QStringLiteral("Constancia de transmisión · %1 · del %2 al %3")
                                   .arg(datos_.estacion, datos_.desde.toString(QStringLiteral("dd/MM/yyyy")),
                                        datos_.hasta.toString(QStringLiteral("dd/MM/yyyy")));
        Texto(QRectF(area_.left(), y_, area_.width(), Mm(6)), cabeza, Letra(8));
        y_ += Mm(7);
        if (enTabla_)
            EncabezadoTabla();
    }

    double Fondo() const { return area_.bottom() - Mm(10); }

    void Pie()
    {
        Texto(QRectF(area_.left(), area_.bottom() - Mm(6), area_.width(), Mm(6)),
              QStringLiteral("Página %1 de %2").arg(pagina_).arg(paginas_), Letra(8), Qt::AlignHCenter);
    }

    void Encabezado();
    void EncabezadoTabla();
    void Renglon(const QStringList &Celdas, const QFont &Letra);
    void Tabla();
    void Totales();
    void CumplimientoPauta();
    void Firmas();

    const DatosConstancia &datos_;
    QRectF area_;
    QPaintDevice *dispositivo_;
    QPainter *pintor_ = nullptr;
    QPdfWriter *escritor_ = nullptr;
    double y_ = 0;
    int pagina_ = 1;
    int paginas_ = 0;
    bool enTabla_ = false;
    QList<double> anchos_;
};

int Maquetador::Recorre(QPainter *Pintor, QPdfWriter *Escritor, int Paginas)
{
    pintor_ = Pintor;
    escritor_ = Escritor;
    paginas_ = Paginas;
    pagina_ = 1;
    y_ = area_.top();
    Encabezado();
    Tabla();
    Totales();
    CumplimientoPauta();
    Firmas();
    Pie();
    return pagina_;
}

void Maquetador::Encabezado()
{
    Texto(QRectF(area_.left(), y_, area_.width(), Mm(10)), QStringLiteral("Constancia de transmisión"),
          Letra(16, true));
    y_ += Mm(11);
    const QStringList lineas = {
        QStringLiteral("Estación: ") + datos_.estacion,
        QStringLiteral("Periodo: del %1 al %2")
            .arg(datos_.desde.toString(QStringLiteral("dd/MM/yyyy")),
                 datos_.hasta.toString(QStringLiteral("dd/MM/yyyy"))),
        QStringLiteral("Clave: ") + (datos_.clave.isEmpty() ? QStringLiteral("todas") : datos_.clave),
        QStringLiteral("Generada el %1 a las %2 con Fidelos de transmisión v%3")
            .arg(datos_.generada.toString(QStringLiteral("dd/MM/yyyy")),
                 datos_.generada.toString(QStringLiteral("HH:mm:ss")), datos_.version),
    };
    for (const QString &linea : lineas) {
        const double alto = Alto(linea, Letra(10), area_.width());
        Texto(QRectF(area_.left(), y_, area_.width(), alto), linea, Letra(10));
        y_ += alto + Mm(1);
    }
    y_ += Mm(4);
}

void Maquetador::EncabezadoTabla()
{
    QStringList titulos;
    for (const Columna &columna : Columnas)
        titulos << columna.titulo;
    Renglon(titulos, Letra(TamanoTabla, true));
    Linea(y_);
    y_ += Mm(1);
}

void Maquetador::Renglon(const QStringList &Celdas, const QFont &Letra)
{
    double alto = 0;
    for (int i = 0; i < Columnas.size(); ++i)
        alto = std::max(alto, Alto(Celdas[i], Letra, anchos_[i] - Hueco()));
    Reserva(alto + Mm(1));
    double x = area_.left();
    for (int i = 0; i < Columnas.size(); ++i) {
        Texto(QRectF(x, y_, anchos_[i] - Hueco(), alto), Celdas[i], Letra, Columnas[i].alineacion);
        x += anchos_[i];
    }
    y_ += alto + Mm(1);
}

void Maquetador::Tabla()
{
    const QString titulo = QStringLiteral("Transmisiones");
    Reserva(Mm(20));
    Texto(QRectF(area_.left(), y_, area_.width(), Mm(7)), titulo, Letra(11, true));
    y_ += Mm(7);
    enTabla_ = true;
    EncabezadoTabla();
    for (const RenglonConstancia &renglon : datos_.renglones)
        Renglon(Celdas(renglon), Letra(TamanoTabla));
    if (datos_.renglones.isEmpty())
        Renglon({QStringLiteral("No hay transmisiones en el periodo."), QString(), QString(), QString(), QString(),
                 QString(), QString()},
                Letra(TamanoTabla));
    enTabla_ = false;
    Linea(y_);
    y_ += Mm(5);
}

void Maquetador::Totales()
{
    struct Total {
        int transmisiones = 0;
        qint64 ms = 0;
    };
    QMap<QString, Total> porClave;
    for (const RenglonConstancia &renglon : datos_.renglones) {
        Total &total = porClave[renglon.clave];
        ++total.transmisiones;
        total.ms += renglon.duracionMs.value_or(0);
    }
    const double alto = Alto(QStringLiteral("X"), Letra(9), area_.width()) + Mm(1);
    Reserva(Mm(8) + 2 * alto);
    Texto(QRectF(area_.left(), y_, area_.width(), Mm(7)), QStringLiteral("Totales por clave"), Letra(11, true));
    y_ += Mm(7);
    const double c1 = area_.width() * 0.35, c2 = area_.width() * 0.2, c3 = area_.width() * 0.2;
    auto renglon = [&](const QString &clave, const QString &cuantas, const QString &duracion, const QFont &letra) {
        Reserva(alto);
        Texto(QRectF(area_.left(), y_, c1, alto), clave, letra);
        Texto(QRectF(area_.left() + c1, y_, c2, alto), cuantas, letra, Qt::AlignRight);
        Texto(QRectF(area_.left() + c1 + c2, y_, c3, alto), duracion, letra, Qt::AlignRight);
        y_ += alto;
    };
    renglon(QStringLiteral("Clave"), QStringLiteral("Transmisiones"), QStringLiteral("Duración total"), Letra(9, true));
    int transmisiones = 0;
    qint64 ms = 0;
    for (auto it = porClave.cbegin(); it != porClave.cend(); ++it) {
        renglon(it.key().isEmpty() ? QStringLiteral("(sin clave)") : it.key(), QString::number(it->transmisiones),
                Constancia::TextoDuracion(it->ms), Letra(9));
        transmisiones += it->transmisiones;
        ms += it->ms;
    }
    renglon(QStringLiteral("Total"), QString::number(transmisiones), Constancia::TextoDuracion(ms), Letra(9, true));
    y_ += Mm(6);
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
        double ancho = negrita.horizontalAdvance(QStringLiteral("00000"));
        for (const QString &palabra : titulo.split(QLatin1Char(' ')))
            ancho = std::max(ancho, negrita.horizontalAdvance(palabra));
        anchos << ancho + Hueco() + 1;
        resto -= anchos.last();
    }
    anchos = QList<double>{resto * 0.27, resto * 0.26, resto * 0.17, resto * 0.3} + anchos;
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
    Linea(y_);
    y_ += Mm(1);
    for (int i = 0; i < r.pauta.lineas.size(); ++i) {
        const LineaPauta &linea = r.pauta.lineas[i];
        renglon(QStringList{linea.anunciante, linea.orden, linea.clave,
                            linea.TextoDias() + QLatin1Char(' ') + linea.TextoFranjas()}
                    + cifras(r.porLinea[i]),
                Letra(TamanoTabla));
    }
    Linea(y_);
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
    if (faltantes.isEmpty())
        return;
    titulo(QStringLiteral("Espacios faltantes (a reponer)"));
    const auto faltante = [&](const QStringList &celdas, const QFont &letra) {
        renglon(celdas + QStringList(titulos.size() - 1), letra);
    };
    faltante({QStringLiteral("Fecha"), QStringLiteral("Orden"), QStringLiteral("Clave"), QStringLiteral("Franja"),
              QStringLiteral("Faltantes")},
             Letra(TamanoTabla, true));
    for (const DiaConciliado *dia : faltantes) {
        const LineaPauta &linea = r.pauta.lineas[dia->linea];
        faltante({dia->dia.toString(QStringLiteral("dd/MM/yyyy")), linea.orden, linea.clave, linea.TextoFranjas(),
                  QString::number(dia->cifras.faltantes)},
                 Letra(TamanoTabla));
    }
    y_ += Mm(4);
}

void Maquetador::Firmas()
{
    const QString declaracion =
        QStringLiteral(
            "La Estación %1 hace constar que los audios listados en este documento fueron transmitidos en "
            "las fechas y horas indicadas. Cada fidelo es la grabación al aire del audio, con su huella "
            "SHA-256 en el archivo SHA256SUMS que acompaña a esta constancia.")
            .arg(datos_.estacion);
    const double altoDeclaracion = Alto(declaracion, Letra(9), area_.width());
    Reserva(altoDeclaracion + Mm(45));
    Texto(QRectF(area_.left(), y_, area_.width(), altoDeclaracion), declaracion, Letra(9));
    y_ += altoDeclaracion + Mm(25);
    const double ancho = area_.width() * 0.4;
    const double derecha = area_.right() - ancho;
    if (pintor_) {
        pintor_->drawLine(QPointF(area_.left(), y_), QPointF(area_.left() + ancho, y_));
        pintor_->drawRect(QRectF(derecha, y_ - Mm(22), ancho, Mm(22)));
    }
    Texto(QRectF(area_.left(), y_ + Mm(1), ancho, Mm(12)), QStringLiteral("Nombre, cargo y firma del responsable"),
          Letra(9), Qt::AlignHCenter);
    Texto(QRectF(derecha, y_ + Mm(1), ancho, Mm(12)), QStringLiteral("Sello de la Estación"), Letra(9),
          Qt::AlignHCenter);
    y_ += Mm(14);
}

}  // namespace

namespace ConstanciaPdf {

QByteArray Genera(const DatosConstancia &Datos)
{
    QByteArray contenido;
    QBuffer buffer(&contenido);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter escritor(&buffer);
        escritor.setResolution(Resolucion);
        escritor.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                           QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        escritor.setTitle(QStringLiteral("Constancia de transmisión - ") + Datos.estacion);
        escritor.setCreator(QStringLiteral("Fidelos de transmisión v") + Datos.version);
        const QRectF area(QPointF(0, 0), QSizeF(escritor.width(), escritor.height()));
        Maquetador maquetador(Datos, area, &escritor);
        const int paginas = maquetador.Recorre(nullptr, nullptr, 0);
        QPainter pintor(&escritor);
        maquetador.Recorre(&pintor, &escritor, paginas);
    }
    return contenido;
}

}  // namespace ConstanciaPdf
