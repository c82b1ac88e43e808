// fidelos-cli comprobar on a signed Constancia: the untouched folder is valid (and the stock tools accept
// both signatures), one changed byte in a clip, the CSV or the PDF makes it invalid (exit 1), and a folder
// that is missing or not given is a usage error (exit 2).

#include "cli/CliFixture.h"
#include "common/CertificadosPrueba.h"
#include "common/TestFiles.h"
#include "constancia/CertificadoEstacion.h"
#include "constancia/ConstanciaPrueba.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The result of an external tool; codigo stays -1 unless the tool ended normally, and salida holds
// stdout and stderr together.
struct Proceso {
    int codigo = -1;
    QString salida;
};

// Runs a tool and waits up to two minutes for it. A tool that is not installed also makes
// waitForFinished return false, so it ends the whole test program through qFatal instead of
// failing one slot.
Proceso Corre(const QString &Programa, const QStringList &Argumentos)
{
    QProcess proceso;
    // Tools differ in which stream they report on; with both merged, the caller can search one
    // text.
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(Programa, Argumentos);
    if (!proceso.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(Programa));
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromUtf8(proceso.readAll())};
}

// Destino must not exist yet: cp would otherwise put the copy inside it, one level too deep.
void CopiaCarpeta(const QString &Origen, const QString &Destino)
{
    const Proceso copia = Corre(QStringLiteral("cp"), {QStringLiteral("-a"), Origen, Destino});
    QVERIFY2(copia.codigo == 0, qPrintable(copia.salida));
}

}  // namespace

