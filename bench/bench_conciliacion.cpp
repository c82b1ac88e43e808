// A month's order of 30 lines (5 in a quick run) against 100,000 logged rows (5,000): the order file read,
// the loaded rows turned into airings and the whole reconciliation, which must take under 2 s. Ten of the
// lines share their keys with others, with overlapping bands, so that the assignment has work to do.

#include "QuickBench.h"

#include "pauta/Conciliacion.h"
#include "pauta/LecturaPauta.h"
#include "reports/ReporteCargado.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr double kLimitSeconds = 2.0;
const QDate kDesde(2026, 1, 1);
const QDate kHasta(2026, 1, 31);

QString Clave(int i) { return QStringLiteral("CM-%1").arg(i, 3, 10, QLatin1Char('0')); }

QByteArray ArchivoPauta(int Lineas)
{
    QByteArray csv = "Anunciante;Orden;Clave;Desde;Hasta;Dias;Franja;Cantidad;Duracion\r\n";
    const char *const franjas[] = {"06:00-10:00", "07:00-09:00|17:00-20:00", "00:00-24:00", "12:00-16:00"};
    const char *const dias[] = {"L-V", "L-D", "S-D", "L,X,V"};
    for (int i = 0; i < Lineas; ++i) {
        // Every third line orders a key of an earlier line again, in another band.
        const int clave = i % 3 == 2 ? i - 2 : i;
        csv += QStringLiteral("Anunciante %1;OC-%2;%3;2026-01-01;2026-01-31;%4;%5;%6;30\r\n")
                   .arg(i % 7)
                   .arg(i % 11)
                   .arg(Clave(clave), QLatin1String(dias[i % 4]), QLatin1String(franjas[i % 4]))
                   .arg(2 + i % 5)
                   .toUtf8();
    }
    return csv;
}

// Rows of 200 keys spread over the month in time order, as the report loads them.
void Registro(ReporteCargado &Reporte, int Filas)
{
    MemTable &filas = Reporte.Filas();
    filas.addField(QStringLiteral("Fecha"), DataSet::ftDateTime);
    filas.addField(QStringLiteral("fechafin"), DataSet::ftDateTime);
    filas.addField(QStringLiteral("DurAire"), DataSet::ftTime);
    filas.addField(QStringLiteral("Clave"), DataSet::ftString, 40);
    filas.addField(QStringLiteral("Titulo"), DataSet::ftString, 80);
    filas.open();
    QRandomGenerator azar(27);
    const qint64 mes = QDateTime(kDesde, QTime(0, 0)).msecsTo(QDateTime(kHasta.addDays(1), QTime(0, 0)));
    const QDateTime inicio(kDesde, QTime(0, 0));
    for (int fila = 0; fila < Filas; ++fila) {
        const QDateTime fecha = inicio.addMSecs(mes * fila / Filas);
        const int clave = int(azar.bounded(200));
        filas.append();
        filas.setValue(QStringLiteral("Fecha"), fecha);
        filas.setValue(QStringLiteral("fechafin"), fecha.addSecs(azar.bounded(27, 32)));
        filas.setValue(QStringLiteral("Clave"), Clave(clave));
        filas.setValue(QStringLiteral("Titulo"), QStringLiteral("Spot ") + Clave(clave));
        filas.post();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lineas = QuickBench::pick(30, 5);
    const int filas = QuickBench::pick(100000, 5000);
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("pauta.csv"));
    QFile escritura(archivo);
    const QByteArray csv = ArchivoPauta(lineas);
    if (!escritura.open(QIODevice::WriteOnly) || escritura.write(csv) != csv.size())
        return 1;
    escritura.close();
    ReporteCargado reporte;
    Registro(reporte, filas);

    QElapsedTimer reloj;
    reloj.start();
    const Pauta pauta = LecturaPauta::Lee(archivo);
    const ResultadoConciliacion r = Conciliacion::Concilia(pauta, reporte.Transmisiones(), kDesde, kHasta, false);
    const double segundos = reloj.nsecsElapsed() / 1e9;

    std::printf(
        "Order of %d lines against %d rows: %.3f s (limit %.1f s); %d line days, %d slots ordered, %d in "
        "band, %d out of band, %d missing, %d extra\n",
        lineas, filas, segundos, kLimitSeconds, int(r.dias.size()), r.total.ordenados, r.total.enFranja,
        r.total.fueraDeFranja, r.total.faltantes, r.total.extra);
    if (r.total.ordenados == 0 || r.total.enFranja == 0)
        return 1;
    return QuickBench::exitStatus(segundos <= kLimitSeconds);
}
