// A month of airing checks for several Estaciones: on one machine (verify --todas) and split by "fidelos-cli
// plan" into units that a private single-node Slurm cluster runs as an array ("sbatch fidelos.sbatch"),
// merged by "fidelos-cli unir". Three Estaciones have log servers of their own (private MariaDB servers on
// 127.0.0.2, .3 and .4, one port), a fourth one's server cannot be reached; the recordings and the spots'
// own audio are the airing check's test set.

#include "CliFixture.h"
#include "common/TestEnvironment.h"
#include "common/TestSetLog.h"
#include "reports/LogFixture.h"
#include "reports/StoppableServer.h"
#include "verify/TestSet.h"

#include "core/NvkStrings.h"
#include "db/NvkDBUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <sys/types.h>
#include <csignal>

namespace {

// The case range is inclusive at both ends, so 3 to 8 stands for six cases. An ultimoCaso below 0
// marks an Estación without a server: IniciaServidores and LlenaRegistros pass over it.
struct Estacion {
    QString nombre;
    QString cabina;
    int primerCaso;  // the test set's cases it logged: primerCaso .. ultimoCaso
    int ultimoCaso;
};

// Listed by name, as --todas takes them.
const QList<Estacion> Estaciones = {
    {QStringLiteral("Radio Caída"), QStringLiteral("127.0.0.9"), 0, -1},
    {QStringLiteral("Radio Dos"), QStringLiteral("127.0.0.3"), 0, 5},
    {QStringLiteral("Radio Tres"), QStringLiteral("127.0.0.4"), 3, 8},
    {QStringLiteral("Radio Uno"), QStringLiteral("127.0.0.2"), 0, 8},
};
// Must stay the first entry of Estaciones: the tests reach the ones with a log through
// Estaciones.mid(1), and unit 0 of the month's plan is expected to belong to this one.
const QString Caida = QStringLiteral("Radio Caída");
// A spot of Radio Dos logged at a midnight: the report of the day before takes it in as well.
const QString ClaveMedianoche = QStringLiteral("CM-MEDIANOCHE");

// A file that cannot be opened reads the same as an empty one. Comparisons of two files therefore
// need a check that one of them is not empty, or two missing files would pass as equal.
QByteArray Lee(const QString &Ruta)
{
    QFile archivo(Ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// codigo stays -1 when the program did not start, did not finish in time or crashed, so a
// comparison with 0 covers those cases too.
struct Proceso {
    int codigo = -1;
    QString salida;
};

// Runs a program to its end with SLURM_CONF pointing at the private cluster, and returns its exit
// code with stdout and stderr as one trimmed text. After two minutes it gives up and returns the
// default Proceso, code -1 and no text.
Proceso Corre(const QString &Programa, const QStringList &Argumentos, const QString &SlurmConf)
{
    QProcess proceso;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("SLURM_CONF"), SlurmConf);
    // Added at the end, so a program found in the PATH already there is preferred to one of the
    // same name in /usr/sbin.
    entorno.insert(QStringLiteral("PATH"), entorno.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin"));
    proceso.setProcessEnvironment(entorno);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(Programa, Argumentos);
    if (!proceso.waitForFinished(120000))
        return {};
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromUtf8(proceso.readAll()).trimmed()};
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and they build on each other:
// unaMaquinaHaceCadaEstacion writes the reference files, planReparteElMes the plan, and
// slurmHaceElMesComoUnaMaquina runs that plan and compares its results with the reference.
// Reordering them, or running the last one alone, breaks it.
class TestComandoPlan : public QObject {
    Q_OBJECT

private:
    // carpeta_ holds the configuration given to --config, set_ the recordings and spots, and
    // trabajo_ what the commands write. QTemporaryDir removes each folder when the test object is
    // destroyed.
    QTemporaryDir carpeta_;
    QTemporaryDir set_;
    QTemporaryDir trabajo_;
    QList<TestSet::Case> cases_;
    // Filled in the order of Estaciones without the unreachable one. The account of the first
    // serves for the others as well.
    std::vector<std::unique_ptr<StoppableServer>> servidores_;
    QString slurm_;  // the private cluster's folder, once started
    // Used for the timing message of the Slurm test, not for a check.
    qint64 msUnaMaquina_ = 0;

    // The program that manages the private cluster; it is called with check, start or stop, the
    // last two with the cluster's folder.
    QString Slurm() const { return qEnvironmentVariable("FIDELOS_SLURM_PRIVATE"); }
    QString SlurmConf() const { return slurm_ + QStringLiteral("/slurm.conf"); }
    // The one-machine run's folder, with one .jsonl file per Estación that could be reached. The
    // merged Slurm results are compared with these files.
    QString Referencia() const { return trabajo_.filePath(QStringLiteral("una-maquina")); }

    Proceso Scontrol(const QStringList &Argumentos) const
    {
        return Corre(QStringLiteral("scontrol"), Argumentos, SlurmConf());
    }
    // The state as squeue prints it, such as RUNNING. Corre merges the channels, so for a task
    // that has left the queue this may be empty or an error text; callers compare it with the
    // states they wait for and take anything else as another state.
    QString Estado(const QString &Tarea) const
    {
        return Corre(QStringLiteral("squeue"),
                     {QStringLiteral("-h"), QStringLiteral("-j"), Tarea, QStringLiteral("-o"), QStringLiteral("%T")},
                     SlurmConf())
            .salida;
    }

    // Starts one server per Estación that has a log. StoppableServer gets its address and port
    // through environment variables, so these must be set before each one is constructed.
    void IniciaServidores()
    {
        const QString base = qEnvironmentVariable("FIDELOS_TEST_WORK");
        QVERIFY2(!base.isEmpty(), "FIDELOS_TEST_WORK is not set");
        // Empty for the first server only. Once it runs, its port is put here for the following
        // ones, which can share it because each listens on an address of its own.
        qputenv("FIDELOS_MYSQL_FIXED_PORT", QByteArray());
        for (const Estacion &estacion : Estaciones) {
            if (estacion.ultimoCaso < 0)
                continue;
            qputenv("FIDELOS_MYSQL_BIND", estacion.cabina.toUtf8());
            servidores_.push_back(std::make_unique<StoppableServer>(base + QStringLiteral("/plan-") + estacion.cabina));
            QVERIFY2(servidores_.back()->failure().isEmpty(), qPrintable(servidores_.back()->failure()));
            qputenv("FIDELOS_MYSQL_FIXED_PORT", QByteArray::number(servidores_.front()->account().port));
        }
        // Removed once the servers are up, so that neither variable reaches whatever this process
        // starts later.
        qunsetenv("FIDELOS_MYSQL_FIXED_PORT");
        qunsetenv("FIDELOS_MYSQL_BIND");
        // Written once, from the first server's account: the Estaciones differ in CabinaIP, while
        // port, user and password are common to them.
        TestEnvironment::writeMySqlSettings(servidores_.front()->account());
    }

    // Gives each reachable server its January 2026 log. It needs the servers running and cases_
    // already read.
    void LlenaRegistros()
    {
        const TestEnvironment::MySqlServer cuenta = servidores_.front()->account();
        for (const Estacion &estacion : Estaciones) {
            if (estacion.ultimoCaso < 0)
                continue;
            const auto mysql = NuevaConeccion(estacion.cabina, QStringLiteral("MySQL"), cuenta.user, cuenta.password);
            QVERIFY2(mysql, qPrintable(estacion.cabina));
            // The old log databases go first, so that the line counts checked later rest on the
            // rows inserted here alone.
            LogFixture::DropLogDatabases(*mysql);
            LogFixture::CreateLogTable(*mysql, 2026, 1);
            // The second argument of mid is a count, hence the + 1: for Radio Tres, 8 - 3 + 1 = 6
            // cases starting at the fourth.
            InsertTestSetLog(*mysql, cases_.mid(estacion.primerCaso, estacion.ultimoCaso - estacion.primerCaso + 1));
            if (estacion.nombre == QLatin1String("Radio Dos")) {
                // This row falls on the border between the units of 5 and 6 January. The month on
                // one machine must list it once, and the merged units must give the same bytes, so
                // a merge that kept it from both days would fail.
                LogFixture::Row medianoche;
                medianoche.fecha = QStringLiteral("2026-01-06 00:00:00");
                medianoche.fechaFin = QStringLiteral("2026-01-06 00:00:20");
                medianoche.clave = ClaveMedianoche;
                medianoche.titulo = QStringLiteral("medianoche");
                // A Windows path in lower case, while initTestCase stores the spots as "SPOT 0
                // Ñ.WAV" and the like. Folder and letter case both differ from the file on disk,
                // the ñ included.
                medianoche.archivo = QStringLiteral("C:\\Ondara\\Audios\\spot 0 ñ.wav");
                LogFixture::Insert(*mysql, medianoche);
            }
        }
    }

    // Writes the configuration: the first Estación comes from CliFixture, the others are inserted
    // here with the same recordings folder. The servers need not be running yet.
    void PreparaConfig()
    {
        CliFixture::PreparaCarpeta(carpeta_.path(), Estaciones.constFirst().nombre, Estaciones.constFirst().cabina,
                                   TestSet::recordings(set_.path()) + QLatin1Char('/'));
        NvkConnection config;
        config.setProtocol(QStringLiteral("sqlite-3"));
        config.setDatabase(carpeta_.filePath(QStringLiteral("Config.db")));
        config.connect();
        // mid(1) leaves out the Estación that PreparaCarpeta was given. The three values go into
        // one arg call, which replaces them in a single pass, so a % inside a name or path is not
        // taken for a placeholder.
        for (const Estacion &estacion : Estaciones.mid(1))
            EjecutaSQL(&config,
                       QStringLiteral("INSERT INTO Estaciones (Nombre, CabinaIP, RutaGrabex) VALUES (%1, %2, %3)")
                           .arg(CadenaSQL(estacion.nombre), CadenaSQL(estacion.cabina),
                                CadenaSQL(TestSet::recordings(set_.path()) + QLatin1Char('/'))));
        // Has no WHERE on purpose: the spots' folder applies to the first Estación's row as well
        // as to the inserted ones.
        EjecutaSQL(&config, QStringLiteral("UPDATE Estaciones SET RutaAudios = %1")
                                .arg(CadenaSQL(set_.filePath(QStringLiteral("audios")) + QLatin1Char('/'))));
    }

    // Builds the command line for January 2026, the same range as the plans' --mes 2026-01, which
    // is what makes the results comparable.
    QStringList Mes(const QString &Comando, const QStringList &Mas) const
    {
        return QStringList{Comando,
                           QStringLiteral("--config"),
                           carpeta_.path(),
                           QStringLiteral("--desde"),
                           QStringLiteral("2026-01-01"),
                           QStringLiteral("--hasta"),
                           QStringLiteral("2026-01-31")}
               + Mas;
    }

    // The process of the fidelos-cli that runs unit Unidad of the plan in Carpeta; 0 when there is none.
    static pid_t Pid(const QString &Carpeta, int Unidad)
    {
        // /proc/<pid>/cmdline ends each argument with a zero byte. Searching with those bytes
        // matches whole arguments: unit 12 is not found in the command line of unit 123, and a
        // shell that holds the command as one text does not match.
        const QByteArray buscado = QByteArray("ejecutar") + '\0' + Carpeta.toUtf8() + '\0' + "--unidad" + '\0'
                                   + QByteArray::number(Unidad) + '\0';
        QElapsedTimer reloj;
        reloj.start();
        // The task may be RUNNING before its script has started fidelos-cli, so /proc is scanned
        // again until the process shows up or 30 seconds have passed.
        while (reloj.elapsed() < 30000) {
            for (const QString &proceso : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                // Entries of /proc that are not processes, and processes that end during the scan,
                // read as empty and simply do not match.
                if (Lee(QStringLiteral("/proc/") + proceso + QStringLiteral("/cmdline")).contains(buscado))
                    return pid_t(proceso.toInt());
            }
            QThread::msleep(5);
        }
        return 0;
    }

    // Waits until no task of the cluster is left, at most Segundos.
    bool EsperaColaVacia(int Segundos) const
    {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < Segundos * 1000) {
            const Proceso cola = Corre(QStringLiteral("squeue"), {QStringLiteral("-h")}, SlurmConf());
            // The exit code counts too: an squeue that failed or timed out without output must not
            // pass for an empty queue.
            if (cola.codigo == 0 && cola.salida.isEmpty())
                return true;
            QThread::msleep(300);
        }
        return false;
    }

private Q_SLOTS:
    // The order matters: the cases must be read before the logs are filled from them, and the
    // servers must run before LlenaRegistros connects.
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid() && set_.isValid() && trabajo_.isValid());
        const QString error = TestSet::build(set_.path(), 9, 18, 20);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QString readError;
        cases_ = TestSet::read(set_.path(), readError);
        // The case ranges in Estaciones go up to 8, so fewer than nine cases would leave some logs
        // short.
        QCOMPARE(cases_.size(), 9);
        const QString spots = set_.filePath(QStringLiteral("audios"));
        QVERIFY(QDir().mkpath(spots));
        for (const TestSet::Case &c : cases_)
            QVERIFY(QFile::copy(c.reference, spots + QStringLiteral("/SPOT %1 Ñ.WAV").arg(c.id)));
        PreparaConfig();
        IniciaServidores();
        LlenaRegistros();
    }

