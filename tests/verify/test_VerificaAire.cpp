// The airing check on a test set of real spots and recordings made at run time (espeak-ng speech over sox
// music beds, a broadcast chain and AAC through ffmpeg): the goals on aired spots, cut-offs and
// negatives, recordings joined across the hour and midnight, every bad input, and the index of the
// Estación's spot folder.

#include "TestSet.h"
#include "common/TestEnvironment.h"

#include "verify/IndiceAudios.h"
#include "verify/VerificaAire.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs sox to make a reference; an error text, empty on success.
QString Sox(const QStringList &arguments)
{
    QProcess sox;
    sox.setProcessChannelMode(QProcess::MergedChannels);
    sox.start(QStringLiteral("sox"), arguments);
    if (!sox.waitForFinished(-1) || sox.exitCode() != 0)
        return QStringLiteral("sox failed: ") + QString::fromUtf8(sox.readAll()) + sox.errorString();
    return {};
}

}  // namespace

class TestVerificaAire : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir set_;
    QTemporaryDir scratch_;
    QList<TestSet::Case> cases_;
    QString root_;

    const TestSet::Case &caseOf(const QString &kind) const
    {
        for (const TestSet::Case &c : cases_)
            if (c.kind == kind)
                return c;
        qFatal("no case of kind %s", qPrintable(kind));
    }
    SolicitudVerificacion requestFor(const TestSet::Case &c, const QString &reference) const
    {
        return {root_, reference, c.logged, qint64(c.duration * 1000), 30};
    }

