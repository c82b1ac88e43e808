/*
 * Answers which recording holds a moment and which ones join before and after it. MesDe lists a
 * month folder on first use and keeps it sorted by start, so the lookups are binary searches in
 * memory; GrabacionesEntre gathers a span across months, and NextRecording and PreviousRecording
 * pick its nearest end and measure the file. Months are kept for the life of the index, so
 * recordings that appear later need a new one, while durations are checked against the file at
 * each request.
 */
#include "recordings/IndiceGrabaciones.h"

#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "recordings/DuracionAudio.h"

#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace {

// Two predicates because the searches pass their arguments in opposite order: lower_bound gives
// the element first, upper_bound the moment.
bool EmpiezaAntes(const Grabacion &grabacion, const QDateTime &momento) { return grabacion.Inicio < momento; }
bool EmpiezaDespues(const QDateTime &momento, const Grabacion &grabacion) { return momento < grabacion.Inicio; }

}  // namespace

IndiceGrabaciones::IndiceGrabaciones(const QString &Root)
    : root_(Root),
      rootConDiagonal_(Root.endsWith(QLatin1Char('/')) ? Root : Root + QLatin1Char('/'))
{}

const IndiceGrabaciones::Mes &IndiceGrabaciones::MesDe(const QDate &Dia)
{
    const QDate primero(Dia.year(), Dia.month(), 1);
    const auto [lugar, nuevo] = meses_.try_emplace(primero);
    Mes &mes = lugar->second;
    // A month without a folder is remembered as well, with existe false.
    if (!nuevo)
        return mes;
    const QString carpeta = rootConDiagonal_ + CarpetaMes(AppContext::wallClock(primero, QTime(0, 0)));
    mes.existe = QFileInfo(carpeta).isDir();
    if (!mes.existe)
        return mes;
    RecorreArchivos(
        carpeta, QStringLiteral(".m4a"), true,
        [&mes](const QString &archivo) {
            // Counted before the name is read, so FileCount includes files whose names give no
            // start.
            ++mes.archivos;
            try {
                mes.porInicio.push_back({archivo, InicioDeGrabacion(archivo)});
            } catch (const Exception &error) {
                WriteLog(QStringLiteral("Silent except: OndaraUtils.DoOnFile -> ") + error.describe(), 0);
            }
        },
        QStringLiteral("*.*"));
    // Stable: of equal starts the one listed first stays first, as every lookup takes it.
    std::stable_sort(mes.porInicio.begin(), mes.porInicio.end(),
                     [](const Grabacion &a, const Grabacion &b) { return a.Inicio < b.Inicio; });
    return mes;
}

void IndiceGrabaciones::FindRecordingFile(const QDateTime &Momento, QString &FileName, QDateTime &FileStart,
                                          int &FileCount)
{
    // An empty FileName is the sign of "not found". When the month has no folder, FileStart and
    // FileCount keep the caller's values.
    FileName.clear();
    const Mes &mes = MesDe(Momento.date());
    if (!mes.existe)
        return;
    FileStart = QDateTime();
    FileCount = mes.archivos;
    // The latest start at or before the moment holds it when it lies in the moment's own hour: a recording
    // of that hour starting at or before the moment could start no later.
    const auto despues = std::upper_bound(mes.porInicio.cbegin(), mes.porInicio.cend(), Momento, EmpiezaDespues);
    // With starts at 10:00 and 10:30, 10:45 finds the 10:30 one; 11:05 also reaches it but is
    // refused below, as the hour differs.
    if (despues == mes.porInicio.cbegin())
        return;
    const QDateTime inicio = std::prev(despues)->Inicio;
    if (inicio.date() != Momento.date() || inicio.time().hour() != Momento.time().hour())
        return;
    // Steps back to the first of several equal starts, which is the one listed first.
    const auto primera = std::lower_bound(mes.porInicio.cbegin(), despues, inicio, EmpiezaAntes);
    FileName = primera->Archivo;
    FileStart = primera->Inicio;
}

