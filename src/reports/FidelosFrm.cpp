/*
 * Lets the user load the airing log of one Estación for a range of days, tick rows in a grid and
 * run work on them: cutting clips, checking them against the recording, issuing a constancia. The
 * choices in the upper panel go through actMostrarExecute into reporte_, which modelo_ shows in
 * the grid and the row actions read. Two conditions govern what may run: ocupado_, set through
 * Ocupacion while a load or batch works, and Vigente, which tells whether the rows still match the
 * choices. RevisaVigencia brings notice, grid and actions in line with both, so a change of either
 * has to end there.
 */
#include "reports/FidelosFrm.h"

#include "clips/FidelosPlayer.h"
#include "clips/OndaraUtils.h"
#include "clips/PlayRecording.h"
#include "constancia/CertificadoEstacion.h"
#include "constancia/PaqueteAnunciante.h"
#include "constancia/PideCertificado.h"
#include "core/ActionHandler.h"
#include "core/CursorEspera.h"
#include "core/DeveloperAccess.h"
#include "core/FormatSettings.h"
#include "core/GeneralErrorHandler.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "db/NvkDBUtils.h"
#include "forms/ActionButton.h"
#include "forms/BoldFont.h"
#include "forms/CatalogGridFrm.h"
#include "forms/DateTimeTyping.h"
#include "forms/DebugToolsLauncher.h"
#include "forms/EstacionFrm.h"
#include "forms/GlyphButtonKey.h"
#include "forms/IncrementalSearchTable.h"
#include "pauta/LecturaPauta.h"
#include "platform/AppContext.h"
#include "platform/Prompts.h"
#include "reports/ArchivoGrabacionesFrm.h"
#include "reports/ArchivosSpots.h"
#include "reports/BibliotecaSpotsFrm.h"
#include "reports/ConciliacionFrm.h"
#include "reports/ConstanciaFrm.h"
#include "reports/ReporteModel.h"
#include "verify/BibliotecaSpots.h"
#include "verify/VerificaSpots.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The buddy is what makes the "&" letter of the text work: Alt plus that letter moves the focus to
// campo. With no campo the label is plain text.
QLabel *Etiqueta(const QString &texto, QWidget *parent, bool negrita = false, QWidget *campo = nullptr)
{
    auto *label = new QLabel(texto, parent);
    if (negrita)
        makeBold(label);
    label->setBuddy(campo);
    return label;
}

// The tooltip is copied once, here, so the action needs its tooltip before the button is made.
// That is one reason the constructor sets up the actions ahead of the panels.
QPushButton *BotonDeAccion(QAction *action, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(action->toolTip());
    LinkButtonToAction(button, action);
    return button;
}

}  // namespace

// Marks the window busy for as long as the object lives. The destructor clears the mark on each
// way out of a block, early returns and exceptions included, so no handler has to remember it. The
// mark is a plain flag and not a counter: two of these must not be nested, or the end of the inner
// one would free the window while the outer work still runs.
class TfrmFidelos::Ocupacion {
public:
    explicit Ocupacion(TfrmFidelos &ventana) : ventana_(ventana) { ventana_.MarcaOcupado(true); }
    ~Ocupacion() { ventana_.MarcaOcupado(false); }
    Ocupacion(const Ocupacion &) = delete;
    Ocupacion &operator=(const Ocupacion &) = delete;

private:
    TfrmFidelos &ventana_;
};

// The order of construction matters. Actions come first because the panels build buttons from
// them, then the widgets, then the starting values, and ConectaVigencia last.
TfrmFidelos::TfrmFidelos(QWidget *owner, NvkConnection *Config, DataSet *Estaciones, int Segundos)
    : QWidget(owner),
      config_(Config),
      Estaciones_(Estaciones)
{
    setObjectName(QStringLiteral("frmFidelos"));
    setMinimumWidth(720);
    resize(987, 571);

    actMostrar_ = new QAction(QStringLiteral("&Mostrar"), this);
    actMostrar_->setObjectName(QStringLiteral("actMostrar"));
    actSalir_ = new QAction(QStringLiteral("&Salir"), this);
    actSalir_->setObjectName(QStringLiteral("actSalir"));
    actGenerarArchivos_ = new QAction(QStringLiteral("&Generar archivos"), this);
    actGenerarArchivos_->setObjectName(QStringLiteral("actGenerarArchivos"));
    actVerificarAire_ = new QAction(QStringLiteral("&Verificar al aire"), this);
    actVerificarAire_->setObjectName(QStringLiteral("actVerificarAire"));
    actVerificarAire_->setToolTip(QStringLiteral("Busca el audio de cada spot marcado en la grabación del aire"));
    actConstancia_ = new QAction(QStringLiteral("&Constancia"), this);
    actConstancia_->setObjectName(QStringLiteral("actConstancia"));
    actConstancia_->setToolTip(QStringLiteral("Constancia de transmisión de los renglones marcados"));
    actPaqueteAnunciante_ = new QAction(QStringLiteral("Pa&quete para el anunciante…"), this);
    actPaqueteAnunciante_->setObjectName(QStringLiteral("actPaqueteAnunciante"));
    actPaqueteAnunciante_->setToolTip(
        QStringLiteral("Un .zip con una constancia, sus fidelos y una página que los reproduce, para el anunciante"));
    actConciliar_ = new QAction(QStringLiteral("Concilia&r con pauta…"), this);
    actConciliar_->setObjectName(QStringLiteral("actConciliar"));
    actConciliar_->setToolTip(
        QStringLiteral("Compara la pauta del anunciante con lo transmitido en los días elegidos"));
    actArchivo_ = new QAction(QStringLiteral("Archivo de gra&baciones…"), this);
    actArchivo_->setObjectName(QStringLiteral("actArchivo"));
    actArchivo_->setToolTip(
        QStringLiteral("Las grabaciones del mes de la Estación: horas presentes, cortas, faltantes y silencios"));
    actBiblioteca_ = new QAction(QStringLiteral("Biblioteca de spots…"), this);
    actBiblioteca_->setObjectName(QStringLiteral("actBiblioteca"));
    actBiblioteca_->setToolTip(QStringLiteral("El audio propio de cada spot, con el que se verifica al aire (Ctrl+B)"));
    // Every letter of its text is already an Alt key of this window.
    actBiblioteca_->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_B)));
    actEstaciones_ = new QAction(QStringLiteral("&Estaciones"), this);
    actEstaciones_->setObjectName(QStringLiteral("actEstaciones"));
    actEstaciones_->setToolTip(QStringLiteral("Manejo de estaciones (Alt+E)"));
    // Its button shows "...": the key is the action's own.
    actEstaciones_->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_E)));
    // A shortcut works only while its action belongs to a widget. actBiblioteca_ gets no button in
    // these panels, so adding it to the window is what lets Ctrl+B be heard here.
    for (QAction *action : {actMostrar_, actSalir_, actGenerarArchivos_, actVerificarAire_, actConstancia_,
                            actPaqueteAnunciante_, actConciliar_, actArchivo_, actBiblioteca_, actEstaciones_})
        addAction(action);
    connectAction(actMostrar_, &QAction::triggered, this, &TfrmFidelos::actMostrarExecute);
    connectAction(actSalir_, &QAction::triggered, this, &TfrmFidelos::actSalirExecute);
    connectAction(actEstaciones_, &QAction::triggered, this, &TfrmFidelos::actEstacionesExecute);
    connectAction(actGenerarArchivos_, &QAction::triggered, this, &TfrmFidelos::actGenerarArchivosExecute);
    connectAction(actVerificarAire_, &QAction::triggered, this, &TfrmFidelos::actVerificarAireExecute);
    connectAction(actConstancia_, &QAction::triggered, this, &TfrmFidelos::actConstanciaExecute);
    connectAction(actPaqueteAnunciante_, &QAction::triggered, this, &TfrmFidelos::actPaqueteAnuncianteExecute);
    connectAction(actConciliar_, &QAction::triggered, this, &TfrmFidelos::actConciliarExecute);
    connectAction(actArchivo_, &QAction::triggered, this, &TfrmFidelos::actArchivoExecute);
    connectAction(actBiblioteca_, &QAction::triggered, this, &TfrmFidelos::actBibliotecaExecute);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreaPanelSuperior());
    layout->addWidget(CreaAvisoVigencia());
    // Creates the grid and also the footer label, so it has to run before either is put into the
    // layout.
    CreaRejilla();
    layout->addWidget(dbtvReportes_, 1);
    layout->addWidget(lblPie_->parentWidget());
    layout->addWidget(CreaPanelInferior());

    // The spin box holds the value within the range given in CreaPanelInferior: 5000 would become
    // 3600.
    edSegundos_->setValue(Segundos);

    // FormCreate: both pickers show today.
    const QDate hoy = AppContext::now().date();
    Fecha1_->setDate(hoy);
    Fecha2_->setDate(hoy);
    // The list is still empty at this point, so no Estación is found to keep and the window opens
    // with none chosen.
    LlenaEstaciones();
    // Connected after the starting values are in place, so filling in today's dates does not set
    // off a review.
    ConectaVigencia();
}

