/*
 * Presents a finished reconciliation between an order and the logged airings as three tables: by
 * day, totals and missing slots. The constructor fills the three models once from resultado_,
 * which is kept because the list of a day's airings and the certificate of transmission read it
 * again. The CSV, Excel and print outputs take whatever table is in the current tab, reading it
 * back from its model, so they show the same texts and figures as the screen. The certificate does
 * not depend on the tab: it is built from the airings in resultado_.
 */
#include "reports/ConciliacionFrm.h"

#include "constancia/CertificadoEstacion.h"
#include "constancia/Constancia.h"
#include "constancia/Csv.h"
#include "constancia/PideCertificado.h"
#include "constancia/RegistroConstancias.h"
#include "core/ActionHandler.h"
#include "core/CursorEspera.h"
#include "core/GeneralErrorHandler.h"
#include "forms/BoldFont.h"
#include "forms/XlsWorkbook.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "reports/ReporteCargado.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// "lun 02/03/2026": the day of the week beside the date, as the order's days are read.
QString TextoDia(const QDate &Dia)
{
    // In UTF-8 because of "mié" and "sáb", hence fromUtf8 below.
    static const char *const nombres[] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so 02/03/2026, a Monday, reads nombres[0],
    // "lun". The date must be valid: for an invalid one dayOfWeek is 0 and the index would be -1.
    return QString::fromUtf8(nombres[Dia.dayOfWeek() - 1]) + QLatin1Char(' ')
           + Dia.toString(QStringLiteral("dd/MM/yyyy"));
}

// Green: every slot aired in band; red: slots missing; amber: aired, but not all as ordered.
QColor ColorDe(const CifrasPauta &C)
{
    // Missing slots are tested first, so a day with one missing and others aired out of band is
    // red and not amber.
    if (C.faltantes > 0)
        return QColor(0xF6, 0xCF, 0xCF);
    if (!C.Cumplida())
        return QColor(0xFB, 0xEB, 0xB8);
    return QColor(0xD6, 0xEF, 0xD6);
}

// Builds one table row: a cell for each text, then one for each figure of Cifras. The headers are
// put together the same way, own titles followed by CifrasPauta::Titulos(), so the number of texts
// must equal the number of own titles. With a null Cifras the row has neither figures nor colour.
// The cells belong to nobody until the caller appends them to a model, which then owns them.
QList<QStandardItem *> Renglon(const QStringList &Textos, const CifrasPauta *Cifras, bool Negrita = false)
{
    QList<QStandardItem *> celdas;
    for (const QString &texto : Textos) {
        celdas << new QStandardItem(texto);
        celdas.last()->setToolTip(texto);
    }
    if (Cifras) {
        for (const int valor : Cifras->Valores()) {
            auto *celda = new QStandardItem;
            // Stored as an int and not as text: ExportaXls looks at the type of the value to
            // decide between a number cell and a text cell.
            celda->setData(valor, Qt::DisplayRole);
            celda->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            celdas << celda;
        }
    }
    for (QStandardItem *celda : celdas) {
        celda->setEditable(false);
        if (Cifras)
            celda->setBackground(ColorDe(*Cifras));
        if (Negrita) {
            QFont letra = celda->font();
            letra.setBold(true);
            celda->setFont(letra);
        }
    }
    return celdas;
}

// The column titles as the model holds them, shared by the CSV, Excel and print outputs.
QStringList Titulos(const QStandardItemModel &Modelo)
{
    QStringList titulos;
    for (int c = 0; c < Modelo.columnCount(); ++c)
        titulos << Modelo.headerData(c, Qt::Horizontal).toString();
    return titulos;
}

}  // namespace

