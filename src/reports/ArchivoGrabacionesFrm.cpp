/*
 * Shows one month of the archive as a table and keeps it in step with mes_. MuestraMes scans a
 * month, replaces mes_ and has Llena redraw the cells, tooltips and totals from it; opening an
 * hour reads the same mes_. The constructor sets the month but scans nothing, so the table stays
 * empty until MuestraMes is called. Column 0 of the table holds the day, so hour h sits in column
 * h + 1 and the table's handlers take one off before calling AbreHora.
 */
#include "reports/ArchivoGrabacionesFrm.h"

#include "core/ActionHandler.h"
#include "recordings/EscaneoArchivo.h"
#include "recordings/Grabacion.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A colour and its name in the legend. ColorDe and CreaLeyenda draw on the same constants, so a
// colour changed here changes in both.
struct Muestra {
    QColor color;
    QString nombre;
};

const Muestra kPresente{QColor(0x9C, 0xD6, 0x9C), QStringLiteral("Presente")};
const Muestra kCorta{QColor(0xF5, 0xC9, 0x6B), QStringLiteral("Corta")};
const Muestra kFalta{QColor(0x6E, 0x6E, 0x6E), QStringLiteral("Falta")};
const Muestra kIlegible{QColor(0xB0, 0x7C, 0xD0), QStringLiteral("Ilegible")};
const Muestra kEncimada{QColor(0x7F, 0xB2, 0xE5), QStringLiteral("Encimada")};
const Muestra kSilencio{QColor(0xE5, 0x4B, 0x4B), QStringLiteral("Con silencio")};
const Muestra kPorVenir{QColor(0xF4, 0xF4, 0xF4), QStringLiteral("Por venir")};

// "lun 02": the day of the week beside the day of the month.
QString TextoDia(const QDate &Dia)
{
    // Qt numbers the days from 1 for Monday to 7 for Sunday, hence the minus one. Dia must be a
    // valid date, since an invalid one gives 0. The names are fixed here so that they do not
    // follow the system's language.
    static const char *const nombres[] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
    return QString::fromUtf8(nombres[Dia.dayOfWeek() - 1]) + Dia.toString(QStringLiteral(" dd"));
}

