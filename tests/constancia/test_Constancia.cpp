// The Constancia lists each row's own clip from the folder: two spots of one second have two clips, named
// as the batch names them, and a row with no aired length has none.

#include "constancia/Constancia.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kEstacion = QStringLiteral("Radio Prueba");

RenglonConstancia Renglon(const QTime &hora, std::optional<qint64> ms)
{
    RenglonConstancia renglon;
    renglon.fecha = QDateTime(QDate(2012, 1, 15), hora);
    renglon.duracionMs = ms;
    return renglon;
}

}  // namespace

class TestConstancia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachRowItsOwnClip()
    {
        QTemporaryDir carpeta;
        const QStringList archivos{QStringLiteral("Radio Prueba_20120115_100100.m4a"),
                                   QStringLiteral("Radio Prueba_20120115_100100 (2).m4a"),
                                   QStringLiteral("Radio Prueba_20120115_100300.M4A")};
        QStringList huellas;
        for (const QString &archivo : archivos) {
            QFile clip(carpeta.filePath(archivo));
            QVERIFY(clip.open(QIODevice::WriteOnly));
            const QByteArray bytes = archivo.toUtf8();
            clip.write(bytes);
            huellas << QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
        const QList<RenglonConstancia> renglones{Renglon(QTime(10, 1), 30000), Renglon(QTime(10, 1), -6000),
                                                 Renglon(QTime(10, 1), 20000), Renglon(QTime(10, 2), std::nullopt),
                                                 Renglon(QTime(10, 3), 15000)};
        const DatosConstancia datos = Constancia::Prepara(kEstacion, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(),
                                                          renglones, carpeta.path());
        QStringList fidelos, sha;
        for (const RenglonConstancia &renglon : datos.renglones) {
            fidelos << renglon.fidelo;
            sha << renglon.sha256;
        }
        QCOMPARE(fidelos, (QStringList{archivos[0], QString(), archivos[1], QString(), archivos[2]}));
        QCOMPARE(sha, (QStringList{huellas[0], QString(), huellas[1], QString(), huellas[2]}));
    }
};

QTEST_GUILESS_MAIN(TestConstancia)
#include "test_Constancia.moc"
