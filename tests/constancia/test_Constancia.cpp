// The Constancia written into its own folder: each row's own clip from the batch's folder, copied beside the
// document with the manifest that sha256sum checks; what the PDF attests for each outcome of the airing
// check; the package's fingerprint in every page's footer; two Constancias in one destination, the same one
// made again; one line per airing over landscape pages; and the journal of issuing.

#include "common/AudioFixtures.h"
#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "constancia/Constancia.h"
#include "constancia/RegistroConstancias.h"
#include "platform/AppContext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The clip and folder names expected below spell this name out, so changing it here alone breaks
// those comparisons.
const QString kEstacion = QStringLiteral("Radio Prueba");

// An empty ms is an airing whose log gives no length. The status stays unset, which counts as
// never checked.
RenglonConstancia Renglon(const QDateTime &fecha, std::optional<qint64> ms, const QString &clave = QString())
{
    RenglonConstancia renglon;
    renglon.fecha = fecha;
    renglon.duracionMs = ms;
    renglon.clave = clave;
    renglon.titulo = QStringLiteral("Anuncio ") + clave;
    return renglon;
}

// Shorthand for 15 January 2012, the single day that most tests here give as the period.
RenglonConstancia Renglon(const QTime &hora, std::optional<qint64> ms, const QString &clave = QString())
{
    return Renglon(QDateTime(QDate(2012, 1, 15), hora), ms, clave);
}

// Takes the row by value and returns the changed copy, so it can wrap a call to Renglon directly.
RenglonConstancia Verificado(RenglonConstancia renglon, EstadoAire estado, const QString &texto)
{
    renglon.estado = estado;
    renglon.verificacion = texto;
    return renglon;
}

// The values are positional, so they must follow the order in which IdentidadEstacion declares its
// fields. The PDF test looks for each of them under its label.
IdentidadEstacion Identidad()
{
    return {kEstacion,
            QStringLiteral("Radiodifusora de Prueba, S.A. de C.V."),
            QStringLiteral("XHPRB-FM"),
            QStringLiteral("98.5 MHz FM"),
            QStringLiteral("Av. Reforma 100, Ciudad de México"),
            QStringLiteral("America/Mexico_City")};
}

// Lowercase hex, the same form that sha256sum writes, so it can be compared with the manifest and
// the CSV as text.
QString Sha256(const QString &ruta)
{
    return QString::fromLatin1(QCryptographicHash::hash(readFile(ruta), QCryptographicHash::Sha256).toHex());
}

struct Run {
    int codigo = -1;
    QString salida;
};

// Runs a program to its end, for at most 60 seconds, and keeps its exit code and standard output.
// A crash gives -1, since the exit code means nothing then, and so fails a comparison with 0. An
// empty carpeta leaves the program in the test's own working folder.
Run Programa(const QString &programa, const QStringList &argumentos, const QString &carpeta = QString())
{
    QProcess proceso;
    proceso.setWorkingDirectory(carpeta);
    proceso.start(programa, argumentos);
    proceso.waitForFinished(60000);
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromUtf8(proceso.readAllStandardOutput())};
}

// Page 0 means the whole document; otherwise the same number is given as first and last page. The
// -layout option keeps the columns of a table row on one line, which the row count of the long
// Constancia relies on, and the final "-" sends the text to standard output.
QString TextoPdf(const QString &pdf, int pagina = 0)
{
    QStringList argumentos{QStringLiteral("-layout")};
    if (pagina > 0)
        argumentos << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l")
                   << QString::number(pagina);
    return Programa(QStringLiteral("pdftotext"), argumentos + QStringList{pdf, QStringLiteral("-")}).salida;
}

// Without a "Pages:" line the capture is empty and the result is 0, which the page range check
// rejects.
int Paginas(const QString &pdf)
{
    const QRegularExpression paginas(QStringLiteral("Pages:\\s+(\\d+)"));
    return paginas.match(Programa(QStringLiteral("pdfinfo"), {pdf}).salida).captured(1).toInt();
}

// Every file below Carpeta with its hash, by path relative to it.
QMap<QString, QString> Huellas(const QString &Carpeta)
{
    // A QMap keeps its paths sorted, so keys() can be compared with a fixed list, and two maps are
    // equal exactly when the same files hold the same contents. Hidden files are included so that
    // leftovers show up too.
    QMap<QString, QString> huellas;
    QDirIterator archivos(Carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (archivos.hasNext()) {
        const QString ruta = archivos.next();
        huellas.insert(QDir(Carpeta).relativeFilePath(ruta), Sha256(ruta));
    }
    return huellas;
}

}  // namespace