// The grid and its model read the loaded report: they go before it does.
TfrmFidelos::~TfrmFidelos()
{
    // Qt would delete these children in the base class destructor, when reporte_ is already
    // destroyed. Deleting them here also takes them off the parent's list, so they are not deleted
    // twice. The grid goes first because it reads the model.
    delete dbtvReportes_;
    delete modelo_;
}

// Fills the fields for the Estación, the dates, the key and the kinds of audio, which
// OpcionesElegidas and EstacionActual read later. The actions used by its buttons must already
// exist.
QWidget *TfrmFidelos::CreaPanelSuperior()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSuperior"));
    panel->setFixedHeight(89);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);

    auto *grupoEstacion = new QGroupBox(QStringLiteral("Estac&ión:"), panel);
    auto *estacion = new QHBoxLayout(grupoEstacion);
    estacion->setContentsMargins(6, 2, 6, 2);
    cbEstaciones_ = new QComboBox(grupoEstacion);
    cbEstaciones_->setObjectName(QStringLiteral("cbEstaciones"));
    // Narrow enough for the window's smallest width; wider windows give the names more room.
    cbEstaciones_->setMinimumWidth(120);
    connect(cbEstaciones_, &QComboBox::currentIndexChanged, this, &TfrmFidelos::cbEstacionesPropertiesChange);
    auto *btnEstaciones = new QToolButton(grupoEstacion);
    btnEstaciones->setObjectName(QStringLiteral("btnEstaciones"));
    btnEstaciones->setDefaultAction(actEstaciones_);
    btnEstaciones->setText(QStringLiteral("..."));
    btnEstaciones->setAccessibleName(QStringLiteral("Manejo de estaciones"));
    estacion->addWidget(cbEstaciones_, 1);
    estacion->addWidget(btnEstaciones);
    row->addWidget(grupoEstacion, 1);

    auto *grupoFiltros = new QGroupBox(QStringLiteral("Filtros:"), panel);
    auto *filtros = new QVBoxLayout(grupoFiltros);
    filtros->setSpacing(2);
    auto *fechas = new QHBoxLayout;
    Fecha1_ = new QDateEdit(grupoFiltros);
    Fecha1_->setObjectName(QStringLiteral("Fecha1"));
    Fecha2_ = new QDateEdit(grupoFiltros);
    Fecha2_->setObjectName(QStringLiteral("Fecha2"));
    for (QDateEdit *picker : {Fecha1_, Fecha2_}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(FormatSettings::ShortDateFormat);
        // A date is never cut ("14/12/20"): the picker keeps the width of its whole text.
        picker->setMinimumWidth(picker->sizeHint().width());
        AllowTypingAnywhere(picker);
        // dateChanged also fires while a date is being typed, and editingFinished only on Enter or
        // on leaving the field. Both are needed so that pickerChanged can put off what
        // pickerFinished then carries out.
        connect(picker, &QDateEdit::dateChanged, this, [this, picker] { pickerChanged(picker); });
        connect(picker, &QDateEdit::editingFinished, this, [this, picker] { pickerFinished(picker); });
    }
    edClave_ = new QLineEdit(grupoFiltros);
    edClave_->setObjectName(QStringLiteral("edClave"));
    edClave_->setMinimumWidth(edClave_->fontMetrics().averageCharWidth() * 10);
    edClave_->setMaximumWidth(edClave_->fontMetrics().averageCharWidth() * 30);
    // Enter in the key field takes the same way as the button, so the checks in actMostrarExecute
    // apply to it too.
    connect(edClave_, &QLineEdit::returnPressed, actMostrar_, &QAction::trigger);
    fechas->addWidget(Etiqueta(QStringLiteral("&Desde:"), grupoFiltros, true, Fecha1_));
    fechas->addWidget(Fecha1_);
    fechas->addWidget(Etiqueta(QStringLiteral("&Hasta:"), grupoFiltros, true, Fecha2_));
    fechas->addWidget(Fecha2_);
    fechas->addWidget(Etiqueta(QStringLiteral("C&lave:"), grupoFiltros, true, edClave_));
    fechas->addWidget(edClave_, 1);
    fechas->addWidget(BotonDeAccion(actMostrar_, QStringLiteral("btnAvanzado"), grupoFiltros));
    fechas->addStretch(1);
    filtros->addLayout(fechas);
    filtros->setContentsMargins(6, 2, 6, 2);

    auto *tipos = new QHBoxLayout;
    chkComerciales_ = new QCheckBox(QStringLiteral("C&omerciales"), grupoFiltros);
    chkComerciales_->setObjectName(QStringLiteral("chkComerciales"));
    chkComerciales_->setChecked(true);
    chkOtrosAudios_ = new QCheckBox(QStringLiteral("C&anciones y otros audios"), grupoFiltros);
    chkOtrosAudios_->setObjectName(QStringLiteral("chkOtrosAudios"));
    chkLocuciones_ = new QCheckBox(QStringLiteral("Loc&uciones"), grupoFiltros);
    chkLocuciones_->setObjectName(QStringLiteral("chkLocuciones"));
    tipos->addWidget(chkComerciales_);
    tipos->addWidget(chkOtrosAudios_);
    tipos->addWidget(chkLocuciones_);
    tipos->addStretch(1);
    auto *todos = new QToolButton(grupoFiltros);
    todos->setObjectName(QStringLiteral("SpeedButton1"));
    todos->setText(QStringLiteral("✔"));
    // The button shows only a glyph, with no letter that could carry an "&", so its key has to be
    // given separately.
    GiveAltKey(todos, Qt::Key_T, QStringLiteral("Seleccionar todos"));
    connectAction(todos, &QToolButton::clicked, this, [this] { MarcaTodos(1); });
    auto *ninguno = new QToolButton(grupoFiltros);
    ninguno->setObjectName(QStringLiteral("SpeedButton2"));
    ninguno->setText(QStringLiteral("✘"));
    GiveAltKey(ninguno, Qt::Key_N, QStringLiteral("No seleccionar ninguno"));
    connectAction(ninguno, &QToolButton::clicked, this, [this] { MarcaTodos(0); });
    tipos->addWidget(todos);
    tipos->addWidget(ninguno);
    filtros->addLayout(tipos);
    row->addWidget(grupoFiltros, 3);
    return panel;
}

// Starts hidden because no report is loaded yet; RevisaVigencia writes its text and shows it. Word
// wrap lets the long notice fit the narrowest window.
QLabel *TfrmFidelos::CreaAvisoVigencia()
{
    lblVigencia_ = new QLabel(this);
    lblVigencia_->setObjectName(QStringLiteral("lblVigencia"));
    lblVigencia_->setWordWrap(true);
    lblVigencia_->setMargin(6);
    // Dark text on a light warning colour in either theme.
    lblVigencia_->setStyleSheet(
        QStringLiteral("QLabel { background: #fff4c2; color: #3d3000; border-top: 1px solid #e0c060;"
                       " border-bottom: 1px solid #e0c060; }"));
    lblVigencia_->hide();
    return lblVigencia_;
}

