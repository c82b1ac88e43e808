// Order files as traffic systems and spreadsheets write them: either separator, UTF-8 with or without a
// byte-order mark or Windows-1252, header names in any case and with or without accents; and files with
// broken lines, refused whole with each line's number and reason.

#include "pauta/LecturaPauta.h"
#include "platform/Windows1252.h"

#include <QtTest>

// Feeds order files to LecturaPauta, mostly as bytes in memory, and checks either the lines it
// gives back or the text of the EPautaInvalida it throws. Accepted files are flattened by Texto
// into one string a line and compared as a list, so a wrong field, line number or order shows up
// as a readable difference. Refused files are checked by looking for fragments of the message. Qt
// Test runs each of these two checks once for every row of its _data method. A last check goes
// through a path on disk.
class TestLecturaPauta : public QObject {
    Q_OBJECT

    // A line as one text: advertiser|order|key|from|to|days|bands|count|length in ms.
    static QString Texto(const LineaPauta &Linea)
    {
        // The line's number in the file comes before the advertiser. Bands are also joined with
        // "|", so a line with two bands has one more part than a line with one; a missing length
        // is written "-".
        return QStringList{QString::number(Linea.numero),
                           Linea.anunciante,
                           Linea.orden,
                           Linea.clave,
                           Linea.desde.toString(Qt::ISODate),
                           Linea.hasta.toString(Qt::ISODate),
                           Linea.TextoDias(),
                           Linea.TextoFranjas(),
                           QString::number(Linea.cantidad),
                           Linea.duracionMs ? QString::number(*Linea.duracionMs) : QStringLiteral("-")}
            .join(QLatin1Char('|'));
    }

private Q_SLOTS:
    void readsTheLinesOfEveryForm_data()
    {
        // Column names and types must match the QFETCH calls of the test that reads them.
        QTest::addColumn<QByteArray>("archivo");
        QTest::addColumn<QStringList>("lineas");
        // The byte-order mark is a literal of its own because a hex escape takes in all hex digits
        // after it, and the "A" of "Anunciante" is one. The days are quoted since they contain the
        // separator, and 5/3/2026 is read day first, as 5 March.
        QTest::newRow("commas, UTF-8 with BOM, quoted days")
            << QByteArray(
                   "\xEF\xBB\xBF"
                   "Anunciante,Orden,Clave,Desde,Hasta,Dias,Franja,Cantidad,Duracion\r\n"
                   "Panadería Núñez,OC-1,CM-1,2026-03-01,2026-03-31,\"L,M,X,J,V\",06:00-09:00,2,30\r\n"
                   "Panadería Núñez,OC-1,CM-2,01/03/2026,5/3/2026,S-D,06:00-09:00|17:30-20:00,1,\r\n")
            << QStringList{"2|Panadería Núñez|OC-1|CM-1|2026-03-01|2026-03-31|L-V|06:00-09:00|2|30000",
                           "3|Panadería Núñez|OC-1|CM-2|2026-03-01|2026-03-05|S-D|06:00-09:00|17:30-20:00|1|-"};
        // With semicolons a comma can be a decimal sign: 20,5 seconds gives 20500 ms. The line of
        // bare separators is skipped but still counted, so the next one is number 4. V-L runs past
        // the end of the week and comes back as L,V-D.
        QTest::newRow("semicolons, Windows-1252, header in capitals with accents, extra column")
            << *Windows1252::Encode(QStringLiteral(
                   "ANUNCIANTE;Órden;Clave;Desde;Hasta;Días;Franja;Cantidad;Duración;Notas\n"
                   "Ferretería Peña;Ñ-7;CM-3;2026-03-02;2026-03-08;L,X,V;00:00-24:00;3;20,5;sin cambios\n"
                   ";;;;;;;;;\n"
                   "Ferretería Peña;Ñ-7;CM-4;2026-03-02;2026-03-08;V-L;12:00:30-13:00;1;;\n"))
            << QStringList{"2|Ferretería Peña|Ñ-7|CM-3|2026-03-02|2026-03-08|L,X,V|00:00-24:00|3|20500",
                           "4|Ferretería Peña|Ñ-7|CM-4|2026-03-02|2026-03-08|L,V-D|12:00:30-13:00|1|-"};
        QTest::newRow("columns in another order, UTF-8 without BOM, a quoted line break")
            << QByteArray(
                   "clave;cantidad;franja;dias;hasta;desde;orden;anunciante\n"
                   "CM-5;4;07:00-08:00;lunes-viernes;2026-02-28;2026-02-01;\"OC\n9\";Café\n"
                   "CM-6;1;07:00-08:00;D;2026-02-28;2026-02-01;OC-9;Café\n")
            << QStringList{"2|Café|OC\n9|CM-5|2026-02-01|2026-02-28|L-V|07:00-08:00|4|-",
                           "4|Café|OC-9|CM-6|2026-02-01|2026-02-28|D|07:00-08:00|1|-"};
    }

