// fidelos-cli as a user runs it: the report command against the report window on the same log tables of
// the private MariaDB server (the same rows, in the same order), its two output formats, and the bad
// arguments and configurations that must stop every command with exit status 2 and a clear message.

#include "CliFixture.h"
#include "common/ModalWindows.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "reports/LogFixture.h"

#include "cli/FormatoReporte.h"
#include "constancia/Csv.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"
#include "reports/ConstanciaFrm.h"
#include "reports/FidelosFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QtTest>
#include <csignal>

// Checks the report command by building the same report twice, once in a TfrmFidelos driven from
// code and once by running the program, then comparing the two as lines of text. initTestCase
// fills the log tables and the configuration folder that the other tests read, so counts, IDs and
// lengths expected further down depend on its rows. Argument lists are built with an empty
// configuration folder, which ConCarpeta fills in just before a run. Table-driven tests take their
// cases from the matching _data method. The bad-argument cases work in a folder of their own and
// then set the shared one up again.
class TestComandoReporte : public QObject {
    Q_OBJECT

private:
    // Configuration folder shared by the tests: ConCarpeta passes it to the program, and config_
    // opens its Config.db for the window.
    QTemporaryDir carpeta_;
    // Kept from initTestCase because later tests need the host, both to write configurations and
    // to complete expected messages.
    TestEnvironment::MySqlServer server_;
    // The tests' own session on the log server. It creates and drops the tables, and in the Ctrl+C
    // test it holds the lock that blocks the program's session.
    std::unique_ptr<NvkConnection> mysql_;

    // Declared before estaciones_, so it is destroyed after the query that was opened on it.
    std::unique_ptr<NvkConnection> config_;
    std::unique_ptr<TNVKZQuery> estaciones_;
    TestPrompts *prompts_ = nullptr;

    // The report window after "&Mostrar" with these choices.
    std::unique_ptr<TfrmFidelos> Ventana(const QDate &desde, const QDate &hasta, const QString &clave,
                                         const QString &tipos)
    {
        // The window receives plain pointers to the configuration connection and the station
        // query. The test object keeps ownership, so both must outlive the window.
        auto frm = std::make_unique<TfrmFidelos>(nullptr, config_.get(), estaciones_.get(), 40);
        // The folder is prepared with Radio Prueba, the same name ArgumentosReporte passes, so the
        // first entry makes both sides report on one station.
        frm->findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(0);
        frm->findChild<QDateEdit *>(QStringLiteral("Fecha1"))->setDate(desde);
        frm->findChild<QDateEdit *>(QStringLiteral("Fecha2"))->setDate(hasta);
        frm->findChild<QLineEdit *>(QStringLiteral("edClave"))->setText(clave);
        // The kinds arrive as the command line takes them, for instance "c,o", and each box looks
        // for its own letter. This works in any order ("o,c,l") because each kind is a single,
        // distinct letter.
        frm->findChild<QCheckBox *>(QStringLiteral("chkComerciales"))->setChecked(tipos.contains(QLatin1Char('c')));
        frm->findChild<QCheckBox *>(QStringLiteral("chkOtrosAudios"))->setChecked(tipos.contains(QLatin1Char('o')));
        frm->findChild<QCheckBox *>(QStringLiteral("chkLocuciones"))->setChecked(tipos.contains(QLatin1Char('l')));
        // Calls the handler directly, so the window need not be shown and its rows are read as
        // soon as it returns.
        frm->actMostrarExecute();
        return frm;
    }

    // The rows the report window lists for the same choices, as the command line writes them.
    QStringList FilasDeLaVentana(const QDate &desde, const QDate &hasta, const QString &clave, const QString &tipos)
    {
        // Keeps the window alive for the whole loop, since the rows are read from a table reached
        // through it.
        const auto frm = Ventana(desde, hasta, clave, tipos);
        QStringList filas;
        for (int fila = 0; fila < frm->memReporte()->recordCount(); ++fila)
            filas << FormatoReporte::Jsonl(*frm->memReporte(), fila).trimmed();
        // The text comes from FormatoReporte, so comparing it with the program's output proves
        // which rows are listed and in what order. The exact format is pinned separately, by
        // literal lines in jsonlRowsCarryTheLogsValues.
        return filas;
    }

    // Returns an empty array when the file can't be opened. Two missing files would therefore
    // compare as equal, so a caller also has to check something about the content.
    static QByteArray Contenido(const QString &ruta)
    {
        QFile archivo(ruta);
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    }

    // Leaves the value of --config empty, because a static method can't know the folder;
    // ConCarpeta puts it in. An empty key adds no --clave at all, which is how the report of all
    // keys is requested.
    static QStringList ArgumentosReporte(const QDate &desde, const QDate &hasta, const QString &clave,
                                         const QString &tipos)
    {
        QStringList argumentos{QStringLiteral("report"),
                               QStringLiteral("--config"),
                               QString(),
                               QStringLiteral("--estacion"),
                               QStringLiteral("Radio Prueba"),
                               QStringLiteral("--desde"),
                               desde.toString(Qt::ISODate),
                               QStringLiteral("--hasta"),
                               hasta.toString(Qt::ISODate),
                               QStringLiteral("--tipos"),
                               tipos};
        if (!clave.isEmpty())
            argumentos << QStringLiteral("--clave") << clave;
        return argumentos;
    }

