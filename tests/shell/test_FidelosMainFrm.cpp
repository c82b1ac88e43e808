// The main shell on a Config.db in a temporary application folder: start-up, the Config.db it hands to the
// report window, the margin seconds kept in the INI file, and a missing or damaged Config.db.

#include "common/LayoutCheck.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestInstallation.h"
#include "common/TestPrompts.h"
#include "common/WithoutPermissionOverride.h"

#include "db/ConfigEstaciones.h"
#include "db/NvkDBUtils.h"
#include "db/NvkZQuery.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"
#include "reports/FidelosFrm.h"
#include "shell/FidelosMainFrm.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// Drives the main shell through its constructor and the ways out of it, then checks the windows,
// the stored files and the messages shown. A test that needs a different Config.db or INI file
// changes it before constructing TFrmFidelosMain, because files are opened and start-up errors
// shown during construction. init() runs before every test function and data row, giving each a
// fresh folder, a fresh Config.db and an empty record of messages. The message recorder,
// AppContext and DefaultConnection() are shared by the whole process, so tests that change shared
// state put it back before ending.
class TestFidelosMainFrm : public QObject {
    Q_OBJECT

private:
    // Holds the current test's folder. Replacing it in init() destroys the previous holder, so no
    // test may count on files left by an earlier one.
    std::unique_ptr<QTemporaryDir> appDir_;
    TestPrompts *prompts_ = nullptr;

    // Worked out at each call, not stored, so it follows the application folder that init() sets
    // for the current test.
    static QString ConfigPath() { return AppContext::appDir() + QStringLiteral("Config.db"); }

    // Leaves the program through the report window's "&Salir", the menu's "Salir" or the close box.
    static void Leave(TFrmFidelosMain &main, const QString &way)
    {
        // The strings are those of the data rows: "close" closes the window, "Salir1" is an action
        // found under the main window, and any other value is taken as the object name of an
        // action in the report window. It must name an existing action, since the result of
        // findChild is used directly.
        if (way == QStringLiteral("close"))
            main.close();
        else if (way == QStringLiteral("Salir1"))
            main.findChild<QAction *>(way)->trigger();
        else
            main.reportWindow()->findChild<QAction *>(way)->trigger();
    }