// cbEstaciones_ needs no connection here, since its own handler already ends in RevisaVigencia. A
// new filter control has to be connected here and also read in OpcionesElegidas; with only one of
// the two, its changes would go unnoticed.
void TfrmFidelos::ConectaVigencia()
{
    // Any change of what a report is asked for makes the rows shown stale until "&Mostrar" runs again.
    connect(Fecha1_, &QDateEdit::dateChanged, this, &TfrmFidelos::RevisaVigencia);
    connect(Fecha2_, &QDateEdit::dateChanged, this, &TfrmFidelos::RevisaVigencia);
    connect(edClave_, &QLineEdit::textChanged, this, &TfrmFidelos::RevisaVigencia);
    for (QCheckBox *tipo : {chkComerciales_, chkOtrosAudios_, chkLocuciones_})
        connect(tipo, &QCheckBox::toggled, this, &TfrmFidelos::RevisaVigencia);
}

// A snapshot of the filters, used both to ask for a report and, in Vigente, to compare with what
// the loaded report was asked for. Reading the controls in one place keeps the two uses in step.
ConsultaReporte::Opciones TfrmFidelos::OpcionesElegidas() const
{
    ConsultaReporte::Opciones opciones;
    opciones.filtro.desde = Fecha1_->date();
    opciones.filtro.hasta = Fecha2_->date();
    opciones.filtro.clave = edClave_->text();
    opciones.filtro.comerciales = chkComerciales_->isChecked();
    opciones.filtro.otrosAudios = chkOtrosAudios_->isChecked();
    opciones.locuciones = chkLocuciones_->isChecked();
    return opciones;
}

// With no report loaded nothing can be stale, so the answer is true. The comparison is by value:
// moving a filter and then putting it back makes the rows current again without another load.
bool TfrmFidelos::Vigente() const
{
    return !reporte_.Cargado()
           || (reporte_.Origen().estacion == EstacionActual() && reporte_.Origen().opciones == OpcionesElegidas());
}

// Brings the window in line with the present choices. A different Estación drops the report, while
// different filters keep its rows visible but disabled under a notice. It can run at any time and
// as often as wanted, because it works everything out from the current state.
void TfrmFidelos::RevisaVigencia()
{
    // Rows of one Estación are never shown under another's name: they go. While a report loads or a batch
    // runs they stay (both work on them) and go once it ends.
    if (reporte_.Cargado() && reporte_.Origen().estacion != EstacionActual() && !ocupado_)
        DescartaReporte();
    // Read after the possible discard, so the notice judges the report as it stands now.
    const bool vigente = Vigente();
    if (!vigente) {
        // The notice names the Estación and dates the rows were loaded with, taken from Origen;
        // the controls already show the new choices.
        const ReporteSQL::Filtro &filtro = reporte_.Origen().opciones.filtro;
        lblVigencia_->setText(
            QStringLiteral("Los filtros cambiaron: estos renglones son los que se mostraron de %1, del %2 al %3. "
                           "Presione \"Mostrar\" para ver los de los filtros elegidos.")
                .arg(reporte_.Origen().nombreEstacion, filtro.desde.toString(FormatSettings::ShortDateFormat),
                     filtro.hasta.toString(FormatSettings::ShortDateFormat)));
    }
    lblVigencia_->setVisible(!vigente);
    // Stale rows can still be read, but not ticked or played, since the actions would apply them
    // to other filters than those on screen.
    dbtvReportes_->setEnabled(vigente);
    ActualizaAcciones();
}

// The order of the tests counts: the row table is looked at only once a report is loaded, and
// asked whether it is empty only once it is active.
bool TfrmFidelos::HayRenglones() const
{
    return reporte_.Cargado() && reporte_.Filas().isActive() && !reporte_.Filas().isEmpty();
}

void TfrmFidelos::DescartaReporte() { reporte_.Descarta(); }

void TfrmFidelos::ActualizaAcciones()
{
    // These need only an idle window. actMostrar_ in particular has to stay enabled over stale
    // rows, because it is the way to make them current.
    for (QAction *action : {actMostrar_, actSalir_, actConciliar_, actBiblioteca_})
        action->setEnabled(!ocupado_);
    const bool vigente = Vigente();
    // These work on the loaded rows, so they also need those rows to match the choices. Their
    // handlers repeat the same test and do not rely on the enabled state alone.
    for (QAction *action :
         {actGenerarArchivos_, actVerificarAire_, actConstancia_, Reproduciraudio1_, CambiarReferencia1_})
        action->setEnabled(!ocupado_ && vigente);
}

// Builds the model, the grid, its context menu and the footer below it. The model gets a pointer
// to reporte_ and not a copy, so reporte_ has to outlive it; the destructor sees to that.
void TfrmFidelos::CreaRejilla()
{
    modelo_ = new ReporteModel(&reporte_, this);
    // Typing in the grid finds a row by its key or title, though clicks keep the focus on the check boxes.
    dbtvReportes_ = new IncrementalSearchTable({ReporteModel::Clave, ReporteModel::Titulo}, this);
    dbtvReportes_->setObjectName(QStringLiteral("cxgReportes"));
    // Even the smallest window lists a few rows.
    dbtvReportes_->setMinimumHeight(dbtvReportes_->fontMetrics().height() * 12);
    dbtvReportes_->setModel(modelo_);
    dbtvReportes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbtvReportes_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbtvReportes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One Tab stop: the arrows move inside the grid, Tab goes on to the buttons below.
    dbtvReportes_->setTabKeyNavigation(false);
    dbtvReportes_->setSortingEnabled(false);
    dbtvReportes_->setWordWrap(false);
    dbtvReportes_->verticalHeader()->hide();
    dbtvReportes_->verticalHeader()->setDefaultSectionSize(dbtvReportes_->fontMetrics().height() + 6);
    QHeaderView *header = dbtvReportes_->horizontalHeader();
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    // Clicking any cell puts the focus on that row's check box.
    connect(dbtvReportes_, &QTableView::clicked, this, [this](const QModelIndex &index) {
        dbtvReportes_->setCurrentIndex(modelo_->index(index.row(), ReporteModel::Seleccionado));
    });
    // The footer text stands under the Fecha column, so it has to move whenever a column changes
    // its width.
    connect(header, &QHeaderView::sectionResized, this, &TfrmFidelos::ActualizaPie);

    mnuReproducirSpot_ = new QMenu(dbtvReportes_);
    mnuReproducirSpot_->setObjectName(QStringLiteral("mnuReproducirSpot"));
    Reproduciraudio1_ = mnuReproducirSpot_->addAction(QStringLiteral("Reproducir audio"));
    mnuReproducirSpot_->addAction(actArchivo_);
    Reproduciraudio1_->setObjectName(QStringLiteral("Reproduciraudio1"));
    connectAction(Reproduciraudio1_, &QAction::triggered, this, &TfrmFidelos::Reproduciraudio1Click);
    CambiarReferencia1_ = mnuReproducirSpot_->addAction(QStringLiteral("Cambiar el audio de referencia…"));
    CambiarReferencia1_->setObjectName(QStringLiteral("CambiarReferencia1"));
    connectAction(CambiarReferencia1_, &QAction::triggered, this, &TfrmFidelos::CambiarReferencia1Click);
    dbtvReportes_->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling widget this signal gives the position within the viewport, so the viewport
    // does the mapping; mapping from the grid itself would shift the menu by the header and the
    // frame. popup returns at once and does not wait for a choice.
    connect(dbtvReportes_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuReproducirSpot_->popup(dbtvReportes_->viewport()->mapToGlobal(at)); });
    // The viewport is watched, not the grid, because a vertical scroll bar that appears or goes
    // changes only the viewport's width, and the columns have to be shared out again then too.
    dbtvReportes_->viewport()->installEventFilter(this);

    // The footer label sits in no layout: ActualizaPie places it by hand inside this strip, whose
    // fixed height leaves 8 pixels around one line of text.
    auto *pie = new QWidget(this);
    pie->setObjectName(QStringLiteral("pnlPie"));
    pie->setFixedHeight(dbtvReportes_->fontMetrics().height() + 8);
    lblPie_ = new QLabel(pie);
    lblPie_->setObjectName(QStringLiteral("lblPie"));
    // A reset covers a new or dropped set of rows, and dataChanged covers single ticks. The direct
    // call at the end writes the first text, before either signal has come.
    connect(modelo_, &QAbstractItemModel::modelReset, this, &TfrmFidelos::ActualizaPie);
    connect(modelo_, &QAbstractItemModel::dataChanged, this, &TfrmFidelos::ActualizaPie);
    ActualizaPie();
}

