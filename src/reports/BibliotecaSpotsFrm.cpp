/*
 * Shows the versions of a spot library in a table and passes the user's changes on to a
 * BibliotecaSpots object. Lee() fills versiones_ from the library, filtered by station and key,
 * and rebuilds the model from it, so that row i of the table is versiones_[i]; the actions rely on
 * that match to find the version of a row. Adding, removing, ending a validity and importing
 * change the library first and then call Lee(), while a rename updates its row in place. The flag
 * llenando_ separates the program's own changes to the model from the user's edits.
 */
#include "reports/BibliotecaSpotsFrm.h"

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkDXPlayer.h"
#include "core/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order is shared by the header labels set in the constructor and the list of texts in Lee();
// a column added here has to be added at the same place in both. NumColumnas stays last, as it
// serves as the count.
enum Columna { Clave, Version, Estacion, Vigencia, Nota, Original, Huella, NumColumnas };

const QString kFiltroAudio = QStringLiteral("Audio (*.mp3 *.wav *.m4a *.mp4 *.aac *.ogg *.flac *.wma);;Todos (*)");

// A missing date leaves that side open. With only hasta = 31/03/2026 the text is "Hasta el
// 31/03/2026"; with desde = 01/03/2026 as well it is "01/03/2026 – 31/03/2026".
QString TextoVigencia(const VersionSpot &Version)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    if (!Version.desde.isValid() && !Version.hasta.isValid())
        return QStringLiteral("Siempre");
    if (!Version.desde.isValid())
        return QStringLiteral("Hasta el ") + Version.hasta.toString(formato);
    if (!Version.hasta.isValid())
        return QStringLiteral("Desde el ") + Version.desde.toString(formato);
    return Version.desde.toString(formato) + QStringLiteral(" – ") + Version.hasta.toString(formato);
}

// The buddy makes the Alt key marked with & in the label move the focus to the field.
QLabel *Etiqueta(const QString &Texto, QWidget *Campo, QWidget *Padre)
{
    auto *etiqueta = new QLabel(Texto, Padre);
    etiqueta->setBuddy(Campo);
    return etiqueta;
}

}  // namespace

