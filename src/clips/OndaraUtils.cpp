#include "clips/OndaraUtils.h"

#include "audio/NvkDXPlayer.h"
#include "core/NvkStrings.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioEngine.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/ProcessRunner.h"
#include "core/nvkDebugUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TextoMomento = QStringLiteral("dd/MM/yyyy HH:mm:ss");

QString ConDiagonal(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The state of one lookup: the target moment, the best recording so far and the count of files seen.
class BusquedaGrabacion {
public:
    explicit BusquedaGrabacion(const QDateTime &objetivo) : objetivo_(objetivo) {}

    void DoOnFile(const QString &FileName)
    {
        ++cuenta_;
        QDateTime inicio;
        try {
            inicio = InicioDeGrabacion(FileName);
        } catch (const Exception &error) {
            WriteLog(QStringLiteral("Silent except: OndaraUtils.DoOnFile -> ") + error.describe(), 0);
            return;
        }
        if (inicio.date() == objetivo_.date() && inicio.time().hour() == objetivo_.time().hour() &&
            inicio <= objetivo_ && (!mejorInicio_.isValid() || inicio > mejorInicio_)) {
            mejorInicio_ = inicio;
            mejorNombre_ = FileName;
        }
    }

    QString mejorNombre_;
    QDateTime mejorInicio_;
    int cuenta_ = 0;

private:
    QDateTime objetivo_;
};

qint64 SegundosPiso(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }
qint64 SegundosTecho(qint64 ms) { return ms >= 0 ? (ms + 999) / 1000 : -((-ms) / 1000); }

struct ConfiguracionMP4Box {
    QString catParams;
    QString splitParams;
    QString exePath;
};

// Reads the three settings, writing each missing key with its default; read at every cut.
ConfiguracionMP4Box LeeConfiguracion()
{
    IniFile ini(AppContext::iniPath());
    const QString seccion = QStringLiteral("MP4BOX");
    const struct { const char *clave; QString omision; } claves[] = {
        {"CATPARAMS", QStringLiteral("-cat \"%ARCHIVO_FIN%\" \"%ARCHIVO_INICIO%\" -out \"%ARCHIVO_DESTINO%\"")},
        {"SPLITPARAMS", QStringLiteral("-splitx %TIEMPOS% \"%ARCHIVO_ORIGEN%\" -out \"%ARCHIVO_DESTINO%\" -tmp \"%RUTA_TEMP%\"")},
        {"EXEPATH", AppContext::toolDir() + QStringLiteral("mp4box")},
    };
    QStringList valores;
    for (const auto &clave : claves)
        valores << ini.readString(seccion, QString::fromLatin1(clave.clave), clave.omision);
    for (int i = 0; i < 3; ++i) {
        if (!ini.valueExists(seccion, QString::fromLatin1(claves[i].clave)))
            ini.writeString(seccion, QString::fromLatin1(claves[i].clave), valores[i]);
    }
    ConfiguracionMP4Box config{valores[0], valores[1], valores[2]};
    // Developers run the tool from their own build; the INI keeps its value.
    const QString depuracion = ini.readString(QStringLiteral("DEBUG"), QStringLiteral("MP4BoxPath"));
    if (IsDebugMode() && !depuracion.isEmpty())
        config.exePath = depuracion;
    return config;
}

// Fills the placeholders inside each argument of the split template, in the given order.
QStringList Llena(const QString &plantilla, const QList<std::pair<QString, QString>> &valores)
{
    QStringList argumentos = ProcessRunner::SplitArguments(plantilla);
    for (QString &argumento : argumentos) {
        for (const auto &[marcador, valor] : valores)
            argumento.replace(marcador, valor);
    }
    return argumentos;
}

QString ConExtensionDe(const QString &destino, const QString &grabacion)
{
    const QFileInfo info(destino);
    const QString extension = QFileInfo(grabacion).suffix();
    const QString base = info.suffix().isEmpty() ? destino : destino.left(destino.size() - info.suffix().size() - 1);
    return base + QLatin1Char('.') + extension;
}

// The recordings that start strictly between two moments, in order of start; of equal starts the first
// listed, as the lookup takes it. Names that are no moment are skipped (the lookups log them).
QList<Grabacion> GrabacionesEntre(const QString &root, const QDateTime &desde, const QDateTime &hasta)
{
    QMap<QDateTime, QString> porInicio;
    const QDate ultimoMes(hasta.date().year(), hasta.date().month(), 1);
    for (QDate mes(desde.date().year(), desde.date().month(), 1); mes <= ultimoMes; mes = mes.addMonths(1)) {
        const QString carpeta = root + mes.toString(QStringLiteral("yyyy MM"));
        if (!QFileInfo(carpeta).isDir())
            continue;
        RecorreArchivos(carpeta, QStringLiteral(".m4a"), true, [&](const QString &archivo) {
            QDateTime inicio;
            try {
                inicio = InicioDeGrabacion(archivo);
            } catch (const Exception &) {
                return;
            }
            if (inicio > desde && inicio < hasta && !porInicio.contains(inicio))
                porInicio.insert(inicio, archivo);
        }, QStringLiteral("*.*"));
    }
    QList<Grabacion> grabaciones;
    for (auto it = porInicio.cbegin(); it != porInicio.cend(); ++it)
        grabaciones.append({it.value(), it.key()});
    return grabaciones;
}

// How far apart the end of one recording and the start of the next may be: joined, the clock of every
// second after the join is off by that much.
constexpr qint64 HolguraEntreGrabacionesMs = 1000;

// The folder path with links resolved; for a path that does not exist (yet), its nearest existing folder
// resolved followed by the rest as written.
QString RutaReal(const QString &ruta)
{
    QString existente = QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
    QString resto;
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
    QString razon = resultado.errorOutput.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (resultado.crashed)
        razon = QStringLiteral("El programa se interrumpió antes de terminar.");
    else if (razon.isEmpty() && resultado.exitCode != 0)
        razon = QStringLiteral("El programa terminó con el código %1.").arg(resultado.exitCode);
    else if (razon.isEmpty())
        razon = QStringLiteral("El programa no escribió el archivo.");
    WriteLog(QStringLiteral("CutClip: ") + programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' ')) +
                 QStringLiteral(" -> ") + (resultado.crashed ? QStringLiteral("interrumpido")
                                                             : QStringLiteral("código %1").arg(resultado.exitCode)) +
                 QStringLiteral(": ") + resultado.errorOutput,
             0);
    return CRLF + QStringLiteral("  ") + razon;
}