QList<Grabacion> IndiceGrabaciones::GrabacionesEntre(const QDateTime &Desde, const QDateTime &Hasta)
{
    // The map gives the result in order of start and one recording per start; the test before
    // insert keeps the first one found, as insert would replace it.
    QMap<QDateTime, QString> porInicio;
    const QDate ultimoMes(Hasta.date().year(), Hasta.date().month(), 1);
    for (QDate dia(Desde.date().year(), Desde.date().month(), 1); dia <= ultimoMes; dia = dia.addMonths(1)) {
        const std::vector<Grabacion> &delMes = MesDe(dia).porInicio;
        const auto hasta = std::lower_bound(delMes.cbegin(), delMes.cend(), Hasta, EmpiezaAntes);
        // Both ends are exclusive, so a recording whose own start is given as a limit does not
        // find itself.
        for (auto it = std::upper_bound(delMes.cbegin(), delMes.cend(), Desde, EmpiezaDespues); it < hasta; ++it) {
            if (!porInicio.contains(it->Inicio))
                porInicio.insert(it->Inicio, it->Archivo);
        }
    }
    QList<Grabacion> grabaciones;
    for (auto it = porInicio.cbegin(); it != porInicio.cend(); ++it)
        grabaciones.append({it.value(), it.key()});
    return grabaciones;
}

bool IndiceGrabaciones::NextRecording(const Grabacion &Current, double CurrentSeconds, Grabacion &Next)
{
    const QDateTime end = Current.Inicio.addMSecs(std::llround(CurrentSeconds * 1000));
    // The extra millisecond offsets the exclusive end: a recording ending at 11:00:00.000 accepts
    // a start up to 11:00:01.000. Starts before the end, which overlap, are accepted too.
    const QList<Grabacion> following = GrabacionesEntre(Current.Inicio, end.addMSecs(HolguraEntreGrabacionesMs + 1));
    if (following.isEmpty())
        return false;
    double seconds = 0;
    QString error;
    // The length is not used; measuring shows whether the file opens, so that an unreadable one is
    // not offered as next.
    GetAudioDuration(following.first().Archivo, seconds, error);
    if (!error.isEmpty())
        return false;
    Next = following.first();
    return true;
}

bool IndiceGrabaciones::PreviousRecording(const Grabacion &Current, Grabacion &Previous)
{
    // Looks back less than one day and takes only the latest start.
    const QList<Grabacion> before = GrabacionesEntre(Current.Inicio.addDays(-1), Current.Inicio);
    if (before.isEmpty())
        return false;
    double seconds = 0;
    QString error;
    GetAudioDuration(before.last().Archivo, seconds, error);
    // A start at 09:00:00 with 3599.2 s ends at 09:59:59.200, 800 ms before 10:00:00, and joins.
    // An overlap gives a negative gap and also passes.
    const QDateTime end = before.last().Inicio.addMSecs(std::llround(seconds * 1000));
    if (!error.isEmpty() || end.msecsTo(Current.Inicio) > HolguraEntreGrabacionesMs)
        return false;
    Previous = before.last();
    return true;
}

void IndiceGrabaciones::GetAudioDuration(const QString &FileName, double &Seconds, QString &Error)
{
    // A recording still being written grows: its size or time tells that the length known is old.
    const QFileInfo info(FileName);
    // The -1 stands for a missing file, so one that appears later, even empty, is measured again.
    const qint64 bytes = info.isFile() ? info.size() : -1;
    const QDateTime modificado = info.lastModified();
    auto conocida = duraciones_.find(FileName);
    // Failures are remembered like lengths and are retried only once size or time changes.
    if (conocida == duraciones_.end() || conocida->bytes != bytes || conocida->modificado != modificado) {
        Duracion duracion{bytes, modificado, 0, QString()};
        ::GetAudioDuration(FileName, duracion.segundos, duracion.error);
        conocida = duraciones_.insert(FileName, duracion);
    }
    Seconds = conocida->segundos;
    Error = conocida->error;
}

// Lists the month anew at each call; for repeated lookups keep one IndiceGrabaciones.
void FindRecordingFile(const QString &Root, const QDateTime &Momento, QString &FileName, QDateTime &FileStart,
                       int &FileCount)
{
    IndiceGrabaciones(Root).FindRecordingFile(Momento, FileName, FileStart, FileCount);
}