TfrmBibliotecaSpots::TfrmBibliotecaSpots(QWidget *owner, NvkConnection *Config,
                                         const QList<std::pair<int, QString>> &Estaciones, int Estacion,
                                         Importacion Importa)
    : QDialog(owner),
      biblioteca_(Config),
      importa_(std::move(Importa)),
      cbEstacion_(new QComboBox(this)),
      edClave_(new QLineEdit(this)),
      edHasta_(new QDateEdit(QDate::currentDate(), this)),
      dbtvVersiones_(new QTableView(this)),
      modelo_(new QStandardItemModel(0, NumColumnas, this))
{
    setObjectName(QStringLiteral("frmBibliotecaSpots"));
    setWindowTitle(QStringLiteral("Biblioteca de spots"));
    setAcceptDrops(true);
    resize(960, 560);

    cbEstacion_->setObjectName(QStringLiteral("cbEstacion"));
    cbEstacion_->addItem(QStringLiteral("Todas las Estaciones"), -1);
    for (const auto &[id, nombre] : Estaciones)
        cbEstacion_->addItem(nombre, id);
    // findData answers -1 for a station that is not in the list, and max turns that into entry 0,
    // all stations. An Estacion of -1 finds entry 0 by itself, since -1 is the data of that entry.
    cbEstacion_->setCurrentIndex(std::max(0, cbEstacion_->findData(Estacion)));
    cbEstacion_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    edClave_->setObjectName(QStringLiteral("edClave"));
    edClave_->setPlaceholderText(QStringLiteral("todas"));
    // The field has two uses: Lee() takes its text as a filter, and AgregaArchivos gets it as the
    // key when no row supplies one.
    edClave_->setToolTip(
        QStringLiteral("Muestra las claves que contienen este texto; las versiones que se agregan "
                       "fuera de un renglón son de esta clave"));
    edClave_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("CM-PANADERIA-30")) + 16);

    auto *filtros = new QHBoxLayout;
    filtros->addWidget(Etiqueta(QStringLiteral("&Estación:"), cbEstacion_, this));
    filtros->addWidget(cbEstacion_);
    filtros->addSpacing(12);
    filtros->addWidget(Etiqueta(QStringLiteral("C&lave:"), edClave_, this));
    filtros->addWidget(edClave_);
    filtros->addStretch(1);
    auto *ayuda =
        new QLabel(QStringLiteral("Arrastre archivos de audio a un renglón para agregarlos a su clave."), this);
    ayuda->setObjectName(QStringLiteral("lblAyuda"));
    filtros->addWidget(ayuda);

    // Seven labels, one for each value of Columna before NumColumnas and in the same order.
    modelo_->setHorizontalHeaderLabels({QStringLiteral("Clave"), QStringLiteral("Versión"), QStringLiteral("Estación"),
                                        QStringLiteral("Vigencia"), QStringLiteral("Nota"), QStringLiteral("Original"),
                                        QStringLiteral("SHA-256")});
    dbtvVersiones_->setObjectName(QStringLiteral("dbtvVersiones"));
    dbtvVersiones_->setModel(modelo_);
    dbtvVersiones_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbtvVersiones_->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers open an editor just on cells whose item is editable, and Lee() leaves that on
    // for the Version column alone.
    dbtvVersiones_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    dbtvVersiones_->setTabKeyNavigation(false);
    dbtvVersiones_->setWordWrap(false);
    dbtvVersiones_->verticalHeader()->hide();
    dbtvVersiones_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView *encabezado = dbtvVersiones_->horizontalHeader();
    for (int c = 0; c < NumColumnas; ++c)
        encabezado->setSectionResizeMode(c, QHeaderView::Interactive);
    // Has to come after the loop, which sets every column to Interactive; this one then takes the
    // width left over.
    encabezado->setSectionResizeMode(Original, QHeaderView::Stretch);
    dbtvVersiones_->setColumnWidth(Clave, fontMetrics().horizontalAdvance(QStringLiteral("CM-PANADERIA-30")) + 16);
    dbtvVersiones_->setColumnWidth(Version,
                                   fontMetrics().horizontalAdvance(QStringLiteral("Precio de marzo.m4a")) + 16);
    dbtvVersiones_->setColumnWidth(Estacion, fontMetrics().horizontalAdvance(QStringLiteral("Radio Dos (todas)")) + 16);
    dbtvVersiones_->setColumnWidth(Vigencia,
                                   fontMetrics().horizontalAdvance(QStringLiteral("01/03/2026 – 31/03/2026")) + 16);
    dbtvVersiones_->setColumnWidth(Huella, fontMetrics().horizontalAdvance(QStringLiteral("0123456789ab…")) + 16);
    // A finished edit of a cell arrives here, and this is where a rename really starts. Without
    // the test of llenando_, the text that Renombra() puts back into the cell would come in as
    // another edit and call Renombra() again.
    connect(modelo_, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!llenando_ && item->column() == Version)
            runShowingErrors([&] { Renombra(item->row(), item->text()); });
    });
    // On the Version column a double click opens the cell editor instead, so that column is left
    // out and a rename does not start the player.
    connect(dbtvVersiones_, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        if (indice.column() != Version)
            runShowingErrors([this] { actReproducirExecute(); });
    });

    auto *acciones = new QHBoxLayout;
    // Makes an action and a button that triggers it, so both go through the same method. The
    // button's object name comes from the action's by swapping the first three letters:
    // "actQuitar" gives "btnQuitar". A name passed here must therefore begin with a prefix of
    // three letters.
    const auto boton = [&](const QString &texto, const QString &nombre, const QString &ayudaBoton,
                           void (TfrmBibliotecaSpots::*metodo)()) {
        auto *accion = new QAction(texto, this);
        accion->setObjectName(nombre);
        accion->setToolTip(ayudaBoton);
        addAction(accion);
        connectAction(accion, &QAction::triggered, this, metodo);
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QStringLiteral("btn") + nombre.mid(3));
        b->setToolTip(ayudaBoton);
        // Buttons in a QDialog are auto-default unless told otherwise, and then Enter in the key
        // field could press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, accion, &QAction::trigger);
        acciones->addWidget(b);
        return b;
    };
    boton(QStringLiteral("&Agregar…"), QStringLiteral("actAgregar"),
          QStringLiteral("Agrega un archivo de audio como versión de la clave del renglón o de la escrita en Clave"),
          &TfrmBibliotecaSpots::actAgregarExecute);
    boton(QStringLiteral("Re&producir"), QStringLiteral("actReproducir"),
          QStringLiteral("Reproduce la versión del renglón"), &TfrmBibliotecaSpots::actReproducirExecute);
    boton(QStringLiteral("Re&nombrar"), QStringLiteral("actRenombrar"),
          QStringLiteral("Cambia el nombre de la versión del renglón"), &TfrmBibliotecaSpots::actRenombrarExecute);
    boton(QStringLiteral("&Quitar"), QStringLiteral("actQuitar"),
          QStringLiteral("Quita la versión del renglón de la biblioteca"), &TfrmBibliotecaSpots::actQuitarExecute);
    acciones->addSpacing(12);
    edHasta_->setObjectName(QStringLiteral("edHasta"));
    edHasta_->setCalendarPopup(true);
    edHasta_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    acciones->addWidget(Etiqueta(QStringLiteral("Vigente &hasta:"), edHasta_, this));
    acciones->addWidget(edHasta_);
    boton(QStringLiteral("&Terminar vigencia"), QStringLiteral("actTerminar"),
          QStringLiteral("La versión del renglón deja de ser vigente después del día indicado"),
          &TfrmBibliotecaSpots::actTerminarExecute);
    acciones->addStretch(1);
    btnImportar_ = boton(QStringLiteral("&Importar del registro"), QStringLiteral("actImportar"),
                         QStringLiteral("Agrega los archivos que el registro del reporte mostrado nombra, desde la "
                                        "carpeta de audios de la Estación"),
                         &TfrmBibliotecaSpots::actImportarExecute);
    // An empty std::function converts to false, so the button is grey when the caller handed over
    // no import.
    btnImportar_->setEnabled(bool(importa_));
    auto *cerrar = new QPushButton(QStringLiteral("Ce&rrar"), this);
    cerrar->setObjectName(QStringLiteral("btnCerrar"));
    cerrar->setAutoDefault(false);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    acciones->addWidget(cerrar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(dbtvVersiones_, 1);
    layout->addLayout(acciones);

    // Connected after the combo box has been filled and its first entry chosen, so building the
    // window does not read the library once per change; the call of Lee() at the end does the
    // first read. That call is not wrapped, so an exception from it leaves the constructor.
    connect(cbEstacion_, &QComboBox::currentIndexChanged, this, [this] { runShowingErrors([this] { Lee(); }); });
    connect(edClave_, &QLineEdit::textChanged, this, [this] { runShowingErrors([this] { Lee(); }); });
    Lee();
}

