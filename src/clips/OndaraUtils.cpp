/*
 * Cuts a clip out of the recordings that hold it and reads the result back to check its length.
 * CutClip drives the rest: BuscaGrabacionesDelClip fills an IntervaloClip with the clip's limits
 * and recordings, CalculaDesplazamientos turns those into offsets and so must run after it, and
 * the tool then joins the recordings, if there are several, and cuts. Each step that fails puts
 * its reason into the shared Errores list and stops the cut with false.
 */
#include "clips/OndaraUtils.h"

#include "clips/CarpetaDeCorte.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioEngine.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TextoMomento = QStringLiteral("dd/MM/yyyy HH:mm:ss");

QString ConDiagonal(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Rounds down for negative values too, where plain division would round towards zero: 1500 ms
// gives 1, and −1500 ms gives −(2499 / 1000) = −2.
qint64 SegundosPiso(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }
// Rounds up: 1500 ms gives 2499 / 1000 = 2, and −1500 ms gives −1. Exact seconds stay as they are,
// so 2000 ms gives 2999 / 1000 = 2.
qint64 SegundosTecho(qint64 ms) { return ms >= 0 ? (ms + 999) / 1000 : -((-ms) / 1000); }

// Fills the placeholders inside each argument of the split template, in the given order.
QStringList Llena(const QString &plantilla, const QList<std::pair<QString, QString>> &valores)
{
    // The template is split before the values go in, so a path with spaces stays one argument.
    QStringList argumentos = ProcessRunner::SplitArguments(plantilla);
    for (QString &argumento : argumentos) {
        for (const auto &[marcador, valor] : valores)
            argumento.replace(marcador, valor);
    }
    return argumentos;
}

// Gives destino the extension of the recording, replacing its own if it has one: with a recording
// ending in .m4a, "spot.mp3" is cut to 8 − 3 − 1 = 4 characters and becomes "spot.m4a", and "spot"
// becomes "spot.m4a" as well.
QString ConExtensionDe(const QString &destino, const QString &grabacion)
{
    const QFileInfo info(destino);
    const QString extension = QFileInfo(grabacion).suffix();
    const QString base = info.suffix().isEmpty() ? destino : destino.left(destino.size() - info.suffix().size() - 1);
    return base + QLatin1Char('.') + extension;
}

// The folder path with links resolved; for a path that does not exist (yet), its nearest existing folder
// resolved followed by the rest as written.
QString RutaReal(const QString &ruta)
{
    QString existente = QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
    QString resto;
    // Climbs one folder at a time, keeping the names passed in resto. The second condition ends
    // the climb at the root, whose parent is itself. If /a/link leads to /b, then /a/link/new/x
    // gives /b/new/x while "new" does not exist yet.
    while (!QFileInfo::exists(existente) && QFileInfo(existente).path() != existente) {
        resto.prepend(QLatin1Char('/') + QFileInfo(existente).fileName());
        existente = QFileInfo(existente).path();
    }
    return QFileInfo(existente).canonicalFilePath() + resto;
}

// What the tool said about its failure, as a further line of the error entry; the whole is logged.
QString RazonDeLaHerramienta(const QString &programa, const QStringList &argumentos,
                             const ProcessRunner::Result &resultado)
{
    // Only the first line the tool wrote is shown to the user. A crash takes precedence over that
    // line, since the output may have been cut off; the exit code is named only when the tool
    // wrote nothing.
    QString razon = resultado.errorOutput.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (resultado.crashed)
        razon = QStringLiteral("El programa se interrumpió antes de terminar.");
    else if (razon.isEmpty() && resultado.exitCode != 0)
        razon = QStringLiteral("El programa terminó con el código %1.").arg(resultado.exitCode);
    else if (razon.isEmpty())
        razon = QStringLiteral("El programa no escribió el archivo.");
    WriteLog(
        QStringLiteral("CutClip: ") + programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' '))
            + QStringLiteral(" -> ")
            + (resultado.crashed ? QStringLiteral("interrumpido") : QStringLiteral("código %1").arg(resultado.exitCode))
            + QStringLiteral(": ") + resultado.errorOutput,
        0);
    return CRLF + QStringLiteral("  ") + razon;
}

// For a job that did start: callers test started first, because otherwise there is no exit status
// to judge. An exit code of 0 is not enough, the file must be there too.
bool Fallo(const ProcessRunner::Result &resultado, const QString &salida)
{
    return resultado.crashed || resultado.exitCode != 0 || !QFileInfo::exists(salida);
}

