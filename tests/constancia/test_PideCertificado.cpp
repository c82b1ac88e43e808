// A Constancia made in the windows is signed only when the settings name a certificate; the password of its
// key is asked each time and never kept.

#include "common/CertificadosPrueba.h"
#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestPrompts.h"
#include "constancia/CertificadoEstacion.h"
#include "constancia/PideCertificado.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

// Drives PideCertificado with scripted answers and reads back what it returns, throws and leaves
// in the INI file. The certificates are made once and the application folder is shared by all the
// cases, so their order counts: Qt Test runs slots as declared, and the case without a certificate
// has to come before asksThePassword, which writes FIRMA/Certificado and leaves it there for the
// rows that follow.
class TestPideCertificado : public QObject {
    Q_OBJECT

private:
    QTemporaryDir carpeta_;
    CertificadosPrueba c_;
    std::unique_ptr<QTemporaryDir> aplicacion_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid());
        c_ = CertificadosDePrueba::Crea(carpeta_.path());
        aplicacion_ = TestEnvironment::useTemporaryAppDir();
    }

    void withoutCertificateNothingIsAsked()
    {
        TestPrompts *prompts = TestPrompts::install();
        const auto certificado = PideCertificado();
        QVERIFY(certificado.has_value());
        // There are two layers: an empty optional stands for a cancelled box, while a filled one
        // holding a null pointer means going on without a signature.
        QVERIFY(!*certificado);
        QVERIFY(prompts->shown.isEmpty());
    }

    void asksThePassword_data()
    {
        QTest::addColumn<QVariant>("respuesta");  // invalid: the box is cancelled
        QTest::addColumn<QString>("resultado");   // "abierto", "cancelado" or "rechazado"
        // c_ can be read here because initTestCase runs before the data functions.
        QTest::newRow("right password") << QVariant(c_.contrasena) << "abierto";
        QTest::newRow("cancelled") << QVariant() << "cancelado";
        QTest::newRow("wrong password") << QVariant(QStringLiteral("otra")) << "rechazado";
    }

    void asksThePassword()
    {
        QFETCH(QVariant, respuesta);
        QFETCH(QString, resultado);
        IniFile(AppContext::iniPath()).writeString(QStringLiteral("FIRMA"), QStringLiteral("Certificado"), c_.p12);
        TestPrompts *prompts = TestPrompts::install();
        // The cancelled row queues no answer, and the prompt then has to come back as cancelled.
        if (respuesta.isValid())
            prompts->answer(respuesta);
        QString obtenido;
        try {
            const auto certificado = PideCertificado();
            obtenido = !certificado ? QStringLiteral("cancelado") : QStringLiteral("abierto");
            if (certificado && *certificado)
                QCOMPARE((*certificado)->Titular(), c_.titular);
        } catch (const ECertificadoInvalido &) {
            obtenido = QStringLiteral("rechazado");
        }
        QCOMPARE(obtenido, resultado);
        // One box, also after a wrong password: the call throws and does not ask again by itself.
        QCOMPARE(prompts->shown.size(), 1);
        QCOMPARE(prompts->shown.constFirst().kind, QStringLiteral("password"));
        // The INI holds the path of the .p12 written above; the whole text is searched, after a
        // refused or cancelled box too.
        QVERIFY(!readTextFile(AppContext::iniPath()).contains(c_.contrasena));
    }
};

QTEST_GUILESS_MAIN(TestPideCertificado)
#include "test_PideCertificado.moc"