QWidget *TfrmFidelos::CreaPanelInferior()
{
    pnlBotones_ = new QWidget(this);
    pnlBotones_->setObjectName(QStringLiteral("pnlBotones"));
    pnlBotones_->setFixedHeight(54);
    // The panel's own clicks are caught in eventFilter, which passes them to pnlBotonesClick.
    pnlBotones_->installEventFilter(this);
    auto *row = new QHBoxLayout(pnlBotones_);
    row->setContentsMargins(12, 4, 12, 4);

    row->addWidget(BotonDeAccion(actGenerarArchivos_, QStringLiteral("btnGenera"), pnlBotones_));
    row->addWidget(BotonDeAccion(actVerificarAire_, QStringLiteral("btnVerificarAire"), pnlBotones_));
    row->addWidget(BotonDeAccion(actConstancia_, QStringLiteral("btnConstancia"), pnlBotones_));

    auto *tiempo = new QGroupBox(QStringLiteral("Tiem&po :"), pnlBotones_);
    auto *tiempoLayout = new QHBoxLayout(tiempo);
    tiempoLayout->setContentsMargins(6, 0, 6, 2);
    edSegundos_ = new QSpinBox(tiempo);
    edSegundos_->setObjectName(QStringLiteral("edSegundos"));
    // From no margin up to one hour on each side of a clip.
    edSegundos_->setRange(0, 3600);
    edSegundos_->setToolTip(QStringLiteral("Tiempo a incluir antes y despues de cada fidelo"));
    tiempoLayout->addWidget(edSegundos_);
    tiempoLayout->addWidget(Etiqueta(QStringLiteral("Segundos"), tiempo));
    row->addWidget(tiempo);

    auto *ruta = new QGroupBox(QStringLiteral("Ruta archivos Grabex:"), pnlBotones_);
    auto *rutaLayout = new QHBoxLayout(ruta);
    rutaLayout->setContentsMargins(6, 0, 6, 2);
    // A label, since the path is only shown here; cbEstacionesPropertiesChange writes it. The text
    // can be selected for copying.
    edRutaGrabex_ = new QLabel(ruta);
    edRutaGrabex_->setObjectName(QStringLiteral("edRutaGrabex"));
    edRutaGrabex_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rutaLayout->addWidget(edRutaGrabex_, 1);
    row->addWidget(ruta, 1);

    row->addWidget(BotonDeAccion(actSalir_, QStringLiteral("btnSalir"), pnlBotones_));
    return pnlBotones_;
}

// Refills the list from Estaciones_ and keeps the chosen Estación by its ID, not by its position,
// which may have shifted.
void TfrmFidelos::LlenaEstaciones()
{
    const int elegida = EstacionActual();
    // Without the blocker, clearing the list and adding the first name would each report a change
    // of Estación, and RevisaVigencia would drop the loaded report over these passing states.
    // Since the final choice is silenced as well, a caller that needs its effects has to run
    // cbEstacionesPropertiesChange itself.
    const QSignalBlocker blocker(cbEstaciones_);
    cbEstaciones_->clear();
    const int id = Estaciones_->fieldIndex(QStringLiteral("ID"));
    const int nombre = Estaciones_->fieldIndex(QStringLiteral("Nombre"));
    for (int row = 0; row < Estaciones_->recordCount(); ++row)
        cbEstaciones_->addItem(Estaciones_->value(row, nombre).toString(), Estaciones_->value(row, id));
    // If the chosen ID is gone from the list, findData gives -1 and nothing is left selected.
    cbEstaciones_->setCurrentIndex(cbEstaciones_->findData(elegida));
}

// -1 stands for no Estación chosen. Callers test for a value below 0 before they ask for a report.
int TfrmFidelos::EstacionActual() const
{
    const QVariant id = cbEstaciones_->currentData();
    return id.isValid() ? id.toInt() : -1;
}

QString TfrmFidelos::NombreEstacion() const { return cbEstaciones_->currentText(); }

int TfrmFidelos::Segundos() const { return edSegundos_->value(); }

// Runs when another Estación is chosen and also from LeeEstaciones, as the settings may have
// changed though the same one stays chosen. If they cannot be read, rutaGrabex is still empty and
// the label goes blank, but the review of the rows takes place all the same.
void TfrmFidelos::cbEstacionesPropertiesChange()
{
    // Only shown: a Config.db that cannot be read now says so when a report is asked for.
    QString rutaGrabex;
    try {
        rutaGrabex = AjustesDe(EstacionActual()).rutaGrabex;
    } catch (const std::exception &) {
    }
    edRutaGrabex_->setText(rutaGrabex);
    RevisaVigencia();
}

// A new start date makes the range a single day: with 10 to 15 shown, changing the start to 12
// gives 12 to 12. The flag keeps the other picker's change signal from coming back here as if the
// user had made it.
void TfrmFidelos::Fecha1Change()
{
    if (cambiandoFechas_)
        return;
    cambiandoFechas_ = true;
    Fecha2_->setDate(Fecha1_->date());
    cambiandoFechas_ = false;
}

// A new end date moves the start only when the range would be turned round. With 10 to 15 shown,
// an end of 13 keeps the start at 10, while an end of 8 gives 8 to 8.
void TfrmFidelos::Fecha2Change()
{
    if (cambiandoFechas_)
        return;
    cambiandoFechas_ = true;
    if (Fecha2_->date() < Fecha1_->date())
        Fecha1_->setDate(Fecha2_->date());
    cambiandoFechas_ = false;
}

// A picker with the keyboard focus may hold a date still being typed ("03" of "03/04/2012" is already a
// date): the other picker follows it only once the user finished entering it (Enter, or leaving it).
void TfrmFidelos::pickerChanged(QDateEdit *picker)
{
    // While one picker is setting the other, the second one's signal is only an echo and must
    // neither start another follow nor be kept as pending.
    if (cambiandoFechas_)
        return;
    if (picker->hasFocus()) {
        // One pointer is enough, as only one picker can have the keyboard focus. pickerFinished
        // picks it up when the entry ends.
        pendingPicker_ = picker;
        return;
    }
    followPicker(picker);
}

void TfrmFidelos::pickerFinished(QDateEdit *picker)
{
    // editingFinished also comes when the user merely passes through the field. Without this test,
    // leaving an untouched start date would reset the end date to it.
    if (pendingPicker_ != picker)
        return;
    pendingPicker_ = nullptr;
    followPicker(picker);
}

// Has to run before the dates are read for a report. interpretText may change the date, and for a
// focused picker that change only becomes pending in pickerChanged; the follow is then carried out
// here. Typing 12 as the start over a range of 10 to 15 and pressing a shortcut thus asks for 12
// to 12.
void TfrmFidelos::commitTypedDates()
{
    // A shortcut can run the report while a picker still holds a date being typed: it counts as entered.
    for (QDateEdit *picker : {Fecha1_, Fecha2_})
        picker->interpretText();
    if (pendingPicker_)
        pickerFinished(pendingPicker_);
}

void TfrmFidelos::followPicker(QDateEdit *picker)
{
    if (picker == Fecha1_)
        Fecha1Change();
    else
        Fecha2Change();
}

void TfrmFidelos::actEstacionesExecute()
{
    OpenCatalog<TFrmCatalogGrid>(nullptr, &TfrmEstacion::Class(), QString(), nullptr);
    // Read again whatever was done in the catalogue, because the call's result is not looked at.
    LeeEstaciones();
}

// Closing and opening the data set fetches the rows anew. LlenaEstaciones keeps the combo box
// silent, so the handler is called explicitly to refresh the path and the state of the rows. If
// the Estación of the loaded report was deleted, none is selected any more and its rows are
// dropped.
void TfrmFidelos::LeeEstaciones()
{
    Estaciones_->close();
    Estaciones_->open();
    LlenaEstaciones();
    cbEstacionesPropertiesChange();
}