// Used when the tool could not be started, so there is no output or exit code to quote as
// RazonDeLaHerramienta does.
void ReportaQueNoInicio(QStringList &Errores)
{
    AddError(Errores, QStringLiteral("Ocurrió un error al generar los archivos.") + CRLF
                          + QStringLiteral("  Revise que tenga acceso a los archivos de ") + CRLF
                          + QStringLiteral("  Norvik Grabex y que tenga permisos de escritura en la carpeta destino."));
}

// Reads the written clip back: it must hold the asked seconds within one coded frame. A clip that does
// not is removed, so that no wrong proof is left with a good name.
bool RevisaFidelo(const QString &Destino, qint64 Segundos, QStringList &Errores)
{
    AudioDecoder lector;
    int codigo = 0;
    if (!lector.open(Destino, true, true, codigo)) {
        AddError(Errores, QStringLiteral("No se pudo leer el fidelo generado:") + CRLF + QStringLiteral("  ") + Destino
                              + CRLF + QStringLiteral("  ") + AudioEngine::ErrorName(codigo));
        // An unreadable clip is removed as well, just like one of the wrong length.
        QFile::remove(Destino);
        return false;
    }
    const double tasa = lector.sampleRate();
    const double duracion = double(lector.lengthFrames()) / tasa;
    // The tolerance is one frame in seconds, taking 1024 samples when the reader reports no frame
    // size. At 48000 Hz that is 1024 / 48000 = 0.0213 s, so for 40 seconds asked, 40.020 passes
    // and 40.030 does not.
    const double unCuadro = (lector.frameSamples() > 0 ? lector.frameSamples() : 1024) / tasa;
    if (std::abs(duracion - double(Segundos)) <= unCuadro)
        return true;
    AddError(Errores,
             QStringLiteral("El fidelo generado no tiene la duración pedida:") + CRLF + QStringLiteral("  ") + Destino
                 + CRLF
                 + QStringLiteral("  (dura %1 y debe durar %2 segundos)").arg(duracion, 0, 'f', 3).arg(Segundos));
    QFile::remove(Destino);
    return false;
}

}  // namespace

QList<Grabacion> IntervaloClip::Grabaciones() const
{
    QList<Grabacion> grabaciones{{StartFile, S1}};
    grabaciones += Intermedias;
    // A clip inside one recording gives a list of one entry, and the join loop in CutClip then has
    // nothing to do.
    if (EndFile != StartFile)
        grabaciones.append({EndFile, S2});
    return grabaciones;
}

void AddError(QStringList &Errores, const QString &Mensaje)
{
    // Formatted before the comparison because the list holds formatted entries. In a batch, a
    // problem that gives the same text for many clips is listed once.
    const QString entrada = FormateaMensaje(Mensaje);
    if (!Errores.contains(entrada))
        Errores << entrada;
}