    // Fills in the shared folder only where the value after --config is empty, so a list that
    // already names a folder keeps it. Works on its own copy of the list.
    QStringList ConCarpeta(QStringList argumentos) const
    {
        const int i = int(argumentos.indexOf(QStringLiteral("--config")));
        if (i >= 0 && argumentos.value(i + 1).isEmpty())
            argumentos[i + 1] = carpeta_.path();
        return argumentos;
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MYSQL(server);
        // The variable the macro provides is local to this method, so it is copied for the later
        // tests.
        server_ = server;
        prompts_ = TestPrompts::install();
        CliFixture::PreparaCarpeta(carpeta_.path(), QStringLiteral("Radio Prueba"), server_.host);
        config_ = std::make_unique<NvkConnection>();
        config_->setProtocol(QStringLiteral("sqlite-3"));
        config_->setDatabase(carpeta_.filePath(QStringLiteral("Config.db")));
        config_->connect();
        // The query stays open in a member because each report window built by Ventana is given
        // it.
        estaciones_ = AbreQry(config_.get(), QStringLiteral("SELECT ID, Nombre FROM Estaciones"));

        mysql_ = NuevaConeccion(server_.host, QStringLiteral("MySQL"), server_.user, server_.password);
        QVERIFY(mysql_);
        // Clears the log databases before creating tables, so rows left by an interrupted run
        // can't change the expected counts and IDs.
        LogFixture::DropLogDatabases(*mysql_);
        // February must exist even for the case where nothing aired: an empty day in an existing
        // table gives 0 rows and success, while a month with no table is an error. That error is
        // tested with May 2012, so no table may be created for it here.
        for (int month : {1, 2})
            LogFixture::CreateLogTable(*mysql_, 2012, month);
        // Builds a row with the fields the tests vary. A null end becomes an empty QVariant, and
        // the title is derived from the key, so "CM-1" gives "Título CM-1" in the expected lines.
        auto row = [](const char *fecha, const char *fin, int tipoAudio, const char *clave) {
            LogFixture::Row r;
            r.fecha = QString::fromLatin1(fecha);
            r.fechaFin = fin ? QVariant(QString::fromLatin1(fin)) : QVariant();
            r.tipoAudio = tipoAudio;
            r.clave = QString::fromUtf8(clave);
            r.titulo = QStringLiteral("Título ") + r.clave;
            return r;
        };
        using LogFixture::Insert;
        // The expected lines name IDs 1, 4 and 5 for the first, fourth and fifth rows inserted.
        // Inserting a January row before or between these would shift them.
        Insert(*mysql_, row("2012-01-15 10:00:00", "2012-01-15 10:00:30", 2, "CM-1"));
        Insert(*mysql_, row("2012-01-15 10:00:35", "2012-01-15 10:03:35", 1, "M-1"));   // a gap of 5 s before
        Insert(*mysql_, row("2012-01-15 10:03:30", "2012-01-15 10:04:00", 2, "CM-2"));  // starts before M-1 ends
        LogFixture::Row sinFin = row("2012-01-15 11:00:00", nullptr, 2, "CM-1");
        // With no end to subtract from, the report has to use this stored length. The fraction
        // shows that it isn't rounded to whole seconds: 30.4 is expected back as 30.400.
        sinFin.duracion = 30.4;
        Insert(*mysql_, sinFin);
        LogFixture::Row comillas = row("2012-01-15 12:00:00", "2012-01-15 12:00:20", 7, "TX,1");
        // Quotes, a comma and a non-ASCII letter in one title, and a comma in the key, exercise
        // JSON escaping, CSV quoting and UTF-8 output together.
        comillas.titulo = QStringLiteral("Promoción \"Año, nuevo\"");
        Insert(*mysql_, comillas);
        LogFixture::Row sinTipo = row("2012-01-15 13:00:00", "2012-01-15 13:00:10", 2, "CM-9");
        // A row whose audio type is missing, as opposed to one with a type of its own.
        sinTipo.tipoAudio = QVariant();
        Insert(*mysql_, sinTipo);
        Insert(*mysql_, row("2012-01-16 00:00:00", "2012-01-16 00:00:30", 2, "CM-1"));  // midnight after
        // Begins in January's table and ends in February, so a report over both days has to join
        // two tables and carry the end past midnight.
        Insert(*mysql_, row("2012-01-31 23:59:50", "2012-02-01 00:00:20", 2, "CM-1"));
        Insert(*mysql_, row("2012-02-01 08:00:00", "2012-02-01 08:03:00", 4, "VT-1"));
    }

    void cleanupTestCase()
    {
        // Qt Test calls this even when initTestCase stopped early, and then there may be no
        // connection.
        if (mysql_)
            LogFixture::DropLogDatabases(*mysql_);
    }