// Resultado and Ajustes are moved into the members, so the body has to read resultado_ and
// ajustes_; the parameters no longer hold the data.
TfrmConciliacion::TfrmConciliacion(QWidget *owner, const QString &Estacion, ResultadoConciliacion Resultado,
                                   ConfigEstaciones::AjustesEstacion Ajustes)
    : QDialog(owner),
      resultado_(std::move(Resultado)),
      estacion_(Estacion),
      ajustes_(std::move(Ajustes)),
      tabs_(new QTabWidget(this)),
      dias_(new QStandardItemModel(this)),
      totales_(new QStandardItemModel(this)),
      faltantes_(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmConciliacion"));
    setWindowTitle(QStringLiteral("Conciliación con la pauta"));
    resize(1000, 640);

    auto *layout = new QVBoxLayout(this);
    const CifrasPauta &t = resultado_.total;
    auto *encabezado = new QLabel(QStringLiteral("Estación: %1 · Pauta: %2 · del %3 al %4")
                                      .arg(estacion_, QFileInfo(resultado_.pauta.archivo).fileName(),
                                           resultado_.desde.toString(QStringLiteral("dd/MM/yyyy")),
                                           resultado_.hasta.toString(QStringLiteral("dd/MM/yyyy"))),
                                  this);
    makeBold(encabezado);
    layout->addWidget(encabezado);
    QString resumen = QStringLiteral("%1 spots ordenados: ").arg(t.ordenados) + t.TextoResultados();
    if (resultado_.soloVerificadas)
        resumen += QStringLiteral(" Sólo cuentan los spots escuchados en la grabación del aire.");
    auto *lblResumen = new QLabel(resumen, this);
    // Imprime() finds the label by this name to print the summary, so the two must change
    // together.
    lblResumen->setObjectName(QStringLiteral("lblResumen"));
    lblResumen->setWordWrap(true);
    layout->addWidget(lblResumen);

    // The models are filled before Tabla() is called on them, because Tabla() sets the column
    // widths from the titles; on a model without headers its loop would have no columns to go
    // through.
    LlenaDias();
    LlenaTotales();
    LlenaFaltantes();
    QTableView *tablaDias = Tabla(dias_, QStringLiteral("dbtvDias"));
    // A double click or Enter on a day lists its airings.
    connect(tablaDias, &QTableView::activated, this,
            [this](const QModelIndex &indice) { runShowingErrors([&] { MuestraTransmisiones(indice.row()); }); });
    tabs_->addTab(tablaDias, QStringLiteral("&Por día"));
    tabs_->addTab(Tabla(totales_, QStringLiteral("dbtvTotales")), QStringLiteral("&Totales"));
    // The number counts missing slots, while the table has one row for each day and line with some
    // missing, so the two can differ. It also becomes part of TituloActual(), as in "Faltantes
    // (3)".
    tabs_->addTab(Tabla(faltantes_, QStringLiteral("dbtvFaltantes")),
                  QStringLiteral("&Faltantes (%1)").arg(resultado_.total.faltantes));
    layout->addWidget(tabs_, 1);

    auto *botones = new QHBoxLayout;
    // Joins an action and its button to one method. The button's name replaces the "act" of the
    // action's name with "btn", as in "actImprimir" and "btnImprimir".
    const auto boton = [&](const QString &texto, const QString &nombre, void (TfrmConciliacion::*metodo)()) {
        auto *accion = new QAction(texto, this);
        accion->setObjectName(nombre);
        addAction(accion);
        connectAction(accion, &QAction::triggered, this, metodo);
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QStringLiteral("btn") + nombre.mid(3));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, accion, &QAction::trigger);
        botones->addWidget(b);
    };
    boton(QStringLiteral("Exportar a &CSV…"), QStringLiteral("actExportarCsv"),
          &TfrmConciliacion::actExportarCsvExecute);
    boton(QStringLiteral("Exportar a &Excel…"), QStringLiteral("actExportarXls"),
          &TfrmConciliacion::actExportarXlsExecute);
    boton(QStringLiteral("&Imprimir…"), QStringLiteral("actImprimir"), &TfrmConciliacion::actImprimirExecute);
    boton(QStringLiteral("C&onstancia…"), QStringLiteral("actConstancia"), &TfrmConciliacion::actConstanciaExecute);
    botones->addStretch(1);
    auto *cerrar = new QPushButton(QStringLiteral("Ce&rrar"), this);
    cerrar->setObjectName(QStringLiteral("btnCerrar"));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    botones->addWidget(cerrar);
    layout->addLayout(botones);
}

