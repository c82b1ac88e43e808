// The reconciliation of orders with logs whose truth is known: every figure of every line and day (ordered,
// in band, out of band, incompleto, missing, extra, not verified), the totals and the missing slots, for
// overlapping bands, days of the week, month ends, short airings and airings the check did not hear.

#include "pauta/Conciliacion.h"
#include "pauta/LecturaPauta.h"

#include <QtTest>

namespace {

const QByteArray Encabezado("Anunciante;Orden;Clave;Desde;Hasta;Dias;Franja;Cantidad;Duracion\n");

// "2026-03-02 07:00:00 30 CM-1" with, optionally, "v" (heard in the recording) or "n" (not found) after it.
QList<Transmision> Registro(const QStringList &Lineas)
{
    QList<Transmision> transmisiones;
    for (const QString &linea : Lineas) {
        const QStringList p = linea.split(QLatin1Char(' '));
        Transmision t;
        t.fecha = QDateTime::fromString(p[0] + QLatin1Char('T') + p[1], Qt::ISODate);
        t.duracionMs = qint64(p[2].toDouble() * 1000);
        t.clave = p[3];
        if (p.size() > 4)
            t.aire = p[4] == QLatin1String("v") ? EstadoAire::Verified : EstadoAire::NotFound;
        transmisiones << t;
    }
    return transmisiones;
}

// Ordered, in band, out of band, incompletos, missing, extra, not verified.
QString Cifras(const CifrasPauta &c)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(c.ordenados)
        .arg(c.enFranja)
        .arg(c.fueraDeFranja)
        .arg(c.incompletos)
        .arg(c.faltantes)
        .arg(c.extra)
        .arg(c.noVerificados);
}

}  // namespace

