// The advertiser's package: one .zip with the signed Constancia, its clips, the manifest and its signature
// and index.html. Unzipped, the folder still passes the check, the page names nothing outside the folder,
// and headless Chromium loads every listed clip in its player (each writes its length, which must be the
// clip's). The page's screenshot and its printout stay in the build tree.

#include "common/CertificadosPrueba.h"
#include "common/TestFiles.h"
#include "constancia/CertificadoEstacion.h"
#include "constancia/ComprobacionPaquete.h"
#include "constancia/ConstanciaPrueba.h"
#include "constancia/PaqueteAnunciante.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Proceso {
    int codigo = -1;
    QString salida;
    QString errores;
};

Proceso Corre(const QString &Programa, const QStringList &Argumentos)
{
    QProcess proceso;
    proceso.start(Programa, Argumentos);
    if (!proceso.waitForFinished(180000))
        qFatal("%s did not finish", qPrintable(Programa));
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromUtf8(proceso.readAllStandardOutput()), QString::fromUtf8(proceso.readAllStandardError())};
}

// Headless Chromium on the page, as a user opens it from the unzipped folder.
Proceso Chromium(const QString &Pagina, const QStringList &Accion)
{
    return Corre(QStringLiteral("chromium"),
                 QStringList{QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                             QStringLiteral("--user-data-dir=") + QFileInfo(Pagina).absolutePath()
                                 + QStringLiteral("/../perfil-chromium"),
                             QStringLiteral("--virtual-time-budget=20000")}
                     + Accion + QStringList{QUrl::fromLocalFile(Pagina).toString()});
}

}  // namespace