int TfrmBibliotecaSpots::EstacionElegida() const { return cbEstacion_->currentData().toInt(); }

// Reads the library again and rebuilds the table, keeping the focus at the same row number. The
// key filter is applied here and not in the library: it ignores case and matches anywhere in the
// key, so "pan" keeps "CM-PANADERIA-30".
void TfrmBibliotecaSpots::Lee()
{
    QHash<int, QString> nombres;
    // Starts at 1 because entry 0 is "Todas las Estaciones", which is not a station. A version
    // whose station is not in the list gets an empty name.
    for (int i = 1; i < cbEstacion_->count(); ++i)
        nombres.insert(cbEstacion_->itemData(i).toInt(), cbEstacion_->itemText(i));
    const QString clave = edClave_->text().trimmed();
    versiones_.clear();
    for (const VersionSpot &v : biblioteca_.Lista(EstacionElegida())) {
        if (clave.isEmpty() || v.clave.contains(clave, Qt::CaseInsensitive))
            versiones_ << v;
    }
    // Taken before the rows are removed, because setRowCount(0) also drops the current index.
    const int fila = dbtvVersiones_->currentIndex().row();
    llenando_ = true;
    modelo_->setRowCount(0);
    // Rows are appended in the order of versiones_. Sorting the model on its own would make the
    // row numbers point at other versions.
    for (const VersionSpot &v : versiones_) {
        QList<QStandardItem *> items;
        for (const QString &texto :
             {v.clave, v.version, v.estacionId < 0 ? QStringLiteral("(todas)") : nombres.value(v.estacionId),
              TextoVigencia(v), v.nota, QDir::toNativeSeparators(v.original),
              v.sha256.left(12) + QStringLiteral("…")}) {
            auto *item = new QStandardItem(texto);
            item->setEditable(false);
            item->setToolTip(texto);
            items << item;
        }
        items[Version]->setEditable(true);
        // The cell shows the first 12 characters of the hash; the tooltip holds the whole of it.
        items[Huella]->setToolTip(v.sha256);
        items[Original]->setToolTip(QDir::toNativeSeparators(v.original) + QStringLiteral("\nCopia: ")
                                    + QDir::toNativeSeparators(v.archivo));
        modelo_->appendRow(items);
    }
    llenando_ = false;
    // With five rows and the last one (4) removed, clamp(4, 0, 3) moves the focus to row 3; with
    // no row focused before, -1 becomes 0. The list must not be empty here, as clamp needs an
    // upper limit that is not below the lower one.
    if (!versiones_.isEmpty())
        dbtvVersiones_->setCurrentIndex(modelo_->index(std::clamp(fila, 0, int(versiones_.size()) - 1), Clave));
}