    // The delivered Config.db with two Estaciones.
    static void InstalaConfig()
    {
        // QFile::copy refuses to overwrite, so an existing file has to go first.
        QFile::remove(ConfigPath());
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Config.db"), ConfigPath()));
        // QFile::copy carries the source's permissions over. Without this, a delivered file that
        // is read-only would give a read-only copy and the INSERTs below would fail.
        QFile::setPermissions(ConfigPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        NvkConnection config;
        config.setProtocol(QStringLiteral("sqlite-3"));
        config.setDatabase(ConfigPath());
        config.connect();
        // Station 7 has both folders and station 3 has neither, so a test can tell a value written
        // to 7 from one that also reached 3. In the combo box, sorted by name, 'Estéreo Azul' (3)
        // is index 0 and 'Radio Uno' (7) is index 1.
        EjecutaSQL(&config, QStringLiteral("INSERT INTO Estaciones (ID, Nombre, CabinaIP, RutaGrabex, RutaGuardar) "
                                           "VALUES (7, 'Radio Uno', 'cabina1', '/grabex/uno/', '/fidelos/uno/')"));
        EjecutaSQL(&config, QStringLiteral(
                                "INSERT INTO Estaciones (ID, Nombre, CabinaIP) VALUES (3, 'Estéreo Azul', 'cabina2')"));
    }

private Q_SLOTS:
    void initTestCase() { prompts_ = TestPrompts::install(); }

    void init()
    {
        // Must come before InstalaConfig(), which asks AppContext for the folder to copy into.
        appDir_ = TestEnvironment::useTemporaryAppDir();
        prompts_->clear();
        InstalaConfig();
    }

    void startUp()
    {
        TFrmFidelosMain main;
        // Checked right after construction: a normal start shows no message at all, not even about
        // the INI file that does not exist yet.
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(main.windowTitle(), QStringLiteral("Fidelos de transmisión v1.0.0.1"));
        QVERIFY(DefaultConnection() != nullptr);
        QCOMPARE(DefaultConnection()->database(), ConfigPath());
        TfrmFidelos *report = main.reportWindow();
        QVERIFY(report);
        QCOMPARE(report->Segundos(), 40);  // no INI file
        auto *estaciones = report->findChild<QComboBox *>(QStringLiteral("cbEstaciones"));
        QCOMPARE(estaciones->count(), 2);
        QCOMPARE(estaciones->itemText(0), QStringLiteral("Estéreo Azul"));  // ordered by name
        QCOMPARE(estaciones->currentIndex(), -1);                           // none chosen at start
    }

    // The report window in the shell, as the user meets it: every button and action with an Alt key of its
    // own.
    void everyButtonHasItsOwnAltKey()
    {
        TFrmFidelosMain main;
        const QStringList faults = ShortcutCheck::Faults(&main);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The Config.db the shell opens is where an Estación's settings are read and its clip folder stored.
    void settingsReadAndStoredInTheOpenedConfigDb()
    {
        TFrmFidelosMain main;
        // Queries the database again at each call, so every comparison below sees what is stored
        // at that moment and not an earlier copy.
        const auto ajustes = [](int id) { return ConfigEstaciones::LeeAjustes(DefaultConnection(), id); };
        QCOMPARE(ajustes(7).rutaGrabex, QStringLiteral("/grabex/uno/"));
        QCOMPARE(ajustes(7).cabinaIP, QStringLiteral("cabina1"));
        QCOMPARE(ajustes(7).rutaGuardar, QStringLiteral("/fidelos/uno/"));
        const QString odd = QStringLiteral("/clips/O'Hara \\\\server\\share\\ \"x\" ñ/");
        ConfigEstaciones::GuardaRutaGuardar(DefaultConnection(), 7, odd);
        QCOMPARE(ajustes(7).rutaGuardar, odd);
        // The write for station 7 must leave the other row alone. QString compares null and empty
        // as equal, so either passes here.
        QCOMPARE(ajustes(3).rutaGuardar, QString());
        EjecutaSQL(DefaultConnection(),
                   QStringLiteral("UPDATE Estaciones SET RutaAudios = '/audios/uno/' WHERE ID = 7"));
        QCOMPARE(ajustes(7).rutaAudios, QStringLiteral("/audios/uno/"));
        QCOMPARE(ajustes(3).rutaAudios, QString());

        EjecutaSQL(DefaultConnection(), QStringLiteral("DELETE FROM Estaciones WHERE ID = 7"));
        // An ID without a row is no error: LeeAjustes answers with id -1 and empty texts, which is
        // how a caller can tell a deleted station.
        QCOMPARE(ajustes(7).id, -1);
        QCOMPARE(ajustes(7).rutaGrabex, QString());
        QCOMPARE(ajustes(7).cabinaIP, QString());
    }

    // A Config.db from before the spot folder, the legal identity and the spot library existed gets the
    // columns and the table at start, as the delivered Config.db has them, its rows kept.
    void olderConfigDbGetsTheNewColumnsAndLibrary()
    {
        // The copy made by init() already has an Estaciones table, so the CREATE TABLE below needs
        // a new file.
        QFile::remove(ConfigPath());
        {
            NvkConnection config;
            config.setProtocol(QStringLiteral("sqlite-3"));
            config.setDatabase(ConfigPath());
            config.connect();
            // The old layout: no RutaAudios, none of the legal identity columns, and no
            // BibliotecaSpots table. The shell has to add them while keeping the row for station
            // 5.
            EjecutaSQL(&config,
                       QStringLiteral("CREATE TABLE Estaciones (ID INTEGER PRIMARY KEY, Nombre VARCHAR(50), "
                                      "CabinaIP VARCHAR(50), RutaGrabex VARCHAR(200), RutaGuardar VARCHAR(200), "
                                      "Extra TEXT, Borrado INTEGER DEFAULT 0, TS DATETIME)"));
            EjecutaSQL(&config, QStringLiteral("INSERT INTO Estaciones (ID, Nombre, CabinaIP, RutaGrabex) "
                                               "VALUES (5, 'Radio Vieja', 'cabina5', '/grabex/vieja/')"));
        }
        TFrmFidelosMain main;
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(ConfigEstaciones::LeeAjustes(DefaultConnection(), 5).rutaAudios, QString());
        QCOMPARE(ConfigEstaciones::LeeAjustes(DefaultConnection(), 5).rutaGrabex, QStringLiteral("/grabex/vieja/"));
        // An UPDATE naming a missing column fails in SQLite, so reading this value back shows that
        // the column really exists and that the empty text above was not just a default for a
        // missing field.
        EjecutaSQL(DefaultConnection(),
                   QStringLiteral("UPDATE Estaciones SET RutaAudios = '/audios/vieja/' WHERE ID = 5"));
        QCOMPARE(ConfigEstaciones::LeeAjustes(DefaultConnection(), 5).rutaAudios, QStringLiteral("/audios/vieja/"));
        for (const QString &columna : ConfigEstaciones::ColumnasAgregadas())
            QVERIFY2(ConfigEstaciones::TieneCampo(DefaultConnection(), columna), qPrintable(columna));
        EjecutaSQL(DefaultConnection(),
                   QStringLiteral("UPDATE Estaciones SET NombreLegal = 'Radio Vieja, S.A.', Siglas = 'XEVJ-AM', "
                                  "Frecuencia = '1010 kHz AM', Domicilio = 'Calle 5', ZonaHoraria = "
                                  "'America/Merida' WHERE ID = 5"));
        const ConfigEstaciones::AjustesEstacion vieja = ConfigEstaciones::LeeAjustes(DefaultConnection(), 5);
        QCOMPARE(
            (QStringList{vieja.nombreLegal, vieja.siglas, vieja.frecuencia, vieja.domicilio, vieja.zonaHoraria}),
            (QStringList{QStringLiteral("Radio Vieja, S.A."), QStringLiteral("XEVJ-AM"), QStringLiteral("1010 kHz AM"),
                         QStringLiteral("Calle 5"), QStringLiteral("America/Merida")}));

        // A second connection, to the delivered file itself, serves as the model for the upgraded
        // table. It is only read.
        NvkConnection entregada;
        entregada.setProtocol(QStringLiteral("sqlite-3"));
        entregada.setDatabase(QCoreApplication::applicationDirPath() + QStringLiteral("/Config.db"));
        entregada.connect();
        // Gives one text per column, made of name, type, notnull, default and primary key
        // position. A column ID INTEGER PRIMARY KEY without a default would read "ID INTEGER 0
        // 1", with two spaces around the empty default. The order of the columns counts in the
        // comparison as well.
        const auto columnas = [](NvkConnection *db) {
            QStringList lista;
            const auto query = AbreQry(db, QStringLiteral("PRAGMA table_info(BibliotecaSpots)"));
            for (query->first(); !query->eof(); query->next())
                lista << QStringList{query->value(QStringLiteral("name")).toString(),
                                     query->value(QStringLiteral("type")).toString(),
                                     query->value(QStringLiteral("notnull")).toString(),
                                     query->value(QStringLiteral("dflt_value")).toString(),
                                     query->value(QStringLiteral("pk")).toString()}
                             .join(QLatin1Char(' '));
            return lista;
        };
        QVERIFY(columnas(&entregada).size() > 5);
        QCOMPARE(columnas(DefaultConnection()), columnas(&entregada));
    }

    void choosingAnEstacionShowsItsFolder()
    {
        TFrmFidelosMain main;
        auto *estaciones = main.reportWindow()->findChild<QComboBox *>(QStringLiteral("cbEstaciones"));
        // The index is a position in the name order, not an ID: 1 is 'Radio Uno', whose ID is 7.
        // Changing it from code emits the combo box's signal, just as a user's choice does.
        estaciones->setCurrentIndex(1);
        QCOMPARE(main.reportWindow()->EstacionActual(), 7);
        QCOMPARE(main.reportWindow()->findChild<QLabel *>(QStringLiteral("edRutaGrabex"))->text(),
                 QStringLiteral("/grabex/uno/"));
    }

    // Whichever way the program is left, the margin in use is stored.
    void marginSecondsSavedWhicheverWayTheProgramIsLeft_data()
    {
        // Each value is passed to Leave() as it is, so a new row needs either an action's object
        // name or "close".
        QTest::addColumn<QString>("way");
        QTest::newRow("report's Salir") << "actSalir";
        QTest::newRow("menu Salir") << "Salir1";
        QTest::newRow("window's close box") << "close";
    }
    void marginSecondsSavedWhicheverWayTheProgramIsLeft()
    {
        QFETCH(QString, way);
        {
            TFrmFidelosMain main;
            main.show();
            // 25 differs from the 40 used without an INI file, so finding it later proves that it
            // was stored.
            main.reportWindow()->findChild<QSpinBox *>(QStringLiteral("edSegundos"))->setValue(25);
            Leave(main, way);
            QVERIFY(!main.isVisible());
        }
        // Read after the block has destroyed the first window. The fallback of -1 sets a key that
        // was never written apart from any real margin.
        QCOMPARE(IniFile(AppContext::iniPath()).readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), -1),
                 25);
        // A second start completes the round trip: the stored 25 reaches the new report window
        // without a message.
        TFrmFidelosMain again;
        QCOMPARE(again.reportWindow()->Segundos(), 25);
        QCOMPARE(prompts_->texts(), QStringList());
    }