// Makes the table view for a model whose headers are already set. The columns are told apart by
// their titles: figures get a fixed width, the long texts share the free space and the rest fit
// their contents.
QTableView *TfrmConciliacion::Tabla(QStandardItemModel *Modelo, const QString &Nombre)
{
    auto *tabla = new QTableView(this);
    tabla->setObjectName(Nombre);
    tabla->setModel(Modelo);
    tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One Tab stop: the arrows move inside the table, Tab goes on to the buttons below.
    tabla->setTabKeyNavigation(false);
    tabla->verticalHeader()->hide();
    tabla->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Every column in sight at once: the figures under titles of two lines, the names sharing what is left
    // (cut short when they must; the whole text is in the tooltip and the exports).
    QHeaderView *encabezado = tabla->horizontalHeader();
    encabezado->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    encabezado->setFixedHeight(2 * fontMetrics().height() + 10);
    const QStringList nombres = {QStringLiteral("Anunciante"), QStringLiteral("Orden"), QStringLiteral("Franja"),
                                 QStringLiteral("Días y franja")};
    for (int c = 0; c < Modelo->columnCount(); ++c) {
        const QString titulo = Modelo->headerData(c, Qt::Horizontal).toString();
        // Recognised by the text of the title, so a figure column must carry exactly a title from
        // CifrasPauta::Titulos() to be treated as one.
        if (CifrasPauta::Titulos().contains(titulo)) {
            // As wide as its title in two lines at most, in the header's bold letters.
            QFont letra = encabezado->font();
            letra.setBold(true);
            const QFontMetrics medida(letra);
            const QStringList palabras = titulo.split(QLatin1Char(' '));
            int ancho = medida.horizontalAdvance(titulo);
            // Tries each place where the title can be broken in two and keeps the break whose
            // wider line is narrowest. For a title 140 pixels wide with breaks of 50 and 85 or 75
            // and 60, the widths compared are 140, 85 and 75, and 75 is kept. A title of one word
            // has no break and keeps its full width.
            for (int corte = 1; corte < palabras.size(); ++corte)
                ancho =
                    std::min(ancho, std::max(medida.horizontalAdvance(palabras.mid(0, corte).join(QLatin1Char(' '))),
                                             medida.horizontalAdvance(palabras.mid(corte).join(QLatin1Char(' ')))));
            // Leaves room for four digits under a short title.
            ancho = std::max(ancho, medida.horizontalAdvance(QStringLiteral("0000")));
            encabezado->setSectionResizeMode(c, QHeaderView::Fixed);
            tabla->setColumnWidth(c, ancho + 14);
        } else {
            encabezado->setSectionResizeMode(
                c, nombres.contains(titulo) ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
        }
    }
    return tabla;
}

// One row for each entry of resultado_.dias, in the same order. MuestraTransmisiones takes the row
// number as an index into that list, so rows must not be skipped or sorted here.
void TfrmConciliacion::LlenaDias()
{
    dias_->setHorizontalHeaderLabels(QStringList{QStringLiteral("Fecha"), QStringLiteral("Línea"),
                                                 QStringLiteral("Anunciante"), QStringLiteral("Clave"),
                                                 QStringLiteral("Franja")}
                                     + CifrasPauta::Titulos());
    for (const DiaConciliado &dia : std::as_const(resultado_.dias)) {
        // dia.linea is a position in pauta.lineas; the line number the user sees is linea.numero.
        const LineaPauta &linea = resultado_.pauta.lineas[dia.linea];
        dias_->appendRow(Renglon(
            {TextoDia(dia.dia), QString::number(linea.numero), linea.anunciante, linea.clave, linea.TextoFranjas()},
            &dia.cifras));
    }
}

// Four groups under one set of columns: first the lines, then the orders, the advertisers and last
// the whole order in bold. The first column names the group, and a column that does not apply to
// it stays blank, so that the figures keep their place.
void TfrmConciliacion::LlenaTotales()
{
    totales_->setHorizontalHeaderLabels(QStringList{QStringLiteral("Total de"), QStringLiteral("Anunciante"),
                                                    QStringLiteral("Orden"), QStringLiteral("Clave"),
                                                    QStringLiteral("Días y franja")}
                                        + CifrasPauta::Titulos());
    // porLinea runs parallel to pauta.lineas: the figures of line i are at the same index i.
    for (int i = 0; i < resultado_.pauta.lineas.size(); ++i) {
        const LineaPauta &linea = resultado_.pauta.lineas[i];
        totales_->appendRow(Renglon({QStringLiteral("Línea %1").arg(linea.numero), linea.anunciante, linea.orden,
                                     linea.clave, linea.TextoDias() + QLatin1Char(' ') + linea.TextoFranjas()},
                                    &resultado_.porLinea[i]));
    }
    for (const TotalPauta &orden : std::as_const(resultado_.porOrden))
        totales_->appendRow(
            Renglon({QStringLiteral("Orden"), orden.anunciante, orden.orden, QString(), QString()}, &orden.cifras));
    for (const TotalPauta &anunciante : std::as_const(resultado_.porAnunciante))
        totales_->appendRow(
            Renglon({QStringLiteral("Anunciante"), anunciante.anunciante, QString(), QString(), QString()},
                    &anunciante.cifras));
    totales_->appendRow(
        Renglon({QStringLiteral("Pauta"), QString(), QString(), QString(), QString()}, &resultado_.total, true));
}

void TfrmConciliacion::LlenaFaltantes()
{
    faltantes_->setHorizontalHeaderLabels(
        {QStringLiteral("Fecha"), QStringLiteral("Línea"), QStringLiteral("Anunciante"), QStringLiteral("Orden"),
         QStringLiteral("Clave"), QStringLiteral("Franja"), QStringLiteral("Faltantes")});
    // Faltantes() hands out pointers to day entries; they are used just within the loop and the
    // model keeps copies of the values.
    for (const DiaConciliado *dia : resultado_.Faltantes()) {
        const LineaPauta &linea = resultado_.pauta.lineas[dia->linea];
        QList<QStandardItem *> celdas = Renglon({TextoDia(dia->dia), QString::number(linea.numero), linea.anunciante,
                                                 linea.orden, linea.clave, linea.TextoFranjas()},
                                                nullptr);
        // Renglon() got no figures, which would have brought the whole set and the row colour, so
        // the single count is added by hand, as an int for the same reason as there.
        auto *cuantos = new QStandardItem;
        cuantos->setData(dia->cifras.faltantes, Qt::DisplayRole);
        cuantos->setEditable(false);
        cuantos->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        faltantes_->appendRow(celdas << cuantos);
    }
}

const QStandardItemModel *TfrmConciliacion::ModeloActual() const
{
    // The casts are not checked at run time. They hold because each tab is a view made by Tabla()
    // over a QStandardItemModel; a tab with another kind of widget would break the exports and the
    // printing.
    return static_cast<const QStandardItemModel *>(static_cast<QTableView *>(tabs_->currentWidget())->model());
}

QString TfrmConciliacion::TituloActual() const
{
    // The tab's text without the mark of its Alt key.
    return tabs_->tabText(tabs_->currentIndex()).remove(QLatin1Char('&'));
}

// Writes the table of the current tab, titles first. Csv::Registro gets one row at a time and its
// results are joined with nothing in between. Throws EInOutError when the file cannot be written.
void TfrmConciliacion::ExportaCsv(const QString &Archivo) const
{
    const QStandardItemModel &modelo = *ModeloActual();
    QString texto = Csv::Registro(Titulos(modelo));
    for (int fila = 0; fila < modelo.rowCount(); ++fila) {
        QStringList campos;
        for (int c = 0; c < modelo.columnCount(); ++c)
            campos << modelo.index(fila, c).data().toString();
        texto += Csv::Registro(campos);
    }
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed export
    // leaves an existing file of that name untouched.
    QSaveFile archivo(Archivo);
    // The size is compared in bytes, not in characters: "mié" has 3 characters but takes 4 bytes
    // in UTF-8.
    const QByteArray bytes = texto.toUtf8();
    // The three steps run in this order and stop at the first that fails; commit() is reached just
    // when every byte was taken.
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(bytes) != bytes.size() || !archivo.commit())
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(Archivo, archivo.errorString()));
}

