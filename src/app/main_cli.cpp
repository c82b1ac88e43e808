// Start of fidelos-cli: the program's commands for unattended work, without windows or a display.
//
//   fidelos-cli verify ...    (see cli/VerifyCommand.h)
//
// Exit status 2 with a message on stderr for an unknown command or bad arguments.

#include "cli/VerifyCommand.h"
#include "core/FormatSettings.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    FormatSettings::Install();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty() && arguments.first() == QLatin1String(VerifyCommand::kName))
        return VerifyCommand::Run(arguments.mid(1), out, err);
    err << "Uso: fidelos-cli verify --recordings ROOT --reference SPOT_FILE --at \"YYYY-MM-DD HH:MM:SS[.zzz]\" "
           "--duration SECONDS [--window SECONDS] [--json]"
        << Qt::endl;
    return 2;
}
