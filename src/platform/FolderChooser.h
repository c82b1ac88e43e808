#pragma once
// The folder chooser of a real run. Enter in its name field opens the folder typed there, a path or a name
// in the folder shown, and offers to create one that does not exist; "Seleccionar" (or Enter with the field
// empty) chooses the folder selected, typed or shown. A typed name of no folder is offered to be created
// there too, so a new folder for the clips is one step.

#include <QString>

class QWidget;

// The chosen folder, or empty when cancelled.
QString ChooseFolder(QWidget *Parent, const QString &Caption, const QString &StartFolder);
