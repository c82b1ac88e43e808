// Where Config.db, the INI file, the records and the cutting tool are, in a build or portable folder and in
// an installation; an installed program's first start in the user's folder.

#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestInstallation.h"
#include "core/ConfigLocation.h"
#include "core/nvkDebugUtils.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

// The permission bits of a file or folder (0700, ...); -1 when it is missing.
int modeOf(const QString &path)
{
    // encodeName turns the path into the bytes the file system uses, which is what stat expects.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type: a regular file's st_mode of 0100600 becomes 0600, which can be
    // compared directly.
    return int(status.st_mode & 07777);
}

}  // namespace

// Puts the process into one of four modes, installed or not and with a chosen configuration folder
// or not, then checks the paths that AppContext and ConfigLocation report and what a first start
// writes. That state belongs to the whole process, so init builds it afresh before each row and
// cleanup takes it down again; useMode has to run before any path is asked for.
class TestConfigLocation : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<TestInstallation> installation_;
    // Made once for the whole class, unlike the other two folders, so whatever a case wrote here
    // would still be there for the next one.
    QTemporaryDir chosen_;

    // The folder named by a placeholder of the table.
    QString folder(const QString &name) const
    {
        // Asks AppContext at the time of the call, so the answer belongs to the temporary folder
        // of the current row.
        if (name == QLatin1String("app"))
            return AppContext::appDir();
        if (name == QLatin1String("chosen"))
            return chosen_.path() + QLatin1Char('/');
        if (name == QLatin1String("userConfig"))
            return installation_->userConfigDir();
        if (name == QLatin1String("userState"))
            return installation_->userStateDir();
        if (name == QLatin1String("tool"))
            return installation_->toolDir();
        if (name == QLatin1String("delivered"))
            return installation_->deliveredDir();
        // A name missing from this list yields a string such as "?aplication", which matches no
        // real folder, so a slip in the table fails the comparison instead of passing unseen.
        return QStringLiteral("?") + name;
    }

    // The two switches are independent; with both false the state that init set up stays as it is,
    // which is the build or portable folder.
    void useMode(bool installed, bool chosen)
    {
        if (installed)
            installation_->useInThisProcess();
        if (chosen)
            AppContext::setConfigDir(chosen_.path());
    }