bool Fallo(const ProcessRunner::Result &resultado, const QString &salida)
{
    return resultado.crashed || resultado.exitCode != 0 || !QFileInfo::exists(salida);
}

void ReportaQueNoInicio(QStringList &Errores)
{
    AddError(Errores, QStringLiteral("Ocurrió un error al generar los archivos.") + CRLF +
                          QStringLiteral("  Revise que tenga acceso a los archivos de ") + CRLF +
                          QStringLiteral("  Norvik Grabex y que tenga permisos de escritura en la carpeta destino."));
}

// Reads the written clip back: it must hold the asked seconds within one coded frame. A clip that does
// not is removed, so that no wrong proof is left with a good name.
bool RevisaFidelo(const QString &Destino, qint64 Segundos, QStringList &Errores)
{
    AudioDecoder lector;
    int codigo = 0;
    if (!lector.open(Destino, true, true, codigo)) {
        AddError(Errores, QStringLiteral("No se pudo leer el fidelo generado:") + CRLF + QStringLiteral("  ") + Destino +
                              CRLF + QStringLiteral("  ") + AudioEngine::ErrorName(codigo));
        QFile::remove(Destino);
        return false;
    }
    const double tasa = lector.sampleRate();
    const double duracion = double(lector.lengthFrames()) / tasa;
    const double unCuadro = (lector.frameSamples() > 0 ? lector.frameSamples() : 1024) / tasa;
    if (std::abs(duracion - double(Segundos)) <= unCuadro)
        return true;
    AddError(Errores, QStringLiteral("El fidelo generado no tiene la duración pedida:") + CRLF + QStringLiteral("  ") +
                          Destino + CRLF +
                          QStringLiteral("  (dura %1 y debe durar %2 segundos)").arg(duracion, 0, 'f', 3).arg(Segundos));
    QFile::remove(Destino);
    return false;
}

}  // namespace