// Explains why no report can be shown yet. With names in the list it asks for a choice and moves
// the focus there; with an empty list it offers to define the first one. Either way the report is
// not started, and the user has to ask for it again.
void TfrmFidelos::PideEstacion()
{
    if (cbEstaciones_->count() > 0) {
        Prompts::messageBox(Prompts::Icon::Information, QString(),
                            QStringLiteral("Elija la estación de la que quiere ver el reporte."), Prompts::Ok);
        cbEstaciones_->setFocus();
        return;
    }
    // On a first start Config.db holds no Estación yet: the way on is to define one.
    if (Prompts::messageBox(Prompts::Icon::Question, QString(),
                            QStringLiteral("No hay ninguna estación definida.\r\n\r\n"
                                           "¿Desea definir una ahora (nombre, computadora de los reportes y "
                                           "carpeta de las grabaciones)?"),
                            Prompts::Yes | Prompts::No)
        != Prompts::mrYes)
        return;
    const int nueva = TfrmEstacion::Class().NewItem({});
    LeeEstaciones();
    // A value below 0 means there is no new item to select. Setting the index fires the combo
    // box's handler, which fills in the path.
    if (nueva >= 0)
        cbEstaciones_->setCurrentIndex(cbEstaciones_->findData(nueva));
}

// Without a configuration or a chosen Estación the result is a set of default settings, not an
// error. Reading may throw: cbEstacionesPropertiesChange swallows that, while actMostrarExecute
// shows it.
ConfigEstaciones::AjustesEstacion TfrmFidelos::AjustesDe(int Estacion) const
{
    if (!config_ || Estacion < 0)
        return {};
    return ConfigEstaciones::LeeAjustes(config_, Estacion);
}

// A null result means the user has already been told, so callers simply stop without a second
// message.
std::unique_ptr<NvkConnection> TfrmFidelos::ConectaA(const QString &cabinaIP)
{
    auto conexion = ConsultaReporte::ConectaServidor(cabinaIP);
    if (!conexion)
        Prompts::messageBox(Prompts::Icon::Information, QString(),
                            QStringLiteral("No fué posible conectarse a ") + cabinaIP, Prompts::Ok);
    return conexion;
}

// The flag has to be set first, because RevisaVigencia reads it. On the way in this disables the
// actions; on the way out it enables them and carries out a discard that was held back while the
// work ran.
void TfrmFidelos::MarcaOcupado(bool ocupado)
{
    ocupado_ = ocupado;
    RevisaVigencia();
}

// Loads the log for the current choices into reporte_. Typed dates are settled first, then missing
// choices are asked for, and only then is the server contacted.
void TfrmFidelos::actMostrarExecute()
{
    if (ocupado_)
        return;
    commitTypedDates();
    if (!chkComerciales_->isChecked() && !chkOtrosAudios_->isChecked() && !chkLocuciones_->isChecked()) {
        Prompts::messageBox(Prompts::Icon::Error, QString(),
                            QStringLiteral("No se ha seleccionado el tipo de audio a desplegar."), Prompts::Ok);
        return;
    }
    if (EstacionActual() < 0) {
        PideEstacion();
        return;
    }
    // A failure is kept and shown after the block, when the wait cursor and the busy mark are
    // gone, so the message does not appear over a locked window.
    std::exception_ptr error;
    {
        const Ocupacion ocupado(*this);
        CursorEsperaPrincipal espera;
        try {
            // What the rows will belong to, read before anything can change the choices meanwhile.
            const ConsultaReporte::Origen origen{EstacionActual(), NombreEstacion(), OpcionesElegidas()};
            const ConfigEstaciones::AjustesEstacion ajustes = AjustesDe(origen.estacion);
            // If there is no connection, Carga is not called and the rows of the previous report
            // stay as they were, still marked as stale if the choices differ.
            if (const auto conexion = ConectaA(ajustes.cabinaIP))
                reporte_.Carga(*conexion, origen, ajustes, true, [](const std::exception &e) { ShowException(e); });
        } catch (...) {
            error = std::current_exception();
        }
        // The check is needed because this is reached after a failed load as well, when there may
        // be no active rows to move to.
        if (reporte_.Filas().isActive())
            reporte_.Filas().first();
        // A new report is read from its first row, wherever the last one was left.
        dbtvReportes_->scrollToTop();
    }
    if (error) {
        try {
            // Throwing it again is the way to get the exception object back out of the stored
            // pointer.
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            ShowException(e);
        }
    }
}

// Cuts the clips of the loaded report with the margin in edSegundos_ as it stands at this moment.
void TfrmFidelos::actGenerarArchivosExecute()
{
    if (ocupado_ || !Vigente())
        return;
    if (!HayRenglones()) {
        // Said by the batch's summary; nothing belongs to an Estación yet.
        GeneraFidelos(LoteFidelos{});
        return;
    }
    // The callback passes a folder on to reporte_, which stores it through config_, so that the
    // Estación remembers where its clips go.
    const LoteFidelos lote = reporte_.Lote(edSegundos_->value(), reporte_.Estacion().rutaGuardar,
                                           [this](const QString &ruta) { reporte_.GuardaRutaGuardar(config_, ruta); });

    // The report stays readable meanwhile, but nothing may start another cut or close the window.
    try {
        // Declared inside the try block, so the window is free again before the exception is
        // shown.
        const Ocupacion ocupado(*this);
        GeneraFidelos(lote);
    } catch (const std::exception &e) {
        ShowException(e);
    }
}

// Issues a constancia for the ticked rows. The data passes through several steps, each of which
// may end the work: the dialog for folder and advertiser, the question about an existing
// constancia, the choice of certificate, the writing and last the registration.
void TfrmFidelos::actConstanciaExecute()
{
    if (ocupado_ || !Vigente())
        return;
    if (!HayRenglones()) {
        Prompts::showError(QStringLiteral("La lista de spots se encuentra vacia."));
        return;
    }
    // One test serves the check for an empty selection, the count in the summary and the choice of
    // rows in PreparaConstancia, so the number announced and the rows included follow the same
    // rule.
    const auto marcado = [this](int fila) { return reporte_.Marcada(fila); };
    bool alguno = false;
    // Stops at the first ticked row; how many there are is counted afterwards.
    for (int fila = 0; fila < reporte_.Filas().recordCount() && !alguno; ++fila)
        alguno = marcado(fila);
    if (!alguno) {
        Prompts::showError(QStringLiteral("No hay renglones marcados para la constancia."));
        return;
    }
    int marcados = 0;
    for (int fila = 0; fila < reporte_.Filas().recordCount(); ++fila)
        marcados += marcado(fila) ? 1 : 0;
    // Dates and key come from the loaded report, because they have to describe the rows that are
    // certified.
    const ReporteSQL::Filtro &filtro = reporte_.Origen().opciones.filtro;
    const QString nombre =
        Constancia::NombreCarpeta(reporte_.Origen().nombreEstacion, filtro.clave, filtro.desde, filtro.hasta);
    QString resumen = QStringLiteral("%1, del %2 al %3, clave %4.\n")
                          .arg(reporte_.Origen().nombreEstacion, filtro.desde.toString(FormatSettings::ShortDateFormat),
                               filtro.hasta.toString(FormatSettings::ShortDateFormat),
                               filtro.clave.isEmpty() ? QStringLiteral("todas") : filtro.clave);
    // With 3 of 10 rows ticked the summary says "Incluye 3 de 10", which makes a partial
    // constancia plain before it is issued; with all ticked it says "Incluye las 10". An empty key
    // is shown as "todas".
    resumen += marcados < reporte_.Filas().recordCount()
                   ? QStringLiteral("Incluye %1 de %2 transmisiones del periodo (los renglones marcados).")
                         .arg(marcados)
                         .arg(reporte_.Filas().recordCount())
                   : QStringLiteral("Incluye las %1 transmisiones del periodo.").arg(marcados);
    const QString rutaGuardar = reporte_.Estacion().rutaGuardar;
    // The remembered folder is proposed only if it still exists; otherwise the dialog starts with
    // none.
    const auto dialogo = TFrmBase::Create<TfrmConstancia>(
        this, resumen, QFileInfo(rutaGuardar).isDir() ? rutaGuardar : QString(), nombre);
    if (dialogo->exec() != Prompts::mrOk)
        return;
    const QString carpeta = dialogo->Carpeta();
    EmisionConstancia emision;
    emision.anunciante = dialogo->Anunciante();
    emision.orden = dialogo->Orden();
    emision.margenSegundos = edSegundos_->value();
    // Declared outside the try block because the closing message needs it. Every path that leaves
    // it empty returns before that message.
    std::optional<ConstanciaEscrita> escrita;
    QStringList problemas;
    QString firmante;
    try {
        const Ocupacion ocupado(*this);
        // The clips already in the folder (those "&Generar archivos" cut there) are listed with their hashes,
        // each row with the airing check the grid shows.
        DatosConstancia datos;
        {
            // The wait cursor has a block of its own, so it is gone before the questions that
            // follow.
            CursorEsperaPrincipal espera;
            datos = reporte_.PreparaConstancia(marcado, carpeta, emision);
        }
        // An empty answer means the user gave up, and nothing has been written yet.
        const std::optional<SiExisteConstancia> siExiste = Constancia::PreguntaSiExiste(datos, carpeta);
        if (!siExiste)
            return;
        // Two levels of absence: an empty optional cancels the constancia, while a null
        // certificate inside it goes on without a signature. That is why the inner pointer is
        // tested again before the holder's name is read.
        const std::optional<std::unique_ptr<CertificadoEstacion>> certificado = PideCertificado();
        if (!certificado)
            return;
        CursorEsperaPrincipal espera;
        escrita = Constancia::Escribe(datos, carpeta, *siExiste, {}, certificado->get());
        if (*certificado)
            firmante = (*certificado)->Titular();
        // Comes after the writing because it takes the finished result. Problems come back as text
        // and do not undo anything: they are shown as a warning, and the constancia is still
        // reported as saved.
        problemas = RegistraConstancia(reporte_.Estacion(), datos, *escrita);
    } catch (const std::exception &e) {
        ShowException(e);
        return;
    }
    if (!problemas.isEmpty())
        Prompts::messageBox(Prompts::Icon::Warning, QStringLiteral("Constancia de transmisión"),
                            problemas.join(QStringLiteral("\r\n")), Prompts::Ok);
    Prompts::showMessage(
        QStringLiteral("La constancia de transmisión se guardó en la carpeta:\r\n")
        + QDir::toNativeSeparators(escrita->carpeta)
        + (firmante.isEmpty() ? QString() : QStringLiteral("\r\nFirmada por ") + firmante + QLatin1Char('.')));
}

