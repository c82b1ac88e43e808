#include "platform/FolderChooser.h"

#include "platform/FileDialogFit.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

class FolderDialog : public QFileDialog {
public:
    FolderDialog(QWidget *parent, const QString &caption, const QString &start) : QFileDialog(parent, caption, start)
    {
        setOption(QFileDialog::ShowDirsOnly);
        setFileMode(QFileDialog::Directory);
        FitFileDialog(*this);
        nameEdit_ = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    }

    // Enter in the name field (the field has the focus) opens the folder it names; a folder that does not
    // exist yet is created, when the user wants it, and chosen; the button, or Enter with the field empty,
    // chooses.
    void accept() override
    {
        const QString typed = Typed();
        if (!typed.isEmpty() && QFileInfo(typed).isDir() && nameEdit_->hasFocus()) {
            setDirectory(typed);
            nameEdit_->clear();
        } else if (typed.isEmpty() || Exists(typed)) {
            QFileDialog::accept();
        }
    }

private:
    // The folder the name field names, relative to the folder shown; empty when nothing is typed.
    QString Typed() const
    {
        const QString text = nameEdit_ ? nameEdit_->text().trimmed() : QString();
        if (text.isEmpty())
            return {};
        const QString path = text.startsWith(QLatin1String("~/")) ? QDir::homePath() + text.mid(1) : text;
        return QDir::cleanPath(directory().absoluteFilePath(QDir::fromNativeSeparators(path)));
    }

    // Whether Folder is a folder now: one that does not exist yet is created when the user wants it.
    bool Exists(const QString &Folder)
    {
        const QFileInfo info(Folder);
        if (info.isDir())
            return true;
        if (info.exists()) {
            Prompts::showError(QStringLiteral("\"%1\" no es una carpeta.").arg(QDir::toNativeSeparators(Folder)));
            return false;
        }
        if (Prompts::messageBox(Prompts::Icon::Question, QString(),
                                QStringLiteral("La carpeta \"%1\" no existe. ¿Desea crearla y elegirla?")
                                    .arg(QDir::toNativeSeparators(Folder)),
                                Prompts::Yes | Prompts::No)
            != Prompts::mrYes)
            return false;
        if (!QDir().mkpath(Folder)) {
            Prompts::showError(
                QStringLiteral("No se pudo crear la carpeta \"%1\".").arg(QDir::toNativeSeparators(Folder)));
            return false;
        }
        return true;
    }

    QLineEdit *nameEdit_ = nullptr;
};

}  // namespace

QString ChooseFolder(QWidget *Parent, const QString &Caption, const QString &StartFolder)
{
    FolderDialog dialog(Parent, Caption, StartFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
