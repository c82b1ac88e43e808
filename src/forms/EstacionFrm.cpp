/*
 * Describes the station kind of item and builds the window that edits one. TfrmEstacionClass
 * supplies the names, table and list columns and creates the form; the form puts its editors on
 * two tabs and binds them to fields of the record behind dsItem(). Values set by code, such as a
 * chosen folder, the default time zone or a closing slash, go through SetFieldValue so that record
 * and editors agree. Validate checks the zone, and BeforeSave completes the folder paths.
 */
#include "forms/EstacionFrm.h"

#include "core/ActionHandler.h"
#include "db/ItemQuery.h"
#include "forms/BoldFont.h"
#include "forms/DataSource.h"
#include "forms/GlyphButtonKey.h"
#include "platform/Prompts.h"

#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeZone>

namespace {

const QString kFolderSeparator = QStringLiteral("/");

QLabel *boldLabel(const QString &Name, const QString &Text, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    makeBold(label);
    return label;
}

QLineEdit *fieldEdit(const QString &Name, QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    edit->setMinimumHeight(21);
    return edit;
}

}  // namespace

// --- The class side.

QString TfrmEstacionClass::ClassName() const { return QStringLiteral("TfrmEstacion"); }

// No owner widget is passed, so the caller's unique_ptr alone decides the editor's life.
std::unique_ptr<TFrmItem> TfrmEstacionClass::CreateEditor() const { return TFrmBase::Create<TfrmEstacion>(nullptr); }

int TfrmEstacionClass::Gender() const { return 1; }
QString TfrmEstacionClass::ItemName() const { return QStringLiteral("Estación"); }
QString TfrmEstacionClass::ItemWord() const { return QStringLiteral("estación"); }
QString TfrmEstacionClass::ItemPluralName() const { return QStringLiteral("Estaciones"); }
QString TfrmEstacionClass::TableName() const { return QStringLiteral("Estaciones"); }

void TfrmEstacionClass::GetColumns(TColumnDefinitionArray &Defs) const
{
    // The alias gives each Cast expression its plain field name back, so the column can still be
    // looked up by it. The audio folder and the legal identity fields are edited in the form but
    // not listed.
    const auto add = [&Defs](const char *Expr, const QString &Caption) {
        AddColumnDefinition(Defs, QLatin1String(Expr), Caption, TColumnDefinition::kText, 50, true);
    };
    add("Cast(Nombre as Char(50)) as Nombre", QStringLiteral("Estación"));
    add("Cast(CabinaIP as Char(50)) as CabinaIP", QStringLiteral("Computadora"));
    add("Cast(RutaGrabex as Char(200)) as RutaGrabex", QStringLiteral("Ruta Grabex"));
    add("Cast(RutaGuardar as Char(200)) as RutaGuardar", QStringLiteral("Ruta Guardar"));
}

bool TfrmEstacionClass::LogsActivity() const { return false; }
bool TfrmEstacionClass::ChecksSimilarNames() const { return false; }

// --- The form.

