// The window of a reconciliation: each line day a row coloured by its outcome, a double-click to the day's
// airings and what became of each, and the table shown exported to CSV and Excel and printed.

#include "common/ModalWindows.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "forms/XlsReader.h"

#include "pauta/LecturaPauta.h"
#include "reports/ConciliacionFrm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Three days of one line: all in band, one out of band, one missing.
ResultadoConciliacion Resultado()
{
    // The order asks for two 30 s spots of CM-1 a day between 06:00 and 09:00 on 2, 3 and 4 March,
    // which gives three line days and 3 x 2 = 6 ordered spots. The Excel and PDF checks further
    // down rest on that 6.
    const Pauta pauta = LecturaPauta::DeBytes(
        "Anunciante;Orden;Clave;Desde;Hasta;Dias;Franja;Cantidad;Duracion\n"
        "Panadería;OC-1;CM-1;2026-03-02;2026-03-04;L-D;06:00-09:00;2;30\n",
        QStringLiteral("/tmp/pauta de marzo.csv"));
    QList<Transmision> transmisiones;
    for (const char *momento : {"2026-03-02T07:00:00", "2026-03-02T08:00:00", "2026-03-03T07:00:00",
                                "2026-03-03T12:00:00", "2026-03-04T07:00:00", "2026-03-04T07:30:00"}) {
        Transmision t;
        t.fecha = QDateTime::fromString(QString::fromLatin1(momento), Qt::ISODate);
        // Only 07:30 on 4 March matches: it lasts 12 s against the 30 s ordered and so counts as
        // incomplete.
        t.duracionMs = QString::fromLatin1(momento).endsWith(QLatin1String("07:30:00")) ? 12000 : 30000;
        t.clave = QStringLiteral("CM-1");
        t.titulo = QStringLiteral("Pan de muerto");
        transmisiones << t;
    }
    // Index 4 counts from 0 and is 07:00 on 4 March. Of the five airings left, three are in band,
    // one is out of band (12:00 on the 3rd) and one is short, so the sixth ordered spot is the
    // missing one. A moment inserted before it would shift the index.
    transmisiones.removeAt(4);  // the 4th aired once, short
    return Conciliacion::Concilia(pauta, transmisiones, QDate(2026, 3, 1), QDate(2026, 3, 31), false);
}

// Opens the file without QIODevice::Text, so the CRLF line ends that the tests compare come
// through unchanged. A file that cannot be opened reads as an empty string and then fails the
// caller's comparison.
QString Contenido(const QString &Ruta)
{
    QFile archivo(Ruta);
    return archivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(archivo.readAll()) : QString();
}

}  // namespace

// Every test gets a window of its own from init(), built on the same Resultado(), and reaches its
// widgets by object name, so those names are part of what is tested. The exports write to carpeta_
// under a different name in each test, since that folder lives as long as the class.
class TestConciliacionFrm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmConciliacion> frm_;
    QTemporaryDir carpeta_;
    std::unique_ptr<QTemporaryDir> appDir_;  // where the journal of issuing goes

    QTableView *Tabla(const char *Nombre) const { return frm_->findChild<QTableView *>(QLatin1String(Nombre)); }

    // The exports and the print take the table of the current tab, so this has to run before them.
    // Tab 0 holds the days, 1 the totals and 2 the missing spots.
    void Muestra(int Pestana) { frm_->findChild<QTabWidget *>()->setCurrentIndex(Pestana); }

