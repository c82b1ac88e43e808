#include "ArchivoConocido.h"

#include "common/AudioFixtures.h"
#include "platform/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

QDateTime Momento(int Hora, int Minuto, int Segundo)
{
    return AppContext::wallClock(QDate(2026, 3, 1), QTime(Hora, Minuto, Segundo));
}

// The kinds of piece recordings are joined from.
enum Pieza { Tono, Silencio, Ruido, Quedo };

QString NombrePieza(Pieza P)
{
    static const QStringList nombres{QStringLiteral("tono"), QStringLiteral("silencio"), QStringLiteral("ruido"),
                                     QStringLiteral("quedo")};
    return nombres[P];
}

QString FuentePieza(Pieza P)
{
    switch (P) {
    case Tono: return QStringLiteral("sine=f=440:r=8000:d=%1,volume=4");  // peak about -12 dBFS
    case Silencio: return QStringLiteral("anullsrc=r=8000:cl=mono:d=%1");
    case Ruido: return QStringLiteral("anoisesrc=r=8000:a=0.0005:d=%1");      // about -66 dBFS: dead air with hiss
    case Quedo: return QStringLiteral("sine=f=440:r=8000:d=%1,volume=0.08");  // about -40 dBFS: quiet, on air
    }
    return QString();
}

// One AAC frame at 8 kHz. Each piece is encoded on its own as a raw AAC stream of whole frames (the
// encoder's priming frame included) and the pieces are joined byte by byte, so every piece lasts exactly
// its frames and every moment of a recording is known to the frame.
constexpr double kCuadro = 1024.0 / 8000;
constexpr int kCuadrosPorPieza = 500;  // 64 s

struct Tramo {
    Pieza pieza;
    double segundos;
};

int Cuadros(double Segundos) { return int(std::lround(Segundos / kCuadro)); }

// The piece of that kind lasting Cuadros frames, encoded the first time it is asked for.
QString ArchivoDePieza(const QString &Piezas, Pieza P, int Cuadros, QString &Error)
{
    const QString archivo = Piezas + QStringLiteral("/%1_%2.aac").arg(NombrePieza(P)).arg(Cuadros);
    if (QFileInfo::exists(archivo))
        return archivo;
    // The frames but the priming one, which the encoder puts in front.
    const QString fuente = FuentePieza(P).arg((Cuadros - 1) * kCuadro, 0, 'f', 3);
    if (!AudioFixtures::runFfmpeg(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), fuente, QStringLiteral("-ac"),
             QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-aac_coder"),
             QStringLiteral("fast"), archivo},
            &Error))
        return QString();
    return archivo;
}

// Joins the stretches, each made of whole pieces, and puts the result in its .m4a without re-encoding.
QString Une(const QString &Destino, const QString &Piezas, const QList<Tramo> &Tramos)
{
    const QString crudo = Destino + QStringLiteral(".aac");
    {
        QFile salida(crudo);
        if (!salida.open(QIODevice::WriteOnly))
            return salida.errorString();
        for (const Tramo &tramo : Tramos) {
            for (int resto = Cuadros(tramo.segundos); resto > 0; resto -= kCuadrosPorPieza) {
                QString error;
                QFile pieza(ArchivoDePieza(Piezas, tramo.pieza, std::min(resto, kCuadrosPorPieza), error));
                if (!error.isEmpty())
                    return error;
                if (!pieza.open(QIODevice::ReadOnly))
                    return pieza.errorString();
                salida.write(pieza.readAll());
            }
        }
    }
    QString error;
    const bool hecho =
        AudioFixtures::runFfmpeg({QStringLiteral("-i"), crudo, QStringLiteral("-c"), QStringLiteral("copy"),
                                  QStringLiteral("-movflags"), QStringLiteral("+faststart"), Destino},
                                 &error);
    QFile::remove(crudo);
    return hecho ? QString() : error;
}

QString Escribe(const QString &Destino, const QByteArray &Bytes)
{
    QFile archivo(Destino);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(Bytes) != Bytes.size())
        return archivo.errorString();
    return QString();
}

}  // namespace

namespace ArchivoConocido {

QDate Mes() { return QDate(2026, 3, 1); }

QList<HoraEsperada> Horas()
{
    return {
        {0, EstadoHora::Presente, 3600},  {1, EstadoHora::Presente, 3600}, {2, EstadoHora::Corta, 1800},
        {4, EstadoHora::Ilegible, 0},     {5, EstadoHora::Ilegible, 0},    {6, EstadoHora::Presente, 3600},
        {7, EstadoHora::Presente, 3600},  {8, EstadoHora::Encimada, 3600}, {9, EstadoHora::Corta, 1800},
        {10, EstadoHora::Presente, 3600},
    };
}

QList<SilencioEsperado> Silencios()
{
    return {
        {Momento(1, 12, 30), 20},   // low noise in the middle of an hour
        {Momento(6, 59, 54), 12},   // 6 s at the end of one recording and 6 s at the start of the next
        {Momento(10, 0, 0), 3600},  // a whole hour of silence
    };
}

QString Archivo(const QString &Raiz, int Hora, int Minuto)
{
    return Raiz
           + QStringLiteral("/2026 03/GRABEX %1.m4a")
                 .arg(Momento(Hora, Minuto, 0).toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString Construye(const QString &Raiz, const QString &Piezas)
{
    if (!QDir().mkpath(Raiz + QStringLiteral("/2026 03")))
        return QStringLiteral("no se pudo crear la carpeta del mes");
    const QList<std::pair<int, QList<Tramo>>> grabaciones{
        // 5 s of silence (too short to count) and 30 s of a quiet passage (no dead air).
        {0, {{Tono, 1200}, {Silencio, 5}, {Tono, 600}, {Quedo, 30}, {Tono, 1765}}},
        {1, {{Tono, 750}, {Ruido, 20}, {Tono, 2830}}},
        {2, {{Tono, 1800}}},
        {6, {{Tono, 3594}, {Silencio, 6}}},
        {7, {{Silencio, 6}, {Tono, 3594}}},
        {8, {{Tono, 3600}}},
        {10, {{Silencio, 3600}}},
    };
    for (const auto &[hora, tramos] : grabaciones) {
        if (const QString error = Une(Archivo(Raiz, hora), Piezas, tramos); !error.isEmpty())
            return error;
    }
    // Overlaps the 08:00 recording by half an hour and leaves 09:30 to 10:00 unrecorded.
    if (const QString error = Une(Archivo(Raiz, 8, 30), Piezas, {{Tono, 3600}}); !error.isEmpty())
        return error;
    // Not audio at all.
    QByteArray basura(64 * 1024, '\0');
    for (int i = 0; i < basura.size(); ++i)
        basura[i] = char((i * 7919) % 251);
    if (const QString error = Escribe(Archivo(Raiz, 4), basura); !error.isEmpty())
        return error;
    // A recording cut off in the middle of being copied: its index (at the front) names missing data.
    QFile entera(Archivo(Raiz, 2));
    if (!entera.open(QIODevice::ReadOnly))
        return entera.errorString();
    return Escribe(Archivo(Raiz, 5), entera.read(entera.size() / 2));
}

}  // namespace ArchivoConocido
