/*
 * Finds the updates pending for a set of registered programs, lists them for the user and installs
 * them on acceptance. AgregaPrograma queries the catalogue for one program and gathers its files
 * in pendientes_ and the reason for a failed query in fallas_. MuestraActualizaciones copies
 * pendientes_ into the memory table behind the grid, so the programs have to be registered before
 * it is called. Accepting does not install from that list: InstalaProgramas walks programas_ and
 * queries each catalogue again. On an installation kept by the system's packages the pairs are
 * registered, but neither queried nor installed.
 */
#include "updates/ActualizacionesFrm.h"

#include "core/CursorEspera.h"
#include "core/FormatSettings.h"
#include "core/NvkProgress.h"
#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "core/nvkUtils.h"
#include "db/MemTable.h"
#include "db/MuestraErrores.h"
#include "forms/CoolPanel.h"
#include "forms/NvkDBGrid.h"
#include "platform/AppContext.h"
#include "platform/CarpetaPrivada.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "updates/nvkRESTws.h"

#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The column titles shown over the grid; the grid itself (and its stored layout) keeps the field names.
class TitulosColumnas : public QIdentityProxyModel {
public:
    TitulosColumnas(QHash<QString, QString> titulos, QObject *parent)
        : QIdentityProxyModel(parent),
          titulos_(std::move(titulos))
    {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const QVariant valor = QIdentityProxyModel::headerData(section, orientation, role);
        // A name without a title falls back to itself: "VersionLocal" reads "Versión actual",
        // while a field added later without an entry would show its field name. Other roles, such
        // as alignment, pass through unchanged.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return titulos_.value(valor.toString(), valor.toString());
        return valor;
    }

private:
    QHash<QString, QString> titulos_;
};

// Date columns show the date only.
class SoloFecha : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        // Only the displayed text loses its time; the cell value stays a full QDateTime. An empty
        // cell is not of that type and takes the default path, which leaves it blank.
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().date().toString(FormatSettings::ShortDateFormat);
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// "No date" is an empty cell.
QVariant FechaOVacio(const QDateTime &fecha) { return fecha.isValid() ? QVariant(fecha) : QVariant(); }

}  // namespace