// QList::value gives a default-built VersionSpot for a row outside the list, so the call does not
// fail on a bad Fila.
qint64 TfrmBibliotecaSpots::IdDeFila(int Fila) const { return versiones_.value(Fila).id; }

// Returns a copy, so the caller can go on using it after Lee() has replaced the contents of
// versiones_.
std::optional<VersionSpot> TfrmBibliotecaSpots::VersionActual() const
{
    const int fila = dbtvVersiones_->currentIndex().row();
    if (fila < 0 || fila >= versiones_.size()) {
        Prompts::showError(QStringLiteral("Seleccione una versión de la lista."));
        return std::nullopt;
    }
    return versiones_.at(fila);
}

// Each file is tried on its own: one that fails with an Exception adds its message to the list and
// the rest still go in. The table is read again before the messages are shown, so the files that
// did go in are already visible behind the error.
void TfrmBibliotecaSpots::AgregaArchivos(const QStringList &Archivos, const QString &Clave)
{
    if (Clave.trimmed().isEmpty()) {
        Prompts::showError(
            QStringLiteral("Indique en \"Clave\" la clave del spot, o seleccione un renglón de esa "
                           "clave."));
        edClave_->setFocus();
        return;
    }
    QStringList errores;
    for (const QString &archivo : Archivos) {
        try {
            biblioteca_.Agrega(EstacionElegida(), Clave, archivo);
        } catch (const Exception &error) {
            errores << error.message();
        }
    }
    Lee();
    if (!errores.isEmpty())
        Prompts::showError(errores.join(QLatin1Char('\n')));
}

void TfrmBibliotecaSpots::actAgregarExecute()
{
    const int fila = dbtvVersiones_->currentIndex().row();
    // The typed key wins here, and the focused row supplies one just when the field is blank. A
    // drop works the other way round: the row under the mouse comes first. With "CM-1" typed and a
    // row of "CM-2" focused, this button adds to CM-1.
    const QString clave = edClave_->text().trimmed().isEmpty() && fila >= 0 && fila < versiones_.size()
                              ? versiones_.at(fila).clave
                              : edClave_->text().trimmed();
    if (clave.isEmpty()) {
        // Called with no files to get the message about the missing key and the focus in the key
        // field, before the user is made to choose a file.
        AgregaArchivos({}, clave);
        return;
    }
    const QString archivo = Prompts::handler().chooseOpenFile(
        QStringLiteral("Seleccione una versión del spot con clave %1").arg(clave), QString(), kFiltroAudio);
    if (!archivo.isEmpty())
        AgregaArchivos({archivo}, clave);
}

void TfrmBibliotecaSpots::actReproducirExecute()
{
    if (const std::optional<VersionSpot> v = VersionActual())
        ShowAudioPlayer(nullptr, v->archivo, -1, 0, tsShowRemaining, QDateTime());
}

// Only opens the editor on the name cell. The rename itself happens when the edit is finished,
// through itemChanged and Renombra().
void TfrmBibliotecaSpots::actRenombrarExecute()
{
    if (!VersionActual())
        return;
    const QModelIndex indice = modelo_->index(dbtvVersiones_->currentIndex().row(), Version);
    dbtvVersiones_->setCurrentIndex(indice);
    dbtvVersiones_->setFocus();
    dbtvVersiones_->edit(indice);
}

