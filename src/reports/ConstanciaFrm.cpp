/*
 * Builds the dialog that asks for the advertiser, the order and the folder of the clips, and shows
 * as the user types where the Constancia will go. The text of edCarpeta_ is the one source for the
 * folder: typing and the folder chooser both change it, its textChanged signal refreshes the
 * destination label, and Validate reads it back through Carpeta(). The edit shows native
 * separators, while the getter hands out trimmed text with forward slashes. Nothing is written to
 * disk here.
 */
#include "reports/ConstanciaFrm.h"

#include "core/ActionHandler.h"
#include "forms/BoldFont.h"
#include "forms/CoolPanel.h"
#include "forms/GlyphButtonKey.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The buddy link makes the letter after & in Texto move the focus to Campo: "A&nunciante:" answers
// to Alt+N.
QLabel *Etiqueta(const QString &Texto, QLineEdit *Campo, QWidget *Padre)
{
    auto *etiqueta = new QLabel(Texto, Padre);
    makeBold(etiqueta);
    etiqueta->setBuddy(Campo);
    return etiqueta;
}

QLineEdit *Campo(const QString &Nombre, QWidget *Padre)
{
    auto *campo = new QLineEdit(Padre);
    campo->setObjectName(Nombre);
    campo->setMinimumHeight(21);
    return campo;
}

}  // namespace

// The base class is built before the members, so pnlMain() can already serve as their parent in
// the initialiser list.
TfrmConstancia::TfrmConstancia(Creation creation, QWidget *Owner, const QString &Resumen, const QString &Carpeta,
                               const QString &Nombre)
    : TFrmOKCancel(creation, Owner),
      nombre_(Nombre),
      lblResumen_(new QLabel(Resumen, pnlMain())),
      edAnunciante_(Campo(QStringLiteral("edAnunciante"), pnlMain())),
      edOrden_(Campo(QStringLiteral("edOrden"), pnlMain())),
      edCarpeta_(Campo(QStringLiteral("edCarpeta"), pnlMain())),
      btnCarpeta_(new QPushButton(QStringLiteral("..."), pnlMain())),
      lblDestino_(new QLabel(pnlMain()))
{
    setObjectName(QStringLiteral("frmConstancia"));
    setWindowTitle(QStringLiteral("Constancia de transmisión"));
    lblResumen_->setObjectName(QStringLiteral("lblResumen"));
    lblResumen_->setWordWrap(true);
    lblDestino_->setObjectName(QStringLiteral("lblDestino"));
    lblDestino_->setWordWrap(true);
    lblDestino_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long folder wraps over a few lines; the label keeps room for them whatever the layout first gave it.
    lblDestino_->setMinimumHeight(lblDestino_->fontMetrics().lineSpacing() * 4);
    lblDestino_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnCarpeta_->setObjectName(QStringLiteral("btnCarpeta"));
    btnCarpeta_->setFixedWidth(28);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open
    // the folder chooser.
    btnCarpeta_->setAutoDefault(false);
    // The caption "..." has no letter to carry a mnemonic, so the key is given apart from the
    // text.
    GiveAltKey(btnCarpeta_, Qt::Key_E, QStringLiteral("Elegir la carpeta de los fidelos"));
    connectAction(btnCarpeta_, &QPushButton::clicked, this, &TfrmConstancia::btnCarpetaClick);
    // Set before textChanged is connected, so this first text does not reach MuestraDestino; the
    // call at the end of the constructor fills the label.
    edCarpeta_->setText(QDir::toNativeSeparators(Carpeta));
    connect(edCarpeta_, &QLineEdit::textChanged, this, &TfrmConstancia::MuestraDestino);

    QWidget *panel = pnlMain();
    // Rows 1 and 4 are empty 12-pixel gaps, and row 8 takes the spare height so that the fields
    // stay together at the top.
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(19, 16, 19, 16);
    layout->setHorizontalSpacing(18);
    layout->setVerticalSpacing(4);
    layout->addWidget(lblResumen_, 0, 0, 1, 2);
    layout->setRowMinimumHeight(1, 12);
    layout->addWidget(Etiqueta(QStringLiteral("A&nunciante:"), edAnunciante_, panel), 2, 0);
    layout->addWidget(Etiqueta(QStringLiteral("&Orden o contrato:"), edOrden_, panel), 2, 1);
    layout->addWidget(edAnunciante_, 3, 0);
    layout->addWidget(edOrden_, 3, 1);
    layout->setRowMinimumHeight(4, 12);
    layout->addWidget(Etiqueta(QStringLiteral("Carpeta de los &fidelos:"), edCarpeta_, panel), 5, 0, 1, 2);
    auto *carpeta = new QHBoxLayout;
    carpeta->setSpacing(0);
    carpeta->addWidget(edCarpeta_, 1);
    carpeta->addWidget(btnCarpeta_);
    layout->addLayout(carpeta, 6, 0, 1, 2);
    layout->addWidget(lblDestino_, 7, 0, 1, 2);
    layout->setRowStretch(8, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    MuestraDestino();
    resize(600, 330);
}

QString TfrmConstancia::Anunciante() const { return edAnunciante_->text().trimmed(); }
QString TfrmConstancia::Orden() const { return edOrden_->text().trimmed(); }
// Text of blanks alone comes out empty, which is the case that MuestraDestino and Validate test
// for.
QString TfrmConstancia::Carpeta() const { return QDir::fromNativeSeparators(edCarpeta_->text().trimmed()); }

void TfrmConstancia::MuestraDestino()
{
    // The empty case needs its own branch because QDir takes an empty path as the current
    // directory, and the label would name a folder nobody chose. A relative folder is shown
    // resolved to its absolute path.
    lblDestino_->setText(
        Carpeta().isEmpty() ? QString()
                            : QStringLiteral("La constancia y una copia de sus fidelos se guardarán en la carpeta:\n%1")
                                  .arg(QDir::toNativeSeparators(QDir(Carpeta()).absoluteFilePath(nombre_))));
}

void TfrmConstancia::btnCarpetaClick()
{
    const QString carpeta = Prompts::handler().chooseFolder(
        QStringLiteral("Seleccione la carpeta donde están los fidelos y se guardará la constancia"), Carpeta());
    // An empty answer keeps the folder already entered. Otherwise setText also refreshes the
    // destination label through textChanged.
    if (!carpeta.isEmpty())
        edCarpeta_->setText(QDir::toNativeSeparators(carpeta));
}

QString TfrmConstancia::AcceptErrorHeading() const
{
    return QStringLiteral("No es posible escribir la constancia por las siguientes causas:");
}

// Stops at the first problem, so at most one line is added to Errors. A path that names a file
// fails the second test too. The advertiser and the order are not checked and may be empty.
bool TfrmConstancia::Validate(QStringList &Errors)
{
    if (Carpeta().isEmpty()) {
        Errors << QStringLiteral("No se ha indicado la carpeta de los fidelos");
        return false;
    }
    if (!QFileInfo(Carpeta()).isDir()) {
        Errors << QStringLiteral("No existe la carpeta ") + QDir::toNativeSeparators(Carpeta());
        return false;
    }
    return true;
}
