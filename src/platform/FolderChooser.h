#pragma once
// The folder chooser of a real run. Enter in its name field opens the folder typed there, a path or a name
// in the folder shown; a folder that does not exist is offered to be created and is then the one chosen, so
// a new folder for the clips is one step; "Seleccionar", or Enter with the field empty, chooses the folder
// selected or shown.

#include <QString>

class QWidget;

// The chosen folder, or empty when cancelled.
QString ChooseFolder(QWidget *Parent, const QString &Caption, const QString &StartFolder);
