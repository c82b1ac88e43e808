// The batch that cuts a fidelo for every ticked row: its checks, the folder it asks for and stores, the
// question about clip files already in the folder, the question before a large batch, the progress window
// with Cancelar, and the one summary at the end.

#include "ClockRecording.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"

#include "clips/EstimacionLote.h"
#include "clips/GeneracionFidelos.h"
#include "clips/OndaraUtils.h"
#include "core/NvkStrings.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QStorageInfo>
#include <QtTest>

namespace {

QDateTime At(int month, int day, int hour, int minute, int second)
{
    return AppContext::wallClock(QDate(2012, month, day), QTime(hour, minute, second));
}

// The length defaults to 20 s, so with the 5 s margins set in Lote a clip lasts 30 s. The last
// member starts as an empty string, and a test that needs an airing note sets avisoAire on the
// result afterwards.
SpotDelReporte Spot(const QDateTime &fecha, bool ticked = true, qint64 ms = 20000) { return {ticked, fecha, ms, QString()}; }

}  // namespace

// A test queues its answers in prompts_ in the order the batch will ask, calls GeneraFidelos on a
// batch built by Lote, then reads prompts_->shown: the folder dialog first, then a question if
// there is one, and the summary last. The destination folder, INI file and recorded prompts start
// fresh for each run of a test, but the archive of recordings is shared by the whole class, so a
// test that changes it must undo the change or leave something the others can bear.
class TestGeneracionFidelos : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, since initTestCase makes the recordings only once. A
    // folder added below it stays visible to the tests that run later.
    QTemporaryDir archive_;
    QString root_;
    // Held by pointer, like out_, so that init can swap in a new directory before a test; the
    // assignment deletes the previous one with its files.
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<QTemporaryDir> out_;
    TestPrompts *prompts_ = nullptr;
    // The last folder the batch passed to guardaRutaGuardar. Empty means that nothing was stored,
    // which the tests of refused or cancelled batches rely on.
    QString stored_;

    // Builds a batch that passes the checks if its rows are good; a test then spoils or replaces
    // single fields. The lambda that stores the folder captures this object, so the batch must not
    // outlive it.
    LoteFidelos Lote(QList<SpotDelReporte> filas)
    {
        LoteFidelos lote;
        lote.reporteVacio = false;
        lote.filas = std::move(filas);
        // The name has a dot and an accented letter on purpose: code that took
        // ".7_20120131_140500" for an extension, or lost the accent, would give file names other
        // than those expected below.
        lote.nombreEstacion = QStringLiteral("Estéreo 97.7");
        lote.rutaGrabex = root_;
        // A folder that does not exist, so the folder dialog must open without a starting folder;
        // cancelledFolderDialog checks this.
        lote.rutaGuardar = QStringLiteral("/no/longer/there/");
        lote.guardaRutaGuardar = [this](const QString &ruta) { stored_ = ruta; };
        // The margin is a function and not a number, so tests can replace it to count the clips or
        // to act in the middle of a batch.
        lote.margen = [] { return 5; };
        return lote;
    }

    // Relies on the summary being the last prompt of a batch. With no prompt at all it gives an
    // empty string, so the comparison fails instead of constLast reading an empty list.
    QString Summary() const { return prompts_->shown.isEmpty() ? QString() : prompts_->shown.constLast().text; }

    // Sorted by name, and a space sorts before a dot: "140500 (2).m4a" comes before "140500.m4a".
    // The expected lists must be written in that order.
    QStringList Clips() const { return QDir(out_->path()).entryList(QDir::Files, QDir::Name); }

    // Good only for spots of 31 January 2012, as the date is fixed in the name; hora is six
    // digits, such as "140500" for 14:05:00.
    QString Clip(const QString &hora) const
    {
        return out_->path() + QStringLiteral("/Estéreo 97.7_20120131_") + hora + QStringLiteral(".m4a");
    }

    // A file that cannot be opened reads as empty, so a missing file never equals the non-empty
    // bytes that the tests wrote.
    static QByteArray Contenido(const QString &ruta)
    {
        QFile archivo(ruta);
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    }

    // QVERIFY returns from this helper only: a failed open marks the test as failed, but the
    // caller still runs on. The bytes reach the disk when archivo is destroyed, before the batch
    // starts.
    static void Escribe(const QString &ruta, const QByteArray &contenido)
    {
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write(contenido);
    }

    // A clip cut from the test recordings: the spot of 20 s with the 5 s margins.
    static bool EsFidelo(const QString &ruta)
    {
        return std::abs(ClockRecording::statedSeconds(ruta) - 30.0) < 2 * ClockRecording::frameSeconds;
    }

    // n ticked spots of 20 s, one every 40 s from 14:00:30 on 31 January (all in the test recording).
    static QList<SpotDelReporte> Spots(int n)
    {
        QList<SpotDelReporte> spots;
        // Clips do not overlap: with 5 s margins one spans from 5 s before its spot to 25 s after
        // its start, and the next begins at 35 s. With n = 11 the last spot runs from 14:07:10 to
        // 14:07:30.
        for (int i = 0; i < n; ++i)
            spots.append(Spot(At(1, 31, 14, 0, 30).addSecs(40 * i)));
        return spots;
    }