// Writes the table of the current tab to a workbook whose title is that of the tab. The titles
// take row 0, so row n of the table goes to row n + 1 of the sheet.
void TfrmConciliacion::ExportaXls(const QString &Archivo) const
{
    const QStandardItemModel &modelo = *ModeloActual();
    TXlsWorkbook libro(TituloActual());
    const QStringList titulos = Titulos(modelo);
    for (int c = 0; c < titulos.size(); ++c) {
        libro.SetText(0, c, titulos[c], TXlsWorkbook::csBold);
        libro.SetColumnWidth(c, CifrasPauta::Titulos().contains(titulos[c]) ? 80 : 120);
    }
    for (int fila = 0; fila < modelo.rowCount(); ++fila) {
        for (int c = 0; c < modelo.columnCount(); ++c) {
            const QVariant valor = modelo.index(fila, c).data();
            // The figures were stored as int by Renglon() and LlenaFaltantes() and stay numbers in
            // the sheet. The line number was turned into text when the row was built, so it goes
            // out as text.
            if (valor.typeId() == QMetaType::Int)
                libro.SetNumber(fila + 1, c, valor.toInt());
            else
                libro.SetText(fila + 1, c, valor.toString());
        }
    }
    libro.Save(Archivo);
}

// Builds an HTML table from the current tab and lets QTextDocument lay it out on the printer's
// pages. Texts are escaped first, so that an advertiser such as "A & B <C>" prints as written and
// is not read as markup.
void TfrmConciliacion::Imprime(QPrinter &Printer) const
{
    const QStandardItemModel &modelo = *ModeloActual();
    QString html = QStringLiteral(
                       "<h3>Conciliación con la pauta: %1</h3><p>%2</p>"
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>")
                       .arg(TituloActual().toHtmlEscaped(),
                            findChild<QLabel *>(QStringLiteral("lblResumen"))->text().toHtmlEscaped());
    for (const QString &titulo : Titulos(modelo))
        html += QStringLiteral("<th>%1</th>").arg(titulo.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int fila = 0; fila < modelo.rowCount(); ++fila) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < modelo.columnCount(); ++c) {
            const QModelIndex indice = modelo.index(fila, c);
            // A cell without a background gives a default brush, whose colour is black; the
            // isValid() test below keeps that colour from being printed, as for the rows of the
            // missing slots.
            const QColor fondo = indice.data(Qt::BackgroundRole).value<QBrush>().color();
            html +=
                QStringLiteral("<td%1>%2</td>")
                    .arg(indice.data(Qt::BackgroundRole).isValid() ? QStringLiteral(" bgcolor=\"%1\"").arg(fondo.name())
                                                                   : QString(),
                         indice.data().toString().toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument documento;
    documento.setHtml(html);
    documento.print(&Printer);
}

// Opens a window with the airings assigned to the day shown in row Fila. The row number is the
// index in resultado_.dias; one outside the list is ignored.
void TfrmConciliacion::MuestraTransmisiones(int Fila)
{
    if (Fila < 0 || Fila >= resultado_.dias.size())
        return;
    const DiaConciliado &dia = resultado_.dias[Fila];
    const LineaPauta &linea = resultado_.pauta.lineas[dia.linea];
    QDialog ventana(this);
    ventana.setObjectName(QStringLiteral("frmTransmisionesDelDia"));
    const QString titulo = QStringLiteral("Transmisiones de %1 el %2 (línea %3, %4)")
                               .arg(linea.clave, TextoDia(dia.dia))
                               .arg(linea.numero)
                               .arg(linea.TextoFranjas());
    ventana.setWindowTitle(titulo);
    ventana.resize(860, 440);
    // The model and the widgets are children of ventana, a local object, so they are deleted with
    // it when the method ends. exec() holds the method until the window is closed.
    auto *modelo = new QStandardItemModel(&ventana);
    modelo->setHorizontalHeaderLabels({QStringLiteral("Hora"), QStringLiteral("Duración"), QStringLiteral("Clave"),
                                       QStringLiteral("Título"), QStringLiteral("Resultado"),
                                       QStringLiteral("Verificación")});
    for (const TransmisionAsignada &asignada : dia.transmisiones) {
        // The day keeps the position of each airing in resultado_.transmisiones, together with the
        // outcome it was given (destino), and not the airing itself.
        const Transmision &t = resultado_.transmisiones[asignada.transmision];
        QList<QStandardItem *> celdas;
        for (const QString &texto :
             {t.fecha.toString(QStringLiteral("HH:mm:ss")), Constancia::TextoDuracion(t.duracionMs), t.clave, t.titulo,
              TextoDestino(asignada.destino), t.aire ? t.textoAire : QStringLiteral("Sin verificar")})
            celdas << new QStandardItem(texto);
        modelo->appendRow(celdas);
    }
    auto *layout = new QVBoxLayout(&ventana);
    auto *encabezado = new QLabel(titulo, &ventana);
    makeBold(encabezado);
    layout->addWidget(encabezado);
    auto *tabla = new QTableView(&ventana);
    tabla->setObjectName(QStringLiteral("dbtvTransmisiones"));
    tabla->setModel(modelo);
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla->setTabKeyNavigation(false);
    tabla->verticalHeader()->hide();
    tabla->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    tabla->resizeColumnsToContents();
    tabla->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(tabla);
    if (dia.transmisiones.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("No se transmitió ningún spot de la clave ese día."), &ventana));
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Close, &ventana);
    botones->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Cerrar"));
    // The Close button has the reject role, so the button box reports it through rejected and not
    // accepted.
    connect(botones, &QDialogButtonBox::rejected, &ventana, &QDialog::reject);
    layout->addWidget(botones);
    ventana.exec();
}