TFrmActualizaciones::TFrmActualizaciones(Creation creation, QWidget *Owner)
    : TFrmOKCancel(creation, Owner),
      memActualizaciones_(new MemTable(this)),
      lblArchivos_(
          new QLabel(QStringLiteral("Los siguientes a&rchivos  tienen actualizaciones disponibles:"), pnlMain())),
      cxgActualizaciones_(
          new TNvkDBGrid(QStringLiteral("cxgActualizaciones"), QStringLiteral("dbtvActualizaciones"), pnlMain())),
      lblPregunta_(new QLabel(QStringLiteral("¿Desea actualizarlos?"), pnlMain()))
{
    setObjectName(QStringLiteral("FrmActualizaciones"));
    setWindowTitle(QStringLiteral("Actualizaciones disponibles"));

    memActualizaciones_->setObjectName(QStringLiteral("memActualizaciones"));
    memActualizaciones_->addField(QStringLiteral("Archivo"), DataSet::ftString, 30);
    memActualizaciones_->addField(QStringLiteral("VersionArchivo"), DataSet::ftString);
    memActualizaciones_->addField(QStringLiteral("FechaActualizacion"), DataSet::ftDateTime);
    memActualizaciones_->addField(QStringLiteral("VersionLocal"), DataSet::ftString);
    memActualizaciones_->addField(QStringLiteral("FechaLocal"), DataSet::ftDateTime);
    memActualizaciones_->open();

    lblArchivos_->setObjectName(QStringLiteral("lblArchivos"));
    lblPregunta_->setObjectName(QStringLiteral("lblPregunta"));
    lblArchivos_->setBuddy(cxgActualizaciones_);

    cxgActualizaciones_->SetDataSet(memActualizaciones_);
    cxgActualizaciones_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxgActualizaciones_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxgActualizaciones_->verticalHeader()->hide();
    QHeaderView *encabezado = cxgActualizaciones_->horizontalHeader();
    auto *titulos = new TitulosColumnas({{QStringLiteral("Archivo"), QStringLiteral("Archivo")},
                                         {QStringLiteral("VersionArchivo"), QStringLiteral("Versión")},
                                         {QStringLiteral("FechaActualizacion"), QStringLiteral("Fecha")},
                                         {QStringLiteral("VersionLocal"), QStringLiteral("Versión actual")},
                                         {QStringLiteral("FechaLocal"), QStringLiteral("Fecha actual")}},
                                        encabezado);
    // Only the header reads through the proxy. The view keeps the table's own model, so code that
    // looks columns up by field name is unaffected by the titles.
    titulos->setSourceModel(cxgActualizaciones_->model());
    encabezado->setModel(titulos);
    encabezado->setStretchLastSection(true);
    encabezado->setSortIndicatorShown(true);
    // Marks the column LlenaTabla sorts by; both have to change together.
    encabezado->setSortIndicator(memActualizaciones_->fieldIndex(QStringLiteral("Archivo")), Qt::AscendingOrder);
    // A view does not take ownership of its delegates, so the grid is made the parent; one
    // instance serves both date columns.
    auto *soloFecha = new SoloFecha(cxgActualizaciones_);
    cxgActualizaciones_->setItemDelegateForColumn(memActualizaciones_->fieldIndex(QStringLiteral("FechaActualizacion")),
                                                  soloFecha);
    cxgActualizaciones_->setItemDelegateForColumn(memActualizaciones_->fieldIndex(QStringLiteral("FechaLocal")),
                                                  soloFecha);

    auto *layout = new QVBoxLayout(pnlMain());
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(lblArchivos_);
    layout->addWidget(cxgActualizaciones_, 1);
    layout->addWidget(lblPregunta_);
    resize(560, 330);
}

void TFrmActualizaciones::AgregaPrograma(const QString &Programa, int Version)
{
    // Recorded before anything can fail: InstalaProgramas works from this list, so a program whose
    // query fails here gets another try when the user accepts the updates of another one. The pair
    // is kept as given, with empty and -1 resolved at each query.
    programas_.append({Programa, Version});
    if (AppContext::isInstalled())
        return;  // the system's package manager updates it: nothing is asked of the service
    TArchivosActualizacion archivos;
    const QString error = ArchivosPorActualizar(Programa, Version, archivos);
    if (!error.isEmpty())
        fallas_ << error;
    pendientes_.append(archivos);
}

void TFrmActualizaciones::LlenaTabla()
{
    memActualizaciones_->beginUpdate();
    memActualizaciones_->clear();
    for (const TArchivoActualizacion &archivo : std::as_const(pendientes_)) {
        memActualizaciones_->append();
        // Shows the last part of the path alone: "sub/datos.txt" is listed as "datos.txt".
        memActualizaciones_->setValue(QStringLiteral("Archivo"), QFileInfo(archivo.Archivo).fileName());
        memActualizaciones_->setValue(QStringLiteral("VersionArchivo"), archivo.VersionArchivo);
        memActualizaciones_->setValue(QStringLiteral("FechaActualizacion"), FechaOVacio(archivo.FechaActualizacion));
        memActualizaciones_->setValue(QStringLiteral("VersionLocal"), archivo.VersionLocal);
        memActualizaciones_->setValue(QStringLiteral("FechaLocal"), FechaOVacio(archivo.FechaLocal));
        memActualizaciones_->post();
    }
    memActualizaciones_->sortBy(QStringLiteral("Archivo"));
    memActualizaciones_->endUpdate();
}