private Q_SLOTS:
    void initTestCase()
    {
        prompts_ = TestPrompts::install();
        root_ = archive_.path() + QStringLiteral("/grabex");
        // One recording on the last day of January and one on the first of March, each in a folder
        // named by year and month. February has no folder, which the month check needs in order to
        // fail.
        for (const char *name : {"2012 01/g 20120131_140000.m4a", "2012 03/g 20120301_100000.m4a"}) {
            const QString path = root_ + QLatin1Char('/') + QString::fromLatin1(name);
            QDir().mkpath(QFileInfo(path).path());
            // An empty result from make means success.
            QVERIFY(ClockRecording::make(path, 0, 600, 16000, 1).isEmpty());
        }
    }

    // Qt Test calls this before each test function, and again before each data row, so rows do not
    // see the clips or prompts of the row before.
    void init()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        out_ = std::make_unique<QTemporaryDir>();
        // Written anew each time because settingsReadOncePerBatch overwrites this key with a path
        // that does not exist.
        IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"),
                                                   QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box"));
        prompts_->clear();
        stored_.clear();
    }

    // The setup column is a key that the test turns into one change of a good batch. The messages
    // are given without the form that FormateaMensaje adds, and {root} stands for the archive
    // path.
    void checksBeforeAskingForAFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty report") << "empty" << "La lista de spots se encuentra vacia.";
        QTest::newRow("no archive folder") << "noRoot" << "No se encuentra la ruta de los archivos de grabex.";
        QTest::newRow("archive folder missing") << "missingRoot" << "No se encuentra la ruta de los archivos de grabex.";
        QTest::newRow("no rows shown") << "noRows" << "No hay spots que cumplan con los filtros seleccionados";
        // Neither row falls in February: the rows are of 31 January and 1 March, and the check
        // covers the months between them too.
        QTest::newRow("a month folder missing") << "february" << "No existe el directorio \"{root}/2012 02\".";
    }

    void checksBeforeAskingForAFolder()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        LoteFidelos lote = Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(3, 1, 10, 5, 0))});
        // An empty report and a report whose rows are all filtered out are separate cases with
        // separate messages: this flag gives the first, an empty filas the second.
        if (setup == QLatin1String("empty")) lote.reporteVacio = true;
        if (setup == QLatin1String("noRoot")) lote.rutaGrabex.clear();
        if (setup == QLatin1String("missingRoot")) lote.rutaGrabex = root_ + QStringLiteral("/nada");
        if (setup == QLatin1String("noRows")) lote.filas.clear();
        // The folder may be there from monthsWithAFolderPass if the tests are run in another
        // order, so it is removed here instead of being taken as absent.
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
        // The rows go from March back to January, so February lies between them and has no folder,
        // yet the first prompt is the folder dialog and not an error.
        prompts_->answer(out_->path());
        GeneraFidelos(Lote({Spot(At(3, 1, 10, 5, 0)), Spot(At(1, 31, 14, 5, 0), false)}));
        QCOMPARE(prompts_->shown.at(0).kind, QStringLiteral("folder"));
    }

    void monthsWithAFolderPass()
    {
        // Completes the run of months from January to March. The folder is left empty and stays in
        // the archive afterwards.
        QVERIFY(QDir().mkpath(root_ + QStringLiteral("/2012 02")));
        // An empty path is what a cancelled dialog gives; the test only needs to see that the
        // dialog was reached, so nothing has to be cut.
        prompts_->answer(QString());
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(3, 1, 10, 5, 0))}));
        QCOMPARE(prompts_->shown.at(0).kind, QStringLiteral("folder"));
    }

    void cancelledFolderDialog()
    {
        // No answer is queued here, and the test expects that to count as a cancelled dialog.
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0))}));
        QCOMPARE(prompts_->shown.at(0).caption, QStringLiteral("Seleccione la carpeta donde se guardarán los fidelos"));
        QCOMPARE(prompts_->shown.at(0).text, QString());  // the stored folder no longer exists
        QVERIFY(Summary().endsWith(FormateaMensaje(QStringLiteral("Se canceló la generación de archivos")) + QStringLiteral("\r\n")));
        QVERIFY(stored_.isEmpty());
    }

    // Nothing is asked, stored or cut, and the user is told why.
    void noRowTickedCutsNothing()
    {
        // The answer is queued though it should not be used: if the batch did ask for a folder, it
        // could go on and the checks on stored_ and Clips() would notice.
        prompts_->answer(out_->path());
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0), false), Spot(At(1, 31, 14, 6, 0), false)}));
        QVERIFY(stored_.isEmpty());
        QCOMPARE(Clips(), QStringList());
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown.constLast().icon, int(Prompts::Icon::Error));
        QCOMPARE(Summary(), QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n"
                                           "- No hay renglones marcados para generar fidelos.\r\n"));
    }

    // A clip file already in the folder is replaced, kept beside a numbered new one, or kept with its clip
    // skipped, as the user answers the one question of the batch; Cancelar cuts nothing. A file whose
    // extension differs only in case is the same clip (one file on a card or a Windows share).
    void existingClipFiles_data()
    {
        QTest::addColumn<QString>("existente");  // file already in the folder
        QTest::addColumn<int>("respuesta");      // 0 Omitir, 1 Conservar ambos, 2 Reemplazar, -1 Cancelar
        QTest::addColumn<QStringList>("archivos");
        QTest::addColumn<bool>("conservado");  // the old file keeps its bytes
        QTest::addColumn<QString>("resumen");
        const QString viejo = QStringLiteral("Estéreo 97.7_20120131_140500.m4a");
        const QString otro = QStringLiteral("Estéreo 97.7_20120131_140700.m4a");
        // The number goes before the extension and starts at 2, the file without a number counting
        // as the first.
        const QString numerado = QStringLiteral("Estéreo 97.7_20120131_140500 (2).m4a");
        QTest::newRow("replace") << viejo << 2 << QStringList{viejo, otro} << false
                                 << "Los archivos fueron generados en la carpeta:\r\n{out}/";
        QTest::newRow("keep both") << viejo << 1 << QStringList{numerado, viejo, otro} << true
                                   << "Los archivos fueron generados en la carpeta:\r\n{out}/";
        QTest::newRow("skip") << viejo << 0 << QStringList{viejo, otro} << true
                              << "Los archivos fueron generados en la carpeta:\r\n{out}/\r\n\r\n"
                                 "Se omitió 1 fidelo que ya existía en la carpeta:\r\n  "
                                     + viejo + "\r\n";
        QTest::newRow("cancel")
            << viejo << -1 << QStringList{viejo} << true
            << "Ocurrieron los siguientes errores:\r\n\r\n- Se canceló la generación de archivos.\r\n";
        // The skipped clip is listed in the summary under the name it would have been given, with
        // ".m4a", and not under the name found on disk, with ".M4A".
        const QString mayusculas = QStringLiteral("Estéreo 97.7_20120131_140500.M4A");
        QTest::newRow("extension in capitals, skip") << mayusculas << 0 << QStringList{mayusculas, otro} << true
                                                     << "Los archivos fueron generados en la carpeta:\r\n{out}/\r\n\r\n"
                                                        "Se omitió 1 fidelo que ya existía en la carpeta:\r\n  "
                                                            + viejo + "\r\n";
    }

    void existingClipFiles()
    {
        QFETCH(QString, existente);
        QFETCH(int, respuesta);
        QFETCH(QStringList, archivos);
        QFETCH(bool, conservado);
        QFETCH(QString, resumen);
        // Text and not audio, so a file with these bytes is surely the old one and a newly cut
        // clip cannot equal it.
        const QByteArray bytes("un fidelo de otro día");
        Escribe(out_->filePath(existente), bytes);
        // Answers are taken in the order queued: the folder first, then the choice.
        prompts_->answer(out_->path());
        prompts_->answer(respuesta);
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 7, 0))}));

        QCOMPARE(prompts_->shown.at(1).kind, QStringLiteral("choice"));  // asked once, right after the folder
        QCOMPARE(prompts_->shown.at(1).heading, QStringLiteral("Omitir|Conservar ambos|Reemplazar"));
        QCOMPARE(
            prompts_->shown.at(1).text,
            QStringLiteral("Ya existe 1 de los 2 fidelos en la carpeta:\r\n  ") + out_->path()
                + QStringLiteral("/\r\n\r\nPuede omitir esos fidelos, conservar ambos archivos (el nuevo con un "
                                 "nombre numerado, como \"Estéreo 97.7_20120131_140500 (2).m4a\") o reemplazar los que "
                                 "ya existen."));
        // The folder, the choice and the summary. Cancelling gives three as well, since it also
        // ends in a summary.
        QCOMPARE(prompts_->shown.size(), 3);
        QCOMPARE(Clips(), archivos);
        // Checks both directions: a kept file must have its old bytes, and a replaced one must
        // not.
        QCOMPARE(Contenido(out_->filePath(existente)) == bytes, conservado);
        // The old file is text, so it is left out where it was kept; what remains must be real
        // clips. For "keep both" that means the numbered file and the 14:07 clip are measured; for
        // "cancel" nothing is.
        for (const QString &archivo : archivos) {
            if (archivo != existente || !conservado)
                QVERIFY2(EsFidelo(out_->filePath(archivo)), qPrintable(archivo));
        }
        QCOMPARE(Summary(), resumen.replace(QStringLiteral("{out}"), out_->path()));
    }

    // Every clip's file was there and the user kept them: nothing was generated, and the summary says so.
    void everyClipThereAndKept()
    {
        for (const QString &hora : {QStringLiteral("140500"), QStringLiteral("140700")})
            Escribe(Clip(hora), "de otro día");
        prompts_->answer(out_->path());
        prompts_->answer(0);
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 7, 0))}));
        QVERIFY(prompts_->shown.at(1).text.startsWith(QStringLiteral("Ya existen 2 de los 2 fidelos en la carpeta:")));
        QCOMPARE(Contenido(Clip(QStringLiteral("140500"))), QByteArray("de otro día"));
        QCOMPARE(Contenido(Clip(QStringLiteral("140700"))), QByteArray("de otro día"));
        // Leaving out clips at the user's wish is not an error, even when nothing at all was
        // generated.
        QCOMPARE(prompts_->shown.constLast().icon, int(Prompts::Icon::Information));
        QCOMPARE(Summary(),
                 QStringLiteral("No se generó ningún archivo en la carpeta:\r\n") + out_->path()
                     + QStringLiteral("/\r\n\r\nSe omitieron 2 fidelos que ya existían en la carpeta:\r\n"
                                      "  Estéreo 97.7_20120131_140500.m4a\r\n  Estéreo 97.7_20120131_140700.m4a\r\n"));
    }

    // Two rows of the same second (a log row and a gap row) never write one file over the other.
    void twoSpotsOfOneSecondGetTwoFiles()
    {
        prompts_->answer(out_->path());
        // The second spot lasts 10 s instead of 20 s, so the lengths tell which row went into
        // which file: 30 s for the plain name and 20 s for "(2)", which sorts first in Clips().
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 5, 0), true, 10000)}));
        QCOMPARE(prompts_->shown.size(), 2);  // the folder and the summary: nothing existed before
        QCOMPARE(Clips(), (QStringList{QStringLiteral("Estéreo 97.7_20120131_140500 (2).m4a"),
                                       QStringLiteral("Estéreo 97.7_20120131_140500.m4a")}));
        QVERIFY(EsFidelo(Clip(QStringLiteral("140500"))));
        QVERIFY(std::abs(ClockRecording::statedSeconds(out_->filePath(Clips().constFirst())) - 20.0)
                < 2 * ClockRecording::frameSeconds);
    }

    // A folder where an earlier batch cut only the first of two spots of one second (the report now
    // shows the second too): the second spot's own file is "(2)", so skipping still cuts it, and a later
    // run skips, replaces or numbers each spot's own file and names it so in the summary.
    void twoSpotsOfOneSecondRunAgain_data()
    {
        QTest::addColumn<QStringList>("antes");  // clips already in the folder, by their hour suffix
        QTest::addColumn<int>("respuesta");      // 0 Omitir, 1 Conservar ambos, 2 Reemplazar
        QTest::addColumn<QStringList>("despues");
        QTest::addColumn<QStringList>("omitidos");
        const QString x = QStringLiteral("Estéreo 97.7_20120131_140500.m4a");
        const QString x2 = QStringLiteral("Estéreo 97.7_20120131_140500 (2).m4a");
        const QString x3 = QStringLiteral("Estéreo 97.7_20120131_140500 (3).m4a");
        const QString x4 = QStringLiteral("Estéreo 97.7_20120131_140500 (4).m4a");
        // Names are given out by row: the first spot owns the plain name and the second owns
        // "(2)". Only the plain file exists, so only the first spot is skipped.
        QTest::newRow("first only, skip") << QStringList{x} << 0 << QStringList{x2, x} << QStringList{x};
        // The skipped files are listed in row order, plain name first, while the folder listing
        // sorts "(2)" first.
        QTest::newRow("both, skip") << QStringList{x, x2} << 0 << QStringList{x2, x} << QStringList{x, x2};
        QTest::newRow("both, replace") << QStringList{x, x2} << 2 << QStringList{x2, x} << QStringList{};
        // With the plain name and "(2)" taken, the two spots get "(3)" and "(4)", so neither an
        // old file nor the other new clip is written over.
        QTest::newRow("both, keep both") << QStringList{x, x2} << 1 << QStringList{x2, x3, x4, x} << QStringList{};
    }

    void twoSpotsOfOneSecondRunAgain()
    {
        QFETCH(QStringList, antes);
        QFETCH(int, respuesta);
        QFETCH(QStringList, despues);
        QFETCH(QStringList, omitidos);
        const QByteArray viejo("de otro día");
        for (const QString &archivo : antes)
            Escribe(out_->filePath(archivo), viejo);
        prompts_->answer(out_->path());
        prompts_->answer(respuesta);
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 5, 0), true, 10000)}));

        QVERIFY2(prompts_->shown.at(1).text.startsWith(
                     antes.size() == 1 ? QStringLiteral("Ya existe 1 de los 2 fidelos")
                                       : QStringLiteral("Ya existen 2 de los 2 fidelos")),
                 qPrintable(prompts_->shown.at(1).text));
        QCOMPARE(Clips(), despues);
        for (const QString &archivo : despues) {
            // A file must still hold the old bytes if it was there before and the answer was not
            // Reemplazar; a new file must not hold them.
            const bool conservado = antes.contains(archivo) && respuesta != 2;
            QCOMPARE(Contenido(out_->filePath(archivo)) == viejo, conservado);
        }
        QString listados;
        for (const QString &archivo : omitidos)
            listados += QStringLiteral("  ") + archivo + QStringLiteral("\r\n");
        // "Se omiti" is the part shared by "Se omitió" and "Se omitieron", so either form of the
        // sentence would be caught when no file should be listed.
        QVERIFY2(omitidos.isEmpty() ? !Summary().contains(QStringLiteral("Se omiti")) : Summary().endsWith(listados),
                 qPrintable(Summary()));
    }

    // Up to ten clips start at once; more are announced with their count, their rough size and the
    // folder's free space, and start only when the user says so.
    void largeBatchAsksFirst_data()
    {
        QTest::addColumn<int>("marcados");
        // An invalid QVariant marks the row in which no question may appear; the test then queues
        // only the folder.
        QTest::addColumn<QVariant>("respuesta");
        QTest::addColumn<int>("cortados");
        QTest::newRow("ten: no question") << 10 << QVariant() << 10;
        QTest::newRow("eleven, yes") << 11 << QVariant(int(Prompts::mrYes)) << 11;
        QTest::newRow("eleven, no") << 11 << QVariant(int(Prompts::mrNo)) << 0;
    }

    void largeBatchAsksFirst()
    {
        QFETCH(int, marcados);
        QFETCH(QVariant, respuesta);
        QFETCH(int, cortados);
        prompts_->answer(out_->path());
        if (respuesta.isValid())
            prompts_->answer(respuesta);
        // Measured before the batch, as the question is, because the clips then take up some of
        // the space themselves.
        const qint64 libres = QStorageInfo(out_->path()).bytesAvailable();
        GeneraFidelos(Lote(Spots(marcados)));
        QCOMPARE(Clips().size(), cortados);
        // Three prompts are the folder, the question and the summary; two are the folder and the
        // summary.
        QCOMPARE(prompts_->shown.size(), respuesta.isValid() ? 3 : 2);
        if (!respuesta.isValid())
            return;
        const TestPrompts::Shown &pregunta = prompts_->shown.at(1);
        QCOMPARE(pregunta.buttons, int(Prompts::Yes | Prompts::No));
        QCOMPARE(pregunta.icon, int(Prompts::Icon::Question));
        // The groups are the estimated size, the folder and the free space. The count is fixed at
        // 11, as both rows that reach this point tick eleven spots.
        const QRegularExpression texto(
            QStringLiteral("^Se generarán 11 fidelos, que ocuparán unos ([0-9.]+ [kMGT]B)\\.\r\n"
                           "La carpeta:\r\n  (.*)\r\ntiene ([0-9.]+ [kMGT]B) libres\\.\r\n\r\n"
                           "¿Desea generarlos\\?$"));
        const QRegularExpressionMatch partes = texto.match(pregunta.text);
        QVERIFY2(partes.hasMatch(), qPrintable(pregunta.text));
        QCOMPARE(partes.captured(2), out_->path() + QLatin1Char('/'));
        const auto bytes = [](const QString &tamano) {
            // Units go in steps of 1000: "3.7 GB" has index 2 and gives 3.7 * 1000^3, or
            // 3,700,000,000 bytes.
            const int unidad = int(QStringList{"kB", "MB", "GB", "TB"}.indexOf(tamano.section(QLatin1Char(' '), 1)));
            return tamano.section(QLatin1Char(' '), 0, 0).toDouble() * std::pow(1000.0, unidad + 1);
        };
        // The text shows a rounded figure: with one decimal, 1.049 GB shown as 1.0 GB is off by
        // almost 5 %. The extra megabyte covers small changes on the disk between the two
        // measurements.
        QVERIFY(std::abs(bytes(partes.captured(3)) - double(libres)) < 0.05 * double(libres) + 1e6);
        if (cortados == 0) {
            QCOMPARE(Summary(),
                     QStringLiteral(
                         "Ocurrieron los siguientes errores:\r\n\r\n- Se canceló la generación de archivos.\r\n"));
            return;
        }
        // The estimate is the recordings' rate times the clips' seconds: close to what was written.
        qint64 escritos = 0;
        for (const QString &clip : Clips())
            escritos += QFileInfo(out_->filePath(clip)).size();
        const double estimado = bytes(partes.captured(1));
        // The same factor of about 1.4 is allowed either way, since the size is only announced as
        // a rough one.
        QVERIFY2(estimado > 0.7 * double(escritos) && estimado < 1.4 * double(escritos),
                 qPrintable(QStringLiteral("%1 estimated, %2 written").arg(estimado).arg(escritos)));
    }

    // Beyond the free space the question warns; without a recording to measure, it says so.
    void estimateTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("libres");
        QTest::addColumn<bool>("cabe");
        QTest::addColumn<QString>("texto");
        // 3,712,000,000 bytes must read as 3.7 GB, rounded and in decimal units, and the count
        // 8293 gets a comma for the thousands.
        QTest::newRow("fits") << qint64(3712000000) << qint64(120400000000) << true
                              << "Se generarán 8,293 fidelos, que ocuparán unos 3.7 GB.\r\nLa carpeta:\r\n  /x/\r\n"
                                 "tiene 120.4 GB libres.\r\n\r\n¿Desea generarlos?";
        QTest::newRow("does not fit")
            << qint64(3712000000) << qint64(1200000000) << false
            << "Se generarán 8,293 fidelos, que ocuparán unos 3.7 GB.\r\nLa carpeta:\r\n  /x/\r\n"
               "tiene 1.2 GB libres.\r\n\r\nLos fidelos no caben en el espacio libre.\r\n\r\n"
               "¿Desea generarlos de todos modos?";
        // A negative size means that it is unknown. It then counts as fitting, so the text has no
        // warning about space.
        QTest::newRow("no recording to measure")
            << qint64(-1) << qint64(1200000000) << true
            << "Se generarán 8,293 fidelos (no se encontró una grabación con que "
               "estimar cuánto ocupan).\r\nLa carpeta:\r\n  /x/\r\ntiene 1.2 GB libres."
               "\r\n\r\n¿Desea generarlos?";
    }

    void estimateTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, libres);
        QFETCH(bool, cabe);
        QFETCH(QString, texto);
        // Starts as the opposite of the expected value, so the last check fails if TextoEstimacion
        // does not set it.
        bool cabeDicho = !cabe;
        QCOMPARE(TextoEstimacion({8293, bytes, libres}, QStringLiteral("/x/"), cabeDicho), texto);
        QCOMPARE(cabeDicho, cabe);
    }

    // A row whose length is not positive gets no clip and a line of its own; the others are cut.
    void nonPositiveLengthsAreNotCut_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("duracion");
        QTest::newRow("overlap of 6 s") << qint64(-6000) << "-00:00:06";
        // -93,610,000 ms is 93,610 s backwards: 26 hours make 93,600 s and 10 s are left. The
        // hours go past 24 instead of turning into days.
        QTest::newRow("end before start by a day") << qint64(-93610000) << "-26:00:10";
        QTest::newRow("no length") << qint64(0) << "00:00:00";
    }

    void nonPositiveLengthsAreNotCut()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, duracion);
        prompts_->answer(out_->path());
        GeneraFidelos(Lote(
            {Spot(At(1, 31, 14, 5, 0), true, ms), Spot(At(1, 31, 14, 6, 0), true, ms), Spot(At(1, 31, 14, 7, 0))}));
        QCOMPARE(Clips(), QStringList{QStringLiteral("Estéreo 97.7_20120131_140700.m4a")});
        // The summary takes the form of errors although the third spot was cut. One arg() fills
        // both lines, as it replaces every %1 in the text.
        QCOMPARE(Summary(),
                 QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n"
                                "- No se generó el fidelo del spot del 31/01/2012 14:05:00: su duración (%1) "
                                "no es mayor que cero.\r\n"
                                "- No se generó el fidelo del spot del 31/01/2012 14:06:00: su duración (%1) "
                                "no es mayor que cero.\r\n")
                     .arg(duracion));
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
        // The unverified spot is cut like the verified one; its note only adds a line to the
        // summary and changes the icon to a warning.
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
        // The spot at 15:30 lies outside the recordings and fails between two good ones; the
        // unticked row must not read the margin at all.
        LoteFidelos lote = Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 6, 0), false), Spot(At(1, 31, 15, 30, 0)),
                                 Spot(At(3, 1, 10, 7, 0))});
        lote.margen = [&margins] { return ++margins; };  // read again for every clip
        GeneraFidelos(lote);
        QCOMPARE(margins, 3);
        // A dot in the Estación's name is not taken for an extension: every clip keeps its own name.
        QCOMPARE(Clips(), (QStringList{QStringLiteral("Estéreo 97.7_20120131_140500.m4a"),
                                       QStringLiteral("Estéreo 97.7_20120301_100700.m4a")}));
        // The failed clip used up the margin of 2, so the last clip gets 3 s on each side: 20 + 2
        // * 3 = 26 s.
        QCOMPARE(ClockRecording::statedSeconds(out_->path() + QStringLiteral("/Estéreo 97.7_20120301_100700.m4a")),
                 20.0 + 2 * 3);
        QVERIFY(Summary().startsWith(QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n- No se encuentra el archivo .m4a")));
    }

    // The cutting settings are read once, as the batch begins: a change of the INI file during a batch
    // serves the next batch.
    void settingsReadOncePerBatch()
    {
        const QString missing = out_->path() + QStringLiteral("/no/mp4box");
        prompts_->answer(out_->path());
        LoteFidelos lote = Lote(Spots(3));
        // The margin is read as a clip is about to be cut, so the INI file changes while the batch
        // is running. All three clips must still be cut with the program path read at the start.
        lote.margen = [&missing] {
            IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), missing);
            return 5;
        };
        GeneraFidelos(lote);
        QCOMPARE(Clips().size(), 3);
        QVERIFY2(Summary().startsWith(QStringLiteral("Los archivos fueron generados")), qPrintable(Summary()));

        // A folder of its own, so the clips of the first batch neither raise the question about
        // existing files nor count in the listing.
        QTemporaryDir next;
        prompts_->answer(next.path());
        GeneraFidelos(Lote(Spots(1)));
        QCOMPARE(QDir(next.path()).entryList(QDir::Files), QStringList());
        QVERIFY2(Summary().contains(
                     FormateaMensaje(QStringLiteral("No se encuentra el archivo ") + missing + QLatin1Char('.'))),
                 qPrintable(Summary()));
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
        // Runs also when a check fails and returns early. Only the nested folder is removed: "2012
        // 01" has no slash and holds a recording that other tests need.
        const auto cleanup = qScopeGuard([&] {
            if (folder.contains(QLatin1Char('/')))
                QDir(chosen).removeRecursively();
        });
        // Hidden files are listed too, so anything the batch left behind under a hidden name would
        // show up as a difference.
        const QStringList before = QDir(chosen).entryList(QDir::Files | QDir::Hidden);
        prompts_->answer(chosen);
        GeneraFidelos(Lote({Spot(At(1, 31, 14, 5, 0)), Spot(At(1, 31, 14, 7, 0))}));
        QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden), before);
        QVERIFY(stored_.isEmpty());
        QCOMPARE(prompts_->shown.size(), 2);  // the folder dialog and the summary, no progress
        // The message names the month folder even if the choice was deeper: for "2012 03/fidelos"
        // the part before the slash is "2012 03".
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
                // The test has no pointer to the progress window, so it is looked up by object
                // name among the top-level windows; it must be open while the margin is read.
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (window->objectName() == QLatin1String("NvkfrmProgress"))
                        window->findChild<QPushButton *>(QStringLiteral("btnCancelar"))->click();
                }
            }
            return 5;
        };
        GeneraFidelos(lote);
        // The click came during the third clip, which is still finished. The fourth row is never
        // begun, as its margin was not read.
        QCOMPARE(clips, 3);
        QCOMPARE(Clips().size(), 3);
        // Stopping midway gives its own notice and then a summary with the information icon,
        // unlike a cancel before the first clip, which is reported as an error.
        QCOMPARE(prompts_->shown.at(prompts_->shown.size() - 2).text, QStringLiteral("Se canceló la generación de fidelos."));
        QCOMPARE(prompts_->shown.constLast().icon, int(Prompts::Icon::Information));
    }
};

// Creates the QApplication that the progress window needs. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestGeneracionFidelos)
#include "test_GeneracionFidelos.moc"