    // Qt Test calls this after failed tests too. slurm_ is empty unless the cluster was started,
    // in which case it is stopped before the servers its tasks read from are destroyed.
    void cleanupTestCase()
    {
        if (!slurm_.isEmpty())
            QProcess::execute(Slurm(), {QStringLiteral("stop"), slurm_});
        servidores_.clear();
    }

    // The month on one machine: each Estación's checks in a file of its own; the unreachable one is named
    // with its reason in the summary while the others complete, and the run ends with status 1.
    void unaMaquinaHaceCadaEstacion()
    {
        QElapsedTimer reloj;
        reloj.start();
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(Mes(QStringLiteral("verify"), {QStringLiteral("--todas"), QStringLiteral("--json"),
                                                               QStringLiteral("--salida"), Referencia()}));
        msUnaMaquina_ = reloj.elapsed();
        qInfo("one process, the month of %d Estaciones: %lld ms", int(Estaciones.size()), msUnaMaquina_);
        QVERIFY2(salida.codigo == 1, qPrintable(salida.stderrText));
        QVERIFY2(salida.stderrText.contains(QStringLiteral("Resumen: 3 de 4 Estaciones sin fallas")),
                 qPrintable(salida.stderrText));
        QVERIFY2(salida.stderrText.contains(Caida + QStringLiteral(": No fué posible conectarse a 127.0.0.9")),
                 qPrintable(salida.stderrText));
        QVERIFY(!QFileInfo::exists(Referencia() + QLatin1Char('/') + Caida + QStringLiteral(".jsonl")));
        for (const Estacion &estacion : Estaciones.mid(1)) {
            const QList<QByteArray> renglones =
                Lee(Referencia() + QLatin1Char('/') + estacion.nombre + QStringLiteral(".jsonl")).split('\n');
            const bool conMedianoche = estacion.nombre == QLatin1String("Radio Dos");
            // The text after the last line break counts as one more, empty piece, hence the - 1.
            // Expected are 9 lines for Radio Uno, 6 for Radio Tres and 5 - 0 + 1 + 1 = 7 for Radio
            // Dos; a missing file gives 0.
            QCOMPARE(renglones.size() - 1, estacion.ultimoCaso - estacion.primerCaso + 1 + (conMedianoche ? 1 : 0));
            for (const QByteArray &renglon : renglones.mid(0, renglones.size() - 1)) {
                const QString clave =
                    QJsonDocument::fromJson(renglon).object().value(QStringLiteral("Clave")).toString();
                // The case number is what follows the first three characters of the key. The
                // midnight key has no number there, so it is compared by its full text.
                const int caso = clave.mid(3).toInt();
                QVERIFY2(clave == ClaveMedianoche || (caso >= estacion.primerCaso && caso <= estacion.ultimoCaso),
                         qPrintable(estacion.nombre + QLatin1Char(' ') + clave));
            }
        }
    }

