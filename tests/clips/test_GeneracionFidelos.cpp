// The batch that cuts a fidelo for every ticked row: its checks, the folder it asks for and stores, the
// progress window with Cancelar, and the one summary at the end.

#include "ClockRecording.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"

#include "clips/GeneracionFidelos.h"
#include "clips/OndaraUtils.h"
#include "core/NvkStrings.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QtTest>

namespace {

QDateTime At(int month, int day, int hour, int minute, int second)
{
    return AppContext::wallClock(QDate(2012, month, day), QTime(hour, minute, second));
}

SpotDelReporte Spot(const QDateTime &fecha, bool ticked = true, qint64 ms = 20000) { return {ticked, fecha, ms}; }

}  // namespace

class TestGeneracionFidelos : public QObject {
    Q_OBJECT

private:
    QTemporaryDir archive_;
    QString root_;
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<QTemporaryDir> out_;
    TestPrompts *prompts_ = nullptr;
    QString stored_;

    LoteFidelos Lote(QList<SpotDelReporte> filas)
    {
        LoteFidelos lote;
        lote.reporteVacio = false;
        lote.filas = std::move(filas);
        lote.nombreEstacion = QStringLiteral("Estéreo 97.7");
        lote.rutaGrabex = root_;
        lote.rutaGuardar = QStringLiteral("/no/longer/there/");
        lote.guardaRutaGuardar = [this](const QString &ruta) { stored_ = ruta; };
        lote.margen = [] { return 5; };
        return lote;
    }

    QString Summary() const { return prompts_->shown.isEmpty() ? QString() : prompts_->shown.constLast().text; }

    QStringList Clips() const { return QDir(out_->path()).entryList(QDir::Files, QDir::Name); }

private Q_SLOTS:
    void initTestCase()
    {
        prompts_ = TestPrompts::install();
        root_ = archive_.path() + QStringLiteral("/grabex");
        for (const char *name : {"2012 01/g 20120131_140000.m4a", "2012 03/g 20120301_100000.m4a"}) {
            const QString path = root_ + QLatin1Char('/') + QString::fromLatin1(name);
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(ClockRecording::make(path, 0, 600, 16000, 1).isEmpty());
        }
    }

