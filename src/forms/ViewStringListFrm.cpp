/*
 * Builds a modal text viewer and saves its contents to a file. Muestra creates the form, fills it
 * through SetContent and returns what exec gives. The button and the memo's popup menu share one
 * action, so both end in actGuardarExecute, which reads the lines back from the memo and not from
 * the text first passed in.
 */
#include "forms/ViewStringListFrm.h"

#include "core/ActionHandler.h"
#include "forms/ActionButton.h"
#include "forms/BoldFont.h"
#include "forms/CoolPanel.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

TFrmViewStringList::TFrmViewStringList(Creation creation, QWidget *Owner)
    : TFrmOKCancel(creation, Owner),
      lblPrompt_(new QLabel(pnlMain())),
      memStrings_(new QPlainTextEdit(pnlMain())),
      btnGuardar_(new QPushButton(pnlMain())),
      actGuardar_(new QAction(QStringLiteral("&Guardar"), this))
{
    setObjectName(QStringLiteral("FrmViewStringList"));
    lblPrompt_->setObjectName(QStringLiteral("lblPrompt"));
    makeBold(lblPrompt_);
    lblPrompt_->setWordWrap(true);

    memStrings_->setObjectName(QStringLiteral("memStrings"));
    memStrings_->setReadOnly(true);
    memStrings_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memStrings_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memStrings_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo's popup menu holds only "Guardar".
    memStrings_->setContextMenuPolicy(Qt::ActionsContextMenu);
    memStrings_->addAction(actGuardar_);

    actGuardar_->setObjectName(QStringLiteral("actGuardar"));
    connectAction(actGuardar_, &QAction::triggered, this, &TFrmViewStringList::actGuardarExecute);
    btnGuardar_->setObjectName(QStringLiteral("btnGuardar"));
    // Push buttons in a dialog are auto-default, so Enter could press this one; turning that off
    // keeps Enter from starting a save.
    btnGuardar_->setAutoDefault(false);
    LinkButtonToAction(btnGuardar_, actGuardar_);

    auto *layout = new QGridLayout(pnlMain());
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(6);
    layout->addWidget(lblPrompt_, 0, 0, Qt::AlignBottom);
    layout->addWidget(btnGuardar_, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(memStrings_, 1, 0, 1, 2);
    // Extra width goes to the heading's column and extra height to the memo's row, so the button
    // keeps its size.
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(1, 1);

    // Wide and tall enough to read a list of errors with file paths without scrolling at once.
    resize(720, 460);
}

void TFrmViewStringList::SetContent(const QString &Titulo, const QString &Encabezado, bool ConCancelar,
                                    const QString &Texto)
{
    setWindowTitle(Titulo);
    lblPrompt_->setText(Encabezado);
    QString lines = Texto;
    // The memo works with "\n" alone; actGuardarExecute splits on it and puts "\r\n" back when
    // saving.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memStrings_->setPlainText(lines);
    actCancel()->setVisible(ConCancelar);
}

int TFrmViewStringList::Muestra(const QString &Titulo, const QString &Encabezado, bool ConCancelar,
                                const QString &Texto)
{
    const auto form = Create<TFrmViewStringList>(nullptr);
    form->SetContent(Titulo, Encabezado, ConCancelar, Texto);
    return form->exec();
}

void TFrmViewStringList::actGuardarExecute()
{
    const QString fileName = Prompts::handler().chooseSaveFile(QStringLiteral("Guardar en archivo.."), QString(),
                                                               QStringLiteral("*.txt"), QStringLiteral(".txt"));
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    // Every line of the memo followed by a line break, as UTF-8.
    QStringList lines = memStrings_->toPlainText().split(QLatin1Char('\n'));
    // split gives at least one element, so constLast is valid. "a\nb\n" splits into "a", "b" and
    // ""; dropping the last avoids an extra blank line, and the file gets "a\r\nb\r\n". An empty
    // memo leaves no lines and gives an empty file.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // leaves an existing file intact. The first step that fails skips the rest.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        Prompts::showError(QStringLiteral("No fue posible guardar el archivo ") + fileName + QStringLiteral("\r\n")
                           + file.errorString());
}