// Works from a constancia folder on disk and not from the grid, so it needs neither loaded nor
// current rows. The loaded report only suggests where to start looking. An empty path from either
// dialog means it was cancelled.
void TfrmFidelos::actPaqueteAnuncianteExecute()
{
    const QString rutaGuardar = reporte_.Estacion().rutaGuardar;
    const QString carpeta = Prompts::handler().chooseFolder(QStringLiteral("Seleccione la carpeta de la constancia"),
                                                            QFileInfo(rutaGuardar).isDir() ? rutaGuardar : QString());
    if (carpeta.isEmpty())
        return;
    const QString zip = Prompts::handler().chooseSaveFile(
        QStringLiteral("Paquete para el anunciante"), PaqueteAnunciante::NombrePorOmision(carpeta),
        QStringLiteral("Paquetes ZIP (*.zip)"), QStringLiteral("zip"));
    if (zip.isEmpty())
        return;
    {
        // The block ends before the message, so the wait cursor and the busy mark do not outlast
        // the writing.
        const Ocupacion ocupado(*this);
        CursorEsperaPrincipal espera;
        PaqueteAnunciante::Escribe(carpeta, zip);
    }
    Prompts::showMessage(QStringLiteral("El paquete para el anunciante se guardó en:\r\n")
                         + QDir::toNativeSeparators(zip)
                         + QStringLiteral("\r\nAl descomprimirlo, index.html muestra cada transmisión con su fidelo."));
}

// Compares an advertiser's schedule file with what was aired on the chosen days. It uses the
// Estación and the dates on screen but loads its own rows, so it can run over a stale grid or with
// none loaded.
void TfrmFidelos::actConciliarExecute()
{
    if (ocupado_)
        return;
    commitTypedDates();
    if (EstacionActual() < 0) {
        Prompts::showError(QStringLiteral("Seleccione la Estación cuya transmisión se concilia con la pauta."));
        return;
    }
    const QString archivo = Prompts::handler().chooseOpenFile(QStringLiteral("Seleccione la pauta del anunciante"),
                                                              QString(), QStringLiteral("Pautas (*.csv *.CSV *.txt)"));
    if (archivo.isEmpty())
        return;
    try {
        const Pauta pauta = LecturaPauta::Lee(archivo);
        // Filled inside the busy block and used after it, so the result window opens when this one
        // is free again.
        std::optional<ResultadoConciliacion> resultado;
        ConfigEstaciones::AjustesEstacion ajustesConciliacion;
        {
            const Ocupacion ocupado(*this);
            CursorEsperaPrincipal espera;
            // Every key and kind of audio of the days chosen, whatever the grid shows; the airing checks
            // already made on the grid's rows still count.
            ConsultaReporte::Origen origen{EstacionActual(), NombreEstacion(), {}};
            // The empty key leaves the rows unrestricted by key, and the two true values ask for
            // commercials and other audio alike, whatever the check boxes say.
            origen.opciones.filtro = {Fecha1_->date(), Fecha2_->date(), QString(), true, true};
            const ConfigEstaciones::AjustesEstacion ajustes = AjustesDe(origen.estacion);
            ajustesConciliacion = ajustes;
            const auto conexion = ConectaA(ajustes.cabinaIP);
            if (!conexion)
                return;
            // A separate report, so that the rows in the grid, their ticks and their origin stay
            // untouched.
            ReporteCargado transmitido;
            transmitido.Carga(*conexion, origen, ajustes, true, [](const std::exception &e) { ShowException(e); });
            transmitido.TomaVerificaciones(reporte_);
            const QList<Transmision> transmisiones = transmitido.Transmisiones();
            resultado =
                Conciliacion::Concilia(pauta, transmisiones, origen.opciones.filtro.desde, origen.opciones.filtro.hasta,
                                       Conciliacion::HayVerificacion(pauta, transmisiones));
        }
        // Shown without waiting, so the user can go on here and keep several results open. The
        // window deletes itself when closed, or goes with its parent.
        auto *ventana = new TfrmConciliacion(this, NombreEstacion(), std::move(*resultado), ajustesConciliacion);
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->show();
    } catch (const std::exception &e) {
        ShowException(e);
    }
}

// Opens the recording of Estacion at Momento and proposes a clip there. Both the archive window
// and the playing of a grid row end here, so the Estación comes as a parameter and need not be the
// one chosen or loaded.
void TfrmFidelos::AbreRevision(const ConfigEstaciones::AjustesEstacion &Estacion, const QString &NombreEstacion,
                               const QDateTime &Momento, std::optional<qint64> DuracionMs)
{
    const QString &rutaGrabex = Estacion.rutaGrabex;
    // The folder gets exactly one "/" added if it has none at the end: "/grabex" becomes
    // "/grabex/", and "/grabex/" stays as it is.
    const QString ruta = rutaGrabex.endsWith(QLatin1Char('/')) ? rutaGrabex : rutaGrabex + QLatin1Char('/');
    PropuestaFidelo propuesta;
    propuesta.inicio = Momento;
    // A start of 10:00:00 with 30000 ms gives an end of 10:00:30. Without a duration, as when
    // coming from the archive, the end is left unset. The margin travels separately and is not
    // added here.
    if (DuracionMs)
        propuesta.fin = propuesta.inicio.addMSecs(*DuracionMs);
    propuesta.margen = edSegundos_->value();
    propuesta.nombreEstacion = NombreEstacion;
    propuesta.carpeta = Estacion.rutaGuardar;
    const int id = Estacion.id;
    // The ID is captured by value, so a later call still saves for the Estación that was opened,
    // even if another has been chosen meanwhile.
    propuesta.guardaCarpeta = [this, id](const QString &carpeta) {
        // The loaded report's Estación remembers it too, for its next batch.
        if (reporte_.Estacion().id == id)
            reporte_.GuardaRutaGuardar(config_, carpeta);
        else
            ConfigEstaciones::GuardaRutaGuardar(config_, id, carpeta);
    };
    // Holds propuesta by reference, so it may only be called while this method is still running.
    const auto ventana = [&propuesta]() -> std::unique_ptr<TFrmAudioPlayer> {
        auto frm = TFrmBase::Create<TFrmFidelosPlayer>(nullptr);
        frm->PonPropuesta(propuesta);
        return frm;
    };
    PlayRecordingAt(ruta, -1, ventana, propuesta.inicio);
}