    // The plan: one unit per Estación and day, the array script and the Kubernetes job beside it.
    void planReparteElMes()
    {
        // slurmHaceElMesComoUnaMaquina runs the plan written here, so the folder's name must be
        // the same in both.
        const QString plan = trabajo_.filePath(QStringLiteral("plan"));
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            {QStringLiteral("plan"), QStringLiteral("--config"), carpeta_.path(), QStringLiteral("--tarea"),
             QStringLiteral("verify"), QStringLiteral("--mes"), QStringLiteral("2026-01"), QStringLiteral("--todas"),
             QStringLiteral("--salida"), plan});
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        const QJsonObject lista = QJsonDocument::fromJson(Lee(plan + QStringLiteral("/plan.json"))).object();
        // 4 Estaciones by 31 days are 124 units. They are numbered from 0, so the array below ends
        // at 123 while the Kubernetes job counts 124 completions.
        QCOMPARE(lista.value(QStringLiteral("unidades")).toArray().size(), 4 * 31);
        const QString guion = QString::fromUtf8(Lee(plan + QStringLiteral("/fidelos.sbatch")));
        QVERIFY2(guion.contains(QStringLiteral("#SBATCH --array=0-123\n")), qPrintable(guion));
        // The folder is in single quotes, so the shell takes it literally; the task's number is in
        // double quotes, so that it is still expanded when the task runs.
        QVERIFY2(
            guion.contains(QStringLiteral("ejecutar '") + plan + QStringLiteral("' --unidad \"$SLURM_ARRAY_TASK_ID\"")),
            qPrintable(guion));
        QVERIFY(Lee(plan + QStringLiteral("/fidelos-job.yaml")).contains("completions: 124\n"));

