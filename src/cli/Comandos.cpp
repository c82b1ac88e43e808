/*
 * Turns a command line into one run of one command and an exit status. EjecutaCli finds the
 * command's name before any option is parsed, looks it up in the list built by Comandos(), and
 * only then fills a parser with the common options plus those of that command. Help and usage
 * errors return before prompts, progress, the Ctrl+C handler and the configuration folder are set
 * up. After that the command runs either once or through CorridaEstaciones, and exceptions that
 * escape it become a message and a status. The help texts are built from the same option lists
 * that the parser receives.
 */
#include "cli/Comandos.h"

#include "cli/ComandoCli.h"
#include "cli/CorridaEstaciones.h"
#include "cli/ProgresoTerminal.h"
#include "cli/PromptsTerminal.h"
#include "cli/SalidaCli.h"
#include "db/EsperaServidor.h"
#include "platform/AppContext.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include <unistd.h>

// Every command of fidelos-cli. To add one, write src/cli/ComandoNombre.cpp holding a function
// `ComandoCli ComandoNombre()` that gives its name, help text, options and the function it runs (see
// ComandoReporte.cpp), and add `X(ComandoNombre)` to this list. That is all: the help, --config, --silencio,
// the progress on stderr, Ctrl+C, error messages and exit status are the dispatcher's.
#define FIDELOS_COMANDOS(X) \
    X(ComandoReporte)       \
    X(ComandoFidelos)       \
    X(ComandoConstancia)    \
    X(ComandoVerificacion)  \
    X(ComandoConciliacion)  \
    X(ComandoComprobar)     \
    X(ComandoArchivo)       \
    X(ComandoPlan)          \
    X(ComandoEjecutar)      \
    X(ComandoUnir)          \
    X(ComandoBiblioteca)

// The list is expanded twice: here into one prototype per command, and in Comandos() into one call
// per command. A name listed without its function defined elsewhere compiles but fails to link.
#define FIDELOS_DECLARA_COMANDO(Nombre) ComandoCli Nombre();
FIDELOS_COMANDOS(FIDELOS_DECLARA_COMANDO)
#undef FIDELOS_DECLARA_COMANDO