// Each test writes into a temporary folder of its own. What they share is the program's folder,
// the tone file and the clock, all set in initTestCase, so a test that moves the clock has to put
// it back before it can fail. Qt Test creates one object for all the slots.
class TestConstancia : public QObject {
    Q_OBJECT

private:
    // Kept as a member so that the program's temporary folder lasts until the last test has run.
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir audio_;
    // The path of one tone file. Every clip is a copy of it, so all the clips share one SHA-256.
    QString tono_;  // a real clip's contents

    // A clip for the airing at Fecha in Carpeta, named as the batch names it.
    void Clip(const QString &Carpeta, const QDateTime &Fecha, const QString &Sufijo = QString())
    {
        // The suffix carries the extension too: 10:01 with " (2).m4a" gives "Radio
        // Prueba_20120115_100100 (2).m4a". QFile::copy does not overwrite, so asking for the same
        // name twice fails the check.
        const QString nombre = kEstacion + Fecha.toString(QStringLiteral("_yyyyMMdd_HHmmss")) + Sufijo;
        QVERIFY(QFile::copy(tono_, Carpeta + QLatin1Char('/') + nombre));
    }

    // A Constancia of four airings of 15/01/2012 (verified, never checked, not found, without a length),
    // the clips of the first three in Carpeta.
    DatosConstancia Cuatro(const QString &Carpeta, const QString &Clave = QString())
    {
        const QList<RenglonConstancia> renglones{
            Verificado(Renglon(QTime(10, 1), 30000, QStringLiteral("CM-1")), EstadoAire::Verified,
                       QStringLiteral("Verificado (+0.20 s)")),
            Renglon(QTime(10, 5), 20000, QStringLiteral("CM-1")),
            Verificado(Renglon(QTime(11, 0), 30000, QStringLiteral("CM-2")), EstadoAire::NotFound,
                       QStringLiteral("No encontrado")),
            Renglon(QTime(12, 0), std::nullopt, QStringLiteral("CM-2")),
        };
        // The clips must be in place before Prepara looks for them. mid(0, 3) leaves out the 12:00
        // row, which has no length and so no clip.
        for (const RenglonConstancia &renglon : renglones.mid(0, 3))
            Clip(Carpeta, renglon.fecha, QStringLiteral(".m4a"));
        // The 5 is the margin in seconds on each side: the 30-second airing at 10:01:00 gets a
        // clip from 10:00:55 to 10:01:35, the times the CSV check expects.
        EmisionConstancia emision{QStringLiteral("Panadería Ñandú"), QStringLiteral("OC-2012-17"), 5};
        // The 4 is the number of airings in the period. It equals the number of rows, so the
        // document states no share.
        return Constancia::Prepara(Identidad(), emision, QDate(2012, 1, 15), QDate(2012, 1, 15), Clave, renglones, 4,
                                   Carpeta);
    }

private Q_SLOTS:
    void initTestCase()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        tono_ = AudioFixtures::toneIn(audio_, QStringLiteral("clip.m4a"), AudioFixtures::Tone{});
        // The clock stands at 1 February 2012, after the period of 15 January, so the documents
        // carry no notice of a period in progress.
        AppContext::setNowProvider([] { return AppContext::wallClock(QDate(2012, 2, 1), QTime(9, 30)); });
    }

    void eachRowItsOwnClip()
    {
        QTemporaryDir carpeta;
        const QDateTime una(QDate(2012, 1, 15), QTime(10, 1));
        Clip(carpeta.path(), una, QStringLiteral(".m4a"));
        Clip(carpeta.path(), una, QStringLiteral(" (2).m4a"));
        Clip(carpeta.path(), una.addSecs(120), QStringLiteral(".M4A"));
        // Three rows share 10:01 but only two clips exist for it. The first row takes the plain
        // name; the one of -6000 ms has no usable length and takes none, without using up a clip;
        // the third gets " (2)". The 10:02 row has no length, 10:03 finds its clip despite the
        // uppercase extension, and 10:04 has a length but no clip.
        const QList<RenglonConstancia> renglones{Renglon(QTime(10, 1), 30000), Renglon(QTime(10, 1), -6000),
                                                 Renglon(QTime(10, 1), 20000), Renglon(QTime(10, 2), std::nullopt),
                                                 Renglon(QTime(10, 3), 15000), Renglon(QTime(10, 4), 15000)};
        const DatosConstancia datos = Constancia::Prepara(Identidad(), EmisionConstancia{}, QDate(2012, 1, 15),
                                                          QDate(2012, 1, 15), QString(), renglones, 6, carpeta.path());
        QStringList fidelos, motivos;
        for (const RenglonConstancia &renglon : datos.renglones) {
            fidelos << renglon.fidelo;
            // Only the first three words of the reason are kept, enough to tell a missing length
            // from a missing clip without fixing the full wording.
            motivos << renglon.sinFidelo.section(QLatin1Char(' '), 0, 2);
        }
        QCOMPARE(fidelos, (QStringList{QStringLiteral("fidelos/Radio Prueba_20120115_100100.m4a"), QString(),
                                       QStringLiteral("fidelos/Radio Prueba_20120115_100100 (2).m4a"), QString(),
                                       QStringLiteral("fidelos/Radio Prueba_20120115_100300.M4A"), QString()}));
        QCOMPARE(motivos, (QStringList{QString(), QStringLiteral("El registro no"), QString(),
                                       QStringLiteral("El registro no"), QString(), QStringLiteral("No se generó")}));
        QCOMPARE(datos.renglones[0].sha256, Sha256(tono_));
        // The clip's in and out: the airing widened by the margin (40 s by default).
        QCOMPARE(datos.renglones[0].entrada, una.addSecs(-40));
        // Counted from the start of the airing: 10:01:00 plus 30 seconds of spot and 40 of margin
        // is 10:02:10.
        QCOMPARE(datos.renglones[0].salida, una.addSecs(30 + 40));
    }

    // Where a row stands follows its check's status alone: heard, never checked, or anything else.
    void groupOfEachStatus_data()
    {
        QTest::addColumn<std::optional<EstadoAire>>("estado");
        QTest::addColumn<GrupoConstancia>("grupo");
        QTest::newRow("not checked") << std::optional<EstadoAire>() << GrupoConstancia::Registrada;
        QTest::newRow("verified") << std::optional(EstadoAire::Verified) << GrupoConstancia::Verificada;
        QTest::newRow("partial") << std::optional(EstadoAire::Partial) << GrupoConstancia::Observacion;
        QTest::newRow("not found") << std::optional(EstadoAire::NotFound) << GrupoConstancia::Observacion;
        QTest::newRow("no recording") << std::optional(EstadoAire::NoRecording) << GrupoConstancia::Observacion;
        QTest::newRow("error") << std::optional(EstadoAire::Error) << GrupoConstancia::Observacion;
        // A value cast from a bare number stands for a status that Grupo() does not know. It must
        // fall under the observations, so that a new status is never attested as aired by default.
        QTest::newRow("a status added later") << std::optional(EstadoAire(97)) << GrupoConstancia::Observacion;
    }
    void groupOfEachStatus()
    {
        QFETCH(std::optional<EstadoAire>, estado);
        QFETCH(GrupoConstancia, grupo);
        RenglonConstancia renglon;
        renglon.estado = estado;
        QCOMPARE(renglon.Grupo(), grupo);
    }

    // The folder: the PDF, the CSV, the clips and the manifest of the clips and the CSV; the manifest's own
    // hash in every page's footer; the document says only what the check stands behind.
    void constanciaInItsOwnFolder()
    {
        QTemporaryDir destino;
        const DatosConstancia datos = Cuatro(destino.path());
        const std::optional<ConstanciaEscrita> escrita =
            Constancia::Escribe(datos, destino.path(), SiExisteConstancia::Falla);
        // Checked before anything else, because every line below dereferences the optional.
        QVERIFY(escrita);
        // The name is made of station, key and the two dates of the period; "todas" takes the
        // place of an empty key.
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2012-01-15_2012-01-15");
        QCOMPARE(escrita->carpeta, destino.filePath(nombre));
        // The list is in the map's order, which compares character codes: uppercase "SHA256SUMS"
        // comes before lowercase "fidelos".
        QCOMPARE(Huellas(escrita->carpeta).keys(),
                 (QStringList{nombre + QStringLiteral(".csv"), nombre + QStringLiteral(".pdf"),
                              QStringLiteral("SHA256SUMS"), QStringLiteral("fidelos/Radio Prueba_20120115_100100.m4a"),
                              QStringLiteral("fidelos/Radio Prueba_20120115_100500.m4a"),
                              QStringLiteral("fidelos/Radio Prueba_20120115_110000.m4a")}));
        // Nothing else appeared in the destination (no temporary folder left).
        QCOMPARE(QDir(destino.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{nombre});
        // The manifest lists paths relative to the Constancia's folder, so sha256sum has to run
        // inside it.
        const Run revision = Programa(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")},
                                      escrita->carpeta);
        QCOMPARE(revision.codigo, 0);
        // Four entries: three clips and the CSV. The PDF cannot be among them, because it prints
        // the manifest's own hash and would change that hash by being listed.
        QCOMPARE(revision.salida.count(QStringLiteral(": OK")), 4);
        QCOMPARE(escrita->huella, Sha256(escrita->sumas));
        QCOMPARE(escrita->huellaPdf, Sha256(escrita->pdf));

        // The CSV: the status as read and as a name, the clip inside the folder, its in and out, or why none.
        const QStringList csv =
            QString::fromUtf8(readFile(escrita->csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A header and four rows; the empty piece after the last line break is skipped by the
        // split.
        QCOMPARE(csv.size(), 5);
        QCOMPARE(csv[0], QStringLiteral("Fecha,Duracion,Clave,Titulo,Verificacion,Estado,Fidelo,Entrada,Salida,SHA256,"
                                        "SinFidelo"));
        // The last column, the reason for a missing clip, is empty here, so the line ends with the
        // comma after the hash.
        QCOMPARE(csv[1], QStringLiteral("2012-01-15T10:01:00,30.000,CM-1,Anuncio CM-1,Verificado (+0.20 s),verified,"
                                        "fidelos/Radio Prueba_20120115_100100.m4a,2012-01-15T10:00:55,"
                                        "2012-01-15T10:01:35,")
                             + Sha256(tono_) + QLatin1Char(','));
        QVERIFY2(csv[2].contains(QStringLiteral(",Sin verificar,unverified,")), qPrintable(csv[2]));
        QVERIFY2(csv[3].contains(QStringLiteral(",No encontrado,not_found,")), qPrintable(csv[3]));
        // The run of commas is four empty fields, clip, in, out and hash, before the reason.
        QVERIFY2(
            csv[4].endsWith(QStringLiteral(",Sin verificar,unverified,,,,,El registro no indica la duración al aire")),
            qPrintable(csv[4]));

        // simplified() turns line breaks and runs of spaces into single spaces, so a sentence is
        // found even where the page wraps it.
        const QString texto = TextoPdf(escrita->pdf).simplified();
        // The counts follow from the four rows: one verified (10:01), two never checked (10:05 and
        // 12:00) and one not found (11:00), which is listed but not declared as aired.
        for (const QString &esperado :
             {QStringLiteral("Titular: Radiodifusora de Prueba, S.A. de C.V."), QStringLiteral("Siglas: XHPRB-FM"),
              QStringLiteral("Frecuencia: 98.5 MHz FM"), QStringLiteral("Domicilio: Av. Reforma 100, Ciudad de México"),
              QStringLiteral("Zona horaria: America/Mexico_City"), QStringLiteral("Anunciante: Panadería Ñandú"),
              QStringLiteral("Orden o contrato: OC-2012-17"), QStringLiteral("Periodo: del 15/01/2012 al 15/01/2012"),
              QStringLiteral("Margen: 5 s antes y 5 s después de cada transmisión"), QStringLiteral("Observaciones"),
              QStringLiteral("Sin fidelo: El registro no indica la duración"),
              QStringLiteral("hace constar que 1 transmisión marcada \"Verificado\" se escucha en la grabación del "
                             "aire"),
              QStringLiteral("y que 2 transmisiones marcadas \"Sin verificar\" constan como transmitidas en el "
                             "registro del sistema de automatización"),
              QStringLiteral("1 transmisión listada en \"Observaciones\" no se declara transmitida"),
              QStringLiteral("Huella del paquete (SHA-256 de SHA256SUMS): ") + escrita->huella,
              QStringLiteral("Sello de la Estación")})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral("\n") + texto));
        // With FIDELOS_GRAB_DIR set, the pages are also saved there as PNG images for a person to
        // look at; otherwise the step is skipped.
        const QString imagenes = qEnvironmentVariable("FIDELOS_GRAB_DIR");
        if (!imagenes.isEmpty())
            QCOMPARE(Programa(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), escrita->pdf,
                               imagenes + QStringLiteral("/constancia-observaciones")})
                         .codigo,
                     0);
        // Every airing chosen, so no share is stated; the period was over.
        QVERIFY(!texto.contains(QStringLiteral("Incluye")));
        QVERIFY(!texto.contains(QStringLiteral("periodo en curso")));
        // The row not found is under Observaciones with its status, after the table.
        const qsizetype observaciones = texto.indexOf(QStringLiteral("Observaciones La verificación"));
        QVERIFY(observaciones > 0);
        // The search starts at the section's heading, so a match earlier in the document does not
        // count. The heading was found with the words that follow it, because the attestation also
        // mentions "Observaciones".
        QVERIFY2(
            texto.indexOf(QStringLiteral("15/01/2012 11:00:00 CM-2 Anuncio CM-2 No encontrado"), observaciones) > 0,
            qPrintable(texto));
    }

    // The share of the period and a period not yet over are stated in the heading.
    void scopeAndOpenPeriodStated()
    {
        // Half past twelve on the only day of the period, so the period is still running when the
        // document is written.
        AppContext::setNowProvider([] { return AppContext::wallClock(QDate(2012, 1, 15), QTime(12, 30)); });
        QTemporaryDir destino;
        DatosConstancia datos = Cuatro(destino.path(), QStringLiteral("CM-1"));
        // Set after Prepara to make the four rows a part of a larger whole, 4 of 395.
        datos.transmisionesPeriodo = 395;
        const std::optional<ConstanciaEscrita> escrita =
            Constancia::Escribe(datos, destino.path(), SiExisteConstancia::Falla);
        // The clock goes back before the first check, since a failing check returns at once and
        // would leave the wrong time to the tests that follow.
        AppContext::setNowProvider([] { return AppContext::wallClock(QDate(2012, 2, 1), QTime(9, 30)); });
        QCOMPARE(QFileInfo(escrita->carpeta).fileName(),
                 QStringLiteral("Constancia_Radio Prueba_CM-1_2012-01-15_2012-01-15"));
        const QString texto = TextoPdf(escrita->pdf).simplified();
        QVERIFY2(texto.contains(QStringLiteral("Incluye 4 de 395 transmisiones del periodo")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Aviso: periodo en curso, incluye hasta el 15/01/2012 12:30")),
                 qPrintable(texto));
    }

    // A different Constancia in the same destination leaves the first one's files as they were.
    void twoConstanciasInOneDestination()
    {
        QTemporaryDir destino;
        const DatosConstancia primera = Cuatro(destino.path(), QStringLiteral("CM-1"));
        const std::optional<ConstanciaEscrita> a =
            Constancia::Escribe(primera, destino.path(), SiExisteConstancia::Falla);
        const QMap<QString, QString> antes = Huellas(a->carpeta);
        // The copy keeps the same clips. Clearing the key changes the folder name from "CM-1" to
        // "todas", and the row removed is the one without a clip, so only the documents and the
        // folder differ.
        DatosConstancia segunda = primera;
        segunda.clave.clear();
        segunda.renglones.removeLast();
        const std::optional<ConstanciaEscrita> b =
            Constancia::Escribe(segunda, destino.path(), SiExisteConstancia::Falla);
        QVERIFY(a->carpeta != b->carpeta);
        QCOMPARE(Huellas(a->carpeta), antes);
        // Each manifest is checked from inside its own folder, which shows that neither package
        // depends on the other's clips.
        for (const ConstanciaEscrita &escrita : {*a, *b})
            QCOMPARE(Programa(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")},
                              escrita.carpeta)
                         .codigo,
                     0);
    }

    // The same Constancia again: refused without a choice, replaced whole, or kept beside the first.
    void sameConstanciaAgain_data()
    {
        // For each choice: the folders expected in the destination after the second writing, in
        // name order, and whether the first folder's files must be unchanged.
        QTest::addColumn<SiExisteConstancia>("siExiste");
        QTest::addColumn<QStringList>("carpetas");
        QTest::addColumn<bool>("primeraIntacta");
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2012-01-15_2012-01-15");
        QTest::newRow("without a choice") << SiExisteConstancia::Falla << QStringList{nombre} << true;
        QTest::newRow("replaced") << SiExisteConstancia::Reemplaza << QStringList{nombre} << false;
        QTest::newRow("both kept") << SiExisteConstancia::ConservaAmbas
                                   << QStringList{nombre, nombre + QStringLiteral(" (2)")} << true;
    }
    void sameConstanciaAgain()
    {
        QFETCH(SiExisteConstancia, siExiste);
        QFETCH(QStringList, carpetas);
        QFETCH(bool, primeraIntacta);
        QTemporaryDir destino;
        const DatosConstancia datos = Cuatro(destino.path());
        const std::optional<ConstanciaEscrita> primera =
            Constancia::Escribe(datos, destino.path(), SiExisteConstancia::Falla);
        const QMap<QString, QString> antes = Huellas(primera->carpeta);
        DatosConstancia otra = datos;
        // The order number is not part of the folder name, so this Constancia collides with the
        // first. It is printed in the PDF, which later tells the second version from the first.
        otra.emision.orden = QStringLiteral("OC-2012-18");
        QVERIFY(Constancia::Existe(otra, destino.path()));
        std::optional<ConstanciaEscrita> segunda;
        // Both outcomes are checked: writing without an exception is wrong for Falla, and the
        // exception is wrong for the other two. When refused, segunda stays empty and the checks
        // on the second folder are skipped.
        try {
            segunda = Constancia::Escribe(otra, destino.path(), siExiste);
            QVERIFY(siExiste != SiExisteConstancia::Falla);
        } catch (const EConstanciaExistente &) {
            QCOMPARE(siExiste, SiExisteConstancia::Falla);
        }
        QCOMPARE(QDir(destino.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), carpetas);
        // Compared with the expected flag and not just for equality, so "replaced" fails if the
        // old files are still there unchanged.
        QCOMPARE(Huellas(primera->carpeta) == antes, primeraIntacta);
        if (segunda) {
            QCOMPARE(QFileInfo(segunda->carpeta).fileName(), carpetas.last());
            QVERIFY(TextoPdf(segunda->pdf).contains(QStringLiteral("OC-2012-18")));
            QCOMPARE(Programa(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")},
                              segunda->carpeta)
                         .codigo,
                     0);
        }
    }

    // A month of a long campaign: one line per airing, at least 30 a page, the totals and the signatures
    // together on the last page, the fingerprint on every page.
    void longConstanciaOneLineEach()
    {
        QTemporaryDir destino;
        QList<RenglonConstancia> renglones;
        const QDateTime inicio(QDate(2012, 12, 1), QTime(6, 0));
        // Steps of 6700 seconds spread the 395 airings over the month: the last starts 394 × 6700
        // = 2,639,800 seconds after 1 December 06:00, on 31 December at 19:16:40. The lengths run
        // through 30, 31 and 32 seconds. The row pattern below depends on both the month and the
        // tens digit of the seconds.
        for (int i = 0; i < 395; ++i) {
            RenglonConstancia renglon =
                Renglon(inicio.addSecs(qint64(i) * 6700), 30000 + (i % 3) * 1000, QStringLiteral("CAMP-%1").arg(i % 4));
            renglon.titulo = QStringLiteral(
                                 "Campaña de temporada navideña, versión extendida con mención del "
                                 "patrocinador número %1")
                                 .arg(i % 4);
            // Every seventh row from i = 3 on, 56 in all, is marked as not found, so the document
            // has long observations as well as a long table.
            renglones << (i % 7 == 3 ? Verificado(renglon, EstadoAire::NotFound, QStringLiteral("No encontrado"))
                                     : renglon);
        }
        // Clips with the long names of a long station name, to be shortened on the page.
        DatosConstancia datos = Constancia::Prepara(Identidad(), EmisionConstancia{}, QDate(2012, 12, 1),
                                                    QDate(2012, 12, 31), QString(), renglones, 395, destino.path());
        const std::optional<ConstanciaEscrita> escrita =
            Constancia::Escribe(datos, destino.path(), SiExisteConstancia::Falla);
        const int paginas = Paginas(escrita->pdf);
        // At 30 rows a page, 395 rows fill 13 pages and leave 5 rows for a fourteenth.
        QVERIFY2(paginas >= 2 && paginas <= 14, qPrintable(QString::number(paginas)));
        // Matches a line that starts with a December date, a time and a length of thirty-odd
        // seconds. MultilineOption lets ^ match at each line and not only at the start of the
        // page, so counting matches counts rows.
        const QRegularExpression renglon(QStringLiteral("^\\s*\\d\\d/12/2012 \\d\\d:\\d\\d:\\d\\d\\s+00:00:3"),
                                         QRegularExpression::MultilineOption);
        int total = 0;
        for (int pagina = 1; pagina <= paginas; ++pagina) {
            const QString texto = TextoPdf(escrita->pdf, pagina);
            QVERIFY2(texto.contains(QStringLiteral("Huella del paquete (SHA-256 de SHA256SUMS): ") + escrita->huella),
                     qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas)), qPrintable(texto));
            const int enPagina = int(texto.count(renglon));
            total += enPagina;
            // The minimum applies only to pages after which rows are still to come. The page where
            // the total reaches 395 may be partly filled, as may the last one.
            if (total < 395 && pagina < paginas)
                QVERIFY2(enPagina >= 30, qPrintable(QStringLiteral("página %1: %2").arg(pagina).arg(enPagina)));
        }
        // Exactly one line for each airing over the whole document: a row that is lost or listed
        // twice changes the sum.
        QCOMPARE(total, 395);
        // The totals, the attestation and the seal must all be in the text of this one page, so a
        // page break between them fails.
        const QString ultima = TextoPdf(escrita->pdf, paginas);
        for (const QString &esperado :
             {QStringLiteral("Totales"), QStringLiteral("hace constar"), QStringLiteral("Sello de la Estación")})
            QVERIFY2(ultima.contains(esperado), qPrintable(esperado + QStringLiteral("\n") + ultima));

        const QString imagenes = qEnvironmentVariable("FIDELOS_GRAB_DIR");
        if (!imagenes.isEmpty())
            QCOMPARE(Programa(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), escrita->pdf,
                               imagenes + QStringLiteral("/constancia-larga")})
                         .codigo,
                     0);
    }

    // The journal only grows: one JSON line per Constancia issued, whoever issued it, with its fingerprint.
    void journalOfIssuing()
    {
        QTemporaryDir destino;
        // Starts from no journal, so that the lines counted below come from this test alone. A
        // file that does not exist yet is no problem here.
        QFile::remove(RegistroConstancias::Diario());
        const DatosConstancia datos = Cuatro(destino.path());
        const std::optional<ConstanciaEscrita> escrita =
            Constancia::Escribe(datos, destino.path(), SiExisteConstancia::Falla);
        RegistroConstancias::AnotaEnDiario(datos, *escrita);
        const QByteArray primera = readFile(RegistroConstancias::Diario());
        // The same Constancia is noted a second time on purpose: a repeat must add a line, not
        // replace or skip one.
        RegistroConstancias::AnotaEnDiario(datos, *escrita);
        const QByteArray ambas = readFile(RegistroConstancias::Diario());
        // The bytes of the first entry must still open the file, which shows that the second was
        // appended and nothing before it rewritten.
        QVERIFY(ambas.startsWith(primera));
        const QList<QByteArray> lineas = ambas.split('\n');
        QCOMPARE(lineas.size(), 3);  // two lines and the end
        const QJsonObject linea = QJsonDocument::fromJson(lineas[0]).object();
        QCOMPARE(linea.value(QStringLiteral("estacion")).toString(), kEstacion);
        QCOMPARE(linea.value(QStringLiteral("desde")).toString(), QStringLiteral("2012-01-15"));
        // The journal keeps the empty key as it is; the word "todas" belongs to the folder name.
        QCOMPARE(linea.value(QStringLiteral("clave")).toString(), QString());
        QCOMPARE(linea.value(QStringLiteral("orden")).toString(), QStringLiteral("OC-2012-17"));
        QCOMPARE(linea.value(QStringLiteral("huella")).toString(), escrita->huella);
        QCOMPARE(linea.value(QStringLiteral("sha256_pdf")).toString(), Sha256(escrita->pdf));
        // The user depends on the machine running the tests, so only its presence is checked.
        QVERIFY(!linea.value(QStringLiteral("usuario")).toString().isEmpty());
        // The mask keeps just the read bits of group and others, and none of them may be set.
        QCOMPARE(QFile::permissions(RegistroConstancias::Diario()) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }
};

QTEST_MAIN(TestConstancia)
#include "test_Constancia.moc"
