#pragma once
// Turning a whole form read-only. User-interface thread only.

class QWidget;

// Makes every editor of form read-only: text, number and date editors get read-only, grids stop editing,
// combo boxes and plain push buttons are disabled.
void SoloLectura(QWidget *form);
