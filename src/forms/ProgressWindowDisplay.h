#pragma once
// The program's progress display: the one shared progress window (TNvkfrmProgress), created by the first
// level and freed with it, the focus given back to where it was. It lets pending window messages through
// as the work steps, so windows repaint and "Cancelar" reacts during long work.

#include "core/NvkProgress.h"

// Installs the shared progress window as the display of the six progress functions.
void InstallProgressWindow();