// Shows the recordings of the Estación chosen in the combo box, for the month of the start date.
// It does not touch the loaded rows, so it needs no current report.
void TfrmFidelos::actArchivoExecute()
{
    if (ocupado_)
        return;
    commitTypedDates();
    if (EstacionActual() < 0) {
        Prompts::showError(QStringLiteral("Seleccione la Estación cuyo archivo de grabaciones desea ver."));
        return;
    }
    const ConfigEstaciones::AjustesEstacion estacion = AjustesDe(EstacionActual());
    if (!QFileInfo(estacion.rutaGrabex).isDir()) {
        Prompts::showError(QStringLiteral("No se encuentra la ruta de los archivos de grabex (") + estacion.rutaGrabex
                           + QStringLiteral(")."));
        return;
    }
    const QString nombre = NombreEstacion();
    // The settings and the name are copied into the callback, so each moment the user opens
    // belongs to the Estación the window was made for. No duration is passed, because a point in
    // the archive is not a particular airing.
    TfrmArchivoGrabaciones frm(
        this, nombre, estacion.rutaGrabex, Fecha1_->date(),
        [this, estacion, nombre](const QDateTime &momento) { AbreRevision(estacion, nombre, momento, std::nullopt); });
    // Shown before the month is filled in, so the window is already visible during that work; exec
    // then waits until it is closed.
    frm.show();
    frm.MuestraMes(Fecha1_->date());
    frm.exec();
}

// Plays the recording at the moment the current row was aired. Missing rows are checked before the
// folder, since the folder belongs to the loaded report.
void TfrmFidelos::Reproduciraudio1Click()
{
    if (ocupado_ || !Vigente())
        return;
    QStringList errores;
    if (!HayRenglones()) {
        AddError(errores, QStringLiteral("La lista de spots se encuentra vacia."));
    } else if (const QString rutaGrabex = reporte_.Estacion().rutaGrabex; !QFileInfo(rutaGrabex).isDir()) {
        AddError(errores, QStringLiteral("No se encuentra la ruta de los archivos de grabex."));
    } else {
        const MemTable &filas = reporte_.Filas();
        // The grid's current row is preferred, then the position in the row table. A negative
        // position becomes 0, a row that exists because HayRenglones was true.
        const int fila =
            std::max(dbtvReportes_->currentIndex().isValid() ? dbtvReportes_->currentIndex().row() : filas.recNo(), 0);
        AbreRevision(reporte_.Estacion(), reporte_.Origen().nombreEstacion,
                     filas.value(fila, filas.fieldIndex(QStringLiteral("Fecha"))).toDateTime(),
                     ConsultaReporte::DuracionAireMs(filas, fila));
    }
    if (!errores.isEmpty()) {
        QString texto = QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n");
        for (const QString &error : errores)
            texto += error + QStringLiteral("\r\n");
        Prompts::messageBox(Prompts::Icon::Error, QString(), texto, Prompts::Ok);
    }
}

// Ticks all rows for a Valor of 1 and unticks them for any other value. The loop moves through the
// row table itself, so the scroll position and the focused row are noted first and put back
// afterwards.
void TfrmFidelos::MarcaTodos(int Valor)
{
    CursorEsperaPrincipal espera;
    const int primeraVisible = dbtvReportes_->verticalScrollBar()->value();
    const int enfocada = dbtvReportes_->currentIndex().row();
    MemTable &filas = reporte_.Filas();
    if (filas.isActive() && !filas.isEmpty()) {
        // Holds back updates while every row is edited and posted. Its block ends before the
        // scroll position is restored, so that the grid is up to date again by then.
        const UpdateSuspension suspendida(filas);
        for (filas.first(); !filas.eof(); filas.next()) {
            filas.edit();
            filas.setValue(QStringLiteral("Seleccionado"), Valor == 1 ? 1 : 0);
            filas.post();
        }
        filas.first();
    }
    dbtvReportes_->verticalScrollBar()->setValue(primeraVisible);
    // With no current row the noted value is -1, and there is nothing to go back to.
    if (enfocada >= 0)
        dbtvReportes_->setCurrentIndex(modelo_->index(enfocada, ReporteModel::Seleccionado));
    dbtvReportes_->setFocus();
}

// Counts all rows anew on each call and keeps no running total, so it cannot drift from the ticks.
// It runs after changes of rows, of ticks and of column widths.
void TfrmFidelos::ActualizaPie()
{
    // The footer counts the rows and the ticked ones under the Fecha column.
    QHeaderView *header = dbtvReportes_->horizontalHeader();
    const int filas = modelo_->rowCount();
    int marcadas = 0;
    for (int fila = 0; fila < filas; ++fila)
        marcadas += reporte_.Marcada(fila) ? 1 : 0;
    const QLocale numeros = FormatSettings::Locale();
    // One has its own wording because the noun changes: "1 transmisión, 0 marcadas". Other numbers
    // are written with the locale's separators.
    lblPie_->setText(
        (filas == 1 ? QStringLiteral("1 transmisión") : numeros.toString(filas) + QStringLiteral(" transmisiones"))
        + QStringLiteral(", ")
        + (marcadas == 1 ? QStringLiteral("1 marcada") : numeros.toString(marcadas) + QStringLiteral(" marcadas")));
    lblPie_->adjustSize();
    // The column's position is relative to the viewport, so the frame is added to reach the
    // footer's coordinates. The row header is hidden and takes up no width.
    const int x = dbtvReportes_->frameWidth() + header->sectionViewportPosition(ReporteModel::Fecha);
    // Centred vertically: a strip of 24 and a label of 16 pixels give a top of 4.
    lblPie_->move(x + 4, (lblPie_->parentWidget()->height() - lblPie_->height()) / 2);
}

// For example, a viewport of 840 with 40 fixed leaves 800 for designed widths of 1000, a scale of
// 0.8. A column designed at 200 would get 160, but a sample text of 180 pixels raises it to 192.
// Two free columns of 400 each then share the other 608 and get 304 apiece.
void TfrmFidelos::AjustaColumnas()
{
    // The columns share the grid's width in the proportions of their designed widths; the two picture
    // columns keep theirs, and the columns with a typical value never get narrower than it, the free text
    // columns giving way.
    const auto diseno = [](int column) {
        // A column without a designed width counts as 80, so each column adds something to the
        // totals and neither division below can meet a zero.
        return ReporteModel::AnchoColumna(column) > 0 ? ReporteModel::AnchoColumna(column) : 80;
    };
    int fijas = 0;
    int variables = 0;
    // Relies on the column order: everything up to TipoAudio keeps its designed width. A new
    // column placed before it would be treated as fixed too.
    for (int column = 0; column < ReporteModel::NumColumnas; ++column)
        (column <= ReporteModel::TipoAudio ? fijas : variables) += diseno(column);
    const int disponible = dbtvReportes_->viewport()->width() - fijas;
    const double escala = double(disponible) / variables;

    QList<int> anchos(ReporteModel::NumColumnas);
    int usado = 0;
    int libres = 0;
    for (int column = 0; column < ReporteModel::NumColumnas; ++column) {
        const QString muestra = ReporteModel::MuestraColumna(column);
        if (column <= ReporteModel::TipoAudio) {
            anchos[column] = diseno(column);
        } else if (!muestra.isEmpty()) {
            anchos[column] =
                std::max(int(diseno(column) * escala), dbtvReportes_->fontMetrics().horizontalAdvance(muestra) + 12);
            usado += anchos[column];
        } else {
            libres += diseno(column);
        }
    }
    // A second pass, because what the free columns may share is known only once all columns with a
    // sample have their width. If those take up everything, the free ones still get 40 and the
    // grid becomes wider than its viewport.
    for (int column = ReporteModel::TipoAudio + 1; column < ReporteModel::NumColumnas; ++column) {
        if (ReporteModel::MuestraColumna(column).isEmpty())
            anchos[column] = std::max(40, (disponible - usado) * diseno(column) / libres);
    }
    for (int column = 0; column < ReporteModel::NumColumnas; ++column)
        dbtvReportes_->setColumnWidth(column, anchos[column]);
    // Setting a width signals only real changes; this call covers a resize that left all widths as
    // they were.
    ActualizaPie();
}

