/*
 * Presents the rows of the loaded report as grid cells and writes a row's tick back to the table.
 * Columnas maps a column to its table field, whose index is cached, while airing results come from
 * ReporteCargado by row. The table's signals drive the view: a load, insertion or removal resets
 * it, and a change within one row repaints that row. The table lives inside the ReporteCargado, so
 * that object must outlive the model.
 */
#include "reports/ReporteModel.h"

#include "core/FormatSettings.h"
#include "db/MemTable.h"
#include "reports/AudioPictures.h"
#include "reports/ConsultaReporte.h"
#include "reports/ReporteCargado.h"

#include <QColor>
#include <QDateTime>
#include <QFont>

namespace {

// One grid column. The entries are found by column number alone, so their order has to follow the
// Columna enum.
struct Definicion {
    const char *nombre;  // column name in the view
    const char *campo;   // field of memReporte
    const char *titulo;  // caption
    int ancho;
    const char *muestra;  // a typical widest value: the column never gets narrower than it
};

// Verificacion has an empty field name because its content comes from the airing checks, not from
// the table.
const Definicion Columnas[ReporteModel::NumColumnas] = {
    {"dbtvReportesSeleccionado", "Seleccionado", "", 32, ""},
    {"dbtvReportesTipoAudio", "TipoAudio", "", 32, ""},
    {"dbtvReportesFecha", "Fecha", "Fecha", 157, "00/00/0000 00:00:00"},
    {"dbtvReportesClave", "Clave", "Clave", 66, "CM-00000"},
    {"dbtvReportesDurAire", "DurAire", "Duración", 0, "-00:00:00"},
    {"dbtvReportesDescripcion", "Descripcion", "Descripción", 313, ""},
    {"dbtvReportesTitulo", "Titulo", "Título", 356, ""},
    {"dbtvReportesFuente", "Fuente", "Fuente", 90, "AUTOMATICO"},
    {"dbtvReportesVerificacion", "", "Al aire", 0, "Parcial 100 % (+00.00 s)"},
};

// Error leaves the switch and takes the final colour, as would a value that has no case here.
QColor ColorDeEstado(EstadoAire estado)
{
    switch (estado) {
    case EstadoAire::Verified: return QColor(0xc6, 0xef, 0xce);
    case EstadoAire::Partial: return QColor(0xff, 0xe6, 0x99);
    case EstadoAire::NotFound:
    case EstadoAire::WrongVersion: return QColor(0xff, 0xc7, 0xce);
    case EstadoAire::NoRecording:
    case EstadoAire::NoReference: return QColor(0xd9, 0xd9, 0xd9);
    case EstadoAire::Error: break;
    }
    return QColor(0xf4, 0xb0, 0x84);
}

}  // namespace

ReporteModel::ReporteModel(ReporteCargado *Reporte, QObject *parent)
    : QAbstractTableModel(parent),
      reporte_(Reporte),
      memReporte_(&Reporte->Filas())
{
    // -1 marks a field not looked up yet, so the first read of a column searches for it by name.
    campos_.fill(-1);
    ConectaTabla();
}

void ReporteModel::ConectaTabla()
{
    // Any change of the table's rows resets the view: loads and re-marking arrive as one reset because
    // the table's display updates are suspended while they run.
    const auto reset = [this] {
        // The signals arrive when the table has already changed, so the reset is opened and closed
        // at once and the view reads everything again.
        beginResetModel();
        endResetModel();
    };
    connect(memReporte_, &DataSet::wasReset, this, reset);
    connect(memReporte_, &DataSet::rowsInserted, this, reset);
    connect(memReporte_, &DataSet::rowsRemoved, this, reset);
    // The whole row is announced because one field can show in another column: the length in
    // DurAire is worked out from the row's start and end.
    connect(memReporte_, &DataSet::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, NumColumnas - 1)); });
}

QString ReporteModel::NombreColumna(int column) { return QString::fromLatin1(Columnas[column].nombre); }

int ReporteModel::AnchoColumna(int column) { return Columnas[column].ancho; }

QString ReporteModel::MuestraColumna(int column) { return QString::fromLatin1(Columnas[column].muestra); }

QString ReporteModel::Campo(int column) { return QString::fromLatin1(Columnas[column].campo); }

int ReporteModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children. A destroyed or closed table counts as
    // empty.
    if (parent.isValid() || !memReporte_ || !memReporte_->isActive())
        return 0;
    return memReporte_->recordCount();
}

int ReporteModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : NumColumnas; }

// A search or a repaint reads a column of every row: its field is looked up again only when the table's
// fields have changed under it.
int ReporteModel::IndiceCampo(int column) const
{
    int &field = campos_[column];
    const QLatin1String campo(Columnas[column].campo);
    // Checking the name at the cached position catches a table reopened with its fields in another
    // order. A field that is not found stays negative and is searched for again on the next read.
    if (field < 0 || field >= memReporte_->fieldCount()
        || memReporte_->fieldName(field).compare(campo, Qt::CaseInsensitive) != 0)
        field = memReporte_->findField(campo);
    return field;
}

