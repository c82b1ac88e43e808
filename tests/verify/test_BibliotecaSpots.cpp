// The spot library on a real Config.db and real .m4a files: the copies named by their SHA-256 beside
// Config.db, versions per Estación and for every Estación, validity, renaming, removal, refused files, and
// the import from an Estación's spot folder by the names its log holds.

#include "common/AudioFixtures.h"
#include "common/TestEnvironment.h"

#include "db/ConfigEstaciones.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "verify/BibliotecaSpots.h"
#include "verify/VerificaSpots.h"

#include <QCryptographicHash>
#include <QtTest>

class TestBibliotecaSpots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<NvkConnection> config_;
    QTemporaryDir audios_;

    static QString Huella(const QString &ruta)
    {
        QFile archivo(ruta);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        return archivo.open(QIODevice::ReadOnly) && hash.addData(&archivo) ? QString::fromLatin1(hash.result().toHex())
                                                                           : QString();
    }

    // A spot of its own: a tone of that length.
    QString Spot(const QString &nombre, double segundos)
    {
        AudioFixtures::Tone tone;
        tone.seconds = segundos;
        return AudioFixtures::toneIn(audios_, nombre, tone);
    }

private Q_SLOTS:
    void init()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        config_ = TestEnvironment::installConfigDb();
        QVERIFY(config_);
        ConfigEstaciones::ActualizaEsquema(config_.get());
        EjecutaSQL(config_.get(), QStringLiteral("INSERT INTO Estaciones (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
    }

    void cleanup()
    {
        config_.reset();
        appDir_.reset();
    }

    // A version is a copy beside Config.db named by its SHA-256: changing or removing the original changes
    // nothing; the same audio twice is one copy, kept until its last version goes.
    void addedVersionIsACopyNamedByItsHash()
    {
        const QString original = audios_.filePath(QStringLiteral("cuña ñandú.m4a"));
        QVERIFY(QFile::copy(Spot(QStringLiteral("a.m4a"), 2), original));
        const QString huella = Huella(original);
        BibliotecaSpots biblioteca(config_.get());
        QCOMPARE(biblioteca.Carpeta(), AppContext::appDir() + QStringLiteral("BibliotecaSpots"));

        const VersionSpot v = biblioteca.Agrega(1, QStringLiteral(" CM-PAN "), original);
        QCOMPARE(v.clave, QStringLiteral("CM-PAN"));
        QCOMPARE(v.version, QStringLiteral("cuña ñandú.m4a"));
        QCOMPARE(v.sha256, huella);
        QCOMPARE(v.archivo, biblioteca.Carpeta() + QLatin1Char('/') + huella + QStringLiteral(".m4a"));
        QCOMPARE(Huella(v.archivo), huella);
        QCOMPARE(v.original, original);
        QVERIFY(QFile::remove(original));
        QCOMPARE(Huella(biblioteca.Lista(1).constFirst().archivo), huella);

        const VersionSpot otra = biblioteca.Agrega(-1, QStringLiteral("CM-PAN"), v.archivo, QStringLiteral("Cierre"));
        QCOMPARE(otra.archivo, v.archivo);
        QCOMPARE(QDir(biblioteca.Carpeta()).entryList(QDir::Files).size(), 1);
        biblioteca.Quita(v.id);
        QVERIFY(QFileInfo::exists(v.archivo));
        biblioteca.Quita(otra.id);
        QVERIFY(!QFileInfo::exists(v.archivo));
        QCOMPARE(biblioteca.Lista(-1).size(), 0);
    }

    void refusesWhatIsNotASpot_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("contenido");  // empty: no file at all
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("not audio") << "CM-1"
                                   << "no soy audio"
                                   << "no es un audio que se pueda leer";
        QTest::newRow("missing") << "CM-1" << QString() << "no es un audio que se pueda leer";
        QTest::newRow("no key") << "  " << QString() << "Indique la clave del spot.";
    }
    void refusesWhatIsNotASpot()
    {
        QFETCH(QString, clave);
        QFETCH(QString, contenido);
        QFETCH(QString, mensaje);
        const QString archivo = audios_.filePath(QStringLiteral("malo.mp3"));
        QFile::remove(archivo);
        if (!contenido.isEmpty()) {
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenido.toUtf8());
        }
        BibliotecaSpots biblioteca(config_.get());
        try {
            biblioteca.Agrega(1, clave, archivo);
            QFAIL("accepted");
        } catch (const Exception &error) {
            QVERIFY2(error.message().contains(mensaje), qPrintable(error.message()));
        }
        QCOMPARE(biblioteca.Lista(-1).size(), 0);
        QCOMPARE(QDir(biblioteca.Carpeta()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // A key's versions for an Estación are its own and those of every Estación, found in any case; each
    // carries its validity, and a renamed or ended version keeps its audio.
    void versionsOfAKeyForAnEstacion()
    {
        BibliotecaSpots biblioteca(config_.get());
        const VersionSpot propia = biblioteca.Agrega(1, QStringLiteral("cm-sol"), Spot(QStringLiteral("b.m4a"), 2));
        const VersionSpot general = biblioteca.Agrega(-1, QStringLiteral("CM-SOL"), Spot(QStringLiteral("c.m4a"), 3));
        biblioteca.Agrega(2, QStringLiteral("CM-SOL"), Spot(QStringLiteral("d.m4a"), 4));
        biblioteca.Renombra(propia.id, QStringLiteral("Precio viejo"));
        biblioteca.TerminaVigencia(propia.id, QDate(2026, 3, 15));

        const QList<VersionSpot> deUno = biblioteca.DeClave(1, QStringLiteral("Cm-Sol"));
        QCOMPARE(deUno.size(), 2);
        QCOMPARE(deUno.at(0).id, general.id);
        QCOMPARE(deUno.at(1).version, QStringLiteral("Precio viejo"));
        QCOMPARE(deUno.at(1).hasta, QDate(2026, 3, 15));
        QCOMPARE(deUno.at(1).sha256, propia.sha256);
        QVERIFY(deUno.at(1).VigenteEl(QDate(2026, 3, 15)));
        QVERIFY(!deUno.at(1).VigenteEl(QDate(2026, 3, 16)));
        QVERIFY(deUno.at(0).VigenteEl(QDate(2030, 1, 1)));
        QCOMPARE(biblioteca.DeClave(2, QStringLiteral("CM-SOL")).size(), 2);
        QCOMPARE(biblioteca.Lista(-1).size(), 3);
        QCOMPARE(biblioteca.DeClave(1, QStringLiteral("CM-LUNA")).size(), 0);
    }

    // The check takes the key's versions from the library, but refuses a key whose copy changed since it
    // was added: what that version sounded like is no longer known.
    void checkRefusesAChangedCopy()
    {
        BibliotecaSpots biblioteca(config_.get());
        const VersionSpot v = biblioteca.Agrega(1, QStringLiteral("CM-RIO"), Spot(QStringLiteral("h.m4a"), 2));
        LoteVerificacion lote;
        lote.estacionId = 1;
        lote.biblioteca = &biblioteca;
        SpotAVerificar spot;
        spot.clave = QStringLiteral("cm-rio");
        spot.fecha = AppContext::wallClock(QDate(2026, 3, 1), QTime(10, 0));
        QString error;
        {
            ReferenciasDelLote referencias(lote);
            const QList<VersionSpot> versiones = referencias.DelSpot(spot, error);
            QCOMPARE(error, QString());
            QCOMPARE(versiones.size(), 1);
            QCOMPARE(versiones.constFirst().archivo, v.archivo);
        }
        QFile copia(v.archivo);
        QVERIFY(copia.open(QIODevice::Append));
        copia.write("x");
        copia.close();
        ReferenciasDelLote referencias(lote);
        QCOMPARE(referencias.DelSpot(spot, error).size(), 0);
        QVERIFY2(error.contains(QStringLiteral("cambió o falta")) && error.contains(v.version), qPrintable(error));
    }

    // The import takes the files the log names (Windows paths, another case, in subfolders) from the spot
    // folder, lists the keys left without audio, and a second run adds nothing.
    void importFromTheSpotFolderByLoggedNames()
    {
        QTemporaryDir carpeta;
        QVERIFY(QDir().mkpath(carpeta.filePath(QStringLiteral("Comerciales/2026"))));
        QVERIFY(QFile::copy(Spot(QStringLiteral("e.m4a"), 2),
                            carpeta.filePath(QStringLiteral("Comerciales/2026/PAN 30 Ñ.M4A"))));
        QVERIFY(QFile::copy(Spot(QStringLiteral("f.m4a"), 3), carpeta.filePath(QStringLiteral("sol.m4a"))));
        QVERIFY(QFile::copy(Spot(QStringLiteral("g.m4a"), 4), carpeta.filePath(QStringLiteral("sol b.m4a"))));
        const auto spot = [](const QString &clave, const QString &archivo) {
            SpotAVerificar s;
            s.clave = clave;
            s.archivo = archivo;
            return s;
        };
        const QList<SpotAVerificar> log{
            spot(QStringLiteral("CM-PAN"), QStringLiteral("C:\\Ondara\\Audios\\pan 30 ñ.m4a")),
            spot(QStringLiteral("CM-LUNA"), QStringLiteral("C:\\Ondara\\Audios\\luna.mp3")),
            spot(QStringLiteral("cm-pan"), QStringLiteral("D:\\otra\\PAN 30 Ñ.m4a")),
            spot(QStringLiteral("CM-SOL"), QStringLiteral("sol.m4a")),
            spot(QStringLiteral("CM-SOL"), QStringLiteral("\\\\cabina\\audios\\SOL B.m4a")),
            spot(QStringLiteral("CM-MAR"), QString()),
        };
        BibliotecaSpots biblioteca(config_.get());
        const BibliotecaSpots::Importacion primera = biblioteca.Importa(1, carpeta.path(), log);
        QCOMPARE(primera.agregadas.size(), 3);
        QCOMPARE(primera.sinAudio, (QStringList{QStringLiteral("CM-LUNA"), QStringLiteral("CM-MAR")}));
        QCOMPARE(primera.errores, QStringList());
        const QList<VersionSpot> pan = biblioteca.DeClave(1, QStringLiteral("CM-PAN"));
        QCOMPARE(pan.size(), 1);
        QCOMPARE(pan.constFirst().version, QStringLiteral("PAN 30 Ñ.M4A"));
        QCOMPARE(pan.constFirst().estacionId, 1);
        QCOMPARE(biblioteca.DeClave(1, QStringLiteral("CM-SOL")).size(), 2);

        const BibliotecaSpots::Importacion segunda = biblioteca.Importa(1, carpeta.path(), log);
        QCOMPARE(segunda.agregadas.size(), 0);
        QCOMPARE(segunda.yaEstaban, 3);
        QCOMPARE(segunda.sinAudio, primera.sinAudio);
        QCOMPARE(biblioteca.Lista(1).size(), 3);
    }
};

QTEST_MAIN(TestBibliotecaSpots)
#include "test_BibliotecaSpots.moc"
