// fidelos-cli constancia: the Constancia de transmisión of a report (its own folder with the PDF, the CSV,
// the clips and SHA256SUMS), with the clips cut first when asked, and its record of issuing.

#include "cli/ComandoCli.h"
#include "cli/ContrasenaCli.h"
#include "cli/LoteCli.h"
#include "cli/PautaCli.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"
#include "cli/VerificacionCli.h"
#include "constancia/CertificadoEstacion.h"
#include "constancia/Constancia.h"
#include "constancia/Csv.h"
#include "constancia/PaqueteAnunciante.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>

namespace {

// Checks every spot on air (the loaded report keeps each result for the Constancia); the spots not
// verified are listed on stderr, as the batch's summary lists them. False when Ctrl+C stopped the check.
bool Verifica(ReporteCli &Reporte, const QString &CarpetaSpots, EstadoSalida &Estado)
{
    // One entry for each row of the report, in the same order as RenglonesConstancia, which is
    // what lets a single index serve both lists below.
    QList<std::optional<ResultadoVerificacion>> resultados;
    const bool completo = VerificacionCli::VerificaReporte(Reporte, 30, CarpetaSpots, resultados);
    // Taken after the check and not before, so that each row's verificacion text already tells the
    // new result.
    const QList<RenglonConstancia> renglones = Reporte.Reporte().RenglonesConstancia({});
    QStringList noVerificados;
    for (int fila = 0; fila < resultados.size(); ++fila) {
        // An entry without a value is a row that was not checked, for example one the check had
        // not reached when Ctrl+C stopped it. It is neither listed nor counted as a failure.
        if (!resultados[fila])
            continue;
        // Only a check that itself failed raises the exit status. A spot that was checked and not
        // heard is listed below, but leaves the status alone. With one spot verified, one not
        // heard and one in error, two are listed and the status becomes SalidaConFallas because of
        // the last.
        if (resultados[fila]->estado == EstadoAire::Error)
            Estado = SalidaConFallas;
        if (resultados[fila]->estado != EstadoAire::Verified)
            noVerificados << QStringLiteral("  ") + Csv::FechaIso(renglones[fila].fecha) + QLatin1Char(' ')
                                 + renglones[fila].clave + QStringLiteral(": ") + renglones[fila].verificacion;
    }
    if (!noVerificados.isEmpty())
        SalidaCli::Linea(QStringLiteral("Spots no verificados al aire:\n") + noVerificados.join(QLatin1Char('\n')));
    // The list above is printed even after an interruption, and the caller decides from this value
    // whether to go on.
    return completo;
}

// What --si-existe asks for; Falla when it is absent. EArgumentoInvalido for another value.
SiExisteConstancia LeeSiExiste(const QCommandLineParser &Parser)
{
    const QString valor = Parser.value(QStringLiteral("si-existe"));
    // An option given with an empty value is treated like an absent one, so it falls to the
    // strictest rule, which never touches an existing folder.
    if (valor.isEmpty())
        return SiExisteConstancia::Falla;
    if (valor == QStringLiteral("reemplazar"))
        return SiExisteConstancia::Reemplaza;
    if (valor == QStringLiteral("conservar"))
        return SiExisteConstancia::ConservaAmbas;
    throw EArgumentoInvalido(
        QStringLiteral("--si-existe debe ser \"reemplazar\" o \"conservar\", no \"%1\".").arg(valor));
}

// The Constancia of the Estación named Estacion, written into Destino or, when it is empty, into the
// folder of --destino.
int EjecutaEstacion(const QCommandLineParser &Parser, const QString &Estacion, const QString &Destino)
{
    // The name is passed apart from the parser, because in a run over several Estaciones the
    // parser holds several names and each call must use its own.
    ReporteCli reporte(Parser, QStringLiteral("c"), Estacion);
    // lote resolves the folder once, from Destino or --destino. Everything below asks lote for it,
    // so the clips, the Constancia and the check for an existing one agree on the same place.
    const LoteCli lote(Parser, reporte, Destino);
    const std::optional<Pauta> pauta = PautaCli::Lee(Parser);
    const SiExisteConstancia siExiste = LeeSiExiste(Parser);
    // Refused before anything is cut or checked: the same Constancia is never replaced without being asked to.
    const ReporteSQL::Filtro &filtro = reporte.Origen().opciones.filtro;
    // The name is joined without a separator, so lote.Destino() must end in one. The key and both
    // dates are part of the name, so two periods of the same key do not collide.
    const QString carpeta =
        lote.Destino()
        + Constancia::NombreCarpeta(reporte.Origen().nombreEstacion, filtro.clave, filtro.desde, filtro.hasta);
    // exists() follows links and is false for one whose target is gone. The isSymLink() test
    // catches that case, so a dangling link with this name also counts as taken. With the other
    // two rules the existing folder is left for Constancia::Escribe to handle.
    if (siExiste == SiExisteConstancia::Falla && (QFileInfo::exists(carpeta) || QFileInfo(carpeta).isSymLink()))
        throw EArgumentoInvalido(QStringLiteral("Ya existe la constancia %1. Use --si-existe reemplazar para "
                                                "reemplazarla o --si-existe conservar para conservar ambas.")
                                     .arg(carpeta));
    // The certificate is opened before any work, so that a wrong password or an expired certificate stops the
    // command at once.
    const std::unique_ptr<CertificadoEstacion> certificado = ContrasenaCli::Certificado(Parser);
    // Resolved before the report is loaded, with the rest of the arguments, so a problem with
    // --spots shows up before the long work begins.
    const QString carpetaSpots = VerificacionCli::CarpetaSpots(Parser);
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    // The worst outcome so far. A step may raise it but none lowers it, so a failure early on
    // still shows in the final status.
    EstadoSalida estado = SalidaExito;
    // The option is tested first, so without --verificar the check is never called and the rows
    // keep whatever state the report gave them.
    if (Parser.isSet(QStringLiteral("verificar")) && !Verifica(reporte, carpetaSpots, estado)) {
        SalidaCli::Error(QStringLiteral("Se interrumpió la verificación; no se escribió la constancia."));
        return SalidaInterrumpida;
    }
    // The cutting comes before PreparaConstancia, which takes the clips found in the destination
    // folder. In the other order, the new clips would be left out of the document.
    if (Parser.isSet(QStringLiteral("fidelos"))) {
        const EstadoSalida cortes = lote.Corta().estado;
        // These two mean that going on makes no sense, so the command stops without writing a
        // Constancia. Clips that failed one by one do not stop it, and the document is still
        // issued.
        if (cortes == SalidaErrorDeUso || cortes == SalidaInterrumpida)
            return cortes;
        // std::max works because the enum values grow with severity: 0 for success, 1 for
        // failures. If the check left 1 and every clip was cut, the status stays 1. A new status
        // has to keep that order.
        estado = std::max(estado, cortes);
    }
    EmisionConstancia emision;
    emision.anunciante = Parser.value(QStringLiteral("anunciante")).trimmed();
    emision.orden = Parser.value(QStringLiteral("orden")).trimmed();
    emision.margenSegundos = lote.Segundos();
    // Gathers what the document will show, so it must run after the check and the cutting. The
    // folder is the same one the clips were written to.
    DatosConstancia datos = reporte.Reporte().PreparaConstancia({}, lote.Destino(), emision);
    // Uses the same reconciliation as the conciliar command, with the same meaning of the flag, so
    // both give the same figures for the same order. Without --pauta the field keeps its default.
    if (pauta)
        datos.pauta = PautaCli::Concilia(*pauta, reporte, Parser.isSet(QStringLiteral("verificar")));
    // Interrumpido is passed as a function so that the writing can ask it while it works. The
    // certificate is lent as a plain pointer and still belongs to this method, and a null one
    // gives an unsigned Constancia. No value comes back when the writing was cancelled.
    const std::optional<ConstanciaEscrita> escrita =
        Constancia::Escribe(datos, lote.Destino(), siExiste, SalidaCli::Interrumpido, certificado.get());
    if (!escrita) {
        SalidaCli::Error(QStringLiteral("Se canceló la constancia; la carpeta destino queda como estaba."));
        return SalidaInterrumpida;
    }
    // By now the Constancia is in its place, so a problem in recording it does not undo it. Each
    // one is reported and the status rises to at least SalidaConFallas.
    for (const QString &problema : RegistraConstancia(reporte.Estacion(), datos, *escrita)) {
        SalidaCli::Error(problema);
        estado = std::max(estado, SalidaConFallas);
    }
    // The count fills %1 first. The five texts then fill %2 to %6 in a single arg() call, so a
    // path that contains something like "%5" is not taken for a marker.
    QString texto = QStringLiteral(
                        "Constancia de %1 transmisiones guardada en:\n%2\n%3\n%4\n%5\n"
                        "Huella del paquete (SHA-256 de SHA256SUMS): %6\n")
                        .arg(datos.renglones.size())
                        .arg(escrita->carpeta, escrita->pdf, escrita->csv, escrita->sumas, escrita->huella);
    if (certificado)
        texto += QStringLiteral("Firmada por %1 (firma del PDF y SHA256SUMS.p7s).\n").arg(certificado->Titular());
    // The package starts from escrita->carpeta and not from the name worked out earlier. When both
    // are kept, the new folder has another name, such as one ending in "(2)", and the package must
    // hold that one. It also has to follow the writing, since it packs the finished folder.
    if (Parser.isSet(QStringLiteral("paquete"))) {
        const QString paquete = PaqueteAnunciante::NombrePorOmision(escrita->carpeta);
        PaqueteAnunciante::Escribe(escrita->carpeta, paquete);
        texto += QStringLiteral("Paquete para el anunciante: %1\n").arg(paquete);
    }
    SalidaCli::Resultado(texto);
    return estado;
}

// The run for a single Estación. The empty Destino makes the result go to the folder of --destino.
int Ejecuta(const QCommandLineParser &Parser)
{
    return EjecutaEstacion(Parser, Parser.value(QStringLiteral("estacion")), QString());
}

}  // namespace

