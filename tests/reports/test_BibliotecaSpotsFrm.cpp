// The "Biblioteca de spots" window on a real Config.db and real .m4a files: adding with the file chooser and
// by dropping files on a row, playing a version, renaming it in its cell, ending its validity, removing it,
// the import handed over by the report window, every control reachable by an Alt key and nothing cut short.

#include "common/AudioFixtures.h"
#include "common/LayoutCheck.h"
#include "common/ModalWindows.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkDXPlayer.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "reports/BibliotecaSpotsFrm.h"
#include "verify/VerificaSpots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

class TestBibliotecaSpotsFrm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<NvkConnection> config_;
    QTemporaryDir audios_;
    TestPrompts *prompts_ = nullptr;
    const QList<std::pair<int, QString>> estaciones_{{1, QStringLiteral("Radio Uno")},
                                                     {2, QStringLiteral("Radio Dos")}};

    QString Spot(const QString &nombre, double segundos)
    {
        AudioFixtures::Tone tone;
        tone.seconds = segundos;
        return AudioFixtures::toneIn(audios_, nombre, tone);
    }

    static QString Celda(TfrmBibliotecaSpots &frm, int fila, int columna)
    {
        const auto *tabla = frm.findChild<QTableView *>(QStringLiteral("dbtvVersiones"));
        return tabla->model()->index(fila, columna).data().toString();
    }
    static int Filas(TfrmBibliotecaSpots &frm)
    {
        return frm.findChild<QTableView *>(QStringLiteral("dbtvVersiones"))->model()->rowCount();
    }
    static void Elige(TfrmBibliotecaSpots &frm, int fila)
    {
        auto *tabla = frm.findChild<QTableView *>(QStringLiteral("dbtvVersiones"));
        tabla->setCurrentIndex(tabla->model()->index(fila, 0));
    }