        // A second plan into the same folder would mix two months' units.
        const CliFixture::Salida otra = CliFixture::Ejecuta(
            {QStringLiteral("plan"), QStringLiteral("--config"), carpeta_.path(), QStringLiteral("--tarea"),
             QStringLiteral("verify"), QStringLiteral("--mes"), QStringLiteral("2026-02"), QStringLiteral("--todas"),
             QStringLiteral("--salida"), plan});
        // Status 2 is the refusal, unlike the 1 of a run in which an Estación failed.
        QCOMPARE(otra.codigo, 2);
    }

    // A Constancia per Estación: a plan's unit runs it into place, an unreachable Estación's unit leaves its
    // reason, and the merged Constancia's table is the one-machine run's, byte for byte (the PDF carries the
    // moment it was made).
    void constanciaPorEstacion()
    {
        const QString una = trabajo_.filePath(QStringLiteral("constancia-una"));
        const CliFixture::Salida directa = CliFixture::Ejecuta(
            Mes(QStringLiteral("constancia"),
                {QStringLiteral("--estacion"), QStringLiteral("Radio Uno"), QStringLiteral("--salida"), una}));
        QVERIFY2(directa.codigo == 0, qPrintable(directa.stderrText));
        const QString plan = trabajo_.filePath(QStringLiteral("plan-constancia"));
        const CliFixture::Salida escrito =
            CliFixture::Ejecuta({QStringLiteral("plan"), QStringLiteral("--config"), carpeta_.path(),
                                 QStringLiteral("--tarea"), QStringLiteral("constancia"), QStringLiteral("--mes"),
                                 QStringLiteral("2026-01"), QStringLiteral("--estacion"), QStringLiteral("Radio Uno"),
                                 QStringLiteral("--estacion"), Caida, QStringLiteral("--salida"), plan});
        QVERIFY2(escrito.codigo == 0, qPrintable(escrito.stderrText));
        // A constancia covers the whole month, so there is one unit per Estación and not one per
        // day: 0 for Radio Uno and 1 for Radio Caída, in the order of the --estacion options.
        QVERIFY(Lee(plan + QStringLiteral("/fidelos.sbatch")).contains("#SBATCH --array=0-1\n"));
        const QStringList ejecutar{QStringLiteral("ejecutar"), QStringLiteral("--config"), carpeta_.path(), plan,
                                   QStringLiteral("--unidad")};
        const CliFixture::Salida uno = CliFixture::Ejecuta(ejecutar + QStringList{QStringLiteral("0")});
        QVERIFY2(uno.codigo == 0, qPrintable(uno.stderrText));
        QCOMPARE(CliFixture::Ejecuta(ejecutar + QStringList{QStringLiteral("1")}).codigo, 1);
        const CliFixture::Salida unidos = CliFixture::Ejecuta({QStringLiteral("unir"), plan});
        // unir reports the failed unit through its status but still merges the other one, whose
        // files are compared below.
        QCOMPARE(unidos.codigo, 1);
        QVERIFY2(unidos.stderrText.contains(QStringLiteral("unidad 1 (Radio Caída, 2026-01-01 a 2026-01-31): No fué "
                                                           "posible conectarse a 127.0.0.9")),
                 qPrintable(unidos.stderrText));
        // Each Constancia is a folder of its own inside the Estación's.
        const QStringList constancias =
            QDir(una + QStringLiteral("/Radio Uno")).entryList({QStringLiteral("Constancia_*")}, QDir::Dirs);
        // Must be exactly one, as constFirst below takes it as the folder to compare.
        QCOMPARE(constancias.size(), 1);
        const QDir directo(una + QStringLiteral("/Radio Uno/") + constancias.constFirst());
        // Looked up under the name the direct run gave its folder, so the test also requires that
        // both ways of running choose the same name.
        const QDir unido(plan + QStringLiteral("/resultados/Radio Uno/") + constancias.constFirst());
        // Compares the names of the files, not their contents; the table is the one compared by
        // content.
        QCOMPARE(unido.entryList(QDir::Files), directo.entryList(QDir::Files));
        QCOMPARE(QDir(unido.filePath(QStringLiteral("fidelos"))).entryList(QDir::Files),
                 QDir(directo.filePath(QStringLiteral("fidelos"))).entryList(QDir::Files));
        const QStringList tablas = directo.entryList({QStringLiteral("*.csv")}, QDir::Files);
        QCOMPARE(tablas.size(), 1);
        // Without this, two unreadable tables would compare as equal.
        QVERIFY(!Lee(directo.filePath(tablas.constFirst())).isEmpty());
        QCOMPARE(Lee(unido.filePath(tablas.constFirst())), Lee(directo.filePath(tablas.constFirst())));
    }

    // Slurm runs the array; one task is killed in the middle of its unit and requeued. The merged month
    // is byte for byte the one-machine run's, the unreachable Estación's units are named, and running a
    // done unit again changes nothing.
    void slurmHaceElMesComoUnaMaquina()
    {
        const Proceso puede = Corre(Slurm(), {QStringLiteral("check")}, QString());
        if (puede.codigo != 0)
            QSKIP(qPrintable(QStringLiteral("Slurm cannot run in this container: ") + puede.salida));
        QVERIFY2(QFileInfo::exists(Referencia()), "needs unaMaquinaHaceCadaEstacion and planReparteElMes first");
        const QString plan = trabajo_.filePath(QStringLiteral("plan"));
        const QString carpetaSlurm = qEnvironmentVariable("FIDELOS_TEST_WORK") + QStringLiteral("/plan-slurm");
        // Stops a cluster that an earlier, interrupted run may have left in this folder. The
        // result is ignored, since usually there is none.
        QProcess::execute(Slurm(), {QStringLiteral("stop"), carpetaSlurm});
        const Proceso inicio = Corre(Slurm(), {QStringLiteral("start"), carpetaSlurm, QStringLiteral("2")}, QString());
        QVERIFY2(inicio.codigo == 0, qPrintable(inicio.salida));
        // Set only after a successful start: from here on SlurmConf() points at the cluster and
        // cleanupTestCase stops it.
        slurm_ = carpetaSlurm;

        // The unit killed: Radio Uno's 5 January, the day with the most spots.
        const QJsonArray unidades = QJsonDocument::fromJson(Lee(plan + QStringLiteral("/plan.json")))
                                        .object()
                                        .value(QStringLiteral("unidades"))
                                        .toArray();
        // The unit is looked up by its Estación and day, so the test does not depend on how the
        // plan numbers them; -1 means it was not found.
        int victima = -1;
        for (int i = 0; i < unidades.size(); ++i) {
            const QJsonObject u = unidades[i].toObject();
            if (u.value(QStringLiteral("estacion")).toString() == QLatin1String("Radio Uno")
                && u.value(QStringLiteral("desde")).toString() == QLatin1String("2026-01-05"))
                victima = i;
        }
        QVERIFY(victima >= 0);

        QElapsedTimer reloj;
        reloj.start();
        const Proceso envio =
            Corre(QStringLiteral("sbatch"), {QStringLiteral("--parsable"), plan + QStringLiteral("/fidelos.sbatch")},
                  SlurmConf());
        QVERIFY2(envio.codigo == 0, qPrintable(envio.salida));
        // With --parsable, sbatch prints the job's number, followed by a semicolon and the
        // cluster's name if there is one. For "7;nombre" and unit 97 the task is "7_97".
        const QString tarea =
            envio.salida.section(QLatin1Char(';'), 0, 0) + QLatin1Char('_') + QString::number(victima);
        QElapsedTimer espera;
        espera.start();
        // Units of the array run a few at a time, so this one may wait behind others for a while.
        // The loop also ends after four minutes, hence the check that follows it.
        while (Estado(tarea) != QLatin1String("RUNNING") && espera.elapsed() < 240000)
            QThread::msleep(100);
        QCOMPARE(Estado(tarea), QStringLiteral("RUNNING"));
        // The task's program is stopped once its unit has begun and before it is done, then killed as a
        // power cut would end it.
        const QString registro = plan + QStringLiteral("/registro/unidad-%1.log").arg(victima);
        const pid_t pid = Pid(plan, victima);
        QVERIFY2(pid > 0, "the task's fidelos-cli was not found");
        // The process is stopped before its log is read, so it cannot finish between the reading
        // and the kill. If the unit has not begun, it goes on for about 2 ms and is looked at
        // again; once it has begun, the loop leaves it stopped until SIGKILL, which works on a
        // stopped process too.
        for (;;) {
            QVERIFY2(::kill(pid, SIGSTOP) == 0, "the task's program ended before its unit began");
            const QString texto = QString::fromUtf8(Lee(registro));
            QVERIFY2(!texto.contains(QStringLiteral(") está hecha: ")), "the unit was done before it could be killed");
            if (texto.contains(QStringLiteral(") empieza.")))
                break;
            ::kill(pid, SIGCONT);
            QThread::msleep(2);
        }
        ::kill(pid, SIGKILL);
        // Slurm notices the death a little later. Only when the task is neither running nor
        // completing is its result file looked for and the task requeued.
        while (Estado(tarea) == QLatin1String("RUNNING") || Estado(tarea) == QLatin1String("COMPLETING"))
            QThread::msleep(100);
        // Results are named by the unit's number padded to four digits: unit 97 is 0097.jsonl.
        const QString unidad = plan + QStringLiteral("/unidades/%1.jsonl").arg(victima, 4, 10, QLatin1Char('0'));
        QVERIFY2(!QFileInfo::exists(unidad), "the killed task left a result");
        QCOMPARE(Scontrol({QStringLiteral("requeue"), tarea}).codigo, 0);
        // A requeued job waits two minutes before it may start again; it is let go at once.
        espera.restart();
        // The update is repeated while Slurm refuses it. Running out of the 30 seconds is no
        // failure in itself: the wait for the empty queue decides.
        while (Scontrol({QStringLiteral("update"), QStringLiteral("jobid=") + tarea, QStringLiteral("StartTime=now")})
                       .codigo
                   != 0
               && espera.elapsed() < 30000)
            QThread::msleep(200);
        QVERIFY2(EsperaColaVacia(360), "the cluster did not finish the array in six minutes");
        qInfo("Slurm, 2 tasks at a time: %lld ms from sbatch to the last task (one process: %lld ms)", reloj.elapsed(),
              msUnaMaquina_);

        // Both attempts write to the same log: the killed one leaves a beginning without an end,
        // the requeued one a beginning and an end, so two against one.
        const QString texto = QString::fromUtf8(Lee(registro));
        QCOMPARE(texto.count(QStringLiteral(") empieza.")), 2);
        QCOMPARE(texto.count(QStringLiteral(") está hecha: ")), 1);

        const CliFixture::Salida union1 = CliFixture::Ejecuta({QStringLiteral("unir"), plan});
        QVERIFY2(union1.codigo == 1, qPrintable(union1.stderrText));
        // The missing ones are Radio Caída's 31 days. The remaining 93 units are the three
        // reachable Estaciones by 31 days, the number of result files counted at the end.
        QVERIFY2(union1.stderrText.contains(QStringLiteral("Faltan 31 de 124 unidades")),
                 qPrintable(union1.stderrText));
        QVERIFY2(union1.stderrText.contains(QStringLiteral("unidad 0 (Radio Caída, 2026-01-01): No fué posible "
                                                           "conectarse a 127.0.0.9")),
                 qPrintable(union1.stderrText));
        QVERIFY(!QFileInfo::exists(plan + QStringLiteral("/resultados/") + Caida + QStringLiteral(".jsonl")));
        for (const Estacion &estacion : Estaciones.mid(1)) {
            const QByteArray unido =
                Lee(plan + QStringLiteral("/resultados/") + estacion.nombre + QStringLiteral(".jsonl"));
            // Keeps a missing merged file from matching a missing reference file.
            QVERIFY(!unido.isEmpty());
            QCOMPARE(unido, Lee(Referencia() + QLatin1Char('/') + estacion.nombre + QStringLiteral(".jsonl")));
        }

        // The same unit run again: done already, its result untouched.
        const QByteArray antes = Lee(unidad);
        // The unit's result exists, so ejecutar must report that and return 0 without writing the
        // file again.
        const CliFixture::Salida repetida = CliFixture::Ejecuta(
            {QStringLiteral("ejecutar"), plan, QStringLiteral("--unidad"), QString::number(victima)});
        QVERIFY2(repetida.codigo == 0, qPrintable(repetida.stderrText));
        QVERIFY2(repetida.stderrText.contains(QStringLiteral("ya estaba hecha")), qPrintable(repetida.stderrText));
        QCOMPARE(Lee(unidad), antes);
        QCOMPARE(QDir(plan + QStringLiteral("/unidades")).entryList({QStringLiteral("*.jsonl")}, QDir::Files).size(),
                 93);
    }
};

// Gives the test a QCoreApplication, so it needs no display. The .moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestComandoPlan)
#include "test_ComandoPlan.moc"