QString Duracion(double Segundos)
{
    // Rounding comes before the split, so 3599.6 s reads "60:00" and never "59:60". Minutes are
    // not carried into hours.
    const qint64 s = qint64(Segundos + 0.5);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The table moves with the arrows and opens an hour with Enter, as with a double-click.
class TablaHoras : public QTableWidget {
public:
    TablaHoras(int Filas, int Columnas, QWidget *Parent, std::function<void(int, int)> Abre)
        : QTableWidget(Filas, Columnas, Parent),
          abre_(std::move(Abre))
    {}

protected:
    void keyPressEvent(QKeyEvent *Evento) override
    {
        // Return is the main key and Enter the one on the keypad. The event is not passed on to
        // the base class, which would leave it to the dialog, where Enter can press a default
        // button.
        if ((Evento->key() == Qt::Key_Return || Evento->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            runShowingErrors([this] { abre_(currentRow(), currentColumn()); });
            return;
        }
        QTableWidget::keyPressEvent(Evento);
    }

private:
    // Gets the row and column as the table counts them, with the day column included.
    std::function<void(int, int)> abre_;
};

}  // namespace

TfrmArchivoGrabaciones::TfrmArchivoGrabaciones(QWidget *owner, const QString &Estacion, const QString &RutaGrabex,
                                               const QDate &Mes, std::function<void(const QDateTime &)> AbreRevision)
    : QDialog(owner),
      estacion_(Estacion),
      rutaGrabex_(RutaGrabex),
      abreRevision_(std::move(AbreRevision))
{
    setObjectName(QStringLiteral("frmArchivoGrabaciones"));
    setWindowTitle(QStringLiteral("Archivo de grabaciones - ") + Estacion);

    auto *arriba = new QHBoxLayout;
    auto *etiquetaMes = new QLabel(QStringLiteral("&Mes:"), this);
    edMes_ = new QDateEdit(this);
    edMes_->setObjectName(QStringLiteral("edMes"));
    edMes_->setDisplayFormat(QStringLiteral("MM/yyyy"));
    edMes_->setCalendarPopup(false);
    etiquetaMes->setBuddy(edMes_);
    auto *btnAnterior = new QPushButton(QStringLiteral("&Anterior"), this);
    btnAnterior->setObjectName(QStringLiteral("btnAnterior"));
    auto *btnSiguiente = new QPushButton(QStringLiteral("&Siguiente"), this);
    btnSiguiente->setObjectName(QStringLiteral("btnSiguiente"));
    auto *btnRevisar = new QPushButton(QStringLiteral("&Revisar"), this);
    btnRevisar->setObjectName(QStringLiteral("btnRevisar"));
    btnRevisar->setToolTip(
        QStringLiteral("Revisa otra vez las grabaciones del mes (sólo se decodifican las nuevas o "
                       "cambiadas)"));
    auto *ruta = new QLabel(RutaGrabex, this);
    ruta->setObjectName(QStringLiteral("lblRutaGrabex"));
    ruta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ruta->setToolTip(RutaGrabex);
    arriba->addWidget(etiquetaMes);
    arriba->addWidget(edMes_);
    arriba->addWidget(btnAnterior);
    arriba->addWidget(btnSiguiente);
    arriba->addWidget(btnRevisar);
    arriba->addSpacing(12);
    arriba->addWidget(ruta, 1);

    auto *etiquetaHoras = new QLabel(QStringLiteral("&Horas del mes (doble clic o Enter abre la grabación):"), this);
    // The table starts with no rows; Llena sets one per day once a month has been scanned.
    tblHoras_ = new TablaHoras(0, 1 + 24, this, [this](int fila, int columna) { AbreHora(fila, columna - 1); });
    tblHoras_->setObjectName(QStringLiteral("tblHoras"));
    tblHoras_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblHoras_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The days are the first column rather than a row header, whose corner button would select every cell,
    // which means nothing here: one hour is opened at a time.
    tblHoras_->verticalHeader()->hide();
    tblHoras_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This has to follow the call for all sections, which would otherwise set the day column back
    // to stretching.
    tblHoras_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tblHoras_->horizontalHeader()->setMinimumSectionSize(22);
    tblHoras_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblHoras_->verticalHeader()->setMinimumSectionSize(12);
    QStringList horas{QStringLiteral("Día")};
    for (int h = 0; h < 24; ++h)
        horas << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    tblHoras_->setHorizontalHeaderLabels(horas);
    etiquetaHoras->setBuddy(tblHoras_);
    // A double-click on the day column arrives as hour -1, which AbreHora ignores.
    connect(tblHoras_, &QTableWidget::cellDoubleClicked, this,
            [this](int fila, int columna) { runShowingErrors([&] { AbreHora(fila, columna - 1); }); });

    lblTotales_ = new QLabel(this);
    lblTotales_->setObjectName(QStringLiteral("lblTotales"));
    lblTotales_->setWordWrap(true);

    auto *btnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(lblTotales_, 1);
    abajo->addWidget(btnCerrar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addWidget(etiquetaHoras);
    layout->addWidget(tblHoras_, 1);
    layout->addWidget(CreaLeyenda());
    layout->addLayout(abajo);

    connectAction(btnCerrar, &QPushButton::clicked, this, [this] { reject(); });
    // Both buttons step from the month held in mes_, not from the date in the editor.
    connectAction(btnAnterior, &QPushButton::clicked, this, [this] { MuestraMes(mes_.mes.addMonths(-1)); });
    connectAction(btnSiguiente, &QPushButton::clicked, this, [this] { MuestraMes(mes_.mes.addMonths(1)); });
    connectAction(btnRevisar, &QPushButton::clicked, this, [this] { MuestraMes(edMes_->date()); });
    connect(edMes_, &QDateEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus, so the month is
        // compared first; otherwise leaving the field would scan the same month again.
        if (edMes_->date().year() != mes_.mes.year() || edMes_->date().month() != mes_.mes.month())
            runShowingErrors([this] { MuestraMes(edMes_->date()); });
    });

    resize(980, 680);
    // Only the month is set, so that the comparison above and the two step buttons have a date to
    // start from. The hours stay empty, and AbreHora does nothing until a scan fills them.
    mes_.mes = QDate(Mes.year(), Mes.month(), 1);
    edMes_->setDate(mes_.mes);
}

QWidget *TfrmArchivoGrabaciones::CreaLeyenda()
{
    auto *leyenda = new QWidget(this);
    leyenda->setObjectName(QStringLiteral("pnlLeyenda"));
    auto *fila = new QHBoxLayout(leyenda);
    fila->setContentsMargins(0, 0, 0, 0);
    // The legend also covers two colours that match no EstadoHora: silence and hours yet to come.
    for (const Muestra &muestra : {kPresente, kCorta, kFalta, kIlegible, kEncimada, kSilencio, kPorVenir}) {
        auto *color = new QLabel(leyenda);
        color->setFixedSize(16, 16);
        color->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #808080;").arg(muestra.color.name()));
        fila->addWidget(color);
        fila->addWidget(new QLabel(muestra.nombre, leyenda));
        fila->addSpacing(10);
    }
    fila->addStretch(1);
    return leyenda;
}

// Picks the colour from the state, with two adjustments: a pending hour is not blamed for being
// incomplete, and silence shows only where the state is Presente. A short or overlapping hour with
// silence keeps the colour of its state, and the tooltip gives the silence.
QColor TfrmArchivoGrabaciones::ColorDe(const HoraArchivo &Hora)
{
    if (Hora.pendiente && Hora.segundosCubiertos == 0)
        return kPorVenir.color;
    switch (Hora.estado) {
    case EstadoHora::Falta: return kFalta.color;
    case EstadoHora::Ilegible: return kIlegible.color;
    // At 10:20 an hour with 20 minutes recorded has the state Corta only because it is still
    // running, so it is shown as Presente.
    case EstadoHora::Corta: return Hora.pendiente ? kPresente.color : kCorta.color;
    case EstadoHora::Encimada: return kEncimada.color;
    case EstadoHora::Presente: break;
    }
    return Hora.segundosSilencio > 0 ? kSilencio.color : kPresente.color;
}

void TfrmArchivoGrabaciones::MuestraMes(const QDate &Dia)
{
    const QDate primero(Dia.year(), Dia.month(), 1);
    // Setting the date from code does not emit editingFinished, so this does not start another
    // scan by itself.
    edMes_->setDate(primero);
    EscaneoArchivo escaneo(rutaGrabex_);
    // mes_ changes only once the scan has returned; if it throws, the month shown before stays in
    // the table.
    mes_ = escaneo.EscaneaMes(primero);
    Llena();
}

QString TfrmArchivoGrabaciones::TextoCelda(const HoraArchivo &Hora) const
{
    QStringList lineas{Hora.inicio.toString(QStringLiteral("dd/MM/yyyy HH:00")) + QStringLiteral(" – ")
                       + Hora.inicio.addSecs(3600).toString(QStringLiteral("HH:00"))};
    // A pending hour reads "por venir" whatever its state, though the recorded seconds below are
    // still given.
    lineas << (Hora.pendiente ? QStringLiteral("Estado: por venir")
                              : QStringLiteral("Estado: ") + NombreEstadoHora(Hora.estado));
    lineas << QStringLiteral("Grabado: %1 s (%2)")
                  .arg(QString::number(Hora.segundosCubiertos, 'f', 1), Duracion(Hora.segundosCubiertos));
    if (Hora.segundosSilencio > 0) {
        lineas << QStringLiteral("Silencio: %1 s").arg(QString::number(Hora.segundosSilencio, 'f', 1));
        for (const SilencioArchivo &silencio : mes_.silencios) {
            // Takes the silences that overlap the hour; one that ends exactly at its start is left
            // out. Each is listed with its own start and full length, so 30 s from 10:59:50 appear
            // as 30.0 s in both hours, while the line above says 10.0 s in one and 20.0 s in the
            // other.
            if (silencio.inicio < Hora.inicio.addSecs(3600)
                && silencio.inicio.addMSecs(qint64(silencio.segundos * 1000)) > Hora.inicio)
                lineas << QStringLiteral("  desde las %1, %2 s")
                              .arg(silencio.inicio.toString(QStringLiteral("HH:mm:ss.zzz")),
                                   QString::number(silencio.segundos, 'f', 1));
        }
    }
    for (const QString &archivo : Hora.archivos)
        lineas << QStringLiteral("Archivo: ") + QFileInfo(archivo).fileName();
    if (!Hora.motivo.isEmpty())
        lineas << QStringLiteral("Motivo: ") + Hora.motivo;
    return lineas.join(QLatin1Char('\n'));
}

void TfrmArchivoGrabaciones::Llena()
{
    const int dias = mes_.mes.daysInMonth();
    // Deletes the old cells but keeps the column headings, so cells of a previous month cannot
    // remain where the new one has no hours.
    tblHoras_->clearContents();
    tblHoras_->setRowCount(dias);
    for (int d = 0; d < dias; ++d) {
        auto *dia = new QTableWidgetItem(TextoDia(mes_.mes.addDays(d)));
        // Enabled but not selectable: a day is a label, not something to open.
        dia->setFlags(Qt::ItemIsEnabled);
        dia->setBackground(tblHoras_->palette().button());
        tblHoras_->setItem(d, 0, dia);
    }
    for (int i = 0; i < mes_.horas.size(); ++i) {
        const HoraArchivo &hora = mes_.horas[i];
        auto *celda = new QTableWidgetItem;
        celda->setBackground(ColorDe(hora));
        celda->setToolTip(TextoCelda(hora));
        // Reverses day × 24 + hour and skips the day column: index 53 goes to row 2, column 6,
        // which is the third day at 05:00.
        tblHoras_->setItem(i / 24, 1 + i % 24, celda);
    }
    QString totales = QStringLiteral("Totales del mes: ") + mes_.Resumen() + QLatin1Char('.');
    // These notes tell apart hours that count as missing because nothing was found from those that
    // were never looked at.
    if (!mes_.carpetaExiste)
        totales += QStringLiteral(" No existe la carpeta del mes.");
    if (!mes_.completo)
        totales += QStringLiteral(" Revisión cancelada: las grabaciones no revisadas cuentan como faltantes.");
    lblTotales_->setText(totales);
}

void TfrmArchivoGrabaciones::AbreHora(int Dia, int Hora)
{
    // Dia counts from 0, so the third day at 05:00 is 2 × 24 + 5 = 53. Hora must stay below 24, or
    // the index runs on into the next day.
    const qsizetype indice = qsizetype(Dia) * 24 + Hora;
    if (Dia < 0 || Hora < 0 || indice >= mes_.horas.size() || !abreRevision_)
        return;
    const HoraArchivo &hora = mes_.horas[indice];
    // The hour's start, or where its first recording starts when the hour's own recording starts late.
    QDateTime momento;
    // A recording that starts at or before the hour settles it on the hour's start; otherwise the
    // earliest start wins, so files at 10:12 and 10:05 give 10:05. IndiceGrabaciones looks for a
    // recording already started within the same hour, and at 10:00 it would find none of these.
    for (const QString &archivo : hora.archivos) {
        const QDateTime inicio = InicioDeGrabacion(archivo);
        if (inicio <= hora.inicio) {
            momento = hora.inicio;
            break;
        }
        if (!momento.isValid() || inicio < momento)
            momento = inicio;
    }
    // With no recording listed, momento stays invalid and the review opens at the start of the
    // hour.
    abreRevision_(momento.isValid() ? momento : hora.inicio);
}