// initTestCase signs one Constancia with a test certificate. The slots that expect success read it
// in place, while alteredIsInvalid damages copies, so no slot spoils the folder for another.
class TestComandoComprobar : public QObject {
    Q_OBJECT

private:
    // Holds the certificates, the signed Constancia and the damaged copies, and removes them
    // together when the test object goes.
    QTemporaryDir carpeta_;
    // The test certificate's files, password and holder, and the authority that makes it trusted.
    CertificadosPrueba c_;
    QString constancia_;  // the signed Constancia's folder, never changed
    QString pdf_;         // its PDF

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid());
        c_ = CertificadosDePrueba::Crea(carpeta_.path());
        const CertificadoEstacion certificado(c_.p12, QString(), c_.contrasena, QDateTime::currentDateTime());
        // A subfolder keeps the Constancia apart from the certificate files and from the copies
        // made later beside it.
        const QString destino = carpeta_.filePath(QStringLiteral("destino"));
        QVERIFY(QDir().mkpath(destino));
        constancia_ = ConstanciaPrueba::Escribe(destino, &certificado);
        // The PDF is found by its extension, so the test does not depend on how it is named. The
        // count is checked first because constFirst() needs a list that is not empty.
        const QStringList pdfs = QDir(constancia_).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        pdf_ = pdfs.constFirst();
    }

    // The test authority has to be named with --autoridades; without it the same folder is judged
    // invalid, as the last row of alteredIsInvalid shows. The manifest and its signature are not
    // part of the count of four files.
    void untouchedIsValid()
    {
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            {QStringLiteral("comprobar"), constancia_, QStringLiteral("--autoridades"), c_.autoridad});
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stdoutText + salida.stderrText));
        QVERIFY2(salida.stdoutText.contains(QStringLiteral("Firmante: ") + c_.titular), qPrintable(salida.stdoutText));
        QVERIFY2(salida.stdoutText.contains(QStringLiteral("Fecha de la firma: ")), qPrintable(salida.stdoutText));
        QVERIFY2(salida.stdoutText.contains(QStringLiteral("Veredicto: VÁLIDO")), qPrintable(salida.stdoutText));
        // Two clips, the CSV and the PDF.
        QVERIFY2(salida.stdoutText.contains(QStringLiteral("Archivos revisados: 4")), qPrintable(salida.stdoutText));
    }

    void stockToolsAccept()
    {
        const QDir carpeta(constancia_);
        // The signature is detached, so the manifest is passed separately with -content. -binary
        // keeps openssl from converting its line ends, which would change the signed bytes.
        // -purpose any leaves out the check of the certificate's intended use, and -out discards
        // the manifest that openssl would otherwise print.
        const Proceso cms = Corre(
            QStringLiteral("openssl"),
            {QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"), QStringLiteral("-inform"),
             QStringLiteral("DER"), QStringLiteral("-in"), carpeta.filePath(QStringLiteral("SHA256SUMS.p7s")),
             QStringLiteral("-content"), carpeta.filePath(QStringLiteral("SHA256SUMS")), QStringLiteral("-CAfile"),
             c_.autoridad, QStringLiteral("-purpose"), QStringLiteral("any"), QStringLiteral("-out"),
             QStringLiteral("/dev/null")});
        QVERIFY2(cms.codigo == 0, qPrintable(cms.salida));
        QVERIFY2(cms.salida.contains(QStringLiteral("Verification successful")), qPrintable(cms.salida));
        // pdfsig is not given the test authority, so the checks below cover the signature and the
        // signer's name, not trust in the certificate.
        const Proceso pdfsig = Corre(QStringLiteral("pdfsig"), {carpeta.filePath(pdf_)});
        QVERIFY2(pdfsig.codigo == 0, qPrintable(pdfsig.salida));
        QVERIFY2(pdfsig.salida.contains(QStringLiteral("Signature Validation: Signature is Valid.")),
                 qPrintable(pdfsig.salida));
        QVERIFY2(pdfsig.salida.contains(QStringLiteral("Signer Certificate Common Name: ") + c_.titular),
                 qPrintable(pdfsig.salida));
        // The signature must cover the whole file, with nothing added after it.
        QVERIFY2(pdfsig.salida.contains(QStringLiteral("Total document signed")), qPrintable(pdfsig.salida));
        QVERIFY2(pdfsig.salida.contains(QStringLiteral("Signature Field Name: Firma de la estación")),
                 qPrintable(pdfsig.salida));
        QVERIFY2(pdfsig.salida.contains(QStringLiteral("Signature Type: ETSI.CAdES.detached")),
                 qPrintable(pdfsig.salida));
    }

    void alteredIsInvalid_data()
    {
        QTest::addColumn<QString>("archivo");  // a name filter in the folder or below; empty: no change
        QTest::addColumn<bool>("quita");       // the file is removed rather than changed
        QTest::addColumn<bool>("confiada");    // the test authority is given
        QTest::newRow("clip") << "fidelos/*_100100.m4a" << false << true;
        QTest::newRow("CSV") << "*.csv" << false << true;
        QTest::newRow("PDF") << "*.pdf" << false << true;
        // Changing the manifest breaks its own signature, even though the clips, the CSV and the
        // PDF are intact.
        QTest::newRow("manifest") << "SHA256SUMS" << false << true;
        QTest::newRow("manifest's signature missing") << "SHA256SUMS.p7s" << true << true;
        // Nothing is changed in this row: leaving out the authority must be enough for a negative
        // verdict.
        QTest::newRow("signer not trusted") << QString() << false << false;
    }

    void alteredIsInvalid()
    {
        QFETCH(QString, archivo);
        QFETCH(bool, quita);
        QFETCH(bool, confiada);
        // The row's name goes into the folder's name, for example "copia-clip", so each row gets a
        // fresh copy. Spaces and the apostrophe do no harm because the commands run without a
        // shell.
        const QString copia =
            carpeta_.filePath(QStringLiteral("copia-") + QString::fromLatin1(QTest::currentDataTag()));
        CopiaCarpeta(constancia_, copia);
        QString nombre;
        if (!archivo.isEmpty()) {
            const QString subcarpeta = archivo.section(QLatin1Char('/'), 0, -2);
            const QStringList hallados = QDir(copia + QLatin1Char('/') + subcarpeta)
                                             .entryList({archivo.section(QLatin1Char('/'), -1)}, QDir::Files);
            // Exactly one file must match; otherwise the row would not say which file was damaged.
            QCOMPARE(hallados.size(), 1);
            // The path relative to the Constancia, with a forward slash, because that is how the
            // program must name the file after "FALLA: ".
            nombre =
                subcarpeta.isEmpty() ? hallados.constFirst() : subcarpeta + QLatin1Char('/') + hallados.constFirst();
            const QString ruta = copia + QLatin1Char('/') + nombre;
            if (quita) {
                QVERIFY(QFile::remove(ruta));
            } else {
                QByteArray bytes = readFile(ruta);
                // Flips the lowest bit of the middle byte: in a file of 1001 bytes, byte 500 goes
                // from 0x41 to 0x40, for example. XOR always changes the value, where writing a
                // fixed byte might not, and the size stays the same, so a check of sizes alone
                // would miss it.
                bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
                writeFile(ruta, bytes);
            }
        }
        QStringList argumentos{QStringLiteral("comprobar"), copia};
        if (confiada)
            argumentos << QStringLiteral("--autoridades") << c_.autoridad;
        const CliFixture::Salida salida = CliFixture::Ejecuta(argumentos);
        QVERIFY2(salida.codigo == 1, qPrintable(salida.stdoutText + salida.stderrText));
        QVERIFY2(salida.stdoutText.contains(QStringLiteral("Veredicto: NO VÁLIDO")), qPrintable(salida.stdoutText));
        // In the row without a change nombre is empty, so any line with "FALLA: " is enough.
        QVERIFY2(salida.stdoutText.contains(QStringLiteral("FALLA: ") + nombre), qPrintable(salida.stdoutText));
    }

    // The folder given twice does exist, so that row fails for the number of folders and not for a
    // missing one.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("no folder") << QStringList{QStringLiteral("comprobar")};
        QTest::newRow("missing folder") << QStringList{QStringLiteral("comprobar"), QStringLiteral("/no/existe")};
        QTest::newRow("two folders") << QStringList{QStringLiteral("comprobar"), QStringLiteral("/tmp"),
                                                    QStringLiteral("/tmp")};
    }

    void badArguments()
    {
        QFETCH(QStringList, argumentos);
        const CliFixture::Salida salida = CliFixture::Ejecuta(argumentos);
        // Status 2 means that nothing could be judged; 1 is kept for a Constancia that was checked
        // and found invalid. A script can tell the two apart.
        QVERIFY2(salida.codigo == 2, qPrintable(salida.stdoutText + salida.stderrText));
    }
};

QTEST_MAIN(TestComandoComprobar)
#include "test_ComandoComprobar.moc"