bool BuscaGrabacionesDelClip(IndiceGrabaciones &Indice, const QDateTime &Inicio, qint64 DuracionMs, int Margen,
                             QStringList &Errores, IntervaloClip &Intervalo)
{
    const QString &root = Indice.Root();
    if (root.isEmpty()) {
        AddError(Errores, QStringLiteral("No se se ha especificado la ruta de los archivos de grabex."));
        return false;
    }
    if (!QFileInfo(root).isDir()) {
        AddError(Errores,
                 QStringLiteral("No se encuentra la ruta de los archivos de grabex (") + root + QStringLiteral(")."));
        return false;
    }
    // Only the month of the spot's own start is checked here. The margins can reach into a
    // neighbouring month, and then the two lookups below decide.
    const QString carpetaInicio = Indice.RootConDiagonal() + CarpetaMes(Inicio);
    if (!QFileInfo(carpetaInicio).isDir()) {
        AddError(Errores, QStringLiteral("No se encuentra la ruta de los archivos de grabex (") + carpetaInicio
                              + QStringLiteral(")."));
        return false;
    }
    // A part of a second counts as a whole one, so the end of the spot is not lost: 29400 ms with
    // a Margen of 5 gives D = 30 and a clip from 5 seconds before Inicio to 35 after it, 40 in
    // all.
    const qint64 D = SegundosTecho(DuracionMs);
    Intervalo.ClipStart = Inicio.addSecs(-Margen);
    Intervalo.ClipEnd = Inicio.addSecs(D + Margen);

    int cuenta = 0;
    Indice.FindRecordingFile(Intervalo.ClipStart, Intervalo.StartFile, Intervalo.S1, cuenta);
    Indice.FindRecordingFile(Intervalo.ClipEnd, Intervalo.EndFile, Intervalo.S2, cuenta);
    // Cleared first, so an Intervalo used before does not bring its old recordings into this clip.
    Intervalo.Intermedias.clear();
    if (!Intervalo.StartFile.isEmpty() && !Intervalo.EndFile.isEmpty()) {
        if (Intervalo.StartFile != Intervalo.EndFile)
            Intervalo.Intermedias = Indice.GrabacionesEntre(Intervalo.S1, Intervalo.S2);
        return true;
    }

    // With no recordings counted, a single entry names the folder instead of two entries about the
    // missing ends.
    if (cuenta == 0) {
        AddError(Errores, QStringLiteral("No se encontró ningún archivo .m4a en la ruta:") + CRLF + QStringLiteral("  ")
                              + carpetaInicio);
        return false;
    }
    // Either end or both can be missing, and each gets its own entry: the spot's start, then in
    // brackets the moment that was looked up, margin included.
    const QString spot = Inicio.toString(TextoMomento);
    if (Intervalo.StartFile.isEmpty())
        AddError(Errores, QStringLiteral("No se encuentra el archivo .m4a de grabex en que comienza el spot del:")
                              + CRLF + QStringLiteral("  ") + spot + QStringLiteral(" (")
                              + Intervalo.ClipStart.toString(TextoMomento) + QLatin1Char(')'));
    if (Intervalo.EndFile.isEmpty())
        AddError(Errores, QStringLiteral("No se encuentra el archivo .m4a de grabex en que termina el spot del:") + CRLF
                              + QStringLiteral("  ") + spot + QStringLiteral(" (")
                              + Intervalo.ClipEnd.toString(TextoMomento) + QLatin1Char(')'));
    return false;
}

bool CalculaDesplazamientos(IndiceGrabaciones &Indice, IntervaloClip &Intervalo, QStringList &Errores)
{
    // The start is rounded down and the end up, so the clip covers at least the interval asked.
    // For a recording started at 10:00:00.400 and a clip from 10:10:00 to 10:10:40, the distances
    // 599600 and 639600 ms become 599 and 640: CutClip then expects 41 seconds, not 40.
    Intervalo.StartOffset = SegundosPiso(Intervalo.S1.msecsTo(Intervalo.ClipStart));
    Intervalo.EndOffset = SegundosTecho(Intervalo.S1.msecsTo(Intervalo.ClipEnd));
    // Counted from the start of the last recording, not the first: it serves to check that
    // recording's own length, while the cut uses EndOffset.
    Intervalo.EndFileOffset = SegundosTecho(Intervalo.S2.msecsTo(Intervalo.ClipEnd));

    // Returns false so that each check below can add its entry and leave in one statement.
    const auto corta = [&](const QString &archivo, const QString &texto) {
        AddError(Errores, QStringLiteral("El archivo de grabex:") + CRLF + QStringLiteral("  ") + archivo + CRLF
                              + QStringLiteral("  ") + texto);
        return false;
    };
    const QList<Grabacion> grabaciones = Intervalo.Grabaciones();
    for (qsizetype i = 0; i < grabaciones.size(); ++i) {
        const QString &archivo = grabaciones[i].Archivo;
        double duracion = 0;
        QString error;
        Indice.GetAudioDuration(archivo, duracion, error);
        if (!error.isEmpty()) {
            AddError(Errores, QStringLiteral("Ocurrió el siguiente error al obtener la duración del archivo de grabex:")
                                  + CRLF + QStringLiteral("  ") + archivo + CRLF + QStringLiteral("  ") + error);
            return false;
        }
        // Truncated for the messages only; the checks compare the unrounded duration.
        const qint64 dura = qint64(std::trunc(duracion));
        if (i == 0 && double(Intervalo.StartOffset) > duracion)
            return corta(archivo,
                         QStringLiteral("No tiene la duracion necesaria para el INICIO del fidelo (dura %1 y debe "
                                        "durar mas de %2 segundos)")
                             .arg(dura)
                             .arg(Intervalo.StartOffset));
        if (i + 1 < grabaciones.size()) {
            // Joined, the next recording follows this one's last second: it must start right there.
            const qint64 siguienteMs = grabaciones[i].Inicio.msecsTo(grabaciones[i + 1].Inicio);
            // Positive for a gap, negative for an overlap. With starts an hour apart, a recording
            // of 3598.5 seconds gives 3600000 − 3598500 = 1500 ms, and one of 3601.2 seconds gives
            // −1200 ms. Either would shift everything after the join against offsets counted from
            // the first recording.
            const qint64 huecoMs = siguienteMs - std::llround(duracion * 1000);
            const QString cuando = QStringLiteral(" (dura %1 y el siguiente comienza a los %2 segundos):")
                                       .arg(dura)
                                       .arg(siguienteMs / 1000)
                                   + CRLF + QStringLiteral("  ") + grabaciones[i + 1].Archivo;
            if (huecoMs > HolguraEntreGrabacionesMs)
                return corta(archivo, QStringLiteral("No llega al inicio del archivo siguiente") + cuando);
            if (huecoMs < -HolguraEntreGrabacionesMs)
                return corta(archivo, QStringLiteral("Se encima con el archivo siguiente") + cuando);
        } else if (double(Intervalo.EndFileOffset) > duracion) {
            // Reached for the last recording only. When the clip lies in a single recording, that
            // one goes through both the start check and this one.
            return corta(archivo,
                         QStringLiteral("No tiene la duracion necesaria para el FIN del fidelo (dura %1 y debe "
                                        "durar mas de %2 segundos)")
                             .arg(dura)
                             .arg(Intervalo.EndFileOffset));
        }
    }
    return true;
}