    void readsTheLinesOfEveryForm()
    {
        QFETCH(QByteArray, archivo);
        QFETCH(QStringList, lineas);
        const Pauta pauta = LecturaPauta::DeBytes(archivo, QStringLiteral("pauta.csv"));
        QStringList leidas;
        for (const LineaPauta &linea : pauta.lineas)
            leidas << Texto(linea);
        QCOMPARE(leidas, lineas);
    }

    void refusesTheWholeFileWithEachBadLine_data()
    {
        QTest::addColumn<QByteArray>("archivo");
        QTest::addColumn<QStringList>("errores");
        const QByteArray encabezado("Anunciante;Orden;Clave;Desde;Hasta;Dias;Franja;Cantidad;Duracion\n");
        QTest::newRow("broken lines")
            << encabezado + "A;O;CM-1;2026-03-01;2026-03-31;L-V;06:00-09:00;2;30\n"
                            "A;O;CM-1;2026-02-30;2026-03-31;L-V;06:00-09:00;2;30\n"
                            "A;O;CM-1;2026-03-01;2026-03-31;L-V;09:00-06:00;2;30\n"
                            "A;O;CM-1;2026-03-01;2026-03-31;L-V\n"
                            "A;O;CM-1;2026-03-01;2026-03-31;L-Q;06:00-09:00;0;-3\n"
                            "A;O;;2026-03-31;2026-03-01;L-V;6-9;2;30\n"
            << QStringList{"Línea 3: la fecha de desde no es válida: \"2026-02-30\"",
                           "Línea 4: la franja \"09:00-06:00\" no termina después de empezar",
                           "Línea 5: tiene 6 campos y el encabezado 9.",
                           "Línea 6: los días no son válidos: \"L-Q\"",
                           "la cantidad no es un entero mayor que cero: \"0\"",
                           "la duración no es un número de segundos mayor que cero: \"-3\"",
                           "Línea 7: falta clave; la fecha de hasta es anterior a la de desde; la franja \"6-9\" "
                           "no es válida"};
        QTest::newRow("text beyond the header's columns")
            << encabezado + "A;O;CM-1;2026-03-01;2026-03-31;L-V;06:00-09:00;2;30;;;\n"
                            "A;O;CM-1;2026-03-01;2026-03-31;L-V;06:00;09:00;2;30\n"
            << QStringList{"Línea 3: tiene 10 campos y el encabezado 9."};
        // The duration is absent too, but the full stop after "cantidad" shows it is not listed as
        // missing.
        QTest::newRow("a missing column")
            << QByteArray("Anunciante,Orden,Clave,Desde,Hasta,Franja\nA,O,CM-1,2026-03-01,2026-03-31,06:00-09:00\n")
            << QStringList{"no tiene en su encabezado (línea 1) la columna: dias, cantidad."};
        QTest::newRow("a header only") << encabezado << QStringList{"no tiene líneas después del encabezado"};
        QTest::newRow("empty") << QByteArray("\xEF\xBB\xBF\r\n") << QStringList{"está vacía"};
    }

    void refusesTheWholeFileWithEachBadLine()
    {
        QFETCH(QByteArray, archivo);
        QFETCH(QStringList, errores);
        try {
            LecturaPauta::DeBytes(archivo, QStringLiteral("pauta.csv"));
            // Reached only if DeBytes did not throw.
            QFAIL("the order was read");
        } catch (const EPautaInvalida &error) {
            // Fragments are searched for one by one, so their order in the message is not checked.
            for (const QString &esperado : errores)
                QVERIFY2(error.message().contains(esperado), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("Línea 2:")), qPrintable(error.message()));
        }
    }

    void anUnreadableFileIsNamed()
    {
        try {
            LecturaPauta::Lee(QStringLiteral("/nonexistent/pauta.csv"));
            QFAIL("the order was read");
        } catch (const EPautaInvalida &error) {
            // Only the start is compared; whatever follows the path is left open.
            QVERIFY2(error.message().startsWith(QStringLiteral("No se puede leer la pauta /nonexistent/pauta.csv")),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestLecturaPauta)
#include "test_LecturaPauta.moc"
