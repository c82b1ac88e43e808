// The calendar of a month of recordings on the archive whose truth is known (see ArchivoConocido): one
// row per day and one column per hour, each cell in the colour of its state with its figures in the
// tooltip, the month's totals, the months before and after, a double-click or Enter that opens the review
// at the hour, and an Alt key on every control.

#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "recordings/ArchivoConocido.h"

#include "platform/AppContext.h"
#include "reports/ArchivoGrabacionesFrm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Moments on 1 March 2026, the day shown in row 0, which is the row the cell tests use.
QDateTime Momento(int Hora, int Minuto = 0) { return AppContext::wallClock(QDate(2026, 3, 1), QTime(Hora, Minuto)); }

}  // namespace

// One window serves all the tests, which run in the order they are declared. A test that moves to
// another month has to come back to March, as otrosMeses() does.
class TestArchivoGrabacionesFrm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir piezas_;
    QTemporaryDir archivo_;
    // Filled by the callback given to the window, one entry for each request to open the review.
    QList<QDateTime> abiertos_;
    std::unique_ptr<TfrmArchivoGrabaciones> frm_;

    QTableWidget *Tabla() const { return frm_->findChild<QTableWidget *>(QStringLiteral("tblHoras")); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString error = ArchivoConocido::Construye(archivo_.path(), piezas_.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        appDir_ = TestEnvironment::useTemporaryAppDir();
        // The window is given the 17th, yet the tests expect the whole month from the 1st: the day
        // within the month does not matter.
        frm_ = std::make_unique<TfrmArchivoGrabaciones>(nullptr, QStringLiteral("Radio Prueba"), archivo_.path(),
                                                        QDate(2026, 3, 17),
                                                        [this](const QDateTime &m) { abiertos_ << m; });
        frm_->show();
        frm_->MuestraMes(QDate(2026, 3, 17));
    }

    // The window goes before the temporary archive and the list that its callback writes to.
    void cleanupTestCase() { frm_.reset(); }

    void celdas_data()
    {
        QTest::addColumn<int>("hora");
        QTest::addColumn<QStringList>("tooltip");
        QTest::newRow("presente") << 0
                                  << QStringList{"Estado: presente", "Grabado: 3600", "GRABEX 20260301_000000.m4a"};
        // The text stops before the last digit of the second, so a silence found anywhere from
        // 01:12:30 to 01:12:39 passes.
        QTest::newRow("con silencio") << 1 << QStringList{"Estado: presente", "Silencio: 20", "desde las 01:12:3"};
        QTest::newRow("corta") << 2 << QStringList{"Estado: corta", "Grabado: 1800"};
        QTest::newRow("falta") << 3 << QStringList{"Estado: falta", "Grabado: 0.0 s"};
        QTest::newRow("ilegible") << 4
                                  << QStringList{"Estado: ilegible",
                                                 "Motivo: GRABEX 20260301_040000.m4a: No se puede abrir"};
        QTest::newRow("encimada") << 8
                                  << QStringList{"Estado: encimada", "GRABEX 20260301_080000.m4a",
                                                 "GRABEX 20260301_083000.m4a"};
    }

    void celdas()
    {
        QFETCH(int, hora);
        QFETCH(QStringList, tooltip);
        // Column 0 holds the day, so an hour sits one column further on: hour 4 is in column 5.
        QTableWidgetItem *celda = Tabla()->item(0, 1 + hora);
        QVERIFY(celda);
        // For the first day of the month the hour alone is the index into horas.
        const HoraArchivo &esperada = frm_->Mes().horas[hora];
        QCOMPARE(celda->background().color(), TfrmArchivoGrabaciones::ColorDe(esperada));
        for (const QString &texto : tooltip)
            QVERIFY2(celda->toolTip().contains(texto), qPrintable(celda->toolTip()));
    }

    // Each state has a colour of its own, and a present hour with dead air is told from a clean one.
    void coloresDistintos()
    {
        QSet<QRgb> colores;
        // Hours 0 and 1 are both "presente", but hour 1 has silence. With the four other states
        // that makes six colours, and two alike would shrink the set.
        for (int hora : {0, 1, 2, 3, 4, 8})
            colores << Tabla()->item(0, 1 + hora)->background().color().rgb();
        QCOMPARE(colores.size(), 6);
        QCOMPARE(Tabla()->rowCount(), 31);
        QCOMPARE(Tabla()->columnCount(), 1 + 24);
        // 1 March 2026 is a Sunday. The 31st comes 30 days later, four weeks and two days, so it
        // is a Tuesday.
        QCOMPARE(Tabla()->item(0, 0)->text(), QStringLiteral("dom 01"));
        QCOMPARE(Tabla()->item(30, 0)->text(), QStringLiteral("mar 31"));
    }

    void totales()
    {
        const QString texto = frm_->findChild<QLabel *>(QStringLiteral("lblTotales"))->text();
        // March has 31 × 24 = 744 hours, so 734 missing leaves ten that are not.
        QVERIFY2(texto.contains(QStringLiteral(
                     "Faltan 734 horas, 2 cortas, 2 ilegibles, 1 encimada; 3 tramos de silencio (60.5 min)")),
                 qPrintable(texto));
    }

    void abreLaRevision_data()
    {
        QTest::addColumn<int>("hora");
        QTest::addColumn<bool>("conEnter");
        QTest::addColumn<QDateTime>("momento");
        QTest::newRow("doble clic") << 1 << false << Momento(1);
        QTest::newRow("Enter") << 2 << true << Momento(2);
        // Hour 9 is covered by a recording that began earlier, but the review must open at 09:00,
        // the hour clicked, and not at the start of that recording.
        QTest::newRow("hora cubierta por la grabación anterior") << 9 << false << Momento(9);
    }

    void abreLaRevision()
    {
        QFETCH(int, hora);
        QFETCH(bool, conEnter);
        QFETCH(QDateTime, momento);
        // The window is shared, so moments opened by earlier rows are cleared first.
        abiertos_.clear();
        QTableWidget *tabla = Tabla();
        if (conEnter) {
            tabla->setCurrentCell(0, 1 + hora);
            QTest::keyClick(tabla, Qt::Key_Return);
        } else {
            // visualItemRect gives viewport coordinates, which is why the clicks go to the
            // viewport and not to the table.
            const QRect celda = tabla->visualItemRect(tabla->item(0, 1 + hora));
            QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {}, celda.center());
            QTest::mouseDClick(tabla->viewport(), Qt::LeftButton, {}, celda.center());
        }
        // Comparing the whole list also catches a review opened twice by one action.
        QCOMPARE(abiertos_, QList<QDateTime>{momento});
    }

    // February 2026 has no folder in the archive. Its 28 rows are still shown, and the totals
    // label says that the folder is missing.
    void otrosMeses()
    {
        frm_->findChild<QPushButton *>(QStringLiteral("btnAnterior"))->click();
        QCOMPARE(frm_->Mes().mes, QDate(2026, 2, 1));
        QCOMPARE(Tabla()->rowCount(), 28);
        QVERIFY(frm_->findChild<QLabel *>(QStringLiteral("lblTotales"))
                    ->text()
                    .contains(QStringLiteral("No existe la carpeta del mes")));
        frm_->findChild<QPushButton *>(QStringLiteral("btnSiguiente"))->click();
        QCOMPARE(frm_->Mes().mes, QDate(2026, 3, 1));
        // Back in March the silences must be those of the known archive again, with nothing lost
        // or doubled by the trip.
        QCOMPARE(frm_->Mes().silencios.size(), ArchivoConocido::Silencios().size());
    }

    void teclasAlt()
    {
        const QStringList faults = ShortcutCheck::Faults(frm_.get());
        // The faults are joined into the failure message, so one run names every control at fault.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestArchivoGrabacionesFrm)
#include "test_ArchivoGrabacionesFrm.moc"