namespace {

// Builds the whole list anew on each call, in the order of FIDELOS_COMANDOS, which is also the
// order the general help shows.
QList<ComandoCli> Comandos()
{
#define FIDELOS_LISTA_COMANDO(Nombre) Nombre(),
    return {FIDELOS_COMANDOS(FIDELOS_LISTA_COMANDO)};
#undef FIDELOS_LISTA_COMANDO
}

const QCommandLineOption &OpcionConfig()
{
    static const QCommandLineOption opcion(
        QStringLiteral("config"),
        QStringLiteral("Carpeta que contiene Config.db y fidelos.ini (por omisión, la del programa: "
                       "~/.config/fidelos si está instalado; si no, la carpeta del programa)."),
        QStringLiteral("CARPETA"));
    return opcion;
}

const QCommandLineOption &OpcionSilencio()
{
    static const QCommandLineOption opcion(QStringLiteral("silencio"),
                                           QStringLiteral("No muestra el avance en la salida de errores."));
    return opcion;
}

const QCommandLineOption &OpcionAyuda()
{
    // An ordinary option rather than the parser's built-in help, so EjecutaCli decides when to
    // show it and the text stays in Spanish.
    static const QCommandLineOption opcion({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ayuda")},
                                           QStringLiteral("Muestra esta ayuda."));
    return opcion;
}

const QString TextoSalida = QStringLiteral(
    "Estado de salida: 0 todo hecho; 1 hecho, con elementos fallidos (cada uno en la salida de errores); "
    "2 argumentos o configuración inválidos (no se hizo nada); 130 interrumpido con Ctrl+C.");

// Breaks Texto into lines of at most Ancho characters, each indented by Sangria blanks after the first.
QString Parrafo(const QString &Texto, int Sangria, int Ancho = 100)
{
    QString resultado;
    int columna = Sangria;
    for (const QString &palabra : Texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The first word of a line never breaks, so a word longer than the width stands whole on
        // its own line. With Ancho 100 and columna 95, a word of 4 letters still fits (95 + 1 + 4
        // = 100), while one of 5 moves to the next line.
        if (columna > Sangria && columna + 1 + palabra.size() > Ancho) {
            resultado += QLatin1Char('\n') + QString(Sangria, QLatin1Char(' '));
            columna = Sangria;
        } else if (columna > Sangria) {
            resultado += QLatin1Char(' ');
            ++columna;
        }
        resultado += palabra;
        columna += int(palabra.size());
    }
    return resultado;
}

QString ListaOpciones(const QList<QCommandLineOption> &Opciones)
{
    QString texto;
    for (const QCommandLineOption &opcion : Opciones) {
        QStringList nombres;
        for (const QString &nombre : opcion.names())
            nombres << (nombre.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nombre;
        QString cabeza = QStringLiteral("  ") + nombres.join(QStringLiteral(", "));
        if (!opcion.valueName().isEmpty())
            cabeza += QLatin1Char(' ') + opcion.valueName();
        // leftJustified pads but does not cut. "  --config CARPETA" has 18 characters and gets 12
        // blanks; a head of 30 or more would touch its description, so the description then starts
        // on the next line, at the same column 30.
        texto += cabeza.leftJustified(30)
                 + (cabeza.size() >= 30 ? QStringLiteral("\n") + QString(30, QLatin1Char(' ')) : QString())
                 + Parrafo(opcion.description(), 30) + QLatin1Char('\n');
    }
    return texto;
}

QList<QCommandLineOption> OpcionesComunes() { return {OpcionConfig(), OpcionSilencio(), OpcionAyuda()}; }

// The command's own options, and those of the run over several Estaciones when it is registered for it.
QList<QCommandLineOption> OpcionesDe(const ComandoCli &Comando)
{
    // Both the parser and the command's help take their options from here, so an option cannot be
    // accepted without being listed.
    return Comando.porEstacion ? Comando.opciones + CorridaEstaciones::Opciones() : Comando.opciones;
}

QString AyudaGeneral()
{
    QString texto = QStringLiteral("Uso: fidelos-cli [--config CARPETA] COMANDO [opciones]\n\n")
                    + Parrafo(QStringLiteral("Reportes de lo transmitido, fidelos y constancias de transmisión sin "
                                             "ventanas, para trabajos programados. Usa el Config.db y el archivo INI "
                                             "del programa."),
                              0)
                    + QStringLiteral("\n\nComandos:\n");
    // Only the first sentence of each description is shown, cut at its first period wherever that
    // falls: a description that opens with "Lee Config.db" would appear as "Lee Config.". Keep
    // periods out of the first sentence.
    for (const ComandoCli &comando : Comandos())
        texto += (QStringLiteral("  ") + comando.nombre).leftJustified(16)
                 + Parrafo(comando.descripcion.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.'), 16)
                 + QLatin1Char('\n');
    texto += QStringLiteral("\nOpciones comunes:\n") + ListaOpciones(OpcionesComunes())
             + QStringLiteral("\n\"fidelos-cli COMANDO --help\" muestra las opciones de cada comando.\n")
             + Parrafo(TextoSalida, 0) + QLatin1Char('\n');
    return texto;
}

QString AyudaComando(const ComandoCli &Comando)
{
    return QStringLiteral("Uso: fidelos-cli ") + Comando.nombre + QLatin1Char(' ') + Comando.uso
           + QStringLiteral("\n\n") + Parrafo(Comando.descripcion, 0) + QStringLiteral("\n\nOpciones:\n")
           + ListaOpciones(OpcionesDe(Comando)) + QStringLiteral("\nOpciones comunes:\n")
           + ListaOpciones(OpcionesComunes()) + QLatin1Char('\n') + Parrafo(TextoSalida, 0) + QLatin1Char('\n');
}

// The command's name: the first argument that is neither an option nor the value of --config.
QString NombreComando(const QStringList &Argumentos)
{
    for (int i = 1; i < Argumentos.size(); ++i) {
        const QString &argumento = Argumentos[i];
        // The folder is a separate argument here and would otherwise be taken for the command: in
        // "fidelos-cli --config /x reporte" the index jumps from 1 to 3. The form --config=/x is
        // one argument and is skipped below for its dash. A new common option that takes a value
        // needs the same treatment.
        if (argumento == QLatin1String("--config") || argumento == QLatin1String("-config")) {
            ++i;
            continue;
        }
        if (!argumento.startsWith(QLatin1Char('-')))
            return argumento;
    }
    return QString();
}

// QCommandLineParser explains in English; the program speaks Spanish.
QString ErrorDeAnalisis(const QCommandLineParser &Parser)
{
    // Unknown options are asked for by name, which avoids reading the English text; only the first
    // one is reported.
    if (!Parser.unknownOptionNames().isEmpty()) {
        const QString nombre = Parser.unknownOptionNames().constFirst();
        return QStringLiteral("Opción desconocida: %1%2.")
            .arg(nombre.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), nombre);
    }
    const QString ingles = Parser.errorText();
    // The other errors are recognised by the opening words of Qt's message, with the option taken
    // from between its quotes. A message worded otherwise is returned as it came.
    const QRegularExpressionMatch opcion = QRegularExpression(QStringLiteral("'([^']*)'")).match(ingles);
    if (ingles.startsWith(QLatin1String("Missing value after")))
        return QStringLiteral("Falta el valor de la opción %1.").arg(opcion.captured(1));
    // Here Qt quotes the whole argument, so "--silencio=1" is cut at the equals sign to leave
    // "--silencio".
    if (ingles.startsWith(QLatin1String("Unexpected value after")))
        return QStringLiteral("La opción %1 no lleva valor.").arg(opcion.captured(1).section(QLatin1Char('='), 0, 0));
    return ingles;
}

// Puts the configuration folder in place: Config.db and the program's INI file (fidelos.ini) are read
// from the folder of --config, otherwise from where the program keeps them. The cutting tool stays the one
// of this executable's own folder or installation.
void UsaCarpetaDeConfiguracion(const QCommandLineParser &Parser)
{
    // Set before the early return, because it is needed with or without --config: this executable
    // has another name, but it shares the program's configuration.
    AppContext::setExeBaseName(QStringLiteral("fidelos"));
    if (!Parser.isSet(OpcionConfig()))
        return;
    const QString carpeta = Parser.value(OpcionConfig());
    if (!QFileInfo(carpeta).isDir())
        throw EArgumentoInvalido(QStringLiteral("No existe la carpeta de configuración %1").arg(carpeta));
    // Made absolute so that the folder stays the same if the working directory changes later.
    AppContext::setConfigDir(QFileInfo(carpeta).absoluteFilePath());
}

}  // namespace

// Calls every command's function to build the list, so those functions must not need an
// application object to exist. Options are not parsed here; only the name counts.
bool ComandoPinta(const QStringList &Argumentos)
{
    const QString nombre = NombreComando(Argumentos);
    const QList<ComandoCli> comandos = Comandos();
    return std::any_of(comandos.cbegin(), comandos.cend(),
                       [&](const ComandoCli &c) { return c.nombre == nombre && c.pinta; });
}

// The match is exact, including case. The command is returned as a copy, since the list it was
// found in is a temporary.
std::optional<ComandoCli> BuscaComando(const QString &Nombre)
{
    for (const ComandoCli &comando : Comandos()) {
        if (comando.nombre == Nombre)
            return comando;
    }
    return std::nullopt;
}

QString AnalizaOpciones(QCommandLineParser &Parser, const ComandoCli &Comando, const QStringList &Argumentos)
{
    // The command's name is itself a positional argument, so the options written after it must
    // still be read as options.
    Parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    Parser.addOptions(OpcionesComunes());
    // QCommandLineParser refuses an option whose name is already registered, so a command must not
    // reuse a name of the common options, nor "todas" or "salida" when it runs over several
    // Estaciones.
    Parser.addOptions(OpcionesDe(Comando));
    // parse() only reports failure, whereas process() would print Qt's own message and end the
    // program.
    if (!Parser.parse(Argumentos))
        return ErrorDeAnalisis(Parser) + QStringLiteral(" \"fidelos-cli ") + Comando.nombre
               + QStringLiteral(" --help\" muestra las opciones.");
    return QString();
}

int EjecutaCli(const QStringList &Argumentos)
{
    const QString nombre = NombreComando(Argumentos);
    if (nombre.isEmpty()) {
        // No parser exists without a command, so the help names are looked for as exact arguments.
        const bool pideAyuda = Argumentos.contains(QLatin1String("-h")) || Argumentos.contains(QLatin1String("--help"))
                               || Argumentos.contains(QLatin1String("--ayuda"));
        if (pideAyuda) {
            SalidaCli::Resultado(AyudaGeneral());
            return SalidaExito;
        }
        SalidaCli::Error(QStringLiteral("Falta el comando."));
        SalidaCli::Linea(AyudaGeneral());
        return SalidaErrorDeUso;
    }
    const std::optional<ComandoCli> comando = BuscaComando(nombre);
    if (!comando) {
        SalidaCli::Error(
            QStringLiteral("Comando desconocido: \"%1\". \"fidelos-cli --help\" muestra los comandos.").arg(nombre));
        return SalidaErrorDeUso;
    }

    QCommandLineParser parser;
    const QString invalido = AnalizaOpciones(parser, *comando, Argumentos);
    if (!invalido.isEmpty()) {
        SalidaCli::Error(invalido);
        return SalidaErrorDeUso;
    }
    // Checked after parsing but before anything else, so help needs neither the command's required
    // options nor a usable configuration folder. An unknown option on the same line is still an
    // error.
    if (parser.isSet(OpcionAyuda())) {
        SalidaCli::Resultado(AyudaComando(*comando));
        return SalidaExito;
    }
    // The first positional argument is the command's name, hence the 1. With argumentos equal to
    // 1, "comando a b" gives three, more than 2, and the message names the one at index 2, "b".
    if (parser.positionalArguments().size() > 1 + comando->argumentos) {
        SalidaCli::Error(
            QStringLiteral("Argumento de más: \"%1\".").arg(parser.positionalArguments().at(1 + comando->argumentos)));
        return SalidaErrorDeUso;
    }

    Prompts::install(std::make_unique<PromptsTerminal>());
    InstallProgressDisplay(
        std::make_unique<ProgresoTerminal>(parser.isSet(OpcionSilencio()), ::isatty(STDERR_FILENO) != 0));
    SalidaCli::InstalaInterrupcion();
    try {
        UsaCarpetaDeConfiguracion(parser);
        // Varias is asked only for commands with porEstacion, because only their parser knows
        // --todas and --salida.
        if (comando->porEstacion && CorridaEstaciones::Varias(parser))
            return CorridaEstaciones::Ejecuta(parser, *comando->porEstacion);
        return comando->ejecuta(parser);
    } catch (const EArgumentoInvalido &error) {
        SalidaCli::Error(error.message());
    } catch (const EEsperaCancelada &error) {  // Ctrl+C while the server kept the command waiting
        SalidaCli::Error(error.message());
        return SalidaInterrumpida;
    } catch (const Exception &error) {
        SalidaCli::Error(error.describe());
    } catch (const std::exception &error) {
        SalidaCli::Error(QString::fromUtf8(error.what()));
    }
    // Every handler above except the one for a cancelled wait ends here with status 2.
    return SalidaErrorDeUso;
}