private Q_SLOTS:
    void initTestCase()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        QVERIFY(set_.isValid() && scratch_.isValid());
        const QString error = TestSet::build(set_.path(), 24, 18, 20);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QString readError;
        cases_ = TestSet::read(set_.path(), readError);
        QVERIFY2(cases_.size() == 24, qPrintable(readError));
        root_ = TestSet::recordings(set_.path());
    }

    // Every aired spot verified at its true offset (exact where the airing is clean) and speed, also when
    // it aired faster, talk hid its start, or its recording is cut off or damaged after it; cut-offs
    // partial; no negative verified, nor the other version of a campaign.
    void goalsOnTheSet()
    {
        VerificadorAire verificador;
        TestSet::Figures figures;
        for (const TestSet::Case &c : cases_) {
            const ResultadoVerificacion r = verificador.Verifica(requestFor(c, c.reference));
            QVERIFY2(r.estado != EstadoAire::Error, qPrintable(r.mensaje));
            figures.add(c, NombreEstado(r.estado), r.desplazamiento);
            QVERIFY(r.confianza >= 0 && r.confianza <= 1);
            QVERIFY(r.cobertura >= 0 && r.cobertura <= 1);
            // Talk over the start may hide a little of a spot heard in order from then on.
            if (r.estado == EstadoAire::Verified)
                QVERIFY(r.cobertura >= 0.6);
            if (r.estado == EstadoAire::Partial)
                QVERIFY(r.cobertura < VerificadorAire::kCoberturaVerificada && r.cobertura > 0);
            QCOMPARE(r.desplazamiento.has_value(), r.estado == EstadoAire::Verified || r.estado == EstadoAire::Partial);
            if (r.estado == EstadoAire::Verified) {
                QVERIFY2(std::abs(r.escala - c.tempo) <= 0.005, qPrintable(QString::number(r.escala)));
                const bool clean = c.kind == QLatin1String("aired") || c.kind == QLatin1String("hour")
                                   || c.kind == QLatin1String("midnight");
                if (clean)
                    QVERIFY2(std::abs(*r.desplazamiento - c.trueOffset) <= 0.009,
                             qPrintable(QStringLiteral("case %1: %2 s, true %3 s")
                                            .arg(c.id)
                                            .arg(*r.desplazamiento)
                                            .arg(c.trueOffset)));
            }
        }
        qInfo("%s", qPrintable(figures.summary()));
        QVERIFY2(figures.misses.isEmpty(), qPrintable(figures.misses.join(QLatin1Char('\n'))));
        QVERIFY(figures.aired >= 14 && figures.cutOff >= 3 && figures.negatives >= 6);
        QVERIFY(figures.medianOffsetError() <= 0.05);
        QVERIFY(figures.maxOffsetError() <= 0.25);
        QCOMPARE(figures.falseVerified, 0);
    }

    // A recording cut off while written, or turned to garbage inside the window, keeps the part that can
    // be read, and the result says what is missing.
    void damagedRecordings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut off") << QStringLiteral("truncated") << QStringLiteral("está incompleta: falta desde");
        QTest::newRow("garbage inside") << QStringLiteral("damaged") << QStringLiteral("está dañado desde el segundo");
    }
    void damagedRecordings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const TestSet::Case &c = caseOf(kind);
        VerificadorAire verificador;
        const ResultadoVerificacion r = verificador.Verifica(requestFor(c, c.reference));
        QCOMPARE(NombreEstado(r.estado), QStringLiteral("verified"));
        QVERIFY(std::abs(*r.desplazamiento - c.trueOffset) <= 0.05);
        QVERIFY2(r.mensaje.contains(message), qPrintable(r.mensaje));
    }

    // Two versions of a campaign differ only in their last sentence: every version given is tried, the
    // one heard is named, and one not valid on the date is wrong_version; alone, the other version is
    // never verified.
    void campaignVersions_data()
    {
        QTest::addColumn<QString>("kind");          // which version aired: the reference's or the other one
        QTest::addColumn<QStringList>("versions");  // "own" or "other" with ":1" when valid on the date
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("version");
        QTest::newRow("valid one aired") << QStringLiteral("rightversion")
                                         << QStringList{QStringLiteral("own:1"), QStringLiteral("other:0")}
                                         << QStringLiteral("verified") << QStringLiteral("own");
        QTest::newRow("old one aired") << QStringLiteral("rightversion")
                                       << QStringList{QStringLiteral("own:0"), QStringLiteral("other:1")}
                                       << QStringLiteral("wrong_version") << QStringLiteral("own");
        QTest::newRow("other one aired") << QStringLiteral("wrongversion")
                                         << QStringList{QStringLiteral("own:1"), QStringLiteral("other:0")}
                                         << QStringLiteral("wrong_version") << QStringLiteral("other");
        QTest::newRow("both valid") << QStringLiteral("wrongversion")
                                    << QStringList{QStringLiteral("own:1"), QStringLiteral("other:1")}
                                    << QStringLiteral("verified") << QStringLiteral("other");
        QTest::newRow("other one aired, only this one known")
            << QStringLiteral("wrongversion") << QStringList{QStringLiteral("own:1")} << QStringLiteral("partial")
            << QStringLiteral("own");
    }
    void campaignVersions()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, versions);
        QFETCH(QString, status);
        QFETCH(QString, version);
        const TestSet::Case &c = caseOf(kind);
        SolicitudVerificacion solicitud = requestFor(c, QString());
        for (const QString &v : versions) {
            const QString nombre = v.section(QLatin1Char(':'), 0, 0);
            solicitud.versiones.append({nombre, nombre == QLatin1String("own") ? c.reference : c.otherVersion,
                                        v.section(QLatin1Char(':'), 1) == QLatin1String("1")});
        }
        VerificadorAire verificador;
        const ResultadoVerificacion r = verificador.Verifica(solicitud);
        QCOMPARE(NombreEstado(r.estado), status);
        QCOMPARE(r.version, version);
        QVERIFY(std::abs(*r.desplazamiento - c.trueOffset) <= 0.05);
    }

    // A window that crosses the hour, and one that crosses midnight into the next month, read two
    // recordings as the program finds them.
    void joinsRecordings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("hour") << QStringLiteral("hour");
        QTest::newRow("midnight") << QStringLiteral("midnight");
    }
    void joinsRecordings()
    {
        QFETCH(QString, kind);
        const TestSet::Case &c = caseOf(kind);
        VerificadorAire verificador;
        const ResultadoVerificacion r = verificador.Verifica(requestFor(c, c.reference));
        QCOMPARE(NombreEstado(r.estado), QStringLiteral("verified"));
        QVERIFY(std::abs(*r.desplazamiento - c.trueOffset) <= 0.25);
    }

    // Each reference file is decoded once per run, however many spots use it.
    void referenceDecodedOnce()
    {
        VerificadorAire verificador;
        const TestSet::Case &a = cases_.at(0), &b = cases_.at(1);
        verificador.Verifica(requestFor(a, a.reference));
        verificador.Verifica(requestFor(a, a.reference));
        QCOMPARE(verificador.ReferenciasLeidas(), 1);
        verificador.Verifica(requestFor(b, b.reference));
        QCOMPARE(verificador.ReferenciasLeidas(), 2);
    }

    // A reference whose name has blanks, accents, quotes and symbols is read like any other.
    void oddReferenceName()
    {
        const TestSet::Case &c = caseOf(QStringLiteral("aired"));
        const QString odd = scratch_.filePath(QStringLiteral("Spot Ñandú 'oferta' \"2x1\" #5 & más (v2).wav"));
        QVERIFY(QFile::copy(c.reference, odd));
        VerificadorAire verificador;
        QCOMPARE(NombreEstado(verificador.Verifica(requestFor(c, odd)).estado), QStringLiteral("verified"));
    }

    void badInputs_data()
    {
        QTest::addColumn<QString>("reference");  // file name in the scratch folder, made below
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringLiteral("no existe.wav") << QStringLiteral("no se puede leer");
        QTest::newRow("not audio") << QStringLiteral("texto.wav") << QStringLiteral("No se puede decodificar");
        QTest::newRow("empty file") << QStringLiteral("vacio.mp3") << QStringLiteral("No se puede decodificar");
        QTest::newRow("silent") << QStringLiteral("silencio.wav") << QStringLiteral("está en silencio");
        QTest::newRow("too short") << QStringLiteral("corto.wav") << QStringLiteral("dura menos de un segundo");
        QTest::newRow("longer than the window")
            << QStringLiteral("largo.wav") << QStringLiteral("dura más que la ventana revisada");
    }
    void badInputs()
    {
        QFETCH(QString, reference);
        QFETCH(QString, message);
        const TestSet::Case &c = caseOf(QStringLiteral("aired"));
        const QString path = scratch_.filePath(reference);
        if (reference == QLatin1String("texto.wav")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Esto no es audio, es un texto cualquiera.\n");
        } else if (reference == QLatin1String("vacio.mp3")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (reference == QLatin1String("silencio.wav")) {
            QCOMPARE(Sox({QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), path,
                          QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("10")}),
                     QString());
        } else if (reference == QLatin1String("corto.wav")) {
            QCOMPARE(Sox({c.reference, path, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("0.5")}),
                     QString());
        } else if (reference == QLatin1String("largo.wav")) {
            QCOMPARE(Sox({c.reference, c.reference, c.reference, c.reference, c.reference, path}), QString());
        }
        VerificadorAire verificador;
        const ResultadoVerificacion r = verificador.Verifica(requestFor(c, path));
        QCOMPARE(NombreEstado(r.estado), QStringLiteral("error"));
        QVERIFY2(r.mensaje.contains(message, Qt::CaseInsensitive), qPrintable(r.mensaje));
        QVERIFY(!r.desplazamiento);
    }

    // Every version of the key is tried and the one heard is named; one not valid on the airing's date is
    // "wrong_version", never verified; a key without audio is "no_reference", which is not an error.
    void versions_data()
    {
        QTest::addColumn<QStringList>(
            "versions");  // name:valid, "aired" is the audio that aired, "other" another spot's
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("version");
        QTest::newRow("the valid one aired") << QStringList{QStringLiteral("other:1"), QStringLiteral("aired:1")}
                                             << QStringLiteral("verified") << QStringLiteral("aired");
        QTest::newRow("an old one aired") << QStringList{QStringLiteral("aired:0"), QStringLiteral("other:1")}
                                          << QStringLiteral("wrong_version") << QStringLiteral("aired");
        QTest::newRow("none aired") << QStringList{QStringLiteral("other:1")} << QStringLiteral("not_found")
                                    << QString();
        QTest::newRow("no audio") << QStringList() << QStringLiteral("no_reference") << QString();
    }
    void versions()
    {
        QFETCH(QStringList, versions);
        QFETCH(QString, status);
        QFETCH(QString, version);
        const TestSet::Case &aired = caseOf(QStringLiteral("aired"));
        const TestSet::Case &other = caseOf(QStringLiteral("silence"));  // a spot read by another voice
        SolicitudVerificacion solicitud = requestFor(aired, QString());
        for (const QString &v : versions) {
            const QString nombre = v.section(QLatin1Char(':'), 0, 0);
            solicitud.versiones.append({nombre, nombre == QLatin1String("aired") ? aired.reference : other.reference,
                                        v.section(QLatin1Char(':'), 1) == QLatin1String("1")});
        }
        VerificadorAire verificador;
        const ResultadoVerificacion r = verificador.Verifica(solicitud);
        QCOMPARE(NombreEstado(r.estado), status);
        QCOMPARE(r.version, version);
        QCOMPARE(r.desplazamiento.has_value(), !version.isEmpty());
        if (r.desplazamiento)
            QVERIFY(std::abs(*r.desplazamiento - aired.trueOffset) <= 0.25);
    }

    // Without an archive, or without the month's folder, nothing covers the spot.
    void noRecording_data()
    {
        QTest::addColumn<QString>("root");
        QTest::newRow("missing archive") << QStringLiteral("/nonexistent/grabaciones");
        QTest::newRow("empty archive") << QStringLiteral("EMPTY");
    }
    void noRecording()
    {
        QFETCH(QString, root);
        if (root == QLatin1String("EMPTY"))
            root = scratch_.path();
        const TestSet::Case &c = caseOf(QStringLiteral("aired"));
        VerificadorAire verificador;
        SolicitudVerificacion solicitud = requestFor(c, c.reference);
        solicitud.rutaGrabaciones = root;
        QCOMPARE(NombreEstado(verificador.Verifica(solicitud).estado), QStringLiteral("no_recording"));
    }

    // fidelos-cli verify: one JSON object when the check ran (whatever its status), exit 2 and a message
    // on stderr for bad arguments or an unreadable reference.
    void commandLine_data()
    {
        QTest::addColumn<QString>("kind");        // case of the set; empty: the first aired one
        QTest::addColumn<QStringList>("change");  // option and value replacing the default ones
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("result");  // status, or a fragment of the message on stderr
        QTest::newRow("verified") << QStringLiteral("aired") << QStringList() << 0 << QStringLiteral("verified");
        QTest::newRow("milliseconds") << QStringLiteral("hour")
                                      << QStringList{QStringLiteral("--at"), QStringLiteral(".250")} << 0
                                      << QStringLiteral("verified");
        QTest::newRow("partial") << QStringLiteral("partial") << QStringList() << 0 << QStringLiteral("partial");
        QTest::newRow("not found") << QStringLiteral("silence") << QStringList() << 0 << QStringLiteral("not_found");
        QTest::newRow("no recording") << QStringLiteral("norecording") << QStringList() << 0
                                      << QStringLiteral("no_recording");
        QTest::newRow("bad moment") << QStringLiteral("aired")
                                    << QStringList{QStringLiteral("--at"), QStringLiteral("=15/01/2026 10:00")} << 2
                                    << QStringLiteral("--at");
        QTest::newRow("bad duration") << QStringLiteral("aired")
                                      << QStringList{QStringLiteral("--duration"), QStringLiteral("-3")} << 2
                                      << QStringLiteral("--duration");
        QTest::newRow("missing option") << QStringLiteral("aired") << QStringList{QStringLiteral("--reference")} << 2
                                        << QStringLiteral("Falta la opción --reference");
        QTest::newRow("unreadable reference")
            << QStringLiteral("aired")
            << QStringList{QStringLiteral("--reference"), QStringLiteral("=/no/such/spot.wav")} << 2
            << QStringLiteral("no se puede leer");
        QTest::newRow("missing archive") << QStringLiteral(
            "aired") << QStringList{QStringLiteral("--recordings"), QStringLiteral("=/no/such/folder")}
                                         << 2 << QStringLiteral("carpeta de grabaciones");
        QTest::newRow("unknown option") << QStringLiteral("aired") << QStringList{QStringLiteral("--bogus"), QString()}
                                        << 2 << QStringLiteral("bogus");
    }
    // The Spanish names of the options are read as the English ones.
    void commandLineInSpanish()
    {
        const TestSet::Case &c = caseOf(QStringLiteral("aired"));
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fidelos-cli"),
                  {QStringLiteral("verify"), QStringLiteral("--json"), QStringLiteral("--grabaciones"), root_,
                   QStringLiteral("--referencia"), c.reference, QStringLiteral("--momento"),
                   c.logged.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("--duracion"),
                   QString::number(c.duration), QStringLiteral("--ventana"), QStringLiteral("20")});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonObject result = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(result.value(QStringLiteral("status")).toString(), QStringLiteral("verified"));
    }

    void commandLine()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, change);
        QFETCH(int, exitCode);
        QFETCH(QString, result);
        const TestSet::Case &c = caseOf(kind);
        QMap<QString, QString> options{
            {QStringLiteral("--recordings"), root_},
            {QStringLiteral("--reference"), c.reference},
            {QStringLiteral("--at"), c.logged.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("--duration"), QString::number(c.duration)},
        };
        // A value starting with "=" replaces the option's value, one starting with "." is appended to it,
        // none removes the option, and an unknown option is added.
        if (change.size() == 2) {
            if (change[1].startsWith(QLatin1Char('=')))
                options[change[0]] = change[1].mid(1);
            else if (change[1].startsWith(QLatin1Char('.')))
                options[change[0]] += change[1];
            else
                options[change[0]] = change[1];
        } else if (change.size() == 1) {
            options.remove(change[0]);
        }
        QStringList arguments{QStringLiteral("verify"), QStringLiteral("--json")};
        for (auto it = options.cbegin(); it != options.cend(); ++it) {
            arguments << it.key();
            if (!it.value().isEmpty())
                arguments << it.value();
        }
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fidelos-cli"), arguments);
        QVERIFY(cli.waitForFinished(120000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), exitCode);
        if (exitCode != 0) {
            QVERIFY2(err.contains(result, Qt::CaseInsensitive), qPrintable(err));
            QVERIFY(out.isEmpty());
            return;
        }
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(out));
        QCOMPARE(json.keys(),
                 (QStringList{QStringLiteral("coverage"), QStringLiteral("offset"), QStringLiteral("scale"),
                              QStringLiteral("score"), QStringLiteral("status"), QStringLiteral("version")}));
        QCOMPARE(json.value(QStringLiteral("status")).toString(), result);
        const bool located = result == QLatin1String("verified") || result == QLatin1String("partial");
        QCOMPARE(json.value(QStringLiteral("offset")).isDouble(), located);
        QCOMPARE(json.value(QStringLiteral("offset")).isNull(), !located);
        if (result == QLatin1String("verified")) {
            const double shift = change.contains(QStringLiteral(".250")) ? 0.25 : 0;
            QVERIFY(std::abs(json.value(QStringLiteral("offset")).toDouble() - (c.trueOffset - shift)) <= 0.25);
            QVERIFY(json.value(QStringLiteral("coverage")).toDouble() >= 0.9);
        }
    }

    void spotFolderIndex_data()
    {
        QTest::addColumn<QString>("archivo");  // as the automation logged it
        QTest::addColumn<QString>("found");    // relative to the folder; empty: not found
        QTest::newRow("windows path") << QStringLiteral("C:\\Audios\\Comerciales\\SPOT1.MP3")
                                      << QStringLiteral("spot1.mp3");
        QTest::newRow("other case, subfolder")
            << QStringLiteral("D:\\x\\Cuña Ñandú.WAV") << QStringLiteral("sub/dos/cuña ñandú.wav");
        QTest::newRow("forward slashes") << QStringLiteral("//servidor/audios/promo #2 (v1).mp3")
                                         << QStringLiteral("sub/promo #2 (v1).mp3");
        QTest::newRow("name only") << QStringLiteral("spot1.mp3") << QStringLiteral("spot1.mp3");
        QTest::newRow("missing") << QStringLiteral("C:\\Audios\\otro.mp3") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("folder only") << QStringLiteral("C:\\Audios\\") << QString();
    }
    void spotFolderIndex()
    {
        QFETCH(QString, archivo);
        QFETCH(QString, found);
        QTemporaryDir folder;
        for (const QString &name : {QStringLiteral("spot1.mp3"), QStringLiteral("sub/dos/cuña ñandú.wav"),
                                    QStringLiteral("sub/promo #2 (v1).mp3")}) {
            QVERIFY(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(name)).path()));
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const IndiceAudios indice(folder.path());
        QCOMPARE(indice.size(), 3);
        QCOMPARE(indice.Busca(archivo), found.isEmpty() ? QString() : folder.filePath(found));
    }
};

QTEST_GUILESS_MAIN(TestVerificaAire)
#include "test_VerificaAire.moc"
