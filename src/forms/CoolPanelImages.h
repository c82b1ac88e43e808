#pragma once
// The sixteen small frame images of the rounded panel, looked up by their resource names: "BORDER N",
// "BORDER S", "BORDER E", "BORDER W", "BORDER NE", "BORDER NW", "BORDER SE", "BORDER SW" (raised look) and
// the same eight with "HOLE" (lowered look). Corners are 16 x 16, north and south 1 x 16, east and west
// 16 x 1, all with 256-colour palettes. The interior colour, at (15, 15) of the north-west image, is
// RGB 210, 210, 210 for the raised look and RGB 126, 147, 170 for the lowered one.

#include <QImage>
#include <QString>

// The image of that name; a null image for an unknown name.
QImage CoolPanelImage(const QString &ResourceName);