const QString PrefijoCarpetaDeCorte = QStringLiteral("fidelos-corte-");

QList<Grabacion> IntervaloClip::Grabaciones() const
{
    QList<Grabacion> grabaciones{{StartFile, S1}};
    grabaciones += Intermedias;
    if (EndFile != StartFile)
        grabaciones.append({EndFile, S2});
    return grabaciones;
}

QString CarpetaMes(const QDateTime &Momento) { return Momento.toString(QStringLiteral("yyyy MM")); }

void AddError(QStringList &Errores, const QString &Mensaje)
{
    const QString entrada = FormateaMensaje(Mensaje);
    if (!Errores.contains(entrada))
        Errores << entrada;
}

QDateTime InicioDeGrabacion(const QString &FileName)
{
    const QString nombre = QFileInfo(FileName).fileName();
    if (nombre.size() < 19)
        throw EConvertError(QStringLiteral("'%1' no termina en una fecha y hora").arg(nombre));
    const QString fecha = nombre.right(19);
    const auto numero = [&](int desde, int largo) {
        const QString texto = fecha.mid(desde, largo);
        bool ok = SoloDigitos(texto);
        const int valor = ok ? texto.toInt(&ok) : 0;
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
        return valor;
    };
    const QDate dia(numero(0, 4), numero(4, 2), numero(6, 2));
    const QTime hora(numero(9, 2), numero(11, 2), numero(13, 2));
    if (!dia.isValid() || !hora.isValid())
        throw EConvertError(QStringLiteral("'%1' no es una fecha y hora válida").arg(fecha.left(15)));
    return AppContext::wallClock(dia, hora);
}

void FindRecordingFile(const QString &Root, const QDateTime &Momento, QString &FileName, QDateTime &FileStart,
                       int &FileCount)
{
    FileName.clear();
    const QString carpeta = ConDiagonal(Root) + CarpetaMes(Momento);
    if (!QFileInfo(carpeta).isDir())
        return;
    BusquedaGrabacion busqueda(Momento);
    RecorreArchivos(carpeta, QStringLiteral(".m4a"), true,
                    [&busqueda](const QString &archivo) { busqueda.DoOnFile(archivo); }, QStringLiteral("*.*"));
    FileName = busqueda.mejorNombre_;
    FileStart = busqueda.mejorInicio_;
    FileCount = busqueda.cuenta_;
}

void GetAudioDuration(const QString &FileName, double &Seconds, QString &Error)
{
    // The player opens its output for a window; this one is never shown.
    QWidget owner;
    TNvkDXPlayer player(&owner);
    player.SetAutoCue(false);
    player.LoadFile(FileName);
    Error = player.Error();
    Seconds = Error.isEmpty() ? player.GetDuration() : 0;
}

bool NextRecording(const QString &Root, const Grabacion &Current, double CurrentSeconds, Grabacion &Next)
{
    const QDateTime end = Current.Inicio.addMSecs(std::llround(CurrentSeconds * 1000));
    const QList<Grabacion> following =
        GrabacionesEntre(ConDiagonal(Root), Current.Inicio, end.addMSecs(HolguraEntreGrabacionesMs + 1));
    if (following.isEmpty())
        return false;
    double seconds = 0;
    QString error;
    GetAudioDuration(following.first().Archivo, seconds, error);
    if (!error.isEmpty())
        return false;
    Next = following.first();
    return true;
}