void TfrmConciliacion::actExportarCsvExecute()
{
    const QString archivo =
        Prompts::handler().chooseSaveFile(QStringLiteral("Exporta la conciliación a CSV"), QString(),
                                          QStringLiteral("Archivos CSV (*.csv)"), QStringLiteral(".csv"));
    // An empty name means that the user left the file chooser; nothing is written and nothing is
    // said.
    if (archivo.isEmpty())
        return;
    // If the export throws, the message that the report was generated is not reached.
    ExportaCsv(archivo);
    Prompts::showMessage(QStringLiteral("El reporte fué generado."));
}

void TfrmConciliacion::actExportarXlsExecute()
{
    const QString archivo =
        Prompts::handler().chooseSaveFile(QStringLiteral("Exporta reporte a Excel"), QString(),
                                          QStringLiteral("Archivos de Excel (*.xls *.XLS)"), QStringLiteral(".xls"));
    if (archivo.isEmpty())
        return;
    {
        // Lives in a block of its own so that it is destroyed before the message is shown, also
        // when the export throws.
        CursorEsperaPrincipal espera;
        ExportaXls(archivo);
    }
    Prompts::showMessage(QStringLiteral("El reporte fué generado."));
}

void TfrmConciliacion::actImprimirExecute()
{
    QPrinter impresora;
    impresora.setPageSize(QPageSize(QPageSize::Letter));
    impresora.setPageOrientation(QPageLayout::Landscape);
    // Declared after the printer it points to, so it is destroyed before it.
    QPrintPreviewDialog vista(&impresora, this);
    // The preview asks for the pages through this signal, again each time the user changes the
    // paper or its orientation, so Imprime() has to be repeatable and must not change the window.
    connect(&vista, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { Imprime(*p); });
    vista.exec();
}