private Q_SLOTS:
    void initTestCase() { prompts_ = TestPrompts::install(); }

    void init()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        config_ = TestEnvironment::installConfigDb();
        QVERIFY(config_);
        ConfigEstaciones::ActualizaEsquema(config_.get());
        prompts_->clear();
    }

    // Added with the chooser for the key typed, then a file dropped on that row goes to the same key; the
    // Estación chosen owns them; the window at the program's smallest screen is whole and every control
    // has its Alt key.
    void addsByChooserAndByDrop()
    {
        TfrmBibliotecaSpots frm(nullptr, config_.get(), estaciones_, 2);
        frm.resize(1000, 600);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.findChild<QComboBox *>(QStringLiteral("cbEstacion"))->currentText(), QStringLiteral("Radio Dos"));
        QVERIFY(!frm.findChild<QPushButton *>(QStringLiteral("btnImportar"))->isEnabled());

        frm.findChild<QLineEdit *>(QStringLiteral("edClave"))->setText(QStringLiteral("CM-SOL"));
        prompts_->answer(Spot(QStringLiteral("sol.m4a"), 2));
        frm.findChild<QPushButton *>(QStringLiteral("btnAgregar"))->click();
        QCOMPARE(prompts_->shown.size(), 1);
        QVERIFY(prompts_->shown.at(0).caption.contains(QStringLiteral("CM-SOL")));
        QCOMPARE(Filas(frm), 1);
        QCOMPARE(Celda(frm, 0, 1), QStringLiteral("sol.m4a"));
        QCOMPARE(Celda(frm, 0, 2), QStringLiteral("Radio Dos"));

        frm.findChild<QLineEdit *>(QStringLiteral("edClave"))->clear();
        prompts_->clear();
        auto *tabla = frm.findChild<QTableView *>(QStringLiteral("dbtvVersiones"));
        auto *datos = new QMimeData;
        datos->setUrls({QUrl::fromLocalFile(Spot(QStringLiteral("sol nuevo.m4a"), 3))});
        const QPoint enFila = tabla->viewport()->mapTo(&frm, tabla->visualRect(tabla->model()->index(0, 0)).center());
        QDropEvent soltar(enFila, Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window: outside a real drag the application hands a drop to no one.
        static_cast<QObject &>(frm).event(&soltar);
        delete datos;
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(Filas(frm), 2);
        QCOMPARE(Celda(frm, 0, 0), QStringLiteral("CM-SOL"));  // by key, then version name
        QCOMPARE(Celda(frm, 0, 1), QStringLiteral("sol nuevo.m4a"));
        QCOMPARE(BibliotecaSpots(config_.get()).DeClave(2, QStringLiteral("cm-sol")).size(), 2);
        QCOMPARE(BibliotecaSpots(config_.get()).DeClave(1, QStringLiteral("cm-sol")).size(), 0);

        const QStringList atajos = ShortcutCheck::Faults(&frm);
        QVERIFY2(atajos.isEmpty(), qPrintable(atajos.join(QLatin1Char('\n'))));
        const QStringList cortes = LayoutCheck::Faults(&frm);
        QVERIFY2(cortes.isEmpty(), qPrintable(cortes.join(QLatin1Char('\n'))));
        if (!qEnvironmentVariableIsEmpty("FIDELOS_TEST_SCREENSHOTS"))
            frm.grab().save(qEnvironmentVariable("FIDELOS_TEST_SCREENSHOTS") + QStringLiteral("/biblioteca.png"));
    }

    // Renamed in its cell, its validity ended on the day chosen, played, removed after the question.
    void renamesEndsPlaysAndRemoves()
    {
        BibliotecaSpots biblioteca(config_.get());
        const VersionSpot v = biblioteca.Agrega(-1, QStringLiteral("CM-PAN"), Spot(QStringLiteral("pan.m4a"), 2));
        TfrmBibliotecaSpots frm(nullptr, config_.get(), estaciones_, -1);
        frm.show();
        QCOMPARE(Celda(frm, 0, 2), QStringLiteral("(todas)"));

        auto *modelo =
            qobject_cast<QStandardItemModel *>(frm.findChild<QTableView *>(QStringLiteral("dbtvVersiones"))->model());
        modelo->setData(modelo->index(0, 1), QStringLiteral("Precio de marzo"));
        QCOMPARE(biblioteca.Lista(-1).constFirst().version, QStringLiteral("Precio de marzo"));
        modelo->setData(modelo->index(0, 1), QStringLiteral("  "));
        QCOMPARE(prompts_->texts().size(), 1);  // an empty name is refused
        QCOMPARE(Celda(frm, 0, 1), QStringLiteral("Precio de marzo"));

        Elige(frm, 0);
        frm.findChild<QDateEdit *>(QStringLiteral("edHasta"))->setDate(QDate(2026, 3, 31));
        frm.findChild<QPushButton *>(QStringLiteral("btnTerminar"))->click();
        QCOMPARE(biblioteca.Lista(-1).constFirst().hasta, QDate(2026, 3, 31));
        QCOMPARE(Celda(frm, 0, 3), QStringLiteral("Hasta el 31/03/2026"));

        bool sinVentana = false;
        QString reproducido;
        WhenModal<TFrmAudioPlayer>(
            [&](TFrmAudioPlayer *player) {
                reproducido = player->FileName();
                player->close();
            },
            &sinVentana);
        frm.findChild<QPushButton *>(QStringLiteral("btnReproducir"))->click();
        QVERIFY(!sinVentana);
        QCOMPARE(reproducido, v.archivo);

        prompts_->clear();
        prompts_->answer(int(Prompts::mrYes));
        frm.findChild<QPushButton *>(QStringLiteral("btnQuitar"))->click();
        QVERIFY(prompts_->shown.at(0).text.contains(QStringLiteral("Precio de marzo")));
        QCOMPARE(Filas(frm), 0);
        QVERIFY(!QFileInfo::exists(v.archivo));
    }

    // The report window's import runs on the window's library and its outcome is shown.
    void importHandedOver()
    {
        QTemporaryDir carpeta;
        QVERIFY(QFile::copy(Spot(QStringLiteral("luna.m4a"), 2), carpeta.filePath(QStringLiteral("LUNA.M4A"))));
        SpotAVerificar luna;
        luna.clave = QStringLiteral("CM-LUNA");
        luna.archivo = QStringLiteral("C:\\Audios\\luna.m4a");
        SpotAVerificar mar;
        mar.clave = QStringLiteral("CM-MAR");
        mar.archivo = QStringLiteral("C:\\Audios\\mar.m4a");
        TfrmBibliotecaSpots frm(nullptr, config_.get(), estaciones_, 1, [&](BibliotecaSpots &biblioteca) {
            return biblioteca.Importa(1, carpeta.path(), {luna, mar});
        });
        frm.show();
        frm.findChild<QPushButton *>(QStringLiteral("btnImportar"))->click();
        QCOMPARE(Filas(frm), 1);
        QCOMPARE(Celda(frm, 0, 0), QStringLiteral("CM-LUNA"));
        QCOMPARE(prompts_->shown.size(), 1);
        QVERIFY2(prompts_->shown.at(0).text.contains(QStringLiteral("Claves sin audio:\n  CM-MAR")),
                 qPrintable(prompts_->shown.at(0).text));
    }
};

QTEST_MAIN(TestBibliotecaSpotsFrm)
#include "test_BibliotecaSpotsFrm.moc"