    // A margin that cannot be stored keeps the window until the user chooses to leave without it.
    void unstoredMarginKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("report's Salir") << "actSalir";
        QTest::newRow("menu Salir") << "Salir1";
    }
    void unstoredMarginKeepsTheWindow()
    {
        QFETCH(QString, way);
        // 30 is neither the 40 used without a file nor the 25 entered below, so each value seen in
        // this test has one possible source.
        const QByteArray original = "[CONFIG]\r\nSegundos=30\r\n";
        QFile file(AppContext::iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        // The folder loses write permission as well, because a read-only file in a writable folder
        // can still be replaced by renaming another over it. The execute permission stays, since
        // without it nothing inside the folder could be opened.
        QVERIFY(QFile::setPermissions(AppContext::appDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        TFrmFidelosMain main;
        main.show();
        QCOMPARE(main.reportWindow()->Segundos(), 30);
        main.reportWindow()->findChild<QSpinBox *>(QStringLiteral("edSegundos"))->setValue(25);
        {
            // The superuser's writes ignore permission bits, so both attempts to leave are made
            // while this object exists.
            const WithoutPermissionOverride asOrdinaryUser;
            // The answer has to be set before Leave(), which shows the question and needs the
            // reply before it returns.
            prompts_->answer(Prompts::mrNo);
            Leave(main, way);
            QVERIFY(main.isVisible());
            QVERIFY(main.reportWindow()->isVisible());
            // One message in all: the start was silent even with a read-only INI file, and leaving
            // asked once.
            QCOMPARE(prompts_->shown.size(), 1);
            QCOMPARE(prompts_->shown.at(0).buttons, Prompts::Yes | Prompts::No);
            QVERIFY2(prompts_->shown.at(0).text.contains(AppContext::iniPath()),
                     qPrintable(prompts_->shown.at(0).text));

            // The same way out, now with consent to lose the margin: the window closes although
            // nothing was stored.
            prompts_->answer(Prompts::mrYes);
            Leave(main, way);
            QVERIFY(!main.isVisible());
        }
        // Write permission on the folder is needed again to delete its files when the temporary
        // folder is removed.
        QVERIFY(QFile::setPermissions(AppContext::appDir(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, line ends included: the file was written and is read without
        // text mode, so \r\n is not translated.
        QCOMPARE(file.readAll(), original);
    }

    // A settings file that cannot be read is told at start; the report window starts with 40 seconds.
    void unreadableIniIsReportedAtStart()
    {
        // A folder can never be opened as a file, so reading fails whatever rights the user
        // running the test has.
        QVERIFY(QDir().mkpath(AppContext::iniPath()));  // a folder where the file should be
        TFrmFidelosMain main;
        QVERIFY(main.reportWindow());
        QCOMPARE(main.reportWindow()->Segundos(), 40);
        // The fault is told as an error but does not stop the start: the report window exists,
        // unlike after a faulty Config.db.
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown.at(0).icon, int(Prompts::Icon::Error));
        QVERIFY2(prompts_->shown.at(0).text.contains(AppContext::iniPath()), qPrintable(prompts_->shown.at(0).text));
        QVERIFY(QDir(AppContext::iniPath()).removeRecursively());
    }

    void unreadableSegundosReadsForty()
    {
        QFile file(AppContext::iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Control bytes come before the section and bytes that are invalid in UTF-8 after it,
        // while the value is a word instead of digits. The expected 40 is the same margin as with
        // no file, not a reading of the word.
        file.write("\x01\x02garbage\n[CONFIG]\nSegundos=cuarenta\n\xff\xfe");
        file.close();
        TFrmFidelosMain main;
        QCOMPARE(main.reportWindow()->Segundos(), 40);
    }

    // Installed, the program keeps its files in the user's folders: a first start finds an empty Config.db
    // there, the margin is stored there, and nothing is written below the installation.
    void installedProgramUsesTheUsersFolders()
    {
        TestInstallation installation;
        // From here on the paths are the installation's and no longer those of the folder made by
        // init().
        installation.useInThisProcess();
        // The INI file takes its name from this: "fidelos" gives fidelos.ini, the file read at the
        // end. It must be set before the shell starts.
        AppContext::setExeBaseName(QStringLiteral("fidelos"));
        {
            TFrmFidelosMain main;
            main.show();
            QCOMPARE(prompts_->texts(), QStringList());
            QCOMPARE(DefaultConnection()->database(), installation.userConfigDir() + QStringLiteral("Config.db"));
            // The Config.db filled by init() has two stations, so a count of 0 also shows that the
            // shell did not open that one.
            QCOMPARE(main.reportWindow()->findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->count(), 0);
            main.reportWindow()->findChild<QSpinBox *>(QStringLiteral("edSegundos"))->setValue(25);
            Leave(main, QStringLiteral("actSalir"));
        }
        QCOMPARE(IniFile(installation.userConfigDir() + QStringLiteral("fidelos.ini"))
                     .readInteger(QStringLiteral("CONFIG"), QStringLiteral("Segundos"), -1),
                 25);
        QVERIFY(QDir(installation.binDir()).isEmpty());
        // The name is kept for the whole process and would otherwise carry over into the tests
        // that follow.
        AppContext::setExeBaseName(QString());
    }

    void missingConfigDbIsReportedAndNotCreated()
    {
        QFile::remove(ConfigPath());
        TFrmFidelosMain main;
        QCOMPARE(main.reportWindow(), nullptr);
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown.at(0).icon, int(Prompts::Icon::Error));
        QVERIFY(prompts_->shown.at(0).text.contains(ConfigPath()));
        // SQLite by default creates a missing file when it opens it, so this guards against a
        // start that leaves an empty Config.db behind and hides the real problem from the next
        // one.
        QVERIFY(!QFile::exists(ConfigPath()));
    }

    // The message names the file and tells in Spanish what is wrong; the engine's text follows.
    void damagedConfigDbIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("engine");
        // 38 bytes repeated 200 times make 7600, well beyond SQLite's 100-byte header, so the file
        // is refused for its content and not for being too short.
        QTest::newRow("not a database") << QByteArray("this is not an SQLite file, just text\n").repeated(200)
                                        << "no es una base de datos válida"
                                        << "file is not a database";
        // SQLite accepts a file of zero bytes as a valid empty database. Opening it succeeds, and
        // the fault shows only when Estaciones is queried.
        QTest::newRow("no Estaciones table") << QByteArray() << "le falta la tabla Estaciones"
                                             << "no such table";
    }

    void damagedConfigDbIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        QFETCH(QString, engine);
        QFile file(ConfigPath());
        // Truncate drops the good database copied by init(), leaving exactly the row's content.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        TFrmFidelosMain main;
        QCOMPARE(main.reportWindow(), nullptr);
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown.at(0).icon, int(Prompts::Icon::Error));
        const QString text = prompts_->shown.at(0).text;
        QVERIFY2(text.contains(ConfigPath()) && text.contains(told), qPrintable(text));
        // Checks presence and order together: indexOf gives -1 for a missing text, which can't
        // exceed the position of the Spanish text already found above.
        QVERIFY2(text.indexOf(engine) > text.indexOf(told), qPrintable(text));
        // The user's file is left as it was.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // For the empty row this also shows that the start did not create tables in a file it then
        // rejected.
        QCOMPARE(file.readAll(), content);
    }

    // The menu bar offers the report window's reconciliation with an order, its archive of recordings, the
    // spot library and the advertiser's package: Alt+R, Alt+B, Ctrl+B and Alt+Q, keys of their own there.
    void menuBarOffersTheReportWindowsOtherWork()
    {
        TFrmFidelosMain main;
        QStringList textos;
        for (const QAction *accion : main.menuBar()->actions())
            textos << accion->text();
        // Compares the whole list, so an added, missing or reordered entry fails. The ampersands
        // are part of the texts and mark the Alt keys.
        QCOMPARE(textos,
                 (QStringList{QStringLiteral("Salir"), QStringLiteral("Concilia&r con pauta…"),
                              QStringLiteral("Archivo de gra&baciones…"), QStringLiteral("Biblioteca de spots…"),
                              QStringLiteral("Pa&quete para el anunciante…")}));
        // Compares pointers: the menu bar holds the report window's own actions, so enabling,
        // disabling or triggering one is the same in both places.
        QCOMPARE(main.menuBar()->actions().at(1), main.reportWindow()->actConciliar());
        QCOMPARE(main.menuBar()->actions().at(2), main.reportWindow()->actArchivo());
        QCOMPARE(main.menuBar()->actions().at(3), main.reportWindow()->actBiblioteca());
        QCOMPARE(main.menuBar()->actions().last(), main.reportWindow()->actPaqueteAnunciante());
    }

    // The report window shows every control whole, none over another, at its smallest and on a full HD
    // screen.
    void reportWindowWholeAtItsSizes_data()
    {
        QTest::addColumn<QSize>("size");
        // An empty size stands for the window's own minimum, which can be worked out only once the
        // window exists.
        QTest::newRow("smallest") << QSize();
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void reportWindowWholeAtItsSizes()
    {
        QFETCH(QSize, size);
        TFrmFidelosMain main;
        // With a station chosen, its folder is on display too, so the layout is checked with real
        // text in place.
        main.reportWindow()->findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(1);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        if (size.isEmpty()) {
            QVERIFY2(main.minimumSizeHint().width() <= 720 + 2,
                     qPrintable(QString::number(main.minimumSizeHint().width())));
            // Takes the larger value in each direction: a hint of 700x500 and a set minimum of
            // 720x400 would give 720x500.
            size = main.minimumSizeHint().expandedTo(main.minimumSize());
        }
        main.resize(size);
        // The window system may apply a resize later, so this keeps checking until the size
        // matches; measuring earlier could judge the old layout.
        QTRY_COMPARE(main.size(), size);
        const QStringList faults = LayoutCheck::Faults(&main);
        // Pictures are saved only when the variable names a folder, which must already exist, as
        // saving does not create it. This comes before the final check so that a faulty layout is
        // pictured too.
        if (const QString shots = qEnvironmentVariable("FIDELOS_SCREENSHOTS"); !shots.isEmpty())
            main.grab().save(shots + QStringLiteral("/reporte-%1x%2.png").arg(size.width()).arg(size.height()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Another program holding Config.db locked.
    void lockedConfigDbIsReported()
    {
        {
            // A connection with a name of its own leaves Qt's default connection alone and acts
            // towards SQLite as a separate user of the file.
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(ConfigPath());
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            // With SQLite's usual rollback journal, an exclusive transaction keeps other
            // connections even from reading, so the shell fails at its first query.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            TFrmFidelosMain main;
            QCOMPARE(main.reportWindow(), nullptr);
            QCOMPARE(prompts_->shown.size(), 1);
            const QString text = prompts_->shown.at(0).text;
            QVERIFY2(text.contains(ConfigPath()) && text.contains(QStringLiteral("está bloqueada")), qPrintable(text));
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        // Qt requires that no QSqlDatabase or QSqlQuery still uses a connection when it is
        // removed; the inner block exists to end both first.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
};

// Supplies main() with the application object that widgets need before they can be created, then
// runs the test slots in the order they are declared.
QTEST_MAIN(TestFidelosMainFrm)
#include "test_FidelosMainFrm.moc"