TfrmEstacion::TfrmEstacion(Creation creation, QWidget *Owner)
    : TFrmItem(creation, Owner),
      cxDBTextEdit1_(fieldEdit(QStringLiteral("cxDBTextEdit1"), tsDatosGenerales())),
      cxDBTextEdit2_(fieldEdit(QStringLiteral("cxDBTextEdit2"), tsDatosGenerales())),
      edRutaGrabex_(fieldEdit(QStringLiteral("edRutaGrabex"), tsDatosGenerales())),
      edRutaFidelos_(fieldEdit(QStringLiteral("edRutaFidelos"), tsDatosGenerales())),
      btnRutaGrabex_(new QPushButton(QStringLiteral("..."), tsDatosGenerales())),
      btnRutaFidelos_(new QPushButton(QStringLiteral("..."), tsDatosGenerales())),
      edRutaAudios_(fieldEdit(QStringLiteral("edRutaAudios"), tsDatosGenerales())),
      btnRutaAudios_(new QPushButton(QStringLiteral("..."), tsDatosGenerales())),
      tsIdentidad_(new QWidget),
      edNombreLegal_(fieldEdit(QStringLiteral("edNombreLegal"), tsIdentidad_)),
      edSiglas_(fieldEdit(QStringLiteral("edSiglas"), tsIdentidad_)),
      edFrecuencia_(fieldEdit(QStringLiteral("edFrecuencia"), tsIdentidad_)),
      edDomicilio_(fieldEdit(QStringLiteral("edDomicilio"), tsIdentidad_)),
      edZonaHoraria_(fieldEdit(QStringLiteral("edZonaHoraria"), tsIdentidad_))
{
    // Members are initialised in the order the class declares them, not the order written above,
    // so tsIdentidad_ has to be declared before the edits that take it as parent.
    setObjectName(QStringLiteral("frmEstacion"));
    QWidget *page = tsDatosGenerales();
    QLabel *label1 = boldLabel(QStringLiteral("Label1"), QStringLiteral("Nombre de la estación:"), page);
    QLabel *label4 = boldLabel(QStringLiteral("Label4"), QStringLiteral("Nombre de la máquina o IP de cabina:"), page);
    QLabel *label2 = boldLabel(QStringLiteral("Label2"), QStringLiteral("Ruta a los archivos de Norvik Grabex:"), page);
    QLabel *label3 = boldLabel(QStringLiteral("Label3"), QStringLiteral("Ruta donde se generan los fidelos:"), page);
    QLabel *label5 = boldLabel(QStringLiteral("Label5"),
                               QStringLiteral("Ruta a los audios de los spots (para verificar al aire):"), page);

    for (QPushButton *button : {btnRutaGrabex_, btnRutaFidelos_, btnRutaAudios_}) {
        button->setFixedWidth(28);
        // In a dialog, Enter can press an auto-default button, which would open a folder chooser
        // while the user is typing.
        button->setAutoDefault(false);
    }
    btnRutaGrabex_->setObjectName(QStringLiteral("btnRutaGrabex"));
    btnRutaFidelos_->setObjectName(QStringLiteral("btnRutaFidelos"));
    btnRutaAudios_->setObjectName(QStringLiteral("btnRutaAudios"));
    // "..." says nothing to a screen reader nor, at first sight, to a new user, and has no mnemonic.
    GiveAltKey(btnRutaGrabex_, Qt::Key_G, QStringLiteral("Elegir la carpeta de las grabaciones"));
    GiveAltKey(btnRutaFidelos_, Qt::Key_F, QStringLiteral("Elegir la carpeta donde se generan los fidelos"));
    GiveAltKey(btnRutaAudios_, Qt::Key_U, QStringLiteral("Elegir la carpeta de los audios de los spots"));
    connectAction(btnRutaAudios_, &QPushButton::clicked, this, &TfrmEstacion::btnRutaAudiosClick);
    connectAction(btnRutaGrabex_, &QPushButton::clicked, this, &TfrmEstacion::btnRutaGrabexClick);
    connectAction(btnRutaFidelos_, &QPushButton::clicked, this, &TfrmEstacion::btnRutaFidelosClick);

    // Two columns for the name and the booth computer; the folders take the whole width with their
    // browse button beside them.
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(19, 19, 19, 19);
    layout->setHorizontalSpacing(18);
    layout->setVerticalSpacing(4);
    // Rows come in groups of label, editor and 14-pixel gap (0 to 2, 3 to 5, 6 to 8, then 9 and
    // 10). The empty row 11 takes the spare height and keeps the others at the top, so a further
    // group means moving that stretch down.
    layout->addWidget(label1, 0, 0);
    layout->addWidget(label4, 0, 1, 1, 2);
    layout->addWidget(cxDBTextEdit1_, 1, 0);
    layout->addWidget(cxDBTextEdit2_, 1, 1, 1, 2);
    layout->setRowMinimumHeight(2, 14);
    layout->addWidget(label2, 3, 0, 1, 3);
    auto *grabex = new QHBoxLayout;
    // Zero spacing joins the button to its edit; the stretch of 1 gives the edit all the width
    // beyond the button's fixed 28 pixels.
    grabex->setSpacing(0);
    grabex->addWidget(edRutaGrabex_, 1);
    grabex->addWidget(btnRutaGrabex_);
    layout->addLayout(grabex, 4, 0, 1, 3);
    layout->setRowMinimumHeight(5, 14);
    layout->addWidget(label3, 6, 0, 1, 3);
    auto *fidelos = new QHBoxLayout;
    fidelos->setSpacing(0);
    fidelos->addWidget(edRutaFidelos_, 1);
    fidelos->addWidget(btnRutaFidelos_);
    layout->addLayout(fidelos, 7, 0, 1, 3);
    layout->setRowMinimumHeight(8, 14);
    layout->addWidget(label5, 9, 0, 1, 3);
    auto *audios = new QHBoxLayout;
    audios->setSpacing(0);
    audios->addWidget(edRutaAudios_, 1);
    audios->addWidget(btnRutaAudios_);
    layout->addLayout(audios, 10, 0, 1, 3);
    layout->setRowStretch(11, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    // Binding also fills the edit at once from the current record, or leaves it empty if there is
    // none; later changes arrive through DataChange.
    BindField(cxDBTextEdit1_, dsItem(), QStringLiteral("Nombre"));
    BindField(cxDBTextEdit2_, dsItem(), QStringLiteral("CabinaIP"));
    BindField(edRutaGrabex_, dsItem(), QStringLiteral("RutaGrabex"));
    // The folder for the fidelos is stored in RutaGuardar: the names of editor and field differ,
    // here and in the code below.
    BindField(edRutaFidelos_, dsItem(), QStringLiteral("RutaGuardar"));
    BindField(edRutaAudios_, dsItem(), QStringLiteral("RutaAudios"));
    CreaPaginaIdentidad();
    resize(546, 350);
}

void TfrmEstacion::CreaPaginaIdentidad()
{
    // Runs once, from the constructor, on the page its initialiser list created; a second call
    // would add the tab's labels again and double the bindings.
    tsIdentidad_->setObjectName(QStringLiteral("tsIdentidad"));
    // Three short tabs: squeezed rather than scrolled in a narrow window.
    PageControl()->setUsesScrollButtons(false);
    // addTab hands the page, created without a parent, to the tab control, which then owns it and
    // its edits.
    PageControl()->addTab(tsIdentidad_, QStringLiteral("Identidad legal"));
    QWidget *page = tsIdentidad_;
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(19, 19, 19, 19);
    layout->setHorizontalSpacing(18);
    layout->setVerticalSpacing(4);
    // Name and call sign side by side, then frequency and zone, then the address across.
    layout->addWidget(boldLabel(QStringLiteral("Label6"), QStringLiteral("Titular (razón social):"), page), 0, 0);
    layout->addWidget(boldLabel(QStringLiteral("Label7"), QStringLiteral("Siglas:"), page), 0, 1);
    layout->addWidget(edNombreLegal_, 1, 0);
    layout->addWidget(edSiglas_, 1, 1);
    layout->setRowMinimumHeight(2, 14);
    layout->addWidget(boldLabel(QStringLiteral("Label8"), QStringLiteral("Frecuencia y banda:"), page), 3, 0);
    layout->addWidget(boldLabel(QStringLiteral("Label9"), QStringLiteral("Zona horaria:"), page), 3, 1);
    layout->addWidget(edFrecuencia_, 4, 0);
    layout->addWidget(edZonaHoraria_, 4, 1);
    layout->setRowMinimumHeight(5, 14);
    layout->addWidget(boldLabel(QStringLiteral("Label10"), QStringLiteral("Domicilio:"), page), 6, 0, 1, 2);
    layout->addWidget(edDomicilio_, 7, 0, 1, 2);
    layout->setRowStretch(8, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    // Placeholders are examples shown while the edit is empty; they are not its text and do not
    // reach the record.
    edSiglas_->setPlaceholderText(QStringLiteral("XHABC-FM"));
    edFrecuencia_->setPlaceholderText(QStringLiteral("98.5 MHz FM"));
    edZonaHoraria_->setPlaceholderText(QStringLiteral("America/Mexico_City"));
    edZonaHoraria_->setToolTip(QStringLiteral("Nombre de la zona horaria en que están las horas de la estación"));
    QStringList zonas;
    for (const QByteArray &zona : QTimeZone::availableTimeZoneIds())
        zonas << QString::fromLatin1(zona);
    auto *completer = new QCompleter(zonas, edZonaHoraria_);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matching anywhere in the name lets "mexico" find "America/Mexico_City", which a prefix match
    // would miss.
    completer->setFilterMode(Qt::MatchContains);
    edZonaHoraria_->setCompleter(completer);

    BindField(edNombreLegal_, dsItem(), QStringLiteral("NombreLegal"));
    BindField(edSiglas_, dsItem(), QStringLiteral("Siglas"));
    BindField(edFrecuencia_, dsItem(), QStringLiteral("Frecuencia"));
    BindField(edDomicilio_, dsItem(), QStringLiteral("Domicilio"));
    BindField(edZonaHoraria_, dsItem(), QStringLiteral("ZonaHoraria"));
}

const TfrmEstacionClass &TfrmEstacion::Class()
{
    // Built on the first call and shared by every later one, so the returned reference stays valid
    // until the program exits.
    static const TfrmEstacionClass estacion;
    return estacion;
}

const TFrmItemClass &TfrmEstacion::ItemClass() const { return Class(); }

QString TfrmEstacion::ChooseFolder(const QString &Title) { return Prompts::handler().chooseFolder(Title, QString()); }

void TfrmEstacion::ChooseInto(QLineEdit *Edit, const QString &Field, const QString &Title)
{
    // An empty result counts as no choice and leaves both edit and record as they were.
    const QString folder = ChooseFolder(Title);
    if (!folder.isEmpty()) {
        Edit->setText(folder);
        // setText does not raise textEdited, so the binding would not store the folder; this call
        // does, and first puts a browsing record in edit state.
        dsItem()->SetFieldValue(Field, folder);
    }
}

void TfrmEstacion::btnRutaGrabexClick()
{
    ChooseInto(edRutaGrabex_, QStringLiteral("RutaGrabex"),
               QStringLiteral("Seleccione la carpeta que contiene las grabaciones de Norvik Grabex."));
}

void TfrmEstacion::btnRutaFidelosClick()
{
    ChooseInto(edRutaFidelos_, QStringLiteral("RutaGuardar"),
               QStringLiteral("Seleccione la carpeta donde se generarán los archivos de fidelos."));
}

void TfrmEstacion::btnRutaAudiosClick()
{
    ChooseInto(edRutaAudios_, QStringLiteral("RutaAudios"),
               QStringLiteral("Seleccione la carpeta que contiene los audios de los spots."));
}

void TfrmEstacion::EndFolder(QLineEdit *Edit, const QString &Field)
{
    // "/srv/audio" becomes "/srv/audio/", while a path that already ends in the separator is not
    // written again, so repeated saves add nothing. The new text reaches the edit through
    // DataChange.
    if (!Edit->text().endsWith(kFolderSeparator))
        dsItem()->SetFieldValue(Field, Edit->text() + kFolderSeparator);
}

void TfrmEstacion::ZonaPorOmision()
{
    const QString campo = QStringLiteral("ZonaHoraria");
    // The field is looked up first because the table may lack it, and SetFieldValue makes no such
    // check. A null zone reads as "" and is filled too; a zone already present is kept.
    if (qryItem()->findField(campo) >= 0 && qryItem()->value(campo).toString().isEmpty())
        dsItem()->SetFieldValue(QStringLiteral("ZonaHoraria"), QString::fromLatin1(QTimeZone::systemTimeZoneId()));
}

void TfrmEstacion::InitNewItem()
{
    // The base goes first, so a zone it has put in the record wins over the computer's own.
    TFrmItem::InitNewItem();
    ZonaPorOmision();
}

void TfrmEstacion::InitEditItem()
{
    TFrmItem::InitEditItem();
    // Shown read-only, the record stays as stored.
    if (Mode() == mEdit)
        ZonaPorOmision();
}

bool TfrmEstacion::Validate(QStringList &Errors)
{
    // The base's errors are kept, and its result can only go from true to false here, so the user
    // sees all the problems together.
    bool valida = TFrmItem::Validate(Errors);
    const QString zona = edZonaHoraria_->text().trimmed();
    // An empty or blank zone is accepted. Otherwise Qt must know the name: "America/Mexico_City"
    // passes, "Mexico City" does not.
    if (!zona.isEmpty() && !QTimeZone(zona.toLatin1()).isValid()) {
        // Kept as written ("\\*"): sentence case would lower the zone names.
        Errors.append(QStringLiteral("\\*- La zona horaria \"%1\" no existe; escriba un nombre como "
                                     "America/Mexico_City.")
                          .arg(zona));
        valida = false;
    }
    return valida;
}

void TfrmEstacion::BeforeSave()
{
    TFrmItem::BeforeSave();
    EndFolder(edRutaGrabex_, QStringLiteral("RutaGrabex"));
    EndFolder(edRutaFidelos_, QStringLiteral("RutaGuardar"));
    // An empty audio folder stays empty; without this test EndFolder would turn it into "/", the
    // root folder.
    if (!edRutaAudios_->text().isEmpty())
        EndFolder(edRutaAudios_, QStringLiteral("RutaAudios"));
}
