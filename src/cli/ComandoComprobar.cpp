// fidelos-cli comprobar: the check of a Constancia's folder (or of the unzipped advertiser's package)
// against its manifest, the manifest's signature and the PDF's signature.

#include "cli/ComandoCli.h"
#include "cli/SalidaCli.h"
#include "constancia/ComprobacionPaquete.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Shared by the registration and the lookup, so that both use the same option name.
const QString kAutoridades = QStringLiteral("autoridades");

// Checks the arguments, runs the comparison and prints its findings as one text. Wrong paths throw
// and end with status 2, which keeps them apart from a package that was checked and refused, with
// status 1.
int Ejecuta(const QCommandLineParser &Parser)
{
    // The first positional argument is the command's own name, so "comprobar CARPETA" gives a list
    // of 2 and the folder is at index 1.
    if (Parser.positionalArguments().size() < 2)
        throw EArgumentoInvalido(QStringLiteral("Falta la carpeta de la constancia: fidelos-cli comprobar CARPETA."));
    const QString carpeta = Parser.positionalArguments().at(1);
    // isDir() is false both for a path that does not exist and for one that names a file, such as
    // a package still zipped.
    if (!QFileInfo(carpeta).isDir())
        throw EArgumentoInvalido(QStringLiteral("No existe la carpeta %1.").arg(carpeta));
    const QString autoridades = Parser.value(kAutoridades);
    // An empty value is let through because it selects the system's authorities. Only a path that
    // was really given has to be a file.
    if (!autoridades.isEmpty() && !QFileInfo(autoridades).isFile())
        throw EArgumentoInvalido(QStringLiteral("No existe el archivo de autoridades %1.").arg(autoridades));

    const ResultadoComprobacion resultado = ComprobacionPaquete::Comprueba(carpeta, autoridades);
    QString texto = QStringLiteral("Carpeta: %1\n").arg(QFileInfo(carpeta).absoluteFilePath());
    texto += QStringLiteral("Firmante: %1\n")
                 .arg(resultado.firmante.isEmpty() ? QStringLiteral("(sin firma)") : resultado.firmante);
    // The quotes make UTC literal text in the format: toString() converts nothing, so fecha must
    // already hold UTC time. The line is left out when there is no valid date.
    if (resultado.fecha.isValid())
        texto += QStringLiteral("Fecha de la firma: %1\n")
                     .arg(resultado.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss 'UTC'")));
    if (!resultado.huella.isEmpty())
        texto += QStringLiteral("Huella del paquete: %1\n").arg(resultado.huella);
    texto += QStringLiteral("Archivos revisados: %1\n").arg(resultado.archivos);
    for (const QString &falla : resultado.fallas)
        texto += QStringLiteral("  FALLA: %1\n").arg(falla);
    for (const QString &aviso : resultado.avisos)
        texto += QStringLiteral("  Aviso: %1\n").arg(aviso);
    // The verdict comes from valido alone and is not worked out from the two lists above. Code
    // that adds a failure must therefore clear valido too, or the text would show a FALLA under a
    // valid verdict.
    texto += resultado.valido ? QStringLiteral("Veredicto: VÁLIDO. Los archivos son los que se firmaron.\n")
                              : QStringLiteral(
                                  "Veredicto: NO VÁLIDO. El paquete está alterado, incompleto o su firma no se "
                                  "puede aceptar.\n");
    SalidaCli::Resultado(texto);
    return resultado.valido ? SalidaExito : SalidaConFallas;
}

}  // namespace

// Registers the command. It needs none of the report's options, because it works on a folder and
// not on an Estación's log.
ComandoCli ComandoComprobar()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("comprobar");
    comando.uso = QStringLiteral("CARPETA [--autoridades ARCHIVO]");
    comando.descripcion = QStringLiteral(
        "Comprueba una constancia firmada: cada archivo de su carpeta (o del paquete para el anunciante ya "
        "descomprimido) contra SHA256SUMS, la firma SHA256SUMS.p7s del manifiesto, la firma del PDF y el "
        "certificado del firmante. Muestra el firmante, la fecha de la firma y el veredicto. Estado de salida: 0 "
        "válido; 1 alterado, sin firma o con una firma que no se acepta; 2 argumentos inválidos.");
    comando.opciones.append({kAutoridades,
                             QStringLiteral("Archivo PEM con los certificados de las autoridades en que se confía (por "
                                            "omisión, las del sistema)."),
                             QStringLiteral("ARCHIVO")});
    // This is only the upper limit, which the dispatcher applies. Ejecuta refuses the missing
    // folder itself.
    comando.argumentos = 1;
    comando.ejecuta = Ejecuta;
    return comando;
}