// Registers both forms of the command: ejecuta for one Estación and porEstacion for several. Both
// end in EjecutaEstacion, so a change there affects the two.
ComandoCli ComandoConstancia()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("constancia");
    comando.uso = QStringLiteral(
        "--estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD [--clave CLAVE] [--tipos c,o,l] "
        "--destino CARPETA [--segundos N] [--existentes omitir|reemplazar|numerar] [--fidelos] [--verificar [--spots "
        "CARPETA]] [--pauta ARCHIVO] [--anunciante NOMBRE] [--orden NUMERO] [--si-existe reemplazar|conservar] "
        "[--paquete] "
        "[--contrasena-archivo ARCHIVO]\n"
        "       fidelos-cli constancia (--todas | --estacion NOMBRE --estacion NOMBRE ...) --salida CARPETA "
        "--desde AAAA-MM-DD --hasta AAAA-MM-DD ...");
    comando.descripcion = QStringLiteral(
        "Escribe la constancia de transmisión del reporte en una carpeta propia dentro de la carpeta destino, "
        "llamada Constancia_ESTACION_CLAVE_DESDE_HASTA (\"todas\" sin --clave). Contiene: un PDF tamaño carta "
        "horizontal con la identidad de la Estación, el anunciante y la orden, cada transmisión en un renglón con "
        "el estado de su verificación al aire, su fidelo, la entrada y salida de éste y su huella SHA-256, las "
        "transmisiones no confirmadas en \"Observaciones\", los totales y el bloque de firma y sello; la misma "
        "tabla en CSV; una copia de cada fidelo en fidelos/; y SHA256SUMS, que \"sha256sum -c SHA256SUMS\" revisa "
        "y cuya propia huella se imprime al pie de cada página del PDF. La carpeta aparece completa al final: si "
        "algo falla o se interrumpe, la carpeta destino queda como estaba. Si la constancia ya existe, hace falta "
        "--si-existe: reemplazar (la nueva ocupa su lugar) o conservar (la nueva se guarda como \"... (2)\"). Cada "
        "constancia emitida se anota en el diario local y en la bitácora de actividad del servidor de la "
        "Estación. Con --fidelos genera antes los fidelos en la carpeta destino (uno cuyo archivo ya existe se "
        "trata según --existentes: por omisión se conserva el que estaba); sin él, la constancia incluye los "
        "fidelos que ya estén en ella. Con --verificar revisa antes al aire cada spot (su audio se toma de la "
        "biblioteca de spots, del archivo registrado en la carpeta de audios de la Estación o de --spots; no se "
        "pregunta nada) y la constancia muestra el estado de cada uno; los spots no verificados se listan en la "
        "salida de errores, y una clave sin audio de referencia no detiene la constancia. Con --pauta la constancia "
        "añade la sección "
        "\"Cumplimiento de la pauta\", con las cifras de \"fidelos-cli conciliar\". Si la configuración nombra el "
        "certificado de la estación ([FIRMA] Certificado), el PDF lleva una firma PDF y SHA256SUMS.p7s firma el "
        "manifiesto (\"fidelos-cli comprobar\" los revisa); la contraseña de su llave se lee de "
        "--contrasena-archivo o de la variable FIDELOS_CONTRASENA_CERTIFICADO. Con --paquete escribe además, junto "
        "a la carpeta, el paquete para el anunciante: un .zip con la constancia, los fidelos y una página "
        "index.html que los reproduce.");
    // EjecutaEstacion builds a ReporteCli and a LoteCli from the same parser, so the options of
    // both are needed. The default "c" must match the one given to ReporteCli there.
    comando.opciones = ReporteCli::Opciones(QStringLiteral("c")) + LoteCli::Opciones();
    comando.opciones.append(
        {QStringLiteral("fidelos"), QStringLiteral("Genera antes los fidelos de todos los renglones.")});
    comando.opciones.append(
        {QStringLiteral("verificar"), QStringLiteral("Verifica al aire cada spot antes de escribir la constancia.")});
    comando.opciones.append(VerificacionCli::OpcionSpots());
    comando.opciones.append(PautaCli::Opcion());
    comando.opciones.append({QStringLiteral("anunciante"), QStringLiteral("Anunciante a quien se emite la constancia."),
                             QStringLiteral("NOMBRE")});
    comando.opciones.append({QStringLiteral("orden"), QStringLiteral("Número de orden o contrato del anunciante."),
                             QStringLiteral("NUMERO")});
    comando.opciones.append(
        {QStringLiteral("si-existe"),
         QStringLiteral("Qué hacer si la constancia ya existe en la carpeta destino: reemplazar o conservar (ambas). "
                        "Sin esta opción, una constancia existente no se toca."),
         QStringLiteral("REGLA")});
    comando.opciones.append(
        {QStringLiteral("paquete"), QStringLiteral("Escribe además el paquete para el anunciante (.zip).")});
    comando.opciones.append(ContrasenaCli::Opcion());
    comando.pinta = true;  // the PDF
    comando.ejecuta = Ejecuta;
    // With several Estaciones, each Constancia goes into its own folder of --salida.
    ComandoCli::PorEstacion porEstacion;
    porEstacion.ejecuta = EjecutaEstacion;
    // The empty ending says that the result is a folder, so Destino reaches LoteCli as the folder
    // to fill and not as a file name.
    porEstacion.extensionDe = [](const QCommandLineParser &) { return QString(); };
    // Only these options may travel from a plan to its units. porDia and porMes keep their false
    // defaults, so a plan makes one unit per Estación, with its range in --desde and --hasta, and
    // a month gives one Constancia and not one per day.
    porEstacion.opcionesPermitidas = {QStringLiteral("clave"), QStringLiteral("tipos"), QStringLiteral("verificar")};
    comando.porEstacion = porEstacion;
    return comando;
}
