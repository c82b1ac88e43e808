// The archive scan on a month whose truth is known (see ArchivoConocido): each hour's state and the
// seconds it holds, the decoder's reason for an unreadable recording, every stretch of dead air placed
// within half a second, the settings that say what dead air is, the cache that spares decoding a
// recording again, and a cancelled scan. The month built from what each recording held is also proved on
// its own, for hours not over yet, gaps and overlaps at the edge of what counts.

#include "ArchivoConocido.h"
#include "common/TestEnvironment.h"

#include "core/NvkProgress.h"
#include "platform/AppContext.h"
#include "recordings/EscaneoArchivo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Scans a prepared month and compares the result with the truth ArchivoConocido declares, then
// feeds made-up recordings straight to ArmaMesArchivo. The archive is encoded once in
// initTestCase() and shared, so a test that needs to alter a recording works on a copy. Before
// each test or data row init() brings a new application folder, and with it a cache file of its
// own, so scans share decoded results only within one test. Times are built as wall-clock moments
// of March 2026, the month of the known archive.
QDateTime Momento(int Dia, int Hora, int Minuto = 0, int Segundo = 0)
{
    return AppContext::wallClock(QDate(2026, 3, Dia), QTime(Hora, Minuto, Segundo));
}

// Says "Cancelar" was pressed as soon as the scan asks.
class CancelaAlPrimerPaso : public ProgressDisplay {
public:
    int Begin(int, const QString &, int, const QString &, bool) override { return 0; }
    void Step(int, int, const QString &) override {}
    void SetPosition(int, int) override {}
    void SetMax(int, int) override {}
    // True from the first question on, so a scan is stopped before it can go through the whole
    // month.
    bool Cancelled() const override { return true; }
    void End(int) override {}
};

// Replaces the whole file, so no key of an earlier text remains; an empty text leaves an empty
// ini, which the row for the defaults relies on.
void EscribeIni(const QString &Texto)
{
    QFile ini(AppContext::iniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(Texto.toUtf8());
}

// Stands in for a decoded recording without any file on disk: only the start, the length and the
// silences are filled in, and the name is derived from the start.
GrabacionEscaneada Grabacion(const QDateTime &Inicio, double Segundos, QList<TramoSilencio> Silencios = {})
{
    GrabacionEscaneada g;
    // The quotes keep the fixed letters from being read as date fields, such as the m of .m4a as
    // minutes. Midnight of 1 March gives "G 20260301_000000.m4a".
    g.archivo = Inicio.toString(QStringLiteral("'G 'yyyyMMdd_HHmmss'.m4a'"));
    g.inicio = Inicio;
    g.analisis.segundos = Segundos;
    g.analisis.silencios = Silencios;
    return g;
}

}  // namespace

class TestEscaneoArchivo : public QObject {
    Q_OBJECT

private:
    // Assigning the next folder in init() destroys the previous one, and the cache inside it goes
    // too.
    std::unique_ptr<QTemporaryDir> appDir_;
    // Kept apart from archivo_ so that the encoded pieces never lie inside the archive being
    // scanned.
    QTemporaryDir piezas_;
    QTemporaryDir archivo_;