void TFrmActualizaciones::MuestraActualizaciones(bool ReportNone)
{
    if (AppContext::isInstalled()) {
        // Its files belong to the system's packages: the program never writes its own folder there.
        if (ReportNone)
            Prompts::messageBox(Prompts::Icon::Information, QString(),
                                QStringLiteral("Este programa se actualiza con el administrador de paquetes del "
                                               "sistema."),
                                Prompts::Ok);
        return;
    }
    LlenaTabla();
    // Pending files win over failures: with one catalogue read and another failed, the window
    // opens and fallas_ is not shown here. If the user accepts, the failed one is queried again
    // and a repeated failure appears among the installation errors. Closing with a result other
    // than OK installs nothing.
    if (memActualizaciones_->recordCount() > 0) {
        if (exec() == Prompts::mrOk)
            InstalaProgramas();
    } else if (ReportNone && !fallas_.isEmpty()) {
        // Nothing is known to be missing, but nothing is known to be current either: say why.
        Prompts::messageBox(
            Prompts::Icon::Warning, QString(),
            QStringLiteral("No se pudo saber si hay actualizaciones:\r\n") + fallas_.join(QStringLiteral("\r\n")),
            Prompts::Ok);
    } else if (ReportNone) {
        Prompts::messageBox(Prompts::Icon::Information, QString(),
                            QStringLiteral("No hay actualizaciones disponibles."), Prompts::Ok);
    }
}

// Programs are independent: an exception from one becomes a line of errores and the next is still
// tried, and the per-file errors of those that ran are added to the same list. The user thus gets
// one message at the end, or none when the list is empty.
void TFrmActualizaciones::InstalaProgramas()
{
    QStringList errores;
    for (const auto &[programa, version] : std::as_const(programas_)) {
        TArchivosActualizacion instalados;
        try {
            InstalaActualizaciones(programa, version, instalados);
        } catch (const Exception &error) {
            errores << FormateaMensaje(error.describe());
            continue;
        }
        for (const TArchivoActualizacion &archivo : std::as_const(instalados)) {
            if (!archivo.Errores.isEmpty())
                errores << archivo.Errores;
        }
    }
    if (!errores.isEmpty())
        MuestraErrores(errores.join(QStringLiteral("\r\n")), QString(), QStringLiteral("Ver errores..."), false,
                       QStringLiteral("Se produjeron los siguientes errores:"));
}

void TFrmActualizaciones::InstalaActualizaciones(const QString &Programa, int Version, TArchivosActualizacion &Files)
{
    Files.clear();
    // Downloads and unpacked files live in a folder of this installation that no other user can reach.
    const CarpetaPrivada carpetaTemporal(CarpetaTemporal(), QStringLiteral("actualizacion-"));
    const CursorEsperaPrincipal cursor;
    TArchivosActualizacion pendientes;
    // Queried afresh, so files updated since the list was shown are not installed again. An error
    // here ends the call before any file is touched.
    const QString error = ArchivosPorActualizar(Programa, Version, pendientes);
    if (!error.isEmpty())
        throw ENetworkError(error);
    // One "Cancelar" for the whole installation: once pressed, the running download stops and no other
    // file is started.
    const ProgressScope progreso(int(pendientes.size()), QStringLiteral("Instalando actualizaciones"), true);
    for (TArchivoActualizacion &archivo : pendientes) {
        if (ProgressCancelled())
            break;
        // The result is not tested because each failure leaves its text in archivo.Errores; the
        // copy into Files comes afterwards so that it carries that text. With three files and a
        // cancel during the download of the second, Files ends with two entries, the second
        // holding the download error.
        InstalaArchivo(archivo, carpetaTemporal.Ruta());
        Files.append(archivo);
        StepProgress(progreso.level());
    }
}

void RevisaActualizacionesAlCerrar()
{
    if (Settings::updateServiceUrl().trimmed().isEmpty() || AppContext::isInstalled())
        return;
    const auto ventana = TFrmBase::Create<TFrmActualizaciones>(nullptr);
    // Empty and -1 select this program and its major version; the 0 of the next call is an actual
    // version number and is sent as it is.
    ventana->AgregaPrograma(QString(), -1);
    ventana->AgregaPrograma(QStringLiteral("norvik"), 0);
    // With false, closing the program stays silent when nothing is pending, even if a catalogue
    // could not be read.
    ventana->MuestraActualizaciones(false);
}