bool PreviousRecording(const QString &Root, const Grabacion &Current, Grabacion &Previous)
{
    const QList<Grabacion> before = GrabacionesEntre(ConDiagonal(Root), Current.Inicio.addDays(-1), Current.Inicio);
    if (before.isEmpty())
        return false;
    double seconds = 0;
    QString error;
    GetAudioDuration(before.last().Archivo, seconds, error);
    const QDateTime end = before.last().Inicio.addMSecs(std::llround(seconds * 1000));
    if (!error.isEmpty() || end.msecsTo(Current.Inicio) > HolguraEntreGrabacionesMs)
        return false;
    Previous = before.last();
    return true;
}

bool BuscaGrabacionesDelClip(const QString &Root, const QDateTime &Inicio, qint64 DuracionMs, int Margen,
                             QStringList &Errores, IntervaloClip &Intervalo, QString &RootConDiagonal)
{
    if (Root.isEmpty()) {
        AddError(Errores, QStringLiteral("No se se ha especificado la ruta de los archivos de grabex."));
        return false;
    }
    if (!QFileInfo(Root).isDir()) {
        AddError(Errores, QStringLiteral("No se encuentra la ruta de los archivos de grabex (") + Root + QStringLiteral(")."));
        return false;
    }
    RootConDiagonal = ConDiagonal(Root);
    const QString carpetaInicio = RootConDiagonal + CarpetaMes(Inicio);
    if (!QFileInfo(carpetaInicio).isDir()) {
        AddError(Errores, QStringLiteral("No se encuentra la ruta de los archivos de grabex (") + carpetaInicio + QStringLiteral(")."));
        return false;
    }
    const qint64 D = SegundosTecho(DuracionMs);
    Intervalo.ClipStart = Inicio.addSecs(-Margen);
    Intervalo.ClipEnd = Inicio.addSecs(D + Margen);

    int cuenta = 0;
    FindRecordingFile(RootConDiagonal, Intervalo.ClipStart, Intervalo.StartFile, Intervalo.S1, cuenta);
    FindRecordingFile(RootConDiagonal, Intervalo.ClipEnd, Intervalo.EndFile, Intervalo.S2, cuenta);
    Intervalo.Intermedias.clear();
    if (!Intervalo.StartFile.isEmpty() && !Intervalo.EndFile.isEmpty()) {
        if (Intervalo.StartFile != Intervalo.EndFile)
            Intervalo.Intermedias = GrabacionesEntre(RootConDiagonal, Intervalo.S1, Intervalo.S2);
        return true;
    }

    if (cuenta == 0) {
        AddError(Errores, QStringLiteral("No se encontró ningún archivo .m4a en la ruta:") + CRLF + QStringLiteral("  ") +
                              carpetaInicio);
        return false;
    }
    const QString spot = Inicio.toString(TextoMomento);
    if (Intervalo.StartFile.isEmpty())
        AddError(Errores, QStringLiteral("No se encuentra el archivo .m4a de grabex en que comienza el spot del:") + CRLF +
                              QStringLiteral("  ") + spot + QStringLiteral(" (") +
                              Intervalo.ClipStart.toString(TextoMomento) + QLatin1Char(')'));
    if (Intervalo.EndFile.isEmpty())
        AddError(Errores, QStringLiteral("No se encuentra el archivo .m4a de grabex en que termina el spot del:") + CRLF +
                              QStringLiteral("  ") + spot + QStringLiteral(" (") +
                              Intervalo.ClipEnd.toString(TextoMomento) + QLatin1Char(')'));
    return false;
}