    // Needs appDir_, so it can be called only after init(). Scanners made within one test get the
    // same path and so share what was decoded.
    QString Cache() const { return appDir_->path() + QStringLiteral("/cache.db"); }

private Q_SLOTS:
    // If building fails here, QtTest runs none of the test functions, so the others can take the
    // archive as given.
    void initTestCase()
    {
        const QString error = ArchivoConocido::Construye(archivo_.path(), piezas_.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void init() { appDir_ = TestEnvironment::useTemporaryAppDir(); }

    // Runs even when a failed check leaves cancelado() early; without it the cancelling display
    // would stay installed and stop the scans of later tests.
    void cleanup() { InstallProgressDisplay(nullptr); }

    void mesConocido()
    {
        EscaneoArchivo escaneo(archivo_.path(), ParametrosSilencio{}, Cache());
        // Any day names its month: the 17th is given and the result must carry the 1st.
        const MesArchivo mes = escaneo.EscaneaMes(QDate(2026, 3, 17));
        QVERIFY(mes.completo);
        QVERIFY(mes.carpetaExiste);
        QCOMPARE(mes.mes, ArchivoConocido::Mes());
        QCOMPARE(mes.horas.size(), 31 * 24);

        QMap<int, ArchivoConocido::HoraEsperada> esperadas;
        for (const ArchivoConocido::HoraEsperada &h : ArchivoConocido::Horas())
            esperadas.insert(h.hora, h);
        for (int i = 0; i < mes.horas.size(); ++i) {
            const HoraArchivo &hora = mes.horas[i];
            // The list runs through the month without holes, so the index gives day and hour: 34
            // is 2 March, 10:00.
            QCOMPARE(hora.inicio, Momento(1 + i / 24, i % 24));
            QVERIFY(!hora.pendiente);
            // Hours not in the known list are expected missing with 0 seconds. The keys are hours
            // of 1 March, so index 34 finds nothing and is not mistaken for hour 10.
            const ArchivoConocido::HoraEsperada esperada = esperadas.value(i, {i, EstadoHora::Falta, 0});
            QVERIFY2(hora.estado == esperada.estado,
                     qPrintable(QStringLiteral("hora %1: %2 en vez de %3")
                                    .arg(i)
                                    .arg(NombreEstadoHora(hora.estado), NombreEstadoHora(esperada.estado))));
            // Recordings are made of whole frames of 0.128 s, so lengths are not exact: 1800 s
            // would be 14062.5 frames, and rounding puts the file 0.064 s off.
            QVERIFY2(std::abs(hora.segundosCubiertos - esperada.segundosCubiertos) <= 1,
                     qPrintable(QStringLiteral("hora %1: %2 s").arg(i).arg(hora.segundosCubiertos)));
        }
        // Two kinds of unreadable file need distinct reasons: hour 4 is garbage that cannot be
        // opened, hour 5 is the first half of a real recording.
        QVERIFY2(mes.horas[4].motivo.contains(QStringLiteral("No se puede abrir")), qPrintable(mes.horas[4].motivo));
        QVERIFY2(mes.horas[5].motivo.contains(QStringLiteral("truncado")), qPrintable(mes.horas[5].motivo));
        // The hour lists both recordings that touch it, the earlier start first. The 08:30 one
        // runs on to 09:30, which is why hour 9 holds 1800 s.
        QCOMPARE(mes.horas[8].archivos, QStringList({ArchivoConocido::Archivo(archivo_.path(), 8),
                                                     ArchivoConocido::Archivo(archivo_.path(), 8, 30)}));

        const QList<ArchivoConocido::SilencioEsperado> silencios = ArchivoConocido::Silencios();
        // Equal counts also prove that the 5 s pause and the quiet passage were left out, and they
        // keep the indexes below in range.
        QCOMPARE(mes.silencios.size(), silencios.size());
        for (int i = 0; i < silencios.size(); ++i) {
            const qint64 desvio = std::abs(mes.silencios[i].inicio.msecsTo(silencios[i].inicio));
            QVERIFY2(desvio <= 500, qPrintable(mes.silencios[i].inicio.toString(Qt::ISODateWithMs)));
            QVERIFY2(std::abs(mes.silencios[i].segundos - silencios[i].segundos) <= 0.5,
                     qPrintable(QString::number(mes.silencios[i].segundos)));
        }
        // A stretch that crosses from one recording into the next is one entry, filed under the
        // recording where it begins; its 12 s are still shared out by hour, 6 to hour 6 and 6 to
        // hour 7.
        QCOMPARE(mes.silencios[1].archivo, ArchivoConocido::Archivo(archivo_.path(), 6));
        QVERIFY(std::abs(mes.horas[1].segundosSilencio - 20) <= 0.5);
        QVERIFY(std::abs(mes.horas[6].segundosSilencio - 6) <= 0.5);
        QVERIFY(std::abs(mes.horas[7].segundosSilencio - 6) <= 0.5);
        QVERIFY(!mes.Entero());
        // 744 hours in March less the 10 that hold a recording leaves 734. Unreadable hours are
        // not counted as missing.
        QCOMPARE(mes.HorasConEstado(EstadoHora::Falta), 31 * 24 - 10);
    }

    // What counts as dead air comes from the settings: a lower threshold leaves out the low hiss, a shorter
    // minimum takes in the 5 s pause.
    void silencioSegunAjustes_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QList<QDateTime>>("inicios");
        QTest::newRow("por omisión") << QString()
                                     << QList<QDateTime>{Momento(1, 1, 12, 30), Momento(1, 6, 59, 54), Momento(1, 10)};
        // The hiss lies at about -66 dBFS, above this threshold, so it counts as sound and only
        // digital silence remains.
        QTest::newRow("umbral -70 dBFS") << QStringLiteral("[GRABACIONES]\nUmbralSilencio=-70\n")
                                         << QList<QDateTime>{Momento(1, 6, 59, 54), Momento(1, 10)};
        // The section name is in lower case here and in capitals in the other rows; both spellings
        // must take effect. The pause begins after 1200 s of tone, at 00:20:00.
        QTest::newRow("mínimo 4 s") << QStringLiteral("[grabaciones]\nSilencioMinimo=4\n")
                                    << QList<QDateTime>{Momento(1, 0, 20), Momento(1, 1, 12, 30), Momento(1, 6, 59, 54),
                                                        Momento(1, 10)};
        // The quiet passage, at about -40 dBFS, now falls below the threshold. It begins after
        // 1200 + 5 + 600 s, at 00:30:05. The 5 s pause is still too short.
        QTest::newRow("umbral -30 dBFS: el pasaje quedo también")
            << QStringLiteral("[GRABACIONES]\nUmbralSilencio=-30\n")
            << QList<QDateTime>{Momento(1, 0, 30, 5), Momento(1, 1, 12, 30), Momento(1, 6, 59, 54), Momento(1, 10)};
    }

    void silencioSegunAjustes()
    {
        QFETCH(QString, ini);
        QFETCH(QList<QDateTime>, inicios);
        // The ini must be written before DeAjustes() reads it.
        EscribeIni(ini);
        EscaneoArchivo escaneo(archivo_.path(), ParametrosSilencio::DeAjustes(), Cache());
        const MesArchivo mes = escaneo.EscaneaMes(ArchivoConocido::Mes());
        QList<QDateTime> hallados;
        for (const SilencioArchivo &silencio : mes.silencios)
            hallados << silencio.inicio;
        QCOMPARE(hallados.size(), inicios.size());
        for (int i = 0; i < inicios.size(); ++i)
            QVERIFY2(std::abs(hallados[i].msecsTo(inicios[i])) <= 500,
                     qPrintable(hallados[i].toString(Qt::ISODateWithMs)));
    }

    // A recording is decoded once while its size and modification time stay: the cache answers even when
    // its bytes changed behind the same size and time, and a new time makes it decoded again.
    void cacheGuardaLoDecodificado()
    {
        {
            EscaneoArchivo escaneo(archivo_.path(), ParametrosSilencio{}, Cache());
            QCOMPARE(escaneo.EscaneaMes(ArchivoConocido::Mes()).horas[2].estado, EstadoHora::Corta);
        }
        QTemporaryDir copia;
        const QString raiz = copia.path();
        QVERIFY(QDir().mkpath(raiz + QStringLiteral("/2026 03")));
        const QString original = ArchivoConocido::Archivo(archivo_.path(), 2);
        const QString archivo = ArchivoConocido::Archivo(raiz, 2);
        QVERIFY(QFile::copy(original, archivo));
        // Taken before the bytes are overwritten, since writing changes the time and the old one
        // has to be put back.
        const QDateTime modificado = QFileInfo(archivo).lastModified();
        // Makes a new scanner at each call, so only the cache file can carry knowledge from one
        // scan to the next.
        auto escanea = [&] {
            EscaneoArchivo escaneo(raiz, ParametrosSilencio{}, Cache());
            return escaneo.EscaneaMes(ArchivoConocido::Mes()).horas[2].estado;
        };
        QCOMPARE(escanea(), EstadoHora::Corta);

        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // ReadWrite does not truncate, so writing as many bytes as the file holds replaces the
        // content and keeps the size.
        QVERIFY(f.write(QByteArray(int(f.size()), 'x')) == f.size());
        QVERIFY(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(escanea(), EstadoHora::Corta);  // from the cache

        QVERIFY(f.open(QIODevice::ReadWrite));
        // Size and bytes stay as they are and only the time moves by 60 s, so the new verdict
        // comes from the time alone.
        QVERIFY(f.setFileTime(modificado.addSecs(60), QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(escanea(), EstadoHora::Ilegible);
        // Other settings are another question: the cache does not answer it.
        EscaneoArchivo otroUmbral(raiz, ParametrosSilencio{-60, 10}, Cache());
        QCOMPARE(otroUmbral.EscaneaMes(ArchivoConocido::Mes()).horas[2].estado, EstadoHora::Ilegible);
    }

    void cancelado()
    {
        InstallProgressDisplay(std::make_unique<CancelaAlPrimerPaso>());
        {
            EscaneoArchivo escaneo(archivo_.path(), ParametrosSilencio{}, Cache());
            const MesArchivo mes = escaneo.EscaneaMes(ArchivoConocido::Mes());
            QVERIFY(!mes.completo);
            // Recordings the scan did not get to leave their hours missing, so there must be more
            // than the true 734.
            QVERIFY(mes.HorasConEstado(EstadoHora::Falta) > 31 * 24 - 10);
        }
        // The display would go on answering "cancelled", so it has to be removed before the second
        // scan.
        InstallProgressDisplay(nullptr);
        // Nothing half-known was kept: the next scan finds the whole truth.
        EscaneoArchivo escaneo(archivo_.path(), ParametrosSilencio{}, Cache());
        const MesArchivo mes = escaneo.EscaneaMes(ArchivoConocido::Mes());
        QVERIFY(mes.completo);
        QCOMPARE(mes.HorasConEstado(EstadoHora::Falta), 31 * 24 - 10);
        QCOMPARE(mes.silencios.size(), ArchivoConocido::Silencios().size());
    }

    void carpetaDelMesFalta()
    {
        EscaneoArchivo escaneo(archivo_.path(), ParametrosSilencio{}, Cache());
        const MesArchivo mes = escaneo.EscaneaMes(QDate(2026, 2, 1));
        QVERIFY(!mes.carpetaExiste);
        // A month without a folder still gets its full list of hours, 28 * 24 = 672 for February
        // 2026, all of them missing.
        QCOMPARE(mes.horas.size(), 28 * 24);
        QCOMPARE(mes.HorasConEstado(EstadoHora::Falta), 28 * 24);
    }

    void armaMes_data()
    {
        QTest::addColumn<QList<GrabacionEscaneada>>("grabaciones");
        // The present is passed in, so the expected states do not depend on the day the test runs.
        QTest::addColumn<QDateTime>("ahora");
        QTest::addColumn<QList<EstadoHora>>("primeras");  // the states of the first three hours
        // Counted over the whole month, not only the first three hours.
        QTest::addColumn<int>("pendientes");
        QTest::addColumn<bool>("entero");
        const QDateTime h0 = Momento(1, 0), h1 = Momento(1, 1), h2 = Momento(1, 2);
        const int horas = 31 * 24;
        // At 01:21:40 hour 1 holds 1200 of the 1300 s gone by. It is short but still pending, and
        // pending hours do not keep the month from being whole. Only hour 0 is over, which leaves
        // 743 pending.
        QTest::newRow("horas por venir") << QList<GrabacionEscaneada>{Grabacion(h0, 3600.02), Grabacion(h1, 1200)}
                                         << h1.addSecs(1300)
                                         << QList<EstadoHora>{EstadoHora::Presente, EstadoHora::Corta,
                                                              EstadoHora::Falta}
                                         << horas - 1 << true;
        QTest::newRow("medio segundo corta aún es entera")
            << QList<GrabacionEscaneada>{Grabacion(h0, 3599.5), Grabacion(h1, 3600), Grabacion(h2, 3600)}
            << h2.addSecs(3600) << QList<EstadoHora>{EstadoHora::Presente, EstadoHora::Presente, EstadoHora::Presente}
            << horas - 3 << true;
        QTest::newRow("dos segundos sin grabar")
            << QList<GrabacionEscaneada>{Grabacion(h0, 3598), Grabacion(h1, 3600)} << h2
            << QList<EstadoHora>{EstadoHora::Corta, EstadoHora::Presente, EstadoHora::Falta} << horas - 2 << false;
        // Each of the first two recordings runs 1 s into the next hour and is tolerated; with the
        // next row, the limit lies somewhere from 1 s up to less than 2 s.
        QTest::newRow("un segundo encimado no cuenta")
            << QList<GrabacionEscaneada>{Grabacion(h0, 3601), Grabacion(h1, 3601), Grabacion(h2, 3600)}
            << h2.addSecs(3600) << QList<EstadoHora>{EstadoHora::Presente, EstadoHora::Presente, EstadoHora::Presente}
            << horas - 3 << true;
        // The overlap is charged to the hour it falls in: hour 0 runs on to 01:00:02, so hour 1 is
        // the one marked.
        QTest::newRow("dos segundos encimados")
            << QList<GrabacionEscaneada>{Grabacion(h0, 3602), Grabacion(h1, 3600)} << h2
            << QList<EstadoHora>{EstadoHora::Presente, EstadoHora::Encimada, EstadoHora::Falta} << horas - 2 << false;
        // Dead air does not change the state of its hour, yet it alone is enough for the month not
        // to be whole.
        QTest::newRow("silencio en la hora")
            << QList<GrabacionEscaneada>{Grabacion(h0, 3600, {{100, 12}})} << h1
            << QList<EstadoHora>{EstadoHora::Presente, EstadoHora::Falta, EstadoHora::Falta} << horas - 1 << false;
    }

    void armaMes()
    {
        QFETCH(QList<GrabacionEscaneada>, grabaciones);
        QFETCH(QDateTime, ahora);
        QFETCH(QList<EstadoHora>, primeras);
        QFETCH(int, pendientes);
        QFETCH(bool, entero);
        // No file, cache or ini is named here: the month comes from the listed recordings, the
        // default settings and the given present.
        const MesArchivo mes = ArmaMesArchivo(QDate(2026, 3, 9), grabaciones, ParametrosSilencio{}, ahora);
        for (int i = 0; i < primeras.size(); ++i)
            QVERIFY2(mes.horas[i].estado == primeras[i], qPrintable(QString::number(i)));
        QCOMPARE(
            int(std::count_if(mes.horas.cbegin(), mes.horas.cend(), [](const HoraArchivo &h) { return h.pendiente; })),
            pendientes);
        QCOMPARE(mes.Entero(), entero);
    }
};

QTEST_MAIN(TestEscaneoArchivo)
#include "test_EscaneoArchivo.moc"