// Collects the airings that belong to the order, prepares the certificate, asks the user what has
// to be asked, writes it into Carpeta and records it. Returns nothing when the user steps back at
// either question, and at that point nothing has been written by Escribe. Failures to record it go
// to Problemas, because the certificate already exists by then.
std::optional<ConstanciaEscrita> TfrmConciliacion::EscribeConstancia(const QString &Carpeta,
                                                                     QStringList &Problemas) const
{
    // The keys are compared in the form ClaveComparable gives, on both sides; comparing the raw
    // text of one with the other could miss a match.
    QSet<QString> claves;
    for (const LineaPauta &linea : resultado_.pauta.lineas)
        claves.insert(Conciliacion::ClaveComparable(linea.clave));
    QList<RenglonConstancia> renglones;
    for (const Transmision &t : resultado_.transmisiones) {
        const QDate dia = t.fecha.date();
        // Both ends of the period count and just the date is compared: for a period up to 31/03,
        // an airing on the 31st at 23:59 is included. Airings of keys that the order does not name
        // are left out.
        if (dia < resultado_.desde || dia > resultado_.hasta
            || !claves.contains(Conciliacion::ClaveComparable(t.clave)))
            continue;
        RenglonConstancia renglon;
        renglon.fecha = t.fecha;
        renglon.duracionMs = t.duracionMs;
        renglon.clave = t.clave;
        renglon.titulo = t.titulo;
        // An airing without a result of the check keeps the default estado and verificacion of a
        // new RenglonConstancia.
        if (t.aire) {
            renglon.estado = t.aire;
            renglon.verificacion = t.textoAire;
        }
        renglones << renglon;
    }
    EmisionConstancia emision;
    QStringList anunciantes, ordenes;
    for (const LineaPauta &linea : resultado_.pauta.lineas) {
        // Each name is listed once, in the order it first appears: lines of A, B and A give "A,
        // B".
        if (!anunciantes.contains(linea.anunciante))
            anunciantes << linea.anunciante;
        if (!ordenes.contains(linea.orden))
            ordenes << linea.orden;
    }
    emision.anunciante = anunciantes.join(QStringLiteral(", "));
    emision.orden = ordenes.join(QStringLiteral(", "));
    DatosConstancia datos = Constancia::Prepara(IdentidadDe(ajustes_, estacion_), emision, resultado_.desde,
                                                resultado_.hasta, QString(), renglones, int(renglones.size()), Carpeta);
    // Set after Prepara, which builds the whole of datos; the reconciliation travels with it to
    // Escribe and to the record.
    datos.pauta = resultado_;
    const std::optional<SiExisteConstancia> siExiste = Constancia::PreguntaSiExiste(datos, Carpeta);
    if (!siExiste)
        return std::nullopt;
    // Two levels: an empty optional ends the operation, while the pointer inside is passed on as
    // it comes. The unique_ptr stays in this method, so the certificate object outlives the call
    // to Escribe.
    const std::optional<std::unique_ptr<CertificadoEstacion>> certificado = PideCertificado();
    if (!certificado)
        return std::nullopt;
    std::optional<ConstanciaEscrita> escrita = Constancia::Escribe(datos, Carpeta, *siExiste, {}, certificado->get());
    // With a station id of 0 or more RegistraConstancia does the recording and its answer replaces
    // Problemas. With a negative id the certificate is noted through AnotaEnDiario instead, and an
    // exception there becomes one more problem, so the method still returns what was written.
    if (ajustes_.id >= 0) {
        Problemas = RegistraConstancia(ajustes_, datos, *escrita);
    } else {
        try {
            RegistroConstancias::AnotaEnDiario(datos, *escrita);
        } catch (const Exception &error) {
            Problemas << error.message();
        }
    }
    return escrita;
}

void TfrmConciliacion::actConstanciaExecute()
{
    const QString carpeta = Prompts::handler().chooseFolder(
        QStringLiteral("Seleccione la carpeta donde se guardará la constancia"), QString());
    if (carpeta.isEmpty())
        return;
    QStringList problemas;
    const std::optional<ConstanciaEscrita> escrita = EscribeConstancia(carpeta, problemas);
    if (!escrita)
        return;
    // Problems in recording do not undo the certificate, so the warning comes first and the
    // message with the folder follows in either case.
    if (!problemas.isEmpty())
        Prompts::messageBox(Prompts::Icon::Warning, QStringLiteral("Constancia de transmisión"),
                            problemas.join(QStringLiteral("\r\n")), Prompts::Ok);
    Prompts::showMessage(QStringLiteral("La constancia de transmisión se guardó en la carpeta:\r\n")
                         + QDir::toNativeSeparators(escrita->carpeta));
}