QVariant ReporteModel::Valor(int row, int column) const
{
    const int field = IndiceCampo(column);
    // A missing field or a row past the end gives an invalid value, which the callers show as
    // blank, unticked or kind 0.
    if (field < 0 || row >= memReporte_->recordCount())
        return {};
    return memReporte_->value(row, field);
}

QVariant ReporteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !memReporte_)
        return {};
    const QVariant value = Valor(index.row(), index.column());
    switch (index.column()) {
    case Seleccionado:
        // Just the stored value 1 is a tick; NULL converts to 0 and shows as unticked.
        if (role == Qt::CheckStateRole)
            return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    case TipoAudio:
        if (role == Qt::DecorationRole)
            return ImagenTipoAudio(IndiceImagenTipoAudio(value.isNull() ? 0 : value.toInt()));
        return {};
    case Fecha:
        if (role == Qt::DisplayRole)
            return value.toDateTime().toString(FormatSettings::DateTimeFormat);
        return {};
    case DurAire: {
        // Signed, from the row's end and start: overlaps, gaps of a day or more and ends logged before
        // their start are shown as they are, never as a time of day.
        const std::optional<qint64> ms = ConsultaReporte::DuracionAireMs(*memReporte_, index.row());
        // A row whose length cannot be worked out gives blank text here and an invalid value for
        // RolValor, not a zero length.
        if (role == Qt::DisplayRole)
            return ms ? FormatSettings::TextoDuracion(*ms) : QString();
        if (role == RolValor)
            return ms ? QVariant(*ms) : QVariant();
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    case Verificacion: {
        // A row without a check answers every role with nothing, so it keeps the view's normal
        // colours.
        const ResultadoVerificacion *resultado = reporte_->VerificacionDe(index.row());
        if (!resultado)
            return {};
        if (role == Qt::DisplayRole)
            return TextoVerificacion(*resultado);
        if (role == Qt::BackgroundRole)
            return ColorDeEstado(resultado->estado);
        // The status backgrounds are all light, so the text is fixed to black to stay readable
        // under a dark palette.
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        if (role == Qt::ToolTipRole && !resultado->mensaje.isEmpty())
            return resultado->mensaje;
        return {};
    }
    default:
        if (role == Qt::DisplayRole)
            return value.toString();
        return {};
    }
}

QModelIndexList ReporteModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                    Qt::MatchFlags flags) const
{
    const int column = start.column();
    // The shortcut serves the two text columns; field stays -1 for any other column or an invalid
    // start, which sends the search to the base class.
    const int field = memReporte_ && (column == Clave || column == Titulo) ? IndiceCampo(column) : -1;
    // The flags must match exactly: a case-sensitive search, for example, also goes to the base
    // class.
    if (role != Qt::DisplayRole || hits != 1 || flags != (Qt::MatchStartsWith | Qt::MatchWrap) || field < 0)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const QString prefix = value.toString();
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        // The start row is tried first and the remainder wraps round: with 10 rows and a start at
        // 8 the order is 8, 9, 0, 1 and so on to 7. With no rows the loop never runs, so there is
        // no division by zero.
        const int row = (start.row() + i) % rows;
        if (memReporte_->beginsWith(row, field, prefix))
            return {index(row, column)};
    }
    return {};
}

void ReporteModel::PonVerificacion(int row, const ResultadoVerificacion &Resultado)
{
    // The result is kept outside the table, so no table signal follows and the cell has to be
    // announced here.
    reporte_->PonVerificacion(row, Resultado);
    Q_EMIT dataChanged(index(row, Verificacion), index(row, Verificacion));
}

bool ReporteModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != Seleccionado || role != Qt::CheckStateRole || !memReporte_)
        return false;
    // The edit works on the table's current record, so the cursor must be on the row first; it is
    // left there afterwards.
    memReporte_->setRecNo(index.row());
    memReporte_->edit();
    // A partially checked state is stored as 0, like an unchecked one.
    memReporte_->setValue(QStringLiteral("Seleccionado"), value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0);
    memReporte_->post();
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ReporteModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // The box is toggled through the check-state role, so the column needs no editable flag and
    // opens no text editor.
    if (index.column() == Seleccionado)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant ReporteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, which keeps Columnas from being
    // read outside its bounds.
    if (orientation != Qt::Horizontal || section < 0 || section >= NumColumnas)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions hold accented letters and are decoded as UTF-8, unlike the plain ASCII names
    // and fields.
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(Columnas[section].titulo);
    return {};
}