class TestPaqueteAnunciante : public QObject {
    Q_OBJECT

private:
    QTemporaryDir carpeta_;
    CertificadosPrueba c_;
    QString constancia_;     // the Constancia's folder
    QString descomprimido_;  // the package unzipped: the folder inside it

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid());
        c_ = CertificadosDePrueba::Crea(carpeta_.path());
        const CertificadoEstacion certificado(c_.p12, QString(), c_.contrasena, QDateTime::currentDateTime());
        const QString destino = carpeta_.filePath(QStringLiteral("destino"));
        QVERIFY(QDir().mkpath(destino));
        constancia_ = ConstanciaPrueba::Escribe(destino, &certificado);
        const QString zip = PaqueteAnunciante::NombrePorOmision(constancia_);
        QCOMPARE(zip, constancia_ + QStringLiteral(".zip"));
        PaqueteAnunciante::Escribe(constancia_, zip);
        const QString fuera = carpeta_.filePath(QStringLiteral("anunciante"));
        const Proceso unzip =
            Corre(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-e"), zip, fuera});
        QVERIFY2(unzip.codigo == 0, qPrintable(unzip.errores));
        descomprimido_ = fuera + QLatin1Char('/') + QFileInfo(constancia_).fileName();
    }

    void holdsTheConstanciaAndThePage()
    {
        QStringList esperados, hallados;
        for (QDirIterator i(constancia_, QDir::Files, QDirIterator::Subdirectories); i.hasNext();)
            esperados << QDir(constancia_).relativeFilePath(i.next());
        esperados << QStringLiteral("index.html");
        for (QDirIterator i(descomprimido_, QDir::Files, QDirIterator::Subdirectories); i.hasNext();)
            hallados << QDir(descomprimido_).relativeFilePath(i.next());
        esperados.sort();
        hallados.sort();
        QCOMPARE(hallados, esperados);
        QVERIFY(hallados.contains(QStringLiteral("SHA256SUMS.p7s")));
        QCOMPARE(hallados.filter(QRegularExpression(QStringLiteral("^fidelos/.*\\.m4a$"))).size(), 2);
        // The unzipped package is still the signed one; the page is the only file outside the manifest.
        const ResultadoComprobacion comprobacion = ComprobacionPaquete::Comprueba(descomprimido_, c_.autoridad);
        QVERIFY2(comprobacion.valido, qPrintable(comprobacion.fallas.join(QLatin1Char('\n'))));
        QCOMPARE(comprobacion.avisos.size(), 1);
        QVERIFY(comprobacion.avisos.constFirst().startsWith(QStringLiteral("index.html")));
    }

    void pageNamesOnlyItsOwnFiles()
    {
        const QString pagina = readTextFile(descomprimido_ + QStringLiteral("/index.html"));
        QVERIFY(!pagina.contains(QStringLiteral("url(")));
        QVERIFY(!pagina.contains(QStringLiteral("<link")));
        QVERIFY(!pagina.contains(QStringLiteral("<iframe")));
        static const QRegularExpression kDireccion(QStringLiteral("\\b(?:src|href)=\"([^\"]*)\""));
        int direcciones = 0;
        for (auto i = kDireccion.globalMatch(pagina); i.hasNext(); ++direcciones) {
            const QString direccion = i.next().captured(1);
            QVERIFY2(!direccion.contains(QLatin1Char(':')) && !direccion.startsWith(QLatin1Char('/')),
                     qPrintable(direccion));
            const QString archivo = QUrl::fromPercentEncoding(direccion.toUtf8());
            QVERIFY2(QFileInfo(descomprimido_ + QLatin1Char('/') + archivo).isFile(), qPrintable(archivo));
        }
        QCOMPARE(direcciones, 2 + 2 * 2);  // the PDF, the CSV, and a player and a link for each clip
    }

    void chromiumLoadsEveryClip()
    {
        const QString pagina = descomprimido_ + QStringLiteral("/index.html");
        const Proceso dom = Chromium(pagina, {QStringLiteral("--dump-dom")});
        QVERIFY2(dom.codigo == 0, qPrintable(dom.errores));
        // Every clip's player read its file: its length, written by the page, is the clip's.
        static const QRegularExpression kLargo(
            QStringLiteral("<audio[^>]*src=\"([^\"]+)\"[^>]*></audio>.*?class=\"largo-fidelo\"([^>]*)>"));
        QMap<QString, double> largos;
        for (auto i = kLargo.globalMatch(dom.salida); i.hasNext();) {
            const QRegularExpressionMatch fidelo = i.next();
            const QRegularExpressionMatch segundos =
                QRegularExpression(QStringLiteral("data-segundos=\"([0-9.]+)\"")).match(fidelo.captured(2));
            QVERIFY2(segundos.hasMatch(), qPrintable(fidelo.captured(1) + QStringLiteral(": ") + fidelo.captured(2)));
            largos.insert(QUrl::fromPercentEncoding(fidelo.captured(1).toUtf8()), segundos.captured(1).toDouble());
        }
        QCOMPARE(largos.size(), 2);
        const QList<double> esperados{3.0, 5.0};  // in the order of the airings, as the clips' names sort
        for (int i = 0; i < 2; ++i)
            QVERIFY2(qAbs(largos.values().at(i) - esperados.at(i)) < 0.2,
                     qPrintable(QStringLiteral("%1: %2").arg(largos.keys().at(i)).arg(largos.values().at(i))));
    }

    void screenshotAndPrintout()
    {
        const QString pagina = descomprimido_ + QStringLiteral("/index.html");
        const QString imagen = QStringLiteral(FIDELOS_TEST_OUTPUT_DIR "/paquete_anunciante.png");
        const QString impreso = QStringLiteral(FIDELOS_TEST_OUTPUT_DIR "/paquete_anunciante.pdf");
        QFile::remove(imagen);
        QFile::remove(impreso);
        const Proceso foto =
            Chromium(pagina, {QStringLiteral("--window-size=1280,720"), QStringLiteral("--screenshot=") + imagen});
        QVERIFY2(foto.codigo == 0 && QImage(imagen).width() == 1280, qPrintable(foto.errores));
        const Proceso impresion =
            Chromium(pagina, {QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + impreso});
        QVERIFY2(impresion.codigo == 0, qPrintable(impresion.errores));
        // The printout is the table of airings, one page for three of them.
        const Proceso texto =
            Corre(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), impreso, QStringLiteral("-")});
        QVERIFY2(texto.codigo == 0, qPrintable(texto.errores));
        QCOMPARE(texto.salida.count(QStringLiteral("SPOT-01")), 3);
        QCOMPARE(texto.salida.count(QLatin1Char('\f')), 1);
    }
};

QTEST_MAIN(TestPaqueteAnunciante)
#include "test_PaqueteAnunciante.moc"