private Q_SLOTS:
    void init()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        // The file names expected further down, fidelos.ini and the fidelos_ prefix of the log, go
        // with this base name.
        AppContext::setExeBaseName(QStringLiteral("fidelos"));
        installation_ = std::make_unique<TestInstallation>();
    }

    void cleanup()
    {
        installation_.reset();
        // The chosen folder is process-wide; if it were not emptied here, the next row would start
        // with a --config it did not ask for.
        AppContext::setConfigDir(QString());
        appDir_.reset();
    }

    void foldersOfEachMode_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("delivered");
        QTest::addColumn<bool>("userConfig");
        QTest::newRow("build or portable folder") << false << false << "app"
                                                  << "app"
                                                  << "app"
                                                  << "app" << false;
        // In a portable folder the records follow the chosen folder, while the tool and the
        // delivered files stay with the program.
        QTest::newRow("portable, --config") << false << true << "chosen"
                                            << "chosen"
                                            << "app"
                                            << "app" << false;
        QTest::newRow("installed") << true << false << "userConfig"
                                   << "userState"
                                   << "tool"
                                   << "delivered" << true;
        // Here --config moves the configuration alone: the records remain in the user's state
        // folder. The last column turns false because the configuration no longer lies in the
        // user's own folder.
        QTest::newRow("installed, --config") << true << true << "chosen"
                                             << "userState"
                                             << "tool"
                                             << "delivered" << false;
    }

    void foldersOfEachMode()
    {
        QFETCH(bool, installed);
        QFETCH(bool, chosen);
        QFETCH(QString, config);
        QFETCH(QString, records);
        QFETCH(QString, tool);
        QFETCH(QString, delivered);
        QFETCH(bool, userConfig);
        // Has to come before the comparisons, since both the paths under test and those built by
        // folder() depend on the mode.
        useMode(installed, chosen);
        QCOMPARE(AppContext::isInstalled(), installed);
        QCOMPARE(AppContext::configDir(), folder(config));
        QCOMPARE(AppContext::iniPath(), folder(config) + QStringLiteral("fidelos.ini"));
        QCOMPARE(ConfigLocation::configDbPath(), folder(config) + QStringLiteral("Config.db"));
        QCOMPARE(AppContext::recordsDir(), folder(records));
        QCOMPARE(AppContext::toolDir(), folder(tool));
        QCOMPARE(AppContext::deliveredDir(), folder(delivered));
        QCOMPARE(AppContext::usesUserConfigDir(), userConfig);
    }

    // The day's log goes where the records go: never below an installation's bin folder.
    void logLinesGoToTheRecordsFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("build or portable folder") << false;
        QTest::newRow("installed") << true;
    }

    void logLinesGoToTheRecordsFolder()
    {
        QFETCH(bool, installed);
        useMode(installed, false);
        WriteLog(QStringLiteral("línea de prueba"));
        const QDateTime now = AppContext::now();
        // The path is made of the date: on 5 March 2024 it ends in
        // LOGS/2024/03/fidelos_20240305.log.
        const QString log = AppContext::recordsDir() + QStringLiteral("LOGS/")
                            + now.toString(QStringLiteral("yyyy/MM/")) + QStringLiteral("fidelos_")
                            + now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
        QVERIFY2(readTextFile(log).contains(QStringLiteral("línea de prueba")), qPrintable(log));
        // A log written beside the program would show up here as an entry in the bin folder.
        QCOMPARE(QDir(installation_->binDir()).isEmpty(), true);
    }

    void firstStartCopiesTheDeliveredConfigDb()
    {
        useMode(true, false);
        // Unlike configDbPath, which gives the path, this call also puts the file there when the
        // user's folder has none yet.
        const QString path = ConfigLocation::preparedConfigDbPath();
        QCOMPARE(path, installation_->userConfigDir() + QStringLiteral("Config.db"));
        // Compared byte by byte before any connection is opened, as the row inserted below changes
        // the file.
        QCOMPARE(readFile(path), readFile(installation_->deliveredDir() + QStringLiteral("Config.db")));
        // The user's copy can be read and written by its owner alone, and its folder opened by no
        // one else.
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(installation_->userConfigDir()), 0700);
        NvkConnection config;
        config.setProtocol(QStringLiteral("sqlite-3"));
        config.setDatabase(path);
        config.connect();
        // Shows that the copy is a usable database: the table Estaciones exists and has no rows
        // yet.
        QCOMPARE(AbreQry(&config, QStringLiteral("SELECT COUNT(*) AS n FROM Estaciones"))
                     ->value(QStringLiteral("n"))
                     .toInt(),
                 0);

        // Later starts keep the user's Estaciones.
        EjecutaSQL(&config, QStringLiteral("INSERT INTO Estaciones (Nombre) VALUES ('Radio Uno')"));
        // Closed before the second start, so that the call meets the finished file with no
        // connection of this test open on it.
        config.disconnect();
        QCOMPARE(ConfigLocation::preparedConfigDbPath(), path);
        config.connect();
        // A second copy of the delivered file would bring back the empty table, and Radio Uno
        // would be lost.
        QCOMPARE(AbreQry(&config, QStringLiteral("SELECT Nombre FROM Estaciones"))
                     ->value(QStringLiteral("Nombre"))
                     .toString(),
                 QStringLiteral("Radio Uno"));
    }

    // A folder the user chose, or the program's own folder, never gets a Config.db it did not have.
    void noCopyOutsideTheUsersFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("build or portable folder") << false << false;
        QTest::newRow("portable, --config") << false << true;
        QTest::newRow("installed, --config") << true << true;
    }

    void noCopyOutsideTheUsersFolder()
    {
        QFETCH(bool, installed);
        QFETCH(bool, chosen);
        useMode(installed, chosen);
        const QString path = ConfigLocation::preparedConfigDbPath();
        QCOMPARE(path, ConfigLocation::configDbPath());
        QVERIFY(!QFile::exists(path));
        // The user's folder must not even be created, which matters most in the last row, where
        // the program is installed but was given another folder.
        QVERIFY(!QFile::exists(installation_->userConfigDir()));
    }

    void missingDeliveredConfigDbIsReported()
    {
        useMode(true, false);
        // Taken away after the mode is set and before the first start, so the copy has no source.
        QVERIFY(QFile::remove(installation_->deliveredDir() + QStringLiteral("Config.db")));
        try {
            ConfigLocation::preparedConfigDbPath();
            // Reached when nothing was thrown; QFAIL then ends the case as failed.
            QFAIL("no error");
        } catch (const EInOutError &error) {
            // The beginning is compared, up to the full path; whatever follows the path in the
            // message is left open.
            QVERIFY2(error.message().startsWith(QStringLiteral("No se pudo leer la base de datos de configuración "
                                                               "entregada con el programa ")
                                                + installation_->deliveredDir() + QStringLiteral("Config.db")),
                     qPrintable(error.message()));
        }
        // A failed copy leaves nothing behind, neither a Config.db nor a half-written or hidden
        // temporary file. A folder that was never created passes as well, because its entry list
        // is empty.
        QCOMPARE(QDir(installation_->userConfigDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

QTEST_MAIN(TestConfigLocation)
#include "test_ConfigLocation.moc"