QString CarpetaDeGrabacionesQueContiene(const QString &RutaGrabex, const QString &Carpeta)
{
    // Without an archive folder there are no recordings to mix with, so the answer is the empty
    // string, as for a folder outside it.
    if (RutaGrabex.isEmpty() || !QFileInfo(RutaGrabex).isDir())
        return QString();
    // The lookup searches root + "yyyy MM" for a moment's month, following a link in that place.
    static const QRegularExpression nombreDeMes(QStringLiteral("^[0-9]{4} (0[1-9]|1[0-2])$"));
    // Both sides are compared with their links resolved, so a link on either path does not hide
    // that they are the same place. Carpeta may not exist yet.
    const QString destino = RutaReal(Carpeta);
    const QFileInfoList entradas = QDir(RutaGrabex).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entrada : entradas) {
        // Other folders of the archive are not searched by month and may hold clips: "2024 07" is
        // a month here, "2024 13" and "2024 07 copia" are not.
        if (!nombreDeMes.match(entrada.fileName()).hasMatch())
            continue;
        const QString mes = entrada.canonicalFilePath();
        // The added "/" keeps the match to whole folder names: "/g/2024 01 b" begins with "/g/2024
        // 01" but does not lie in it.
        if (destino == mes || destino.startsWith(mes + QLatin1Char('/')))
            return ConDiagonal(RutaGrabex) + entrada.fileName();
    }
    return QString();
}

bool RevisaCarpetaDestino(const QString &RutaGrabex, const QString &Carpeta, QStringList &Errores)
{
    const QString mes = CarpetaDeGrabacionesQueContiene(RutaGrabex, Carpeta);
    if (mes.isEmpty())
        return true;
    AddError(Errores, QStringLiteral("No se pueden guardar los fidelos en la carpeta:") + CRLF + QStringLiteral("  ")
                          + Carpeta + CRLF + QStringLiteral("  Está dentro de las grabaciones de grabex (") + mes
                          + QStringLiteral("): los fidelos se tomarían por grabaciones."));
    return false;
}

