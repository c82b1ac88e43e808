// Start of the program: how it takes memory, process-wide formats, the debug log, the prompts of a real
// run, then the main shell until it closes.

#include "core/FormatSettings.h"
#include "core/GeneralErrorHandler.h"
#include "core/MemoryPolicy.h"
#include "core/nvkDebugUtils.h"
#include "forms/ProgressWindowDisplay.h"
#include "forms/WindowPrompts.h"
#include "platform/QtSpanish.h"
#include "shell/FidelosMainFrm.h"
#include "support/DebugFrm.h"

#include <QIcon>

int main(int argc, char **argv)
{
    QtSpanish::UseSpanishDates();
    MemoryPolicy::Install();
    FormatSettings::Install();
    FidelosApplication app(argc, argv);
    FidelosApplication::setApplicationName(QStringLiteral("Reportes Ondara"));
    // The desktop ties the windows to the menu entry fidelos.desktop; the icon is the installed one.
    FidelosApplication::setDesktopFileName(QStringLiteral("fidelos"));
    FidelosApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("fidelos")));
    QtSpanish::Install(app);
    // Opened after the application object, which knows the executable's folder, and closed after the
    // last window.
    DebugLogSession debugLog(argc, argv);
    Prompts::install(std::make_unique<WindowPrompts>());
    InstallProgressWindow();
    RegistraHerramientasDesarrollador();

    TFrmFidelosMain mainForm;
    mainForm.show();
    return FidelosApplication::exec();
}
