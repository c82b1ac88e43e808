#include "clips/OndaraUtils.h"

#include "audio/NvkDXPlayer.h"
#include "core/NvkStrings.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/ProcessRunner.h"
#include "support/nvkDebugUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        {"EXEPATH", AppContext::appDir() + QStringLiteral("mp4box")},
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

}  // namespace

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
    if (!Intervalo.StartFile.isEmpty() && !Intervalo.EndFile.isEmpty())
        return true;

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

    const struct {
        const QString &archivo;
        qint64 desplazamiento;
        const char *parte;
    } revisiones[] = {
        {Intervalo.StartFile, Intervalo.StartOffset, "INICIO"},
        {Intervalo.EndFile, Intervalo.EndFileOffset, "FIN"},
    };
    for (const auto &revision : revisiones) {
        double duracion = 0;
        QString error;
        GetAudioDuration(revision.archivo, duracion, error);
        if (!error.isEmpty()) {
            AddError(Errores, QStringLiteral("Ocurrió el siguiente error al obtener la duración del archivo de grabex:") +
                                  CRLF + QStringLiteral("  ") + revision.archivo + CRLF + QStringLiteral("  ") + error);
            return false;
        }
        if (double(revision.desplazamiento) > duracion) {
            AddError(Errores, QStringLiteral("El archivo de grabex:") + CRLF + QStringLiteral("  ") + revision.archivo + CRLF +
                                  QStringLiteral("  No tiene la duracion necesaria para el %1 del fidelo (dura %2 y debe "
                                                 "durar mas de %3 segundos)")
                                      .arg(QString::fromLatin1(revision.parte))
                                      .arg(qint64(std::trunc(duracion)))
                                      .arg(revision.desplazamiento));
            return false;
        }
    }
    return true;
}

QString ArchivoTemporalUnion()
{
    return QDir::tempPath() + QStringLiteral("/NORVIK/ArchivoTemp.mp4");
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
    if (!CalculaDesplazamientos(intervalo, Errores))
        return false;
    const QString tiempos = QString::number(intervalo.StartOffset) + QLatin1Char(':') + QString::number(intervalo.EndOffset);

    QString origen;
    const QString temporal = ArchivoTemporalUnion();
    const bool unir = intervalo.StartFile != intervalo.EndFile;
    if (!unir) {
        origen = intervalo.StartFile;
    } else {
        QDir().mkpath(QFileInfo(temporal).path());
        // A join that writes nothing must never leave the cut reading an older join's audio.
        QFile::remove(temporal);
        const auto union_ = ProcessRunner::RunAndWait(
            config.exePath, Llena(config.catParams, {{QStringLiteral("%ARCHIVO_FIN%"), intervalo.EndFile},
                                                     {QStringLiteral("%ARCHIVO_INICIO%"), intervalo.StartFile},
                                                     {QStringLiteral("%ARCHIVO_DESTINO%"), temporal}}));
        if (union_.started) {
            if (!QFileInfo::exists(temporal) || union_.exitCode != 0 || union_.crashed)
                AddError(Errores, QStringLiteral("Hubo un error al crear el archivo temporal para unir dos audios:") + CRLF +
                                      QStringLiteral("  ") + temporal);
            origen = temporal;
        }
    }

    const auto corte = ProcessRunner::RunAndWait(
        config.exePath, Llena(config.splitParams, {{QStringLiteral("%TIEMPOS%"), tiempos},
                                                   {QStringLiteral("%ARCHIVO_ORIGEN%"), origen},
                                                   {QStringLiteral("%ARCHIVO_DESTINO%"), Destino},
                                                   {QStringLiteral("%RUTA_TEMP%"), QDir::tempPath()}}));
    if (!corte.started) {
        AddError(Errores, QStringLiteral("Ocurrió un error al generar los archivos.") + CRLF +
                              QStringLiteral("  Revise que tenga acceso a los archivos de ") + CRLF +
                              QStringLiteral("  Norvik Grabex y que tenga permisos de escritura en la carpeta destino."));
    } else if (!QFileInfo::exists(Destino) || corte.exitCode != 0 || corte.crashed) {
        // The tool's exit status counts too: a file left from an earlier run must not pass for this clip.
        AddError(Errores, QStringLiteral("Ocurrió un error al generar el archivo: ") + Destino);
    }

    if (unir && !IsDebugMode())
        QFile::remove(temporal);
    return Errores.isEmpty();
}