bool CalculaDesplazamientos(IntervaloClip &Intervalo, QStringList &Errores)
{
    Intervalo.StartOffset = SegundosPiso(Intervalo.S1.msecsTo(Intervalo.ClipStart));
    Intervalo.EndOffset = SegundosTecho(Intervalo.S1.msecsTo(Intervalo.ClipEnd));
    Intervalo.EndFileOffset = SegundosTecho(Intervalo.S2.msecsTo(Intervalo.ClipEnd));

    const auto corta = [&](const QString &archivo, const QString &texto) {
        AddError(Errores, QStringLiteral("El archivo de grabex:") + CRLF + QStringLiteral("  ") + archivo + CRLF +
                              QStringLiteral("  ") + texto);
        return false;
    };
    const QList<Grabacion> grabaciones = Intervalo.Grabaciones();
    for (qsizetype i = 0; i < grabaciones.size(); ++i) {
        const QString &archivo = grabaciones[i].Archivo;
        double duracion = 0;
        QString error;
        GetAudioDuration(archivo, duracion, error);
        if (!error.isEmpty()) {
            AddError(Errores, QStringLiteral("Ocurrió el siguiente error al obtener la duración del archivo de grabex:") +
                                  CRLF + QStringLiteral("  ") + archivo + CRLF + QStringLiteral("  ") + error);
            return false;
        }
        const qint64 dura = qint64(std::trunc(duracion));
        if (i == 0 && double(Intervalo.StartOffset) > duracion)
            return corta(archivo, QStringLiteral("No tiene la duracion necesaria para el INICIO del fidelo (dura %1 y debe "
                                                 "durar mas de %2 segundos)")
                                      .arg(dura)
                                      .arg(Intervalo.StartOffset));
        if (i + 1 < grabaciones.size()) {
            // Joined, the next recording follows this one's last second: it must start right there.
            const qint64 siguienteMs = grabaciones[i].Inicio.msecsTo(grabaciones[i + 1].Inicio);
            const qint64 huecoMs = siguienteMs - std::llround(duracion * 1000);
            const QString cuando = QStringLiteral(" (dura %1 y el siguiente comienza a los %2 segundos):")
                                       .arg(dura)
                                       .arg(siguienteMs / 1000) +
                                   CRLF + QStringLiteral("  ") + grabaciones[i + 1].Archivo;
            if (huecoMs > HolguraEntreGrabacionesMs)
                return corta(archivo, QStringLiteral("No llega al inicio del archivo siguiente") + cuando);
            if (huecoMs < -HolguraEntreGrabacionesMs)
                return corta(archivo, QStringLiteral("Se encima con el archivo siguiente") + cuando);
        } else if (double(Intervalo.EndFileOffset) > duracion) {
            return corta(archivo, QStringLiteral("No tiene la duracion necesaria para el FIN del fidelo (dura %1 y debe "
                                                 "durar mas de %2 segundos)")
                                      .arg(dura)
                                      .arg(Intervalo.EndFileOffset));
        }
    }
    return true;
}

QString CarpetaDeGrabacionesQueContiene(const QString &RutaGrabex, const QString &Carpeta)
{
    if (RutaGrabex.isEmpty() || !QFileInfo(RutaGrabex).isDir())
        return QString();
    // The lookup searches root + "yyyy MM" for a moment's month, following a link in that place.
    static const QRegularExpression nombreDeMes(QStringLiteral("^[0-9]{4} (0[1-9]|1[0-2])$"));
    const QString destino = RutaReal(Carpeta);
    const QFileInfoList entradas = QDir(RutaGrabex).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entrada : entradas) {
        if (!nombreDeMes.match(entrada.fileName()).hasMatch())
            continue;
        const QString mes = entrada.canonicalFilePath();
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
    AddError(Errores, QStringLiteral("No se pueden guardar los fidelos en la carpeta:") + CRLF + QStringLiteral("  ") +
                          Carpeta + CRLF + QStringLiteral("  Está dentro de las grabaciones de grabex (") + mes +
                          QStringLiteral("): los fidelos se tomarían por grabaciones."));
    return false;
}