// Runs inside the itemChanged signal of the edited item, so it must not call Lee(): that would
// delete the item whose change is still being handled. It updates the entry of versiones_ and the
// cell directly instead.
void TfrmBibliotecaSpots::Renombra(int Fila, const QString &Nombre)
{
    VersionSpot &version = versiones_[Fila];
    // The cell shows the name stored: the new one, or the old one back when it was refused.
    const auto muestra = [&] {
        llenando_ = true;
        modelo_->item(Fila, Version)->setText(version.version);
        llenando_ = false;
    };
    try {
        biblioteca_.Renombra(version.id, Nombre);
    } catch (const Exception &) {
        // The old name goes back into the cell before the exception moves on to runShowingErrors
        // in the itemChanged handler; version.version has not been touched yet at this point.
        muestra();
        throw;
    }
    version.version = Nombre.trimmed();
    muestra();
}

void TfrmBibliotecaSpots::actTerminarExecute()
{
    if (const std::optional<VersionSpot> v = VersionActual()) {
        // The end may be the same day as the start: for a version valid from 10/03, the 10th is
        // accepted and the 9th refused. A version without a start date takes any end.
        if (v->desde.isValid() && edHasta_->date() < v->desde) {
            Prompts::showError(QStringLiteral("La versión es vigente desde el %1: su vigencia no puede terminar antes.")
                                   .arg(v->desde.toString(QStringLiteral("dd/MM/yyyy"))));
            return;
        }
        biblioteca_.TerminaVigencia(v->id, edHasta_->date());
        Lee();
    }
}

void TfrmBibliotecaSpots::actQuitarExecute()
{
    const std::optional<VersionSpot> v = VersionActual();
    if (!v)
        return;
    // Any answer other than Yes, closing the question included, leaves the library as it is.
    if (Prompts::messageBox(
            Prompts::Icon::Question, QStringLiteral("Quitar versión"),
            QStringLiteral("¿Quitar la versión \"%1\" de la clave %2 de la biblioteca?").arg(v->version, v->clave),
            Prompts::Yes | Prompts::No)
        != Prompts::mrYes)
        return;
    biblioteca_.Quita(v->id);
    Lee();
}

void TfrmBibliotecaSpots::actImportarExecute()
{
    // The constructor disables the button but not the action, so the action can still be triggered
    // without an import function; calling an empty std::function would throw.
    if (!importa_)
        return;
    // The import works on this window's own library object. Lee() follows at once, so the new rows
    // are in the table while the summary is being read.
    const BibliotecaSpots::Importacion importacion = importa_(biblioteca_);
    Lee();
    QStringList lineas;
    lineas << QStringLiteral("%1 versiones agregadas; %2 ya estaban.")
                  .arg(importacion.agregadas.size())
                  .arg(importacion.yaEstaban);
    for (const VersionSpot &v : importacion.agregadas)
        lineas << QStringLiteral("  %1: %2").arg(v.clave, v.version);
    // An empty QString in the list becomes a blank line once the lines are joined, which sets each
    // section apart. The sections with nothing to tell are left out.
    if (!importacion.sinAudio.isEmpty())
        lineas << QString() << QStringLiteral("Claves sin audio:")
               << QStringLiteral("  ") + importacion.sinAudio.join(QStringLiteral(", "));
    if (!importacion.errores.isEmpty())
        lineas << QString() << QStringLiteral("No se pudieron agregar:") << importacion.errores;
    Prompts::handler().showText(QStringLiteral("Importar del registro"), QStringLiteral("Biblioteca de spots"), false,
                                lineas.join(QLatin1Char('\n')));
}

// Accepts whatever carries URLs; whether they are local files is checked at the drop.
void TfrmBibliotecaSpots::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmBibliotecaSpots::dropEvent(QDropEvent *event)
{
    QStringList archivos;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Web addresses and other URLs that are not local are skipped. If nothing is left, the
        // drop is not accepted.
        if (url.isLocalFile())
            archivos << url.toLocalFile();
    }
    if (archivos.isEmpty())
        return;
    event->acceptProposedAction();
    // The position arrives in the window's coordinates, while indexAt expects those of the
    // viewport, which begins below the table's header.
    const QPoint enTabla = dbtvVersiones_->viewport()->mapFrom(this, event->position().toPoint());
    const int fila = dbtvVersiones_->rect().contains(enTabla) ? dbtvVersiones_->indexAt(enTabla).row() : -1;
    // Below the last row indexAt gives an invalid index, whose row is -1, and the typed key is
    // used as for a drop outside the table. If that is blank too, AgregaArchivos asks for a key.
    const QString clave =
        fila >= 0 && fila < versiones_.size() ? versiones_.at(fila).clave : edClave_->text().trimmed();
    runShowingErrors([&] { AgregaArchivos(archivos, clave); });
}