    // The last column is the number of rows expected. It is written out by hand so that the window
    // and the program can't both be wrong in the same way unnoticed.
    void reportListsTheWindowsRows_data()
    {
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("tipos");
        QTest::addColumn<int>("filas");
        QTest::newRow("commercials of one day") << QDate(2012, 1, 15) << QDate(2012, 1, 15) << ""
                                                << "c" << 5;
        // The four rows with key CM-1 start on the 15th at 10:00:00 and 11:00:00, on the 16th at
        // 00:00:00 and on the 31st at 23:59:50.
        QTest::newRow("default kinds, one key") << QDate(2012, 1, 15) << QDate(2012, 1, 31) << "CM-1"
                                                << "c,o" << 4;
        // The 12 rows are the 6 gaps of the next case plus 6 logged audios, one more than the 5
        // commercials of the first case.
        QTest::newRow("every kind with gaps") << QDate(2012, 1, 15) << QDate(2012, 1, 15) << ""
                                              << "c,o,l" << 12;
        QTest::newRow("gaps only") << QDate(2012, 1, 15) << QDate(2012, 1, 15) << ""
                                   << "l" << 6;
        // Two audios and two gaps: from midnight to 23:59:50 on the 31st, and from 00:00:20 to
        // 08:00:00 on the 1st. No gap is listed after the last audio. The kinds are given in
        // another order on purpose of matching by letter, not by position.
        QTest::newRow("across the month") << QDate(2012, 1, 31) << QDate(2012, 2, 1) << ""
                                          << "o,c,l" << 4;
        QTest::newRow("nothing aired") << QDate(2012, 2, 10) << QDate(2012, 2, 10) << ""
                                       << "c,o" << 0;
    }