private Q_SLOTS:
    void initTestCase() { appDir_ = TestEnvironment::useTemporaryAppDir(); }

    void init() { frm_ = std::make_unique<TfrmConciliacion>(nullptr, QStringLiteral("Radio Prueba"), Resultado()); }

    void eachDayColouredByItsOutcome_data()
    {
        // In "texto" the first figure after the band is the spots ordered, and the next four share
        // it out: in band, out of band, incomplete and missing. For 3 March that is 2 = 1 + 1 + 0
        // + 0, for 4 March 2 = 0 + 0 + 1 + 1.
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("color");
        QTest::newRow("all in band") << 0 << "lun 02/03/2026|2|Panadería|CM-1|06:00-09:00|2|2|0|0|0|0|0"
                                     << QColor(0xD6, 0xEF, 0xD6);
        QTest::newRow("one out of band") << 1 << "mar 03/03/2026|2|Panadería|CM-1|06:00-09:00|2|1|1|0|0|0|0"
                                         << QColor(0xFB, 0xEB, 0xB8);
        QTest::newRow("one short, one missing")
            << 2 << "mié 04/03/2026|2|Panadería|CM-1|06:00-09:00|2|0|0|1|1|0|0" << QColor(0xF6, 0xCF, 0xCF);
    }

    void eachDayColouredByItsOutcome()
    {
        QFETCH(int, fila);
        QFETCH(QString, texto);
        QFETCH(QColor, color);
        const QAbstractItemModel *modelo = Tabla("dbtvDias")->model();
        // The reconciled range is the whole of March, yet only the three days with an order get a
        // row.
        QCOMPARE(modelo->rowCount(), 3);
        QStringList celdas;
        for (int c = 0; c < modelo->columnCount(); ++c) {
            celdas << modelo->index(fila, c).data().toString();
            QCOMPARE(modelo->index(fila, c).data(Qt::BackgroundRole).value<QBrush>().color(), color);
        }
        QCOMPARE(celdas.join(QLatin1Char('|')), texto);
    }

    void doubleClickListsTheDaysAirings()
    {
        QTableView *dias = Tabla("dbtvDias");
        // The cell's position and the mouse events need a grid that is laid out on screen, so the
        // window is shown and waited for first.
        frm_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm_.get()));
        QStringList vistas;
        bool perdida = false;
        // Set up before the double click, because the list opens as a modal window inside that
        // click. The texts are copied into vistas while the window exists, and reject() closes it
        // so that the click can return.
        WhenModal<QDialog>(
            [&](QDialog *ventana) {
                const QAbstractItemModel *modelo =
                    ventana->findChild<QTableView *>(QStringLiteral("dbtvTransmisiones"))->model();
                for (int fila = 0; fila < modelo->rowCount(); ++fila) {
                    QStringList celdas;
                    for (int c = 0; c < modelo->columnCount(); ++c)
                        celdas << modelo->index(fila, c).data().toString();
                    vistas << celdas.join(QLatin1Char('|'));
                }
                ventana->reject();
            },
            &perdida);
        // Row 1 is 3 March, the day with one airing inside the band and one outside it, so both
        // outcomes appear in the list.
        const QPoint celda = dias->visualRect(dias->model()->index(1, 0)).center();
        // A double click follows a click on the same cell.
        QTest::mouseClick(dias->viewport(), Qt::LeftButton, Qt::NoModifier, celda);
        QTest::mouseDClick(dias->viewport(), Qt::LeftButton, Qt::NoModifier, celda);
        QVERIFY(!perdida);
        QCOMPARE(vistas, (QStringList{"07:00:00|00:00:30|CM-1|Pan de muerto|En franja|Sin verificar",
                                      "12:00:00|00:00:30|CM-1|Pan de muerto|Fuera de franja|Sin verificar"}));
    }

    // Every button and tab has an Alt key of its own, and so has the day's list of airings; the tables are
    // one Tab stop each.
    void everyButtonHasItsOwnAltKey()
    {
        frm_->show();
        // Alt shortcuts and focus changes work on the active window, so the test waits for it
        // before it sends a key.
        QApplication::setActiveWindow(frm_.get());
        QVERIFY(QTest::qWaitForWindowActive(frm_.get()));
        QStringList fallas = ShortcutCheck::Faults(frm_.get());
        QVERIFY2(fallas.isEmpty(), qPrintable(fallas.join(QLatin1Char('\n'))));
        auto *pestanas = frm_->findChild<QTabWidget *>();
        QTest::keyClick(frm_.get(), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(pestanas->currentIndex(), 1);
        if (const QString carpeta = qEnvironmentVariable("FIDELOS_GRAB_DIR"); !carpeta.isEmpty())
            frm_->grab().save(carpeta + QStringLiteral("/Conciliacion.png"));
        QTableView *dias = Tabla("dbtvDias");
        // Alt+T has just moved to the totals. The days table must be on the visible tab again to
        // take the focus, or the Tab key below would not start from it.
        pestanas->setCurrentIndex(0);
        dias->setFocus(Qt::TabFocusReason);
        dias->setCurrentIndex(dias->model()->index(0, 0));
        QTest::keyClick(dias, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnExportarCsv"));
        bool perdida = false;
        WhenModal<QDialog>(
            [&](QDialog *ventana) {
                // The faults are only collected here and checked after the window closes: a
                // QVERIFY inside the lambda would return from the lambda alone and leave the
                // window open.
                fallas = ShortcutCheck::Faults(ventana);
                if (const QString carpeta = qEnvironmentVariable("FIDELOS_GRAB_DIR"); !carpeta.isEmpty())
                    ventana->grab().save(carpeta + QStringLiteral("/TransmisionesDelDia.png"));
                ventana->reject();
            },
            &perdida);
        // Focus is on the export button by now, but the keys are sent straight to the table. Down
        // moves from row 0 to row 1 and Return opens the same list as a double click.
        QTest::keyClick(dias, Qt::Key_Down);
        QTest::keyClick(dias, Qt::Key_Return);
        QVERIFY(!perdida);
        QVERIFY2(fallas.isEmpty(), qPrintable(fallas.join(QLatin1Char('\n'))));
    }

    void exportsTheTableShownToCsv()
    {
        Muestra(2);
        const QString ruta = carpeta_.filePath(QStringLiteral("faltantes.csv"));
        frm_->ExportaCsv(ruta);
        // One of the three days has a missing spot, 4 March, so the file is the heading and a
        // single line.
        QCOMPARE(Contenido(ruta), QStringLiteral("Fecha,Línea,Anunciante,Orden,Clave,Franja,Faltantes\r\n"
                                                 "mié 04/03/2026,2,Panadería,OC-1,CM-1,06:00-09:00,1\r\n"));
    }

    void exportsTheTableShownToExcel()
    {
        Muestra(1);
        const QString ruta = carpeta_.filePath(QStringLiteral("totales.xls"));
        frm_->ExportaXls(ruta);
        QString error;
        // Cells are asked for as "row,column" from 0 and come back in that order, each as an array
        // of value and type. Row 4 is the grand total, whose ordered spots are 3 days x 2 = 6,
        // stored as a number and not as text.
        const QJsonObject libro = ReadXls(ruta, &error,
                                          {QStringLiteral("0,5"), QStringLiteral("1,0"), QStringLiteral("1,4"),
                                           QStringLiteral("4,5"), QStringLiteral("4,9")});
        QVERIFY2(!libro.isEmpty(), qPrintable(error));
        QCOMPARE(libro.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("Totales"));
        QCOMPARE(libro.value(QStringLiteral("nrows")).toInt(), 5);  // the heading, the line, order, advertiser, whole
        const QJsonArray celdas = libro.value(QStringLiteral("cells")).toArray();
        QCOMPARE(celdas[0].toArray().first().toString(), QStringLiteral("Ordenados"));
        QCOMPARE(celdas[1].toArray().first().toString(), QStringLiteral("Línea 2"));
        QCOMPARE(celdas[2].toArray().first().toString(), QStringLiteral("L-D 06:00-09:00"));
        QCOMPARE(celdas[3].toArray().first().toDouble(), 6.0);
        QCOMPARE(celdas[3].toArray().at(1).toString(), QStringLiteral("number"));
        QCOMPARE(celdas[4].toArray().first().toDouble(), 1.0);
    }

    // The advertiser's Constancia: the airings of the order's keys over its days, and its figures.
    void constanciaWithTheOrdersFigures()
    {
        const QString carpeta = carpeta_.filePath(QStringLiteral("constancia"));
        QVERIFY(QDir().mkpath(carpeta));
        QStringList problemas;
        const std::optional<ConstanciaEscrita> escrita = frm_->EscribeConstancia(carpeta, problemas);
        QVERIFY(escrita);
        QCOMPARE(problemas, QStringList());  // the journal, in the application's folder
        // The dates in the name are those of the reconciliation, 1 to 31 March, not the order's 2
        // to 4 March.
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2026-03-01_2026-03-31");
        QCOMPARE(escrita->carpeta, carpeta + QLatin1Char('/') + nombre);
        const QString base = escrita->carpeta + QLatin1Char('/') + nombre;
        QVERIFY(QFile::exists(escrita->sumas));
        // A heading and the five airings, the short one and the one out of band included.
        QCOMPARE(Contenido(base + QStringLiteral(".csv")).count(QStringLiteral("\r\n")), 1 + 5);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {base + QStringLiteral(".pdf"), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        // simplified() turns line breaks into single spaces, so a phrase that wraps in the PDF is
        // still found.
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        QVERIFY2(texto.contains(QStringLiteral("Cumplimiento de la pauta")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Espacios faltantes (a reponer)")), qPrintable(texto));
    }

    void printsTheTableShown()
    {
        Muestra(1);
        const QString ruta = carpeta_.filePath(QStringLiteral("totales.pdf"));
        QPrinter impresora;
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(ruta);
        frm_->Imprime(impresora);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(texto.contains(QStringLiteral("Conciliación con la pauta: Totales")), qPrintable(texto));
        // The counts add up to the order: 3 + 1 + 1 + 1 = 6. The text is searched as extracted, so
        // this sentence has to fit on one printed line.
        QVERIFY2(texto.contains(QStringLiteral("6 spots ordenados: 3 en franja, 1 fuera de franja, 1 incompletos, "
                                               "1 faltantes")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Línea 2")), qPrintable(texto));
    }
};

QTEST_MAIN(TestConciliacionFrm)
#include "test_ConciliacionFrm.moc"
