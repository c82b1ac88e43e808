// The station certificate opens from PKCS#12 and from PEM with its password, and is refused, with the
// reason, when the password is wrong, the key is another's, or the moment lies outside its dates.

#include "common/CertificadosPrueba.h"
#include "constancia/CertificadoEstacion.h"

#include <QTemporaryDir>
#include <QtTest>

// Both tests are driven by tables: the _data slot fills the rows and Qt Test runs the matching
// slot once for each. The rows hold paths from c_, which initTestCase fills before any of them is
// built.
class TestCertificadoEstacion : public QObject {
    Q_OBJECT

private:
    // Deletes the certificate files when the test object goes, so they stay on disk through every
    // row.
    QTemporaryDir carpeta_;
    CertificadosPrueba c_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid());
        c_ = CertificadosDePrueba::Crea(carpeta_.path());
    }

    void opens_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("llave");
        // The key path is empty for PKCS#12, because that file carries the key along with the
        // certificate.
        QTest::newRow("PKCS#12") << c_.p12 << QString();
        QTest::newRow("PEM, key apart") << c_.certificado << c_.llave;
    }

    void opens()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, llave);
        const CertificadoEstacion certificado(archivo, llave, c_.contrasena, QDateTime::currentDateTime());
        QCOMPARE(certificado.Titular(), c_.titular);
        QVERIFY(certificado.ValidoDesde() <= QDateTime::currentDateTimeUtc());
        // Together with the "expired" row, which is refused at 31 days, this puts the end of
        // validity between 29 and 31 days from now.
        QVERIFY(certificado.ValidoHasta() > QDateTime::currentDateTimeUtc().addDays(29));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("llave");
        QTest::addColumn<QString>("contrasena");
        QTest::addColumn<int>("dias");  // from now
        QTest::addColumn<QString>("motivo");
        QTest::newRow("PKCS#12, wrong password") << c_.p12 << QString() << "otra" << 0 << "contraseña";
        QTest::newRow("PEM, wrong password") << c_.certificado << c_.llave << "otra" << 0 << "contraseña";
        QTest::newRow("another's key") << c_.certificado << c_.llaveAutoridad << QString() << 0 << "no corresponde";
        // The certificate stays the same and the moment of use is shifted: 31 days ahead falls
        // after its end, one day back falls before its start.
        QTest::newRow("expired") << c_.p12 << QString() << c_.contrasena << 31 << "no es válido";
        QTest::newRow("not yet valid") << c_.p12 << QString() << c_.contrasena << -1 << "no es válido";
    }

    void refuses()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, llave);
        QFETCH(QString, contrasena);
        QFETCH(int, dias);
        QFETCH(QString, motivo);
        try {
            // The object is built only to see its constructor throw; reaching the next line is the
            // failure.
            CertificadoEstacion(archivo, llave, contrasena, QDateTime::currentDateTime().addDays(dias));
            QFAIL("the certificate was accepted");
        } catch (const ECertificadoInvalido &error) {
            QVERIFY2(error.message().contains(motivo), qPrintable(error.message()));
            // Only the two date rows come here. Their file and password are good, so opening again
            // at the present moment succeeds and gives the dates to look for in the message.
            if (dias != 0) {
                // The refusal gives the certificate's dates.
                const CertificadoEstacion valido(archivo, llave, contrasena, QDateTime::currentDateTime());
                for (const QDateTime &fecha : {valido.ValidoDesde(), valido.ValidoHasta()})
                    QVERIFY2(error.message().contains(fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
                             qPrintable(error.message()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCertificadoEstacion)
#include "test_CertificadoEstacion.moc"
