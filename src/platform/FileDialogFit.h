#pragma once
// The program's own file choosers open large enough to read: at their default size on a 1024×720 screen
// the file's size, kind and date were cut ("192...KiB") and the places list showed "Equi...". The chooser
// takes most of the screen (never more than it), the name column takes the room left by the others, and
// the places list is as wide as its longest entry.

class QFileDialog;

void FitFileDialog(QFileDialog &Dialog);