bool CutClip(IndiceGrabaciones &Indice, HerramientaDeCorte &Herramienta, QString &Destino, int Margen,
             const QDateTime &Inicio, qint64 DuracionMs, QStringList &Errores)
{
    // Without this check a duration of 0 would go on as a clip made of the two margins alone.
    if (DuracionMs <= 0) {
        AddError(Errores, QStringLiteral("La duracion del audio es inválida"));
        return false;
    }
    const ConfiguracionMP4Box &Config = Herramienta.Config();
    if (!QFileInfo::exists(Config.exePath)) {
        AddError(Errores, QStringLiteral("No se encuentra el archivo ") + Config.exePath + QLatin1Char('.'));
        return false;
    }
    IntervaloClip intervalo;
    if (!BuscaGrabacionesDelClip(Indice, Inicio, DuracionMs, Margen, Errores, intervalo))
        return false;
    // Done before the folder check and the cut, so the caller's Destino already has the new
    // extension even if a later step fails.
    Destino = ConExtensionDe(Destino, intervalo.StartFile);
    if (!RevisaCarpetaDestino(Indice.RootConDiagonal(), QFileInfo(Destino).absolutePath(), Errores))
        return false;
    if (!CalculaDesplazamientos(Indice, intervalo, Errores))
        return false;
    // In the form "599:640", seconds from the start of StartFile. They hold for the joined file
    // too, because every join begins with StartFile.
    const QString tiempos =
        QString::number(intervalo.StartOffset) + QLatin1Char(':') + QString::number(intervalo.EndOffset);

    // Joins and the tool's scratch files go into a folder of this cut only (unique, owner-only), removed
    // with everything in it on every way out: no other cut, program or user can see or swap them.
    const CarpetaDeCorte carpetaDeCorte;
    if (!carpetaDeCorte.isValid()) {
        AddError(Errores, QStringLiteral("No se pudo crear la carpeta temporal del fidelo en ") + QDir::tempPath()
                              + CRLF + QStringLiteral("  ") + carpetaDeCorte.errorString());
        return false;
    }

    // More than two recordings are joined one after another, each join onto the one before.
    QString origen = intervalo.StartFile;
    const QList<Grabacion> grabaciones = intervalo.Grabaciones();
    // Starts at 1 because the first recording is already origen. With A, B and C, the first pass
    // writes A+B to ArchivoTemp.mp4 and the second writes that file plus C to ArchivoTemp2.mp4.
    for (qsizetype i = 1; i < grabaciones.size(); ++i) {
        const QString unido = carpetaDeCorte.filePath(i == 1 ? QStringLiteral("ArchivoTemp.mp4")
                                                             : QStringLiteral("ArchivoTemp%1.mp4").arg(i));
        const QStringList argumentos =
            Llena(Config.catParams, {{QStringLiteral("%ARCHIVO_FIN%"), grabaciones[i].Archivo},
                                     {QStringLiteral("%ARCHIVO_INICIO%"), origen},
                                     {QStringLiteral("%ARCHIVO_DESTINO%"), unido}});
        const auto union_ = Herramienta.Ejecuta(argumentos);
        if (!union_.started) {
            ReportaQueNoInicio(Errores);
            return false;
        }
        if (Fallo(union_, unido)) {
            AddError(Errores, QStringLiteral("Hubo un error al crear el archivo temporal para unir dos audios:") + CRLF
                                  + QStringLiteral("  ") + unido
                                  + RazonDeLaHerramienta(Config.exePath, argumentos, union_));
            return false;
        }
        // The comparison protects the archive: on the first pass origen is the recording itself,
        // which must not be deleted. Later it is a temporary join, dropped early so that long
        // clips do not pile up copies on disk.
        if (origen != intervalo.StartFile)
            QFile::remove(origen);  // the join before this one is in the new one
        origen = unido;
    }

    const QStringList argumentos = Llena(Config.splitParams, {{QStringLiteral("%TIEMPOS%"), tiempos},
                                                              {QStringLiteral("%ARCHIVO_ORIGEN%"), origen},
                                                              {QStringLiteral("%ARCHIVO_DESTINO%"), Destino},
                                                              {QStringLiteral("%RUTA_TEMP%"), carpetaDeCorte.path()}});
    const auto corte = Herramienta.Ejecuta(argumentos);
    if (!corte.started) {
        ReportaQueNoInicio(Errores);
    } else if (Fallo(corte, Destino)) {
        // The tool's exit status counts too: a file left from an earlier run must not pass for this clip.
        AddError(Errores, QStringLiteral("Ocurrió un error al generar el archivo: ") + Destino
                              + RazonDeLaHerramienta(Config.exePath, argumentos, corte));
    } else {
        // The length expected is the difference of the rounded offsets, the one the tool was asked
        // for. The result needs no test here because a failure has added its entry to Errores,
        // which decides the return value.
        RevisaFidelo(Destino, intervalo.EndOffset - intervalo.StartOffset, Errores);
    }
    return Errores.isEmpty();
}