void TfrmFidelos::actSalirExecute()
{
    if (!ocupado_)
        close();
}

void TfrmFidelos::closeEvent(QCloseEvent *event)
{
    // A load or batch is still working with this window and its report, so closing has to wait
    // until it ends.
    if (ocupado_) {
        event->ignore();
        return;
    }
    // Embedded in the main window, leaving the report leaves the program: the main window decides.
    if (!isWindow() && !window()->close()) {
        // The main window refused to close, so this one stays open as well.
        event->ignore();
        return;
    }
    event->accept();
}

// Only looks at the events and passes them on: the base class's answer is returned, so the
// viewport and the panel still handle them as usual.
bool TfrmFidelos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbtvReportes_->viewport() && event->type() == QEvent::Resize)
        AjustaColumnas();
    if (watched == pnlBotones_ && event->type() == QEvent::MouseButtonRelease)
        pnlBotonesClick(static_cast<QMouseEvent *>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}

// Reacts only within the first 10 pixels from the panel's top left corner, which lie inside the
// layout's left margin of 12 and so are never covered by a button. The code is asked about only
// when debug mode is off.
void TfrmFidelos::pnlBotonesClick(const QPoint &posicion)
{
    if (posicion.x() > 10 || posicion.y() > 10)
        return;
    if (IsDebugMode() || CodigoDesarrolladorConfirmado())
        ShowDebugTools(this);
}

// Checks the ticked rows only. VerificaFilas does the work and is shared with
// CambiarReferencia1Click, which passes a different choice of rows.
void TfrmFidelos::actVerificarAireExecute()
{
    if (ocupado_ || !Vigente())
        return;
    if (!HayRenglones()) {
        Prompts::showError(QStringLiteral("La lista de spots se encuentra vacia."));
        return;
    }
    VerificaFilas([this](int fila) { return reporte_.Marcada(fila); });
}

// Checks the rows Alcance accepts against the recording and puts each result into the grid. What
// can be tested locally comes first, so a missing folder or an empty choice is reported without
// contacting the server.
void TfrmFidelos::VerificaFilas(const ReporteCargado::Incluye &Alcance)
{
    // Stays empty without a configuration, and the batch then gets a null library. It is declared
    // at this level because the batch keeps only a pointer to it, which has to stay valid until
    // VerificaSpots returns.
    std::optional<BibliotecaSpots> biblioteca;
    if (config_)
        biblioteca.emplace(config_);
    LoteVerificacion lote;
    lote.rutaGrabex = reporte_.Estacion().rutaGrabex;
    lote.rutaAudios = reporte_.Estacion().rutaAudios;
    lote.estacionId = reporte_.Estacion().id;
    lote.biblioteca = biblioteca ? &*biblioteca : nullptr;
    lote.ofreceAgregar = true;
    if (lote.rutaGrabex.isEmpty() || !QFileInfo(lote.rutaGrabex).isDir()) {
        Prompts::showError(QStringLiteral("No se encuentra la ruta de los archivos de grabex."));
        return;
    }
    if (FilasConAudio(reporte_.Filas(), Alcance).isEmpty()) {
        Prompts::showError(QStringLiteral("No hay spots marcados para verificar."));
        return;
    }
    try {
        const Ocupacion ocupado(*this);
        // Links the batch to the grid: entry i is the row of spot i. With rows 2 and 5 chosen, the
        // result with index 1 goes to row 5. It lives outside the inner block because the callback
        // below still reads it.
        QList<int> filas;
        {
            // The connection and the wait cursor last only while the spots are gathered; both are
            // gone before the checking itself begins.
            CursorEsperaPrincipal espera;
            const auto conexion = ConectaA(reporte_.Estacion().cabinaIP);
            if (!conexion)
                return;
            ReporteCargado::SpotsDelReporte spots = reporte_.SpotsParaVerificar(Alcance, *conexion);
            filas = spots.filas;
            lote.spots = spots.spots;
        }
        VerificaSpots(lote, [this, &filas](int i, const ResultadoVerificacion &resultado) {
            modelo_->PonVerificacion(filas[i], resultado);
        });
    } catch (const std::exception &e) {
        ShowException(e);
    }
}

// Puts a file chosen by the user into the library as the reference audio for the current row's
// key, then checks the affected rows again. Without a configuration there is no library to write
// to.
void TfrmFidelos::CambiarReferencia1Click()
{
    if (ocupado_ || !Vigente() || !config_)
        return;
    const int fila = dbtvReportes_->currentIndex().row();
    MemTable &filas = reporte_.Filas();
    // A row with a negative ID is not accepted as a spot, and an index past the end is refused
    // before any value is read.
    if (fila < 0 || fila >= filas.recordCount()
        || filas.value(fila, filas.fieldIndex(QStringLiteral("ID"))).toInt() < 0) {
        Prompts::showError(QStringLiteral("Seleccione el renglón de un spot."));
        return;
    }
    const QString clave = filas.value(fila, filas.fieldIndex(QStringLiteral("Clave"))).toString().trimmed();
    if (clave.isEmpty()) {
        Prompts::showError(QStringLiteral("El renglón no tiene clave."));
        return;
    }
    const QString archivo = Prompts::handler().chooseOpenFile(
        QStringLiteral("Seleccione el audio del spot con clave %1; reemplaza en la biblioteca de spots al "
                       "elegido antes al verificar")
            .arg(clave),
        QString(), QStringLiteral("Audio (*.mp3 *.wav *.m4a *.mp4 *.aac *.ogg *.flac *.wma);;Todos (*)"));
    if (archivo.isEmpty())
        return;
    BibliotecaSpots(config_).AgregaElegida(reporte_.Estacion().id, clave, archivo);
    // The rows of that key already checked are checked again with the new audio.
    const int columnaClave = filas.fieldIndex(QStringLiteral("Clave"));
    // The current row is taken even if it was never checked; other rows need both an earlier
    // result and the same key. Outer spaces and case do not count, so " ab12 " matches "AB12".
    VerificaFilas([this, fila, clave, columnaClave](int otra) {
        return otra == fila
               || (reporte_.VerificacionDe(otra)
                   && reporte_.Filas()
                              .value(otra, columnaClave)
                              .toString()
                              .trimmed()
                              .compare(clave, Qt::CaseInsensitive)
                          == 0);
    });
}

// Opens the library for all Estaciones in the list. An import from the log can be offered only
// while current rows are loaded, as it takes its files from them; otherwise importa stays empty.
void TfrmFidelos::actBibliotecaExecute()
{
    if (!config_)
        return;
    QList<std::pair<int, QString>> estaciones;
    const int id = Estaciones_->fieldIndex(QStringLiteral("ID"));
    const int nombre = Estaciones_->fieldIndex(QStringLiteral("Nombre"));
    for (int row = 0; row < Estaciones_->recordCount(); ++row)
        estaciones.append({Estaciones_->value(row, id).toInt(), Estaciones_->value(row, nombre).toString()});
    TfrmBibliotecaSpots::Importacion importa;
    if (HayRenglones() && Vigente()) {
        // The files the loaded report's log names, from its Estación's spot folder.
        importa = [this](BibliotecaSpots &biblioteca) {
            // Runs only when the library window calls it, so the connection is made at that moment
            // and not on opening. Without one, an empty import result is returned, and ConectaA
            // has already told the user.
            CursorEsperaPrincipal espera;
            const auto conexion = ConectaA(reporte_.Estacion().cabinaIP);
            if (!conexion)
                return BibliotecaSpots::Importacion();
            const QList<SpotAVerificar> registrados =
                reporte_.SpotsParaVerificar(ReporteCargado::Incluye(), *conexion).spots;
            return biblioteca.Importa(reporte_.Estacion().id, reporte_.Estacion().rutaAudios, registrados);
        };
    }
    // Starts at the Estación of the loaded report, or at the chosen one if none is loaded. The
    // window is a local object and exec waits for it to close, so the captured pointer outlives
    // each use of importa.
    TfrmBibliotecaSpots ventana(this, config_, estaciones,
                                reporte_.Cargado() ? reporte_.Estacion().id : EstacionActual(), importa);
    ventana.exec();
}