class TestConciliacion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFigureOfEveryLineAndDay_data()
    {
        QTest::addColumn<QByteArray>("pauta");
        QTest::addColumn<QStringList>("registro");
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<bool>("soloVerificadas");
        QTest::addColumn<QStringList>("dias");       // "day #line: figures"
        QTest::addColumn<QString>("total");          // figures
        QTest::addColumn<QStringList>("faltantes");  // "day #line bands x count"

        QTest::newRow("in band, out of band, extra; other keys ignored")
            << Encabezado + "A;O1;CM-1;2026-03-02;2026-03-02;L-V;06:00-09:00;2;\n"
            << QStringList{"2026-03-02 07:00:00 30 CM-1", "2026-03-02 10:00:00 30 CM-1", "2026-03-02 11:00:00 30 CM-1",
                           "2026-03-02 07:30:00 30 CM-9", "2026-03-02 09:00:00 30 CM-1"}
            << QDate(2026, 3, 1) << QDate(2026, 3, 31) << false << QStringList{"2026-03-02 #1: 2 1 1 0 0 2 0"}
            << "2 1 1 0 0 2 0" << QStringList{};

        // Taking the airings in the order they aired would give both in-band ones to the wide band and leave
        // the 11:00 one out: two slots in band instead of three.
        QTest::newRow("overlapping bands: the largest assignment")
            << Encabezado + "A;O1;CM-1;2026-03-02;2026-03-02;L-D;06:00-12:00;2;\n"
                            "A;O1;CM-1;2026-03-02;2026-03-02;L-D;08:00-10:00;2;\n"
            << QStringList{"2026-03-02 08:30:00 30 CM-1", "2026-03-02 09:00:00 30 CM-1", "2026-03-02 11:00:00 30 CM-1"}
            << QDate(2026, 3, 2) << QDate(2026, 3, 2) << false
            << QStringList{"2026-03-02 #1: 2 2 0 0 0 0 0", "2026-03-02 #2: 2 1 0 0 1 0 0"} << "4 3 0 0 1 0 0"
            << QStringList{"2026-03-02 #2 08:00-10:00 x1"};

        // Three slots in band at most, whichever line gets them: the earlier lines of the file are served
        // first, and the airing at 20:00 serves the slot left open, out of band.
        QTest::newRow("overlapping bands, several bands a line, keys in other case")
            << Encabezado + "A;O1;CM-1;2026-03-02;2026-03-02;L-D;06:00-07:00|18:00-19:00;1;\n"
                            "A;O1;cm-1 ;2026-03-02;2026-03-02;L-D;06:00-19:00;2;\n"
                            "A;O1;CM-1;2026-03-02;2026-03-02;L-D;06:30-07:00;1;\n"
            << QStringList{"2026-03-02 06:40:00 30 Cm-1", "2026-03-02 12:00:00 30 CM-1", "2026-03-02 18:10:00 30 CM-1",
                           "2026-03-02 20:00:00 30 CM-1"}
            << QDate(2026, 3, 2) << QDate(2026, 3, 2) << false
            << QStringList{"2026-03-02 #1: 1 1 0 0 0 0 0", "2026-03-02 #2: 2 2 0 0 0 0 0",
                           "2026-03-02 #3: 1 0 1 0 0 0 0"}
            << "4 3 1 0 0 0 0" << QStringList{};

        // An out-of-band airing serves the first line still open, whatever band it missed.
        QTest::newRow("out of band after every band is served")
            << Encabezado + "A;O1;CM-1;2026-03-02;2026-03-02;L-D;06:00-07:00;1;\n"
                            "A;O1;CM-1;2026-03-02;2026-03-02;L-D;08:00-09:00;2;\n"
            << QStringList{"2026-03-02 06:10:00 30 CM-1", "2026-03-02 06:20:00 30 CM-1", "2026-03-02 06:30:00 30 CM-1",
                           "2026-03-02 23:00:00 30 CM-1"}
            << QDate(2026, 3, 2) << QDate(2026, 3, 2) << false
            << QStringList{"2026-03-02 #1: 1 1 0 0 0 1 0", "2026-03-02 #2: 2 0 2 0 0 0 0"} << "3 1 2 0 0 1 0"
            << QStringList{};

        // 2026-03-06 is a Friday: Saturday and Sunday are not ordered, their airings count nowhere.
        QTest::newRow("days of the week")
            << Encabezado + "A;O1;CM-1;2026-03-06;2026-03-10;L-V;06:00-09:00;1;\n"
                            "A;O2;CM-2;2026-03-06;2026-03-10;S-D;06:00-09:00;1;\n"
                            "A;O3;CM-3;2026-03-06;2026-03-10;V-L;06:00-09:00;1;\n"
            << QStringList{"2026-03-06 07:00:00 30 CM-1", "2026-03-07 07:00:00 30 CM-1", "2026-03-08 07:00:00 30 CM-2",
                           "2026-03-09 08:59:59 30 CM-3", "2026-03-10 09:00:00 30 CM-1", "2026-03-10 07:00:00 30 CM-3"}
            << QDate(2026, 3, 6) << QDate(2026, 3, 10) << false
            << QStringList{"2026-03-06 #1: 1 1 0 0 0 0 0", "2026-03-09 #1: 1 0 0 0 1 0 0",
                           "2026-03-10 #1: 1 0 1 0 0 0 0", "2026-03-07 #2: 1 0 0 0 1 0 0",
                           "2026-03-08 #2: 1 1 0 0 0 0 0", "2026-03-06 #3: 1 0 0 0 1 0 0",
                           "2026-03-07 #3: 1 0 0 0 1 0 0", "2026-03-08 #3: 1 0 0 0 1 0 0",
                           "2026-03-09 #3: 1 1 0 0 0 0 0"}
            << "9 3 1 0 5 0 0"
            << QStringList{"2026-03-09 #1 06:00-09:00 x1", "2026-03-07 #2 06:00-09:00 x1",
                           "2026-03-06 #3 06:00-09:00 x1", "2026-03-07 #3 06:00-09:00 x1",
                           "2026-03-08 #3 06:00-09:00 x1"};

        // A leap-year month end: the range cuts the order; the last second of a day is in a band ending at
        // 24:00 and the first second of the next day is not.
        QTest::newRow("month end") << Encabezado + "A;O1;CM-1;28/02/2024;2/3/2024;L-D;23:00-24:00;1;\n"
                                   << QStringList{"2024-02-28 23:30:00 30 CM-1", "2024-02-29 23:59:59 30 CM-1",
                                                  "2024-03-01 00:00:00 30 CM-1", "2024-03-02 23:00:00 30 CM-1"}
                                   << QDate(2024, 2, 29) << QDate(2024, 3, 1) << false
                                   << QStringList{"2024-02-29 #1: 1 1 0 0 0 0 0", "2024-03-01 #1: 1 0 1 0 0 0 0"}
                                   << "2 1 1 0 0 0 0" << QStringList{};

        // More than a second short is incompleto; exactly a second short is not. A full airing at another
        // hour serves before a short one in band.
        QTest::newRow("incompleto")
            << Encabezado + "A;O1;CM-1;2026-03-02;2026-03-02;L-D;06:00-09:00;3;30\n"
                            "A;O1;CM-2;2026-03-02;2026-03-02;L-D;06:00-09:00;1;30\n"
            << QStringList{"2026-03-02 07:00:00 29 CM-1", "2026-03-02 07:30:00 28.9 CM-1", "2026-03-02 08:00:00 10 CM-1",
                           "2026-03-02 07:00:00 20 CM-2", "2026-03-02 12:00:00 30 CM-2"}
            << QDate(2026, 3, 2) << QDate(2026, 3, 2) << false
            << QStringList{"2026-03-02 #1: 3 1 0 2 0 0 0", "2026-03-02 #2: 1 0 1 0 0 1 0"} << "4 1 1 2 0 1 0"
            << QStringList{};

        QTest::newRow("only what the airing check heard")
            << Encabezado + "A;O1;CM-1;2026-03-02;2026-03-02;L-D;06:00-09:00;2;\n"
            << QStringList{"2026-03-02 07:00:00 30 CM-1 v", "2026-03-02 07:30:00 30 CM-1 n",
                           "2026-03-02 08:00:00 30 CM-1", "2026-03-02 12:00:00 30 CM-1 v"}
            << QDate(2026, 3, 2) << QDate(2026, 3, 2) << true << QStringList{"2026-03-02 #1: 2 1 1 0 0 0 2"}
            << "2 1 1 0 0 0 2" << QStringList{};

        QTest::newRow("nothing aired") << Encabezado + "A;O1;CM-1;2026-03-30;2026-04-02;L-D;06:00-09:00;2;\n"
                                       << QStringList{} << QDate(2026, 3, 31) << QDate(2026, 4, 1) << false
                                       << QStringList{"2026-03-31 #1: 2 0 0 0 2 0 0", "2026-04-01 #1: 2 0 0 0 2 0 0"}
                                       << "4 0 0 0 4 0 0"
                                       << QStringList{"2026-03-31 #1 06:00-09:00 x2", "2026-04-01 #1 06:00-09:00 x2"};
    }

    void everyFigureOfEveryLineAndDay()
    {
        QFETCH(QByteArray, pauta);
        QFETCH(QStringList, registro);
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(bool, soloVerificadas);
        QFETCH(QStringList, dias);
        QFETCH(QString, total);
        QFETCH(QStringList, faltantes);
        const ResultadoConciliacion r = Conciliacion::Concilia(LecturaPauta::DeBytes(pauta, QStringLiteral("p.csv")),
                                                               Registro(registro), desde, hasta, soloVerificadas);
        QStringList obtenidos;
        for (const DiaConciliado &dia : r.dias)
            obtenidos << dia.dia.toString(Qt::ISODate) + QStringLiteral(" #%1: ").arg(dia.linea + 1)
                             + Cifras(dia.cifras);
        QCOMPARE(obtenidos, dias);
        QCOMPARE(Cifras(r.total), total);
        QStringList faltan;
        for (const DiaConciliado *dia : r.Faltantes())
            faltan << dia->dia.toString(Qt::ISODate)
                          + QStringLiteral(" #%1 %2 x%3")
                                .arg(dia->linea + 1)
                                .arg(r.pauta.lineas[dia->linea].TextoFranjas())
                                .arg(dia->cifras.faltantes);
        QCOMPARE(faltan, faltantes);
        // Each airing of an ordered day is listed once, on one line day, and the figures count them.
        int listadas = 0;
        for (const DiaConciliado &dia : r.dias) {
            listadas += int(dia.transmisiones.size());
            const CifrasPauta &c = dia.cifras;
            QCOMPARE(int(dia.transmisiones.size()),
                     c.enFranja + c.fueraDeFranja + c.incompletos + c.extra + c.noVerificados);
        }
        QCOMPARE(listadas, r.total.enFranja + r.total.fueraDeFranja + r.total.incompletos + r.total.extra
                               + r.total.noVerificados);
    }

    void totalsByLineOrderAndAdvertiser()
    {
        const Pauta pauta = LecturaPauta::DeBytes(Encabezado + "Uno;O1;CM-1;2026-03-02;2026-03-03;L-D;06:00-09:00;2;\n"
                                                               "Dos;O2;CM-2;2026-03-02;2026-03-03;L-D;06:00-09:00;1;\n"
                                                               "Uno;O3;CM-3;2026-03-02;2026-03-03;L-D;06:00-09:00;1;\n"
                                                               "Uno;O1;CM-4;2026-04-01;2026-04-30;L-D;06:00-09:00;1;\n",
                                                  QStringLiteral("p.csv"));
        const ResultadoConciliacion r =
            Conciliacion::Concilia(pauta,
                                   Registro({"2026-03-02 07:00:00 30 CM-1", "2026-03-03 07:00:00 30 CM-1",
                                             "2026-03-03 07:00:00 30 CM-2", "2026-03-03 10:00:00 30 CM-3"}),
                                   QDate(2026, 3, 1), QDate(2026, 3, 31), false);
        QStringList lineas;
        for (const CifrasPauta &c : r.porLinea)
            lineas << Cifras(c);
        QCOMPARE(lineas, QStringList({"4 2 0 0 2 0 0", "2 1 0 0 1 0 0", "2 0 1 0 1 0 0", "0 0 0 0 0 0 0"}));
        QStringList ordenes;
        for (const TotalPauta &t : r.porOrden)
            ordenes << t.anunciante + QLatin1Char('/') + t.orden + QStringLiteral(": ") + Cifras(t.cifras);
        QCOMPARE(ordenes, QStringList({"Uno/O1: 4 2 0 0 2 0 0", "Dos/O2: 2 1 0 0 1 0 0", "Uno/O3: 2 0 1 0 1 0 0"}));
        QStringList anunciantes;
        for (const TotalPauta &t : r.porAnunciante)
            anunciantes << t.anunciante + QStringLiteral(": ") + Cifras(t.cifras);
        QCOMPARE(anunciantes, QStringList({"Uno: 6 2 1 0 3 0 0", "Dos: 2 1 0 0 1 0 0"}));
        QVERIFY(!r.total.Cumplida());
        QVERIFY(!Conciliacion::HayVerificacion(pauta, r.transmisiones));
    }
};

QTEST_GUILESS_MAIN(TestConciliacion)
#include "test_Conciliacion.moc"