    void init()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        out_ = std::make_unique<QTemporaryDir>();
        IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"),
                                                   QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box"));
        prompts_->clear();
        stored_.clear();
    }

    void checksBeforeAskingForAFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty report") << "empty" << "La lista de spots se encuentra vacia.";
        QTest::newRow("no archive folder") << "noRoot" << "No se encuentra la ruta de los archivos de grabex.";
        QTest::newRow("archive folder missing") << "missingRoot" << "No se encuentra la ruta de los archivos de grabex.";
        QTest::newRow("no rows shown") << "noRows" << "No hay spots que cumplan con los filtros seleccionados";
        QTest::newRow("a month folder missing") << "february" << "No existe el directorio \"{root}/2012 02\".";
    }

    void checksBeforeAskingForAFolder()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        LoteFidelos lote = Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(3, 1, 10, 5, 0))});
        if (setup == QLatin1String("empty")) lote.reporteVacio = true;
        if (setup == QLatin1String("noRoot")) lote.rutaGrabex.clear();
        if (setup == QLatin1String("missingRoot")) lote.rutaGrabex = root_ + QStringLiteral("/nada");
        if (setup == QLatin1String("noRows")) lote.filas.clear();
        if (setup == QLatin1String("february")) QDir(root_ + QStringLiteral("/2012 02")).removeRecursively();
        GeneraFidelos(lote);
        QCOMPARE(prompts_->shown.size(), 1);  // no folder was asked for
        QCOMPARE(prompts_->shown.at(0).icon, int(Prompts::Icon::Error));
        QCOMPARE(Summary(), QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n") +
                                FormateaMensaje(message.replace(QStringLiteral("{root}/"), root_ + QLatin1Char('/'))) +
                                QStringLiteral("\r\n"));
        QVERIFY(stored_.isEmpty());
    }

    void monthCheckSkippedWhenTheFirstRowIsLater()
    {
        prompts_->answer(out_->path());
        GeneraFidelos(Lote({Spot(At(3, 1, 10, 5, 0), false), Spot(At(1, 31, 14, 5, 0), false)}));
        QCOMPARE(prompts_->shown.at(0).kind, QStringLiteral("folder"));
    }

    void monthsWithAFolderPass()
    {
        QVERIFY(QDir().mkpath(root_ + QStringLiteral("/2012 02")));
        prompts_->answer(QString());
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(3, 1, 10, 5, 0))}));
        QCOMPARE(prompts_->shown.at(0).kind, QStringLiteral("folder"));
    }

    void cancelledFolderDialog()
    {
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0))}));
        QCOMPARE(prompts_->shown.at(0).caption, QStringLiteral("Seleccione la carpeta donde se guardarán los fidelos"));
        QCOMPARE(prompts_->shown.at(0).text, QString());  // the stored folder no longer exists
        QVERIFY(Summary().endsWith(FormateaMensaje(QStringLiteral("Se canceló la generación de archivos")) + QStringLiteral("\r\n")));
        QVERIFY(stored_.isEmpty());
    }

    void noRowTickedCutsNothing()
    {
        prompts_->answer(out_->path());
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0), false)}));
        QCOMPARE(stored_, out_->path() + QLatin1Char('/'));
        QCOMPARE(Clips(), QStringList());
        QCOMPARE(prompts_->shown.constLast().icon, int(Prompts::Icon::Information));
        QCOMPARE(Summary(), QStringLiteral("Los archivos fueron generados en la carpeta:\r\n") + out_->path() + QLatin1Char('/'));
    }

    // Ticked spots that the airing check did not verify are listed after the summary; unticked ones and
    // verified ones (no line) are not.
    void summaryListsSpotsNotVerifiedOnAir()
    {
        prompts_->answer(out_->path());
        SpotDelReporte noVerificado = Spot(At(1, 31, 14, 5, 0));
        noVerificado.avisoAire = QStringLiteral("31/01/2012 14:05:00 CM-1: Parcial 45 % (+1.20 s)");
        SpotDelReporte sinMarcar = Spot(At(1, 31, 14, 6, 0), false);
        sinMarcar.avisoAire = QStringLiteral("31/01/2012 14:06:00 CM-2: No encontrado");
        GeneraFidelos(Lote({noVerificado, sinMarcar, Spot(At(1, 31, 14, 7, 0))}));
        QCOMPARE(Clips().size(), 2);
        QCOMPARE(prompts_->shown.constLast().icon, int(Prompts::Icon::Warning));
        QCOMPARE(Summary(), QStringLiteral("Los archivos fueron generados en la carpeta:\r\n") + out_->path() +
                                QStringLiteral("/\r\nSpots no verificados al aire:\r\n"
                                               "  31/01/2012 14:05:00 CM-1: Parcial 45 % (+1.20 s)\r\n"));
    }

    void aFailedClipNeverStopsTheBatch()
    {
        prompts_->answer(out_->path());
        int margins = 0;
        LoteFidelos lote = Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 6, 0), false), Spot(At(1, 31, 15, 30, 0)),
                                 Spot(At(3, 1, 10, 7, 0))});
        lote.margen = [&margins] { return ++margins; };  // read again for every clip
        GeneraFidelos(lote);
        QCOMPARE(margins, 3);
        // A dot in the Estación's name is not taken for an extension: every clip keeps its own name.
        QCOMPARE(Clips(), (QStringList{QStringLiteral("Estéreo 97.7_20120131_140500.m4a"),
                                       QStringLiteral("Estéreo 97.7_20120301_100700.m4a")}));
        QCOMPARE(ClockRecording::statedSeconds(out_->path() + QStringLiteral("/Estéreo 97.7_20120301_100700.m4a")),
                 20.0 + 2 * 3);
        QVERIFY(Summary().startsWith(QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n- No se encuentra el archivo .m4a")));
    }

    void destinationWhereClipsWouldBeRecordings_data()
    {
        QTest::addColumn<QString>("folder");  // below the archive root
        QTest::newRow("a month folder") << "2012 01";
        QTest::newRow("a folder inside a month folder") << "2012 03/fidelos";
    }

    void destinationWhereClipsWouldBeRecordings()
    {
        // Refused before anything is cut and not stored: the clips' names end like recordings and would be
        // found as the recordings of later spots.
        QFETCH(QString, folder);
        const QString chosen = root_ + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(chosen));
        const auto cleanup = qScopeGuard([&] {
            if (folder.contains(QLatin1Char('/')))
                QDir(chosen).removeRecursively();
        });
        const QStringList before = QDir(chosen).entryList(QDir::Files | QDir::Hidden);
        prompts_->answer(chosen);
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 7, 0))}));
        QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden), before);
        QVERIFY(stored_.isEmpty());
        QCOMPARE(prompts_->shown.size(), 2);  // the folder dialog and the summary, no progress
        QCOMPARE(Summary(), QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n") +
                                FormateaMensaje(QStringLiteral("No se pueden guardar los fidelos en la carpeta:\r\n  ") +
                                                chosen + QStringLiteral("\r\n  Está dentro de las grabaciones de grabex (") +
                                                root_ + QLatin1Char('/') + folder.section(QLatin1Char('/'), 0, 0) +
                                                QStringLiteral("): los fidelos se tomarían por grabaciones.")) +
                                QStringLiteral("\r\n"));
    }

    void cancelStopsBeforeTheNextRow()
    {
        prompts_->answer(out_->path());
        int clips = 0;
        LoteFidelos lote = Lote({Spot(At(1, 31, 14, 1, 0)), Spot(At(1, 31, 14, 2, 0)), Spot(At(1, 31, 14, 3, 0)),
                                 Spot(At(1, 31, 14, 4, 0)), Spot(At(1, 31, 14, 5, 0))});
        lote.margen = [&clips] {
            // Pressed while the third clip is about to be cut.
            if (++clips == 3) {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (window->objectName() == QLatin1String("NvkfrmProgress"))
                        window->findChild<QPushButton *>(QStringLiteral("btnCancelar"))->click();
                }
            }
            return 5;
        };
        GeneraFidelos(lote);
        QCOMPARE(clips, 3);
        QCOMPARE(Clips().size(), 3);
        QCOMPARE(prompts_->shown.at(prompts_->shown.size() - 2).text, QStringLiteral("Se canceló la generación de fidelos."));
        QCOMPARE(prompts_->shown.constLast().icon, int(Prompts::Icon::Information));
    }
};

QTEST_MAIN(TestGeneracionFidelos)
#include "test_GeneracionFidelos.moc"
