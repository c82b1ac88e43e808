// Compiled into every test program and benchmark: long work shows the program's shared progress window,
// as in the program, from the moment the application object exists.

#include "forms/ProgressWindowDisplay.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(InstallProgressWindow)
