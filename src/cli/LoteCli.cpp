/*
 * Cuts the clips of a loaded report without asking anything. The constructor turns the options
 * into a margin, a rule for existing files and a writable folder, throwing before any clip is
 * touched if one of them is wrong. Corta then builds the batch, has it checked, cuts it and
 * derives the exit status from what happened to each clip. Problems go out through
 * SalidaCli::Error and the summary through SalidaCli::Resultado.
 */
#include "cli/LoteCli.h"

#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"
#include "core/Settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {

// The copy is needed because replace() works in place. It brings messages with Windows line ends
// to the plain "\n" used in the rest of the output.
QString SinCRLF(const QString &Texto) { return QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace

// "omitir" is declared as the default value of --existentes, so the constructor reads that word
// when the option is absent and needs no separate case for it.
QList<QCommandLineOption> LoteCli::Opciones()
{
    return {
        {QStringLiteral("destino"), QStringLiteral("Carpeta donde se guardan los archivos (se crea si no existe)."),
         QStringLiteral("CARPETA")},
        {QStringLiteral("segundos"),
         QStringLiteral("Segundos a incluir antes y después de cada fidelo (por omisión, los de fidelos.ini)."),
         QStringLiteral("N")},
        {QStringLiteral("existentes"),
         QStringLiteral("Qué hacer con un fidelo cuyo archivo ya existe en la carpeta destino: omitir (por omisión: "
                        "se conserva el archivo y el fidelo no se genera), reemplazar (el archivo se reemplaza) o "
                        "numerar (se conservan ambos: el nuevo se guarda como \"NOMBRE (2).m4a\"). Nunca se "
                        "reemplaza un archivo sin esta opción."),
         QStringLiteral("REGLA"), QStringLiteral("omitir")},
    };
}

// Only a reference to the report is kept, so Reporte must outlive this object.
LoteCli::LoteCli(const QCommandLineParser &Parser, const ReporteCli &Reporte, const QString &Destino)
    : reporte_(Reporte)
{
    // The configured margin applies unless the option is given; the range check covers only the
    // option's value.
    segundos_ = Settings::marginSeconds();
    if (Parser.isSet(QStringLiteral("segundos"))) {
        bool numero = false;
        segundos_ = Parser.value(QStringLiteral("segundos")).toInt(&numero);
        if (!numero || segundos_ < 0 || segundos_ > 3600)
            throw EArgumentoInvalido(
                QStringLiteral("El valor de --segundos debe ser un número entero de 0 a 3600: \"%1\".")
                    .arg(Parser.value(QStringLiteral("segundos"))));
    }
    // "omitir" needs no assignment, as regla_ starts out as Omitir; the last branch only rejects
    // words that are none of the three.
    const QString existentes = Parser.value(QStringLiteral("existentes"));
    if (existentes == QLatin1String("reemplazar"))
        regla_ = ReglaExistentes::Reemplazar;
    else if (existentes == QLatin1String("numerar"))
        regla_ = ReglaExistentes::Numerar;
    else if (existentes != QLatin1String("omitir"))
        throw EArgumentoInvalido(
            QStringLiteral("Regla desconocida en --existentes: \"%1\" (use omitir, reemplazar o numerar).")
                .arg(existentes));
    // A folder passed by the caller wins over --destino, and the option is required only when the
    // caller passes none.
    const QString destino = Destino.isEmpty() ? Parser.value(QStringLiteral("destino")) : Destino;
    if (destino.isEmpty())
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --destino (carpeta de los archivos)."));
    // QFileInfo remembers what it finds on disk, so its first question, isDir(), has to come after
    // mkpath(); asked earlier, it could go on reporting a new folder as missing.
    const QFileInfo info(destino);
    if (!QDir().mkpath(destino) || !info.isDir())
        throw EArgumentoInvalido(QStringLiteral("No se pudo crear la carpeta destino %1").arg(destino));
    if (!QFileInfo(info.absoluteFilePath()).isWritable())
        throw EArgumentoInvalido(QStringLiteral("No hay permiso de escritura en la carpeta destino %1").arg(destino));
    destino_ = info.absoluteFilePath() + QLatin1Char('/');
}

// Returns the clips tried along with the exit status, so a caller can go on working with the
// files.
LoteCli::Resultado LoteCli::Corta() const
{
    Resultado resultado;
    // An empty report is no failure: the status stays SalidaExito and the list of clips is empty.
    if (reporte_.Filas().isEmpty()) {
        SalidaCli::Linea(QStringLiteral("La lista de spots se encuentra vacia."));
        return resultado;
    }
    const LoteFidelos lote = reporte_.Reporte().Lote(segundos_, destino_);

    QStringList errores;
    QString rutaGrabex;
    // A batch that fails its checks stops here, before any clip is cut, with each reason on its
    // own. On success rutaGrabex has been filled in for the cut below.
    if (!RevisaLote(lote, rutaGrabex, errores)) {
        for (const QString &error : errores)
            SalidaCli::Error(SinCRLF(error));
        resultado.estado = SalidaErrorDeUso;
        return resultado;
    }
    int fallidos = 0;
    QStringList omitidos;
    DestinoFidelos destino(destino_, regla_);
    // The callback receives each clip as it is dealt with. Skipped is tested before failed, so a
    // clip counts in one group only.
    const bool cancelado = CortaFidelos(lote, rutaGrabex, destino_, destino, errores, [&](const FideloCortado &fidelo) {
        resultado.fidelos.append(fidelo);
        if (fidelo.omitido) {
            omitidos << QFileInfo(fidelo.archivo).fileName();
        } else if (!fidelo.errores.isEmpty()) {
            ++fallidos;
            SalidaCli::Error(QFileInfo(fidelo.archivo).fileName() + QStringLiteral(":\n")
                             + SinCRLF(fidelo.errores.join(QStringLiteral("\n"))));
        }
    });
    // What was generated is what was tried less the failed and the skipped: 10 tried, 2 failed and
    // 3 skipped give 5. The second number is the whole batch, so after a cancellation the two
    // differ by the clips not reached as well. The folder goes in last, so a percent sign in its
    // path cannot be taken for a later placeholder.
    QString resumen = QStringLiteral("%1 de %2 fidelos generados en la carpeta %3\n")
                          .arg(resultado.fidelos.size() - fallidos - omitidos.size())
                          .arg(lote.filas.size())
                          .arg(destino_);
    if (!omitidos.isEmpty())
        resumen += QStringLiteral(
                       "%1 omitidos porque su archivo ya existía (--existentes reemplazar o numerar los "
                       "genera):\n  %2\n")
                       .arg(omitidos.size())
                       .arg(omitidos.join(QStringLiteral("\n  ")));
    SalidaCli::Resultado(resumen);
    // Cancellation decides the status even if some clips had failed before it. Skipped clips alone
    // leave it at SalidaExito.
    if (cancelado) {
        SalidaCli::Error(QStringLiteral("Se canceló la generación de fidelos."));
        resultado.estado = SalidaInterrumpida;
    } else if (fallidos > 0) {
        resultado.estado = SalidaConFallas;
    }
    return resultado;
}