    // Lists the same choices in the window and through the program, and requires identical lines
    // in identical order.
    void reportListsTheWindowsRows()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QString, clave);
        QFETCH(QString, tipos);
        QFETCH(int, filas);
        const QStringList ventana = FilasDeLaVentana(desde, hasta, clave, tipos);
        const CliFixture::Salida salida =
            CliFixture::Ejecuta(ConCarpeta(ArgumentosReporte(desde, hasta, clave, tipos)));
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        // Dropping empty parts removes the piece after the final line break, and makes an empty
        // output an empty list rather than a list with one empty string.
        const QStringList cli = salida.stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(cli, ventana);
        // Needed besides the comparison above, which two empty lists would also pass.
        QCOMPARE(cli.size(), filas);
    }

    // A server that keeps the report waiting (here a table locked by another session): Ctrl+C ends the
    // wait, the statement is killed on the server, and the command ends as interrupted.
    void ctrlCEndsAWaitOnTheServer()
    {
        // A write lock makes other sessions wait to read the table, so the program's query hangs
        // for as long as this session holds it.
        EjecutaSQL(mysql_.get(), QStringLiteral("LOCK TABLES REPORTES_ONDARA_2012.R01 WRITE"));
        // A failed check returns from the method at once, so the unlock is tied to leaving the
        // scope. Otherwise the shared session would keep the lock and block the tests that follow.
        const auto desbloquea = qScopeGuard([this] { EjecutaSQL(mysql_.get(), QStringLiteral("UNLOCK TABLES")); });
        QProcess proceso;
        proceso.setProgram(CliFixture::Programa());
        proceso.setArguments(ConCarpeta(ArgumentosReporte(QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), "c")));
        proceso.start();
        QVERIFY(proceso.waitForStarted());
        QByteArray errores;
        QElapsedTimer espera;
        // Bounds the wait below, so a program that never shows its progress fails the test after
        // 60 s instead of hanging it.
        espera.start();
        // Once the wait shows how long it has lasted.
        const QRegularExpression esperando(QStringLiteral("\\([1-9]\\d* s\\)"));
        // The pattern needs a first digit from 1 to 9, so "(0 s)" doesn't match and "(1 s)" or
        // "(12 s)" does: the query has then been waiting for at least a second. The loop also
        // stops if the program ends early or time runs out, and the check after it tells these
        // apart.
        while (!QString::fromUtf8(errores).contains(esperando) && proceso.state() == QProcess::Running
               && espera.elapsed() < 60000) {
            // This waits on standard output, the default read channel, so the 20 ms limit sets the
            // pace at which standard error is polled. The pieces are accumulated because a message
            // may arrive split over two reads.
            proceso.waitForReadyRead(20);
            errores += proceso.readAllStandardError();
        }
        QVERIFY2(QString::fromUtf8(errores).contains(esperando), errores.constData());
        QCOMPARE(::kill(pid_t(proceso.processId()), SIGINT), 0);
        QVERIFY(proceso.waitForFinished(60000));
        errores += proceso.readAllStandardError();
        // 130 is 128 + 2, the number of SIGINT, following the shell convention for an interrupted
        // command. The program has to return it by itself after handling the signal.
        QCOMPARE(proceso.exitCode(), 130);
        // The table is still locked here, so a statement that had not been killed would still be
        // waiting in the list. Excluding this connection matters because the text of this query
        // contains the name it searches for.
        QCOMPARE(AbreQry(mysql_.get(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                                      "INFO LIKE '%REPORTES_ONDARA_2012%' AND ID <> CONNECTION_ID()"))
                     ->value(0, 0)
                     .toInt(),
                 0);
    }

    // Pins complete lines, with the order of the fields, the escaping and the three decimals.
    // Ordinary lengths are end minus start: 10:00:30 less 10:00:00 gives 30.000. The opening gap
    // runs from 00:00:00 to 10:00:00, which is 10 × 3600 = 36000 seconds.
    void jsonlRowsCarryTheLogsValues()
    {
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            ConCarpeta(ArgumentosReporte(QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), QStringLiteral("c,o,l"))));
        QCOMPARE(salida.codigo, 0);
        const QStringList lineas = salida.stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lineas.contains(QStringLiteral(
            "{\"Fecha\":\"2012-01-15T10:00:00\",\"ID\":1,\"TipoAudio\":2,\"Clave\":\"CM-1\",\"Titulo\":\"Título CM-1\","
            "\"Descripcion\":\"Intérprete\",\"Fuente\":\"AUTOMATICO\",\"DurAire\":30.000}")));
        // No end: the stored length, with its fraction; every length with three decimals.
        QVERIFY(lineas.contains(QStringLiteral(
            "{\"Fecha\":\"2012-01-15T11:00:00\",\"ID\":4,\"TipoAudio\":2,\"Clave\":\"CM-1\",\"Titulo\":\"Título CM-1\","
            "\"Descripcion\":\"Intérprete\",\"Fuente\":\"AUTOMATICO\",\"DurAire\":30.400}")));
        // The quotes in the title are escaped with a backslash, while the comma in the key needs
        // nothing in JSON.
        QVERIFY(lineas.contains(QStringLiteral(
            "{\"Fecha\":\"2012-01-15T12:00:00\",\"ID\":5,\"TipoAudio\":7,\"Clave\":\"TX,1\",\"Titulo\":\"Promoción "
            "\\\"Año, nuevo\\\"\",\"Descripcion\":\"Intérprete\",\"Fuente\":\"AUTOMATICO\",\"DurAire\":20.000}")));
        // The gap from midnight to the first audio, and the overlap of CM-2 with M-1: a negative length.
        QCOMPARE(lineas.first(),
                 QStringLiteral("{\"Fecha\":\"2012-01-15T00:00:00\",\"ID\":-1,\"TipoAudio\":-1,\"Clave\":\"\","
                                "\"Titulo\":\"LOCUCIÓN\",\"Descripcion\":\"LOCUCIÓN\",\"Fuente\":\"LOCUCIÓN\","
                                "\"DurAire\":36000.000}"));
        // The gap is dated at the end of the earlier audio. M-1 ends at 10:03:35 and CM-2 starts
        // at 10:03:30, so the length is 10:03:30 − 10:03:35 = −5 seconds.
        QVERIFY(lineas.contains(
            QStringLiteral("{\"Fecha\":\"2012-01-15T10:03:35\",\"ID\":-1,\"TipoAudio\":-1,\"Clave\":\"\","
                           "\"Titulo\":\"LOCUCIÓN\",\"Descripcion\":\"LOCUCIÓN\",\"Fuente\":\"LOCUCIÓN\","
                           "\"DurAire\":-5.000}")));
        // The literal lines cover a few rows; this makes sure that each line of the output parses
        // as a JSON object on its own.
        for (const QString &linea : lineas)
            QVERIFY2(QJsonDocument::fromJson(linea.toUtf8()).isObject(), qPrintable(linea));
    }

    // Uses the commercials of the one day, whose rows include a key and a title that can't be
    // written without quoting.
    void csvHasAHeaderAndQuotesAsRfc4180()
    {
        QStringList argumentos =
            ConCarpeta(ArgumentosReporte(QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), QStringLiteral("c")));
        argumentos << QStringLiteral("--formato") << QStringLiteral("csv");
        const CliFixture::Salida salida = CliFixture::Ejecuta(argumentos);
        QCOMPARE(salida.codigo, 0);
        // Splits on CR LF, so output ending its lines with a bare line feed would come back as one
        // piece and fail the count below.
        const QStringList lineas = salida.stdoutText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The header and the 5 commercials of the day.
        QCOMPARE(lineas.size(), 6);
        QCOMPARE(lineas[0], QStringLiteral("Fecha,ID,TipoAudio,Clave,Titulo,Descripcion,Fuente,DurAire"));
        QCOMPARE(lineas[1], QStringLiteral("2012-01-15T10:00:00,1,2,CM-1,Título CM-1,Intérprete,AUTOMATICO,30.000"));
        // Both fields holding a comma are enclosed in quotes, and each quote inside the title is
        // doubled. Fields without special characters stay bare.
        QVERIFY(lineas.contains(QStringLiteral(
            "2012-01-15T12:00:00,5,7,\"TX,1\",\"Promoción \"\"Año, nuevo\"\"\",Intérprete,AUTOMATICO,20.000")));
    }

    // "Constancia" in the report window: the ticked rows, the same table as the command line's.
    void windowConstanciaOfTheTickedRows()
    {
        // Separate destinations for the window and the program, so that the two tables, which
        // carry the same name, can be compared byte for byte.
        QTemporaryDir ventana;
        QTemporaryDir linea;
        const auto frm = Ventana(QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), QStringLiteral("c"));
        QCOMPARE(frm->memReporte()->recordCount(), 5);
        // Optional: when the variable names a folder, pictures of the window and the dialog are
        // saved there. Without it the window is never shown.
        const QString imagenes = qEnvironmentVariable("FIDELOS_GRAB_DIR");
        if (!imagenes.isEmpty()) {
            frm->resize(987, 571);
            frm->show();
            QVERIFY(frm->grab().save(imagenes + QStringLiteral("/reporte-constancia.png")));
        }
        // The dialog: the advertiser, the order and the folder of the clips.
        bool perdido = false;
        QString resumen;
        const auto dialogo = [&](const QString &carpeta) {
            // Arms the handler that fills in and accepts the dialog, so it must be called before
            // the action that opens it. The folder is captured by value because the caller passes
            // a temporary that is gone when the handler runs; the summary is captured by reference
            // to bring the text back out.
            WhenModal<TfrmConstancia>(
                [&resumen, &imagenes, carpeta](TfrmConstancia *d) {
                    resumen = d->findChild<QLabel *>(QStringLiteral("lblResumen"))->text();
                    d->edCarpeta()->setText(carpeta);
                    d->edAnunciante()->setText(QStringLiteral("Panadería Ñandú"));
                    d->edOrden()->setText(QStringLiteral("OC-9"));
                    if (!imagenes.isEmpty())
                        d->grab().save(imagenes + QStringLiteral("/dialogo-constancia.png"));
                    d->actOK()->trigger();
                },
                &perdido);
        };
        // Empties the recorded prompts, so the last text checked below belongs to this run.
        prompts_->clear();
        dialogo(ventana.path());
        frm->actConstanciaExecute();
        QVERIFY(!perdido);
        QCOMPARE(resumen, QStringLiteral("Radio Prueba, del 15/01/2012 al 15/01/2012, clave todas.\n"
                                         "Incluye las 5 transmisiones del periodo."));
        const QString nombre = QStringLiteral("Constancia_Radio Prueba_todas_2012-01-15_2012-01-15");
        QCOMPARE(prompts_->texts().last(), QStringLiteral("La constancia de transmisión se guardó en la carpeta:\r\n")
                                               + ventana.filePath(nombre));
        const QString csv = nombre + QLatin1Char('/') + nombre + QStringLiteral(".csv");
        // Neither the advertiser nor the order is passed here, though the dialog had both. The
        // tables must still be equal, so those two values can't appear in the CSV.
        const CliFixture::Salida salida = CliFixture::Ejecuta(
            {QStringLiteral("constancia"), QStringLiteral("--config"), carpeta_.path(), QStringLiteral("--estacion"),
             QStringLiteral("Radio Prueba"), QStringLiteral("--desde"), QStringLiteral("2012-01-15"),
             QStringLiteral("--hasta"), QStringLiteral("2012-01-15"), QStringLiteral("--destino"), linea.path()});
        QVERIFY2(salida.codigo == 0, qPrintable(salida.stderrText));
        QCOMPARE(Contenido(ventana.filePath(csv)), Contenido(linea.filePath(csv)));
        // The header and 5 rows, each ended by CR LF. This also rules out that the comparison
        // above matched two files that could not be read.
        QCOMPARE(QString::fromUtf8(Contenido(ventana.filePath(csv))).count(QStringLiteral("\r\n")), 6);

        // Untick the second row: the next Constancia leaves it out and says so; made again, it asks first.
        MemTable *mem = frm->memReporte();
        mem->first();
        mem->next();
        // Remembers the start time of the row before it is unticked. The rows of the day start at
        // different times, so finding this text in the new table would mean the row was kept.
        const QString fuera = Csv::FechaIso(mem->value(QStringLiteral("Fecha")).toDateTime());
        // The change to the row is made between edit and post, and has to be posted before the
        // action reads the ticked rows.
        mem->edit();
        mem->setValue(QStringLiteral("Seleccionado"), 0);
        mem->post();
        prompts_->clear();
        // The answer is queued before the action runs, since the question comes up inside it.
        // Index 0 is the first of the two choices checked below.
        prompts_->answer(0);  // "Reemplazar"
        dialogo(ventana.path());
        frm->actConstanciaExecute();
        QVERIFY(!perdido);
        QVERIFY2(resumen.endsWith(QStringLiteral("Incluye 4 de 5 transmisiones del periodo (los renglones marcados).")),
                 qPrintable(resumen));
        QCOMPARE(prompts_->shown.first().kind, QStringLiteral("choice"));
        QCOMPARE(prompts_->shown.first().heading, QStringLiteral("Reemplazar|Conservar ambos"));
        const QString tabla = QString::fromUtf8(Contenido(ventana.filePath(csv)));
        // One line fewer than before: the header and the 4 rows still ticked.
        QCOMPARE(tabla.count(QStringLiteral("\r\n")), 5);
        QVERIFY(!tabla.contains(fuera));
        // Hidden folders are listed too, so replacing must leave neither a second copy nor a
        // temporary folder behind.
        QCOMPARE(QDir(ventana.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{nombre});
        QProcess pdftotext;
        pdftotext.start(
            QStringLiteral("pdftotext"),
            {ventana.filePath(nombre + QLatin1Char('/') + nombre + QStringLiteral(".pdf")), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        // Collapses line breaks and runs of spaces, because the layout of the PDF can break a
        // sentence anywhere.
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        for (const QString &esperado : {QStringLiteral("Panadería Ñandú"), QStringLiteral("OC-9"),
                                        QStringLiteral("Incluye 4 de 5 transmisiones del periodo")})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral("\n") + texto));
        QProcess revision;
        // The checksum list is checked from inside the folder, where the relative names in it
        // resolve. Exit status 0 after the replacement means the list matches the new files and
        // not those of the first run.
        revision.setWorkingDirectory(ventana.filePath(nombre));
        revision.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")});
        QVERIFY(revision.waitForFinished());
        QCOMPARE(revision.exitCode(), 0);
    }

    // Each case gives the arguments, the name of a setup that the test applies ("" for none) and a
    // part of the expected message. {config}, {program} and {host} stand for values known only
    // when the test runs.
    void badArgumentsAndConfiguration_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("preparacion");
        QTest::addColumn<QString>("mensaje");
        const QString c = QStringLiteral("--config");
        // A complete, valid command. Each case changes one thing in it, so the message can only
        // come from that change. The empty folder is filled in by the test.
        const QStringList reporte{QStringLiteral("report"),
                                  c,
                                  QString(),
                                  QStringLiteral("--estacion"),
                                  QStringLiteral("Radio Prueba"),
                                  QStringLiteral("--desde"),
                                  QStringLiteral("2012-01-15"),
                                  QStringLiteral("--hasta"),
                                  QStringLiteral("2012-01-15")};
        auto con = [&](const QStringList &base, const QStringList &mas) { return base + mas; };
        // Removes an option together with its value, two entries from where the option stands, so
        // the option must be in the list and must take a value. Works on a copy, leaving the base
        // intact for the next case.
        auto sin = [&](QStringList base, const QString &opcion) {
            const int i = int(base.indexOf(opcion));
            base.remove(i, 2);
            return base;
        };
        QTest::newRow("no command") << QStringList{} << ""
                                    << "Falta el comando.";
        QTest::newRow("unknown command") << QStringList{QStringLiteral("reporte")} << ""
                                         << "Comando desconocido: \"reporte\"";
        QTest::newRow("unknown option") << con(reporte, {QStringLiteral("--bogus")}) << ""
                                        << "Opción desconocida: --bogus.";
        QTest::newRow("option without its value") << con(reporte, {QStringLiteral("--clave")}) << ""
                                                  << "Falta el valor de la opción --clave.";
        QTest::newRow("value given to a flag") << con(reporte, {QStringLiteral("--silencio=si")}) << ""
                                               << "La opción --silencio no lleva valor.";
        QTest::newRow("extra argument") << con(reporte, {QStringLiteral("hoy")}) << ""
                                        << "Argumento de más: \"hoy\".";
        QTest::newRow("no Estación") << sin(reporte, QStringLiteral("--estacion")) << ""
                                     << "Falta la opción --estacion (nombre de la Estación).";
        QTest::newRow("no first day") << sin(reporte, QStringLiteral("--desde")) << ""
                                      << "Falta la opción --desde (fecha AAAA-MM-DD).";
        // The date is well formed but doesn't exist: February 2012, in a leap year, has 29 days.
        // It must be refused, not rolled over to March.
        QTest::newRow("impossible date") << con(sin(reporte, QStringLiteral("--hasta")),
                                                {QStringLiteral("--hasta"), QStringLiteral("2012-02-30")})
                                         << ""
                                         << "La fecha de --hasta no es válida: \"2012-02-30\" (se espera AAAA-MM-DD).";
        QTest::newRow("range backwards") << con(sin(reporte, QStringLiteral("--hasta")),
                                                {QStringLiteral("--hasta"), QStringLiteral("2012-01-14")})
                                         << ""
                                         << "La fecha de --hasta es anterior a la de --desde.";
        QTest::newRow("unknown kind") << con(reporte, {QStringLiteral("--tipos"), QStringLiteral("c,x")}) << ""
                                      << "Tipo de audio desconocido en --tipos: \"x\"";
        // A lone comma has no kind on either side, so the option is present but selects nothing.
        QTest::newRow("no kind") << con(reporte, {QStringLiteral("--tipos"), QStringLiteral(",")}) << ""
                                 << "No se ha seleccionado el tipo de audio a desplegar.";
        QTest::newRow("unknown format") << con(reporte, {QStringLiteral("--formato"), QStringLiteral("xml")}) << ""
                                        << "Formato desconocido en --formato: \"xml\"";
        QTest::newRow("unknown Estación")
            << con(sin(reporte, QStringLiteral("--estacion")),
                   {QStringLiteral("--estacion"), QStringLiteral("Radio Nada")})
            << ""
            << "No existe la Estación \"Radio Nada\" en {config}/Config.db. Estaciones: \"Radio Prueba\".";
        // Run from its build folder, fidelos-cli reads the Config.db beside itself.
        QTest::newRow("without --config") << con(sin(sin(reporte, c), QStringLiteral("--estacion")),
                                                 {QStringLiteral("--estacion"), QStringLiteral("Radio Nada")})
                                          << ""
                                          << "No existe la Estación \"Radio Nada\" en {program}/Config.db.";
        // Takes the report's arguments without their first entry, the command, and puts another
        // command in front. The destination lies inside the folder of the case.
        const QStringList fidelos = con(QStringList{QStringLiteral("fidelos")} + reporte.mid(1),
                                        {QStringLiteral("--destino"), QStringLiteral("{config}/clips")});
        QTest::newRow("fidelos without a destination") << sin(fidelos, QStringLiteral("--destino")) << ""
                                                       << "Falta la opción --destino (carpeta de los archivos).";
        // Config.db exists as a file, so no folder can be created under that name.
        QTest::newRow("destination is a file")
            << con(sin(fidelos, QStringLiteral("--destino")),
                   {QStringLiteral("--destino"), QStringLiteral("{config}/Config.db")})
            << ""
            << "No se pudo crear la carpeta destino {config}/Config.db";
        QTest::newRow("margin not a number")
            << con(fidelos, {QStringLiteral("--segundos"), QStringLiteral("diez")}) << ""
            << "El valor de --segundos debe ser un número entero de 0 a 3600: \"diez\".";
        QTest::newRow("unknown rule for existing clips")
            << con(fidelos, {QStringLiteral("--existentes"), QStringLiteral("borrar")}) << ""
            << "Regla desconocida en --existentes: \"borrar\" (use omitir, reemplazar o numerar).";
        // Needs the real server: the connection has to succeed for the missing month to be the
        // reason of the failure.
        QTest::newRow("a month the server has no log of")
            << con(sin(sin(reporte, QStringLiteral("--desde")), QStringLiteral("--hasta")),
                   {QStringLiteral("--desde"), QStringLiteral("2012-05-10"), QStringLiteral("--hasta"),
                    QStringLiteral("2012-05-10")})
            << "server"
            << "No hay registro de mayo 2012 en el servidor {host}.";
        // One more than the highest margin accepted, 3600.
        QTest::newRow("margin too long") << con(fidelos, {QStringLiteral("--segundos"), QStringLiteral("3601")}) << ""
                                         << "El valor de --segundos debe ser un número entero de 0 a 3600: \"3601\".";
        QTest::newRow("fidelos of an unknown Estación") << con(
            sin(fidelos, QStringLiteral("--estacion")), {QStringLiteral("--estacion"), QStringLiteral("Radio Nada")})
                                                        << ""
                                                        << "No existe la Estación \"Radio Nada\"";
        QTest::newRow("fidelos, log server unreachable") << fidelos << "closedPort"
                                                         << "No fué posible conectarse a 127.0.0.1";
        const QStringList constancia = con(QStringList{QStringLiteral("constancia")} + reporte.mid(1),
                                           {QStringLiteral("--destino"), QStringLiteral("{config}/constancia")});
        QTest::newRow("constancia without a destination") << sin(constancia, QStringLiteral("--destino")) << ""
                                                          << "Falta la opción --destino (carpeta de los archivos).";
        // The folder of these cases is prepared without a path for recordings, so the check on air
        // has nothing to read.
        QTest::newRow("constancia checked on air without recordings")
            << con(constancia, {QStringLiteral("--verificar")}) << ""
            << "No se encuentra la ruta de los archivos de grabex de la Estación";
        QTest::newRow("constancia of an unknown kind")
            << con(constancia, {QStringLiteral("--tipos"), QStringLiteral("z")}) << ""
            << "Tipo de audio desconocido en --tipos: \"z\"";
        QTest::newRow("constancia, log server unreachable") << constancia << "closedPort"
                                                            << "No fué posible conectarse a 127.0.0.1";
        QTest::newRow("configuration folder missing") << reporte << "noFolder"
                                                      << "No existe la carpeta de configuración {config}";
        QTest::newRow("Config.db missing") << reporte << "noConfigDb"
                                           << "No existe la base de datos de configuración {config}/Config.db";
        QTest::newRow("Config.db unreadable") << reporte << "garbageConfigDb"
                                              << "No se puede leer {config}/Config.db:";
        QTest::newRow("log server unreachable") << reporte << "closedPort"
                                                << "No fué posible conectarse a 127.0.0.1";
    }

    // Prepares a fresh folder, damages it as the case asks, runs the program and expects status 2,
    // the message on standard error and nothing on standard output.
    void badArgumentsAndConfiguration()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, preparacion);
        QFETCH(QString, mensaje);
        QTemporaryDir otra;
        QString config = otra.path();
        CliFixture::PreparaCarpeta(config, QStringLiteral("Radio Prueba"), QStringLiteral("127.0.0.1"));
        // Prepares the folder again with the host of the log server in place of the local address.
        if (preparacion == QLatin1String("server"))
            CliFixture::PreparaCarpeta(config, QStringLiteral("Radio Prueba"), server_.host);
        mensaje.replace(QStringLiteral("{host}"), server_.host);
        // Only the path passed to the program changes, to a subfolder that doesn't exist; the
        // prepared folder remains.
        if (preparacion == QLatin1String("noFolder"))
            config += QStringLiteral("/nada");
        if (preparacion == QLatin1String("noConfigDb"))
            QVERIFY(QFile::remove(otra.filePath(QStringLiteral("Config.db"))));
        if (preparacion == QLatin1String("garbageConfigDb")) {
            QFile archivo(otra.filePath(QStringLiteral("Config.db")));
            QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file exists and can be opened, but its content is no SQLite database, which sets
            // this case apart from a missing file.
            archivo.write(QByteArray(4096, 'x'));
        }
        if (preparacion == QLatin1String("closedPort")) {
            QTcpServer libre;  // a port nobody listens on once this closes
            // Listening lets the system choose a free port. Once it is closed, a connection to it
            // is refused at once, instead of waiting for a timeout.
            QVERIFY(libre.listen(QHostAddress::LocalHost));
            const int puerto = libre.serverPort();
            libre.close();
            // Written after the folder was prepared, so that the preparation doesn't overwrite the
            // port.
            IniFile(AppContext::iniPath()).writeInteger(QStringLiteral("MYSQL"), QStringLiteral("Puerto"), puerto);
        }
        // Arguments take the prepared folder, while the message further down takes the path given
        // to --config. The two differ only in the case of the missing folder.
        for (QString &argumento : argumentos)
            argumento.replace(QStringLiteral("{config}"), otra.path());
        const int i = int(argumentos.indexOf(QStringLiteral("--config")));
        // Cases without --config, or with no command at all, are run as they are.
        if (i >= 0)
            argumentos[i + 1] = config;
        const CliFixture::Salida salida = CliFixture::Ejecuta(argumentos);
        QCOMPARE(salida.codigo, 2);
        mensaje.replace(QStringLiteral("{config}"), config)
            .replace(QStringLiteral("{program}"), QCoreApplication::applicationDirPath());
        // Looks for the message anywhere in the text, since some cases give only its beginning and
        // the program may write more around it.
        QVERIFY2(salida.stderrText.contains(mensaje), qPrintable(salida.stderrText));
        // Whoever reads the output through a pipe must not receive part of a report from a command
        // that failed.
        QVERIFY(salida.stdoutText.isEmpty());
        // Sets up the shared folder again for the tests that follow, after this case prepared
        // another one.
        CliFixture::PreparaCarpeta(carpeta_.path(), QStringLiteral("Radio Prueba"), server_.host);
    }

    // Help counts as success: status 0 and the text on standard output, unlike the errors above.
    void helpOfEveryCommandInSpanish()
    {
        const CliFixture::Salida general = CliFixture::Ejecuta({QStringLiteral("--help")});
        QCOMPARE(general.codigo, 0);
        QVERIFY(
            general.stdoutText.startsWith(QStringLiteral("Uso: fidelos-cli [--config CARPETA] COMANDO [opciones]")));
        const QStringList comandos{QStringLiteral("report"), QStringLiteral("fidelos"), QStringLiteral("constancia")};
        for (const QString &comando : comandos) {
            // Searches for the command at the start of a line, indented by two spaces and followed
            // by another, so a mention within a sentence doesn't count as its entry in the list.
            QVERIFY2(general.stdoutText.contains(QStringLiteral("\n  ") + comando + QLatin1Char(' ')),
                     qPrintable(comando));
            const CliFixture::Salida ayuda = CliFixture::Ejecuta({comando, QStringLiteral("--help")});
            QCOMPARE(ayuda.codigo, 0);
            QVERIFY(ayuda.stdoutText.startsWith(QStringLiteral("Uso: fidelos-cli ") + comando + QLatin1Char(' ')));
            QVERIFY(ayuda.stdoutText.contains(QStringLiteral("Opciones comunes:")));
            QVERIFY(ayuda.stdoutText.contains(QStringLiteral("Estado de salida:")));
            // The commands that cut say what happens to a clip file that is there already.
            QCOMPARE(ayuda.stdoutText.contains(QStringLiteral("--existentes REGLA")),
                     comando != QLatin1String("report"));
            // An English heading here would mean that a help text generated by default had slipped
            // in.
            QVERIFY(!ayuda.stdoutText.contains(QStringLiteral("Usage")));
        }
    }
};

// The tests create widgets, so this main has to provide a GUI application. The include after it is
// needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestComandoReporte)
#include "test_ComandoReporte.moc"