bool CutClip(const QString &RutaGrabex, QString &Destino, int Margen, const QDateTime &Inicio, qint64 DuracionMs,
             QStringList &Errores)
{
    if (DuracionMs <= 0) {
        AddError(Errores, QStringLiteral("La duracion del audio es inválida"));
        return false;
    }
    const ConfiguracionMP4Box config = LeeConfiguracion();
    if (!QFileInfo::exists(config.exePath)) {
        AddError(Errores, QStringLiteral("No se encuentra el archivo ") + config.exePath + QLatin1Char('.'));
        return false;
    }
    IntervaloClip intervalo;
    QString root;
    if (!BuscaGrabacionesDelClip(RutaGrabex, Inicio, DuracionMs, Margen, Errores, intervalo, root))
        return false;
    Destino = ConExtensionDe(Destino, intervalo.StartFile);
    if (!RevisaCarpetaDestino(root, QFileInfo(Destino).absolutePath(), Errores))
        return false;
    if (!CalculaDesplazamientos(intervalo, Errores))
        return false;
    const QString tiempos = QString::number(intervalo.StartOffset) + QLatin1Char(':') + QString::number(intervalo.EndOffset);

    // Joins and the tool's scratch files go into a folder of this cut only (unique, owner-only), removed
    // with everything in it on every way out: no other cut, program or user can see or swap them.
    const QTemporaryDir carpetaDeCorte(QDir::tempPath() + QLatin1Char('/') + PrefijoCarpetaDeCorte +
                                       QStringLiteral("XXXXXX"));
    if (!carpetaDeCorte.isValid()) {
        AddError(Errores, QStringLiteral("No se pudo crear la carpeta temporal del fidelo en ") + QDir::tempPath() + CRLF +
                              QStringLiteral("  ") + carpetaDeCorte.errorString());
        return false;
    }

    // More than two recordings are joined one after another, each join onto the one before.
    QString origen = intervalo.StartFile;
    const QList<Grabacion> grabaciones = intervalo.Grabaciones();
    for (qsizetype i = 1; i < grabaciones.size(); ++i) {
        const QString unido = carpetaDeCorte.filePath(i == 1 ? QStringLiteral("ArchivoTemp.mp4")
                                                             : QStringLiteral("ArchivoTemp%1.mp4").arg(i));
        const QStringList argumentos = Llena(config.catParams, {{QStringLiteral("%ARCHIVO_FIN%"), grabaciones[i].Archivo},
                                                                 {QStringLiteral("%ARCHIVO_INICIO%"), origen},
                                                                 {QStringLiteral("%ARCHIVO_DESTINO%"), unido}});
        const auto union_ = ProcessRunner::RunAndWait(config.exePath, argumentos);
        if (!union_.started) {
            ReportaQueNoInicio(Errores);
            return false;
        }
        if (Fallo(union_, unido)) {
            AddError(Errores, QStringLiteral("Hubo un error al crear el archivo temporal para unir dos audios:") + CRLF +
                                  QStringLiteral("  ") + unido + RazonDeLaHerramienta(config.exePath, argumentos, union_));
            return false;
        }
        if (origen != intervalo.StartFile)
            QFile::remove(origen);  // the join before this one is in the new one
        origen = unido;
    }

    const QStringList argumentos = Llena(config.splitParams, {{QStringLiteral("%TIEMPOS%"), tiempos},
                                                              {QStringLiteral("%ARCHIVO_ORIGEN%"), origen},
                                                              {QStringLiteral("%ARCHIVO_DESTINO%"), Destino},
                                                              {QStringLiteral("%RUTA_TEMP%"), carpetaDeCorte.path()}});
    const auto corte = ProcessRunner::RunAndWait(config.exePath, argumentos);
    if (!corte.started) {
        ReportaQueNoInicio(Errores);
    } else if (Fallo(corte, Destino)) {
        // The tool's exit status counts too: a file left from an earlier run must not pass for this clip.
        AddError(Errores, QStringLiteral("Ocurrió un error al generar el archivo: ") + Destino +
                              RazonDeLaHerramienta(config.exePath, argumentos, corte));
    } else {
        RevisaFidelo(Destino, intervalo.EndOffset - intervalo.StartOffset, Errores);
    }
    return Errores.isEmpty();
}
