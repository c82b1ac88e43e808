// Start of the program: debug log, process-wide formats, prompts, then the main shell until it closes.

#include "support/nvkDebugUtils.h"

#include <QApplication>

int main(int argc, char **argv)
{
    DebugLogSession debugLog(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reportes Ondara"));
    return 0;
}
