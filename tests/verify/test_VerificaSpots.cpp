// "Verificar al aire" in the report window, end to end: rows listed from the private MariaDB log server
// with the files the automation logged, spot files found by name in the Estación's folder (Windows
// paths, other case), a reference chosen by hand for a key whose file is missing and so added to the spot
// library, a wrong pick replaced from its row, real recordings of the test set, progress and the coloured
// status column; and the Constancia of the window stating the statuses the grid shows.

#include "TestSet.h"
#include "common/ModalWindows.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "common/TestSetLog.h"
#include "reports/LogFixture.h"

#include "constancia/Csv.h"
#include "core/NvkStrings.h"
#include "db/ConfigEstaciones.h"
#include "db/MemTable.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "db/NvkZQuery.h"
#include "platform/AppContext.h"
#include "reports/ConstanciaFrm.h"
#include "reports/FidelosFrm.h"
#include "reports/ReporteModel.h"
#include "verify/BibliotecaSpots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

class TestVerificaSpots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir set_;
    TestPrompts *prompts_ = nullptr;
    std::unique_ptr<NvkConnection> mysql_;
    std::unique_ptr<NvkConnection> config_;
    std::unique_ptr<TNVKZQuery> estaciones_;
    QString host_;
    QList<TestSet::Case> cases_;
    QString spots_;  // the Estación's spot folder: some of the set's references, renamed

    // The records of a CSV file written by the program (comma-separated, quoted fields, CRLF).
    static QList<QStringList> LeeCsv(const QString &ruta)
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::ReadOnly))
            return {};
        const QString texto = QString::fromUtf8(archivo.readAll());
        QList<QStringList> registros;
        QStringList campos;
        QString campo;
        bool citado = false;
        for (qsizetype i = 0; i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            if (citado && c == QLatin1Char('"') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('"')) {
                campo += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                citado = !citado;
            } else if (!citado && c == QLatin1Char(',')) {
                campos << std::exchange(campo, QString());
            } else if (!citado && c == QLatin1Char('\n')) {
                campos << std::exchange(campo, QString());
                registros << std::exchange(campos, QStringList());
            } else if (citado || c != QLatin1Char('\r')) {
                campo += c;
            }
        }
        return registros;
    }

    // The status text of the row logged at that moment.
    static QString Estado(TfrmFidelos &frm, const QDateTime &fecha)
    {
        MemTable *mem = frm.memReporte();
        for (int row = 0; row < mem->recordCount(); ++row) {
            if (mem->value(row, mem->fieldIndex(QStringLiteral("Fecha"))).toDateTime() == fecha)
                return frm.modelo()->data(frm.modelo()->index(row, ReporteModel::Verificacion)).toString();
        }
        return QStringLiteral("(no row)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MYSQL(server);
        host_ = server.host;
        appDir_ = TestEnvironment::useTemporaryAppDir();
        TestEnvironment::writeMySqlSettings(server);
        prompts_ = TestPrompts::install();
        QVERIFY(set_.isValid());
        const QString error = TestSet::build(set_.path(), 9, 18, 20);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QString readError;
        cases_ = TestSet::read(set_.path(), readError);
        QCOMPARE(cases_.size(), 9);

        // The spot folder holds the references under the names the automation logs, in capitals, in
        // subfolders; spot 3's file is missing (chosen by hand below) and spot 4's too (not chosen).
        spots_ = set_.filePath(QStringLiteral("audios"));
        for (const TestSet::Case &c : cases_) {
            if (c.id == 3 || c.id == 4)
                continue;
            const QString folder = spots_ + (c.id % 2 ? QStringLiteral("/Comerciales") : QStringLiteral("/Otros/2026"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::copy(c.reference, folder + QStringLiteral("/SPOT %1 Ñ.WAV").arg(c.id)));
        }

        mysql_ = NuevaConeccion(server.host, QStringLiteral("MySQL"), server.user, server.password);
        QVERIFY(mysql_);
        LogFixture::DropLogDatabases(*mysql_);
        LogFixture::CreateLogTable(*mysql_, 2026, 1);
        LogFixture::CreateLogTable(*mysql_, 2026, 2);  // the report also reads the day after its range
        InsertTestSetLog(*mysql_, cases_);
        // Logged in an hour the logger did not record.
        LogFixture::Row sinGrabacion;
        sinGrabacion.fecha = QStringLiteral("2026-01-20 15:00:00");
        sinGrabacion.fechaFin = QStringLiteral("2026-01-20 15:00:20");
        sinGrabacion.clave = QStringLiteral("CM-0");
        sinGrabacion.archivo = QStringLiteral("C:\\Ondara\\Audios\\spot 0 ñ.wav");
        LogFixture::Insert(*mysql_, sinGrabacion);

        config_ = TestEnvironment::installConfigDb();
        QVERIFY(config_);
        ConfigEstaciones::ActualizaEsquema(config_.get());
        EjecutaSQL(config_.get(),
                   QStringLiteral("INSERT INTO Estaciones (Nombre, CabinaIP, RutaGrabex, RutaAudios) "
                                  "VALUES ('Radio Prueba', %1, %2, %3)")
                       .arg(CadenaSQL(host_), CadenaSQL(TestSet::recordings(set_.path()) + QLatin1Char('/')),
                            CadenaSQL(spots_ + QLatin1Char('/'))));
        estaciones_ = AbreQry(config_.get(), QStringLiteral("SELECT ID, Nombre FROM Estaciones"));
    }

    void cleanupTestCase()
    {
        if (mysql_)
            LogFixture::DropLogDatabases(*mysql_);
    }

    void checksTickedRows()
    {
        TfrmFidelos frm(nullptr, config_.get(), estaciones_.get(), 40);
        frm.findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(0);
        frm.findChild<QDateEdit *>(QStringLiteral("Fecha1"))->setDate(QDate(2026, 1, 1));
        frm.findChild<QDateEdit *>(QStringLiteral("Fecha2"))->setDate(QDate(2026, 1, 31));
        frm.resize(1400, 700);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        frm.actMostrarExecute();
        QCOMPARE(frm.memReporte()->recordCount(), 10);

        // Spot 2 stays unticked: it is not checked.
        MemTable *mem = frm.memReporte();
        for (int row = 0; row < mem->recordCount(); ++row) {
            if (mem->value(row, mem->fieldIndex(QStringLiteral("Clave"))).toString() == QLatin1String("CM-2")) {
                frm.modelo()->setData(frm.modelo()->index(row, ReporteModel::Seleccionado), Qt::Unchecked,
                                      Qt::CheckStateRole);
            }
        }
        prompts_->clear();
        prompts_->answer(cases_.at(3).reference);  // spot 3: chosen by hand
        prompts_->answer(QString());               // spot 4: the choice is cancelled
        frm.findChild<QPushButton *>(QStringLiteral("btnVerificarAire"))->click();

        // One choice per key whose file is missing, naming the key and the file; the file chosen goes into
        // the spot library as the key's version for the Estación.
        QCOMPARE(prompts_->shown.size(), 2);
        QCOMPARE(prompts_->shown.at(0).kind, QStringLiteral("open"));
        QVERIFY(prompts_->shown.at(0).caption.contains(QStringLiteral("CM-3")));
        QVERIFY(prompts_->shown.at(0).caption.contains(QStringLiteral("spot 3 ñ.wav")));
        QVERIFY(prompts_->shown.at(0).caption.contains(QStringLiteral("biblioteca de spots")));
        BibliotecaSpots biblioteca(config_.get());
        QCOMPARE(biblioteca.Lista(-1).size(), 1);
        QCOMPARE(biblioteca.DeClave(1, QStringLiteral("cm-3")).size(), 1);

        for (const TestSet::Case &c : cases_) {
            const QString estado = Estado(frm, c.logged);
            if (c.id == 2)
                QCOMPARE(estado, QString());
            else if (c.id == 4)
                QCOMPARE(estado, QStringLiteral("Sin audio de referencia"));
            else if (c.expected == QLatin1String("verified"))
                QVERIFY2(estado.startsWith(QStringLiteral("Verificado (")), qPrintable(estado));
            else if (c.expected == QLatin1String("partial"))
                QVERIFY2(estado.startsWith(QStringLiteral("Parcial ")), qPrintable(estado));
            else
                QCOMPARE(estado, QStringLiteral("No encontrado"));
        }
        QCOMPARE(Estado(frm, AppContext::wallClock(QDate(2026, 1, 20), QTime(15, 0))), QStringLiteral("Sin grabación"));
        const QVariant verde =
            frm.modelo()->data(frm.modelo()->index(0, ReporteModel::Verificacion), Qt::BackgroundRole);
        QVERIFY(verde.value<QColor>().green() > verde.value<QColor>().red());

        // The Constancia of the ticked rows states, row by row, the status the grid shows.
        QTemporaryDir destino;
        prompts_->clear();
        bool perdido = false;
        WhenModal<TfrmConstancia>(
            [&destino](TfrmConstancia *dialogo) {
                dialogo->edCarpeta()->setText(destino.path());
                dialogo->actOK()->trigger();
            },
            &perdido);
        frm.findChild<QAction *>(QStringLiteral("actConstancia"))->trigger();
        QVERIFY(!perdido);
        const QStringList carpetas = QDir(destino.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(carpetas.size(), 1);
        const QDir carpeta(destino.filePath(carpetas.constFirst()));
        const QStringList csv = carpeta.entryList({QStringLiteral("*.csv")});
        QCOMPARE(csv.size(), 1);
        QHash<QString, QString> enConstancia;  // Fecha -> Verificacion
        QHash<QString, QString> estados;       // Fecha -> Estado
        for (const QStringList &registro : LeeCsv(carpeta.filePath(csv.constFirst())).mid(1)) {
            enConstancia.insert(registro.at(0), registro.at(4));
            estados.insert(registro.at(0), registro.at(5));
        }
        // Each status equal to the truth of the test set.
        for (const TestSet::Case &c : cases_) {
            const QString estado = estados.value(Csv::FechaIso(c.logged));
            if (c.id == 2)
                QCOMPARE(estado, QString());  // unticked: not in the Constancia
            else if (c.id == 4)               // its key has no audio
                QCOMPARE(estado, QStringLiteral("no_reference"));
            else if (c.expected == QLatin1String("not_verified"))
                QVERIFY2(estado == QLatin1String("partial") || estado == QLatin1String("not_found"),
                         qPrintable(estado));
            else
                QCOMPARE(estado, c.expected);
        }
        QHash<QString, QString> enRejilla;
        for (int row = 0; row < mem->recordCount(); ++row) {
            if (mem->value(row, mem->fieldIndex(QStringLiteral("Seleccionado"))).toInt() != 1)
                continue;
            const QString estado = frm.modelo()->data(frm.modelo()->index(row, ReporteModel::Verificacion)).toString();
            enRejilla.insert(Csv::FechaIso(mem->value(row, mem->fieldIndex(QStringLiteral("Fecha"))).toDateTime()),
                             estado.isEmpty() ? QStringLiteral("Sin verificar") : estado);
        }
        QCOMPARE(enRejilla.size(), mem->recordCount() - 1);  // spot 2 is unticked
        QCOMPARE(enConstancia, enRejilla);
        QVERIFY(enConstancia.values().contains(QStringLiteral("No encontrado")));

        if (!qEnvironmentVariableIsEmpty("FIDELOS_TEST_SCREENSHOTS"))
            frm.grab().save(qEnvironmentVariable("FIDELOS_TEST_SCREENSHOTS")
                            + QStringLiteral("/verificar_al_aire.png"));

        // A new report forgets the results of the previous one; a second check asks only for the key still
        // without audio, the one picked before is in the library.
        frm.actMostrarExecute();
        QCOMPARE(Estado(frm, cases_.at(0).logged), QString());
        prompts_->clear();
        frm.findChild<QPushButton *>(QStringLiteral("btnVerificarAire"))->click();
        QCOMPARE(prompts_->shown.size(), 1);
        QVERIFY(prompts_->shown.at(0).caption.contains(QStringLiteral("CM-4")));
    }

    // A wrong pick shows as not found on its row; "Cambiar el audio de referencia…" there replaces it in the
    // library with the right file and checks the key's rows again.
    void wrongPickReplacedFromItsRow()
    {
        TfrmFidelos frm(nullptr, config_.get(), estaciones_.get(), 40);
        frm.findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(0);
        frm.findChild<QDateEdit *>(QStringLiteral("Fecha1"))->setDate(QDate(2026, 1, 1));
        frm.findChild<QDateEdit *>(QStringLiteral("Fecha2"))->setDate(QDate(2026, 1, 31));
        frm.findChild<QLineEdit *>(QStringLiteral("edClave"))->setText(QStringLiteral("CM-4"));
        frm.show();
        frm.actMostrarExecute();
        QCOMPARE(frm.memReporte()->recordCount(), 1);
        const auto cuatro =
            *std::find_if(cases_.cbegin(), cases_.cend(), [](const TestSet::Case &c) { return c.id == 4; });
        prompts_->clear();
        prompts_->answer(cases_.at(0).reference);  // the wrong file
        frm.findChild<QPushButton *>(QStringLiteral("btnVerificarAire"))->click();
        QVERIFY2(Estado(frm, cuatro.logged) != QLatin1String("Sin audio de referencia")
                     && !Estado(frm, cuatro.logged).startsWith(QStringLiteral("Verificado")),
                 qPrintable(Estado(frm, cuatro.logged)));

        prompts_->clear();
        prompts_->answer(cuatro.reference);
        auto *tabla = frm.findChild<QTableView *>(QStringLiteral("cxgReportes"));
        tabla->setCurrentIndex(frm.modelo()->index(0, ReporteModel::Clave));
        frm.findChild<QAction *>(QStringLiteral("CambiarReferencia1"))->trigger();
        QCOMPARE(prompts_->shown.size(), 1);
        QVERIFY2(Estado(frm, cuatro.logged)
                     .startsWith(cuatro.expected == QLatin1String("verified") ? QStringLiteral("Verificado (")
                                                                              : QStringLiteral("No encontrado")),
                 qPrintable(Estado(frm, cuatro.logged)));
        const QList<VersionSpot> versiones = BibliotecaSpots(config_.get()).DeClave(1, QStringLiteral("CM-4"));
        QCOMPARE(versiones.size(), 1);
        QCOMPARE(versiones.constFirst().version, QFileInfo(cuatro.reference).fileName());
    }
};

QTEST_MAIN(TestVerificaSpots)
#include "test_VerificaSpots.moc"
