// The report window against real log tables on the private MariaDB server: the statement it builds, the
// rows it loads (compared with an independent reading of the same tables), the key filter, the gap rows,
// the month tables a range reads, the lengths it shows, the rows staying with the Estación and filters
// they were loaded for, and the failures a user meets.

#include "LogFixture.h"
#include "StoppableServer.h"
#include "clips/ClockRecording.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "constancia/ConstanciaPrueba.h"

#include "clips/FidelosPlayer.h"
#include "core/NvkProgress.h"
#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkDBUtils.h"
#include "forms/ProgressWindowDisplay.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"
#include "recordings/DuracionAudio.h"
#include "reports/ConciliacionFrm.h"
#include "reports/FidelosFrm.h"
#include "reports/ReporteModel.h"
#include "reports/ReporteSQL.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

namespace {

// One log row as the load tests compare it. The order, by moment and then by ID, is that of the
// report's own "ORDER BY Fecha, ID", so the list read from the window and the list worked out from
// the tables can be compared position by position.
struct Aired {
    QDateTime fecha;
    qint64 id;
    bool operator==(const Aired &other) const { return fecha == other.fecha && id == other.id; }
    bool operator<(const Aired &other) const { return fecha != other.fecha ? fecha < other.fecha : id < other.id; }
};

// The progress of a load, where the first sign of rows arriving stops the server under it.
class StopsTheServerOnProgress : public ProgressDisplay {
public:
    // Keeps references to the server and the flag, so both must live until another progress
    // display is installed. The flag is the caller's way to know that the load really was
    // interrupted.
    explicit StopsTheServerOnProgress(StoppableServer &server, bool &stopped) : server_(server), stopped_(stopped) {}
    int Begin(int, const QString &, int, const QString &, bool) override { return 0; }
    void Step(int, int, const QString &) override
    {
        // Killing the server at the first step catches the load with rows still to come. The flag
        // keeps later steps from killing it again.
        if (!stopped_)
            server_.kill();
        stopped_ = true;
    }
    void SetPosition(int, int) override {}
    void SetMax(int, int) override {}
    // Never asks to cancel, so the load can end only by its own finish or by the lost connection.
    bool Cancelled() const override { return false; }
    void End(int) override {}

private:
    StoppableServer &server_;
    bool &stopped_;
};

// QCOMPARE finds this overload by the argument's type and prints a differing row as its moment,
// "#" and its ID. QTest frees the returned text.
char *toString(const Aired &row)
{
    return QTest::toString(row.fecha.toString(Qt::ISODate) + QLatin1Char('#') + QString::number(row.id));
}

// Builds the moment through AppContext::wallClock, as the other expected moments here are built,
// so that the comparison does not depend on how a plain QDateTime treats the time zone.
QDateTime Wall(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return AppContext::wallClock(parsed.date(), parsed.time());
}

}  // namespace

// Drives the report window against one set of log tables and one Config.db, both filled once by
// initTestCase(). The usual path is NuevaVentana(), Elige(), actMostrarExecute(), and then a look
// at the memory table, the grid or the recorded prompts. Tests may run in any order because they
// leave the log tables as they were; one that changes the stored host or the connection settings
// has to put them back, and init() resets the prompts and the clip folders.
class TestFidelosFrm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    // Stands in for the dialogs: it records what the window asks or says and hands out the answers
    // queued beforehand. An answer has to be queued before the action that opens the dialog.
    TestPrompts *prompts_ = nullptr;
    // Kept so that tests that point the connection settings at another port or server can write
    // these back.
    TestEnvironment::MySqlServer server_;
    std::unique_ptr<NvkConnection> mysql_;
    std::unique_ptr<NvkConnection> config_;
    // The open list of Estaciones shared by the windows, ordered by ID: index 0 is "Radio Prueba"
    // and index 1 "Radio Dos".
    std::unique_ptr<TNVKZQuery> estaciones_;
    QString host_;
    // "Radio Dos" has a recordings archive with the recording of 20 January 2012 at 10:00; the first
    // Estación's folder does not exist.
    QTemporaryDir archivo_;
    int idDos_ = -1;

    // The trailing slash matters, because folder and file names are appended to this path as they
    // are.
    QString RutaGrabexDos() const { return archivo_.path() + QStringLiteral("/grabex/"); }

    // Both Estaciones' log server, as Config.db holds it: a report reads it when it is asked for.
    void PonHost(const QString &host)
    {
        // host_ follows the stored value because the expected messages are built from it. The
        // UPDATE has no WHERE, so both Estaciones move together.
        host_ = host;
        EjecutaSQL(config_.get(), QStringLiteral("UPDATE Estaciones SET CabinaIP = %1").arg(CadenaSQL(host)));
    }

    QString RutaGuardar(int estacion) const
    {
        // Reads the folder back from Config.db and not from the window, so a test sees what was
        // really stored for that Estación.
        return ConfigEstaciones::LeeAjustes(config_.get(), estacion).rutaGuardar;
    }

    std::unique_ptr<TfrmFidelos> NuevaVentana(int estacion = 0)
    {
        // The index is the position in the ordered list, not the Estación's ID. Each window is
        // new, so filters and rows do not carry over from one test to the next.
        auto frm = std::make_unique<TfrmFidelos>(nullptr, config_.get(), estaciones_.get(), 40);
        frm->findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(estacion);
        return frm;
    }

    // The texts of one column of the grid, top to bottom.
    static QStringList Columna(TfrmFidelos &frm, int columna)
    {
        // Goes through the grid's model, so the texts are those the user reads (a signed length, a
        // formatted date), unlike the raw values of memReporte().
        const QAbstractItemModel *model = frm.findChild<QTableView *>(QStringLiteral("cxgReportes"))->model();
        QStringList textos;
        for (int row = 0; row < model->rowCount(); ++row)
            textos << model->index(row, columna).data().toString();
        return textos;
    }

    static QAction *Accion(TfrmFidelos &frm, const char *nombre)
    {
        return frm.findChild<QAction *>(QString::fromLatin1(nombre));
    }

    static void Elige(TfrmFidelos &frm, const QDate &desde, const QDate &hasta, const QString &clave, bool comerciales,
                      bool otros, bool locuciones)
    {
        // Desde has to be set before Hasta: a change of Desde pulls Hasta to the same day, so in
        // the other order a range such as 1 January to 31 March would shrink to 1 January alone.
        frm.findChild<QDateEdit *>(QStringLiteral("Fecha1"))->setDate(desde);
        frm.findChild<QDateEdit *>(QStringLiteral("Fecha2"))->setDate(hasta);
        frm.findChild<QLineEdit *>(QStringLiteral("edClave"))->setText(clave);
        frm.findChild<QCheckBox *>(QStringLiteral("chkComerciales"))->setChecked(comerciales);
        frm.findChild<QCheckBox *>(QStringLiteral("chkOtrosAudios"))->setChecked(otros);
        frm.findChild<QCheckBox *>(QStringLiteral("chkLocuciones"))->setChecked(locuciones);
    }

    static QList<Aired> FilasDelLog(TfrmFidelos &frm)
    {
        // Reads by row number and so leaves the table's current record where it was. Gap rows
        // carry ID -1 and are dropped, since they exist in no log table and the expected list has
        // none.
        QList<Aired> rows;
        MemTable *mem = frm.memReporte();
        for (int row = 0; row < mem->recordCount(); ++row) {
            const qint64 id = mem->value(row, mem->fieldIndex(QStringLiteral("ID"))).toLongLong();
            if (id != -1)
                rows.append({mem->value(row, mem->fieldIndex(QStringLiteral("Fecha"))).toDateTime(), id});
        }
        return rows;
    }

    // Every row of every log table, filtered in C++ by the report's rules: the oracle of the load tests.
    QList<Aired> Esperadas(const QDate &desde, const QDate &hasta, const QString &clave, bool comerciales, bool otros)
    {
        // The two lists mirror the kinds behind the two check boxes. With neither box the list
        // stays empty and no row is expected.
        QList<int> tipos;
        if (comerciales)
            tipos << 2 << 7;
        if (otros)
            tipos << 1 << 3 << 4 << 5 << 6 << 8;
        const QDateTime inicio = AppContext::wallClock(desde, QTime(0, 0));
        // The end is the midnight after the last day and belongs to the range, as with BETWEEN in
        // the statement. For 15 January a row at 00:00:00 on the 16th is expected and one at
        // 00:00:01 is not.
        const QDateTime fin = AppContext::wallClock(hasta.addDays(1), QTime(0, 0));
        QList<Aired> rows;
        // All the fixture's tables are read whatever the range, so a month that the report leaves
        // out shows up as missing rows. A table added to initTestCase() has to be added here too.
        for (const QString &table :
             {QStringLiteral("REPORTES_ONDARA_2012.R01"), QStringLiteral("REPORTES_ONDARA_2012.R02"),
              QStringLiteral("REPORTES_ONDARA_2012.R03"), QStringLiteral("REPORTES_ONDARA_2012.R04"),
              QStringLiteral("REPORTES_ONDARA_2012.R12"), QStringLiteral("REPORTES_ONDARA_2013.R01")}) {
            const auto all =
                AbreQry(mysql_.get(), QStringLiteral("SELECT ID, Fecha, Tipo, TipoAudio, Clave FROM ") + table);
            for (all->first(); !all->eof(); all->next()) {
                const QDateTime fecha = all->value(QStringLiteral("Fecha")).toDateTime();
                const QVariant tipoAudio = all->value(QStringLiteral("TipoAudio"));
                if (fecha < inicio || fecha > fin || all->value(QStringLiteral("Tipo")).toInt() != 1
                    || tipoAudio.isNull() || !tipos.contains(tipoAudio.toInt()))
                    continue;
                // The key is compared here in C++, so quotes and backslashes have no special
                // meaning and the expected rows do not depend on how the statement escapes them.
                if (!clave.isEmpty() && all->value(QStringLiteral("Clave")).toString() != clave)
                    continue;
                rows.append({fecha, all->value(QStringLiteral("ID")).toLongLong()});
            }
        }
        // The tables were read one after another; sorting gives the single order that the report
        // has across months.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MYSQL(server);
        server_ = server;
        host_ = server.host;
        appDir_ = TestEnvironment::useTemporaryAppDir();
        TestEnvironment::writeMySqlSettings(server_);
        prompts_ = TestPrompts::install();

        mysql_ = NuevaConeccion(server_.host, QStringLiteral("MySQL"), server_.user, server_.password);
        QVERIFY(mysql_);
        // Tables left behind by an interrupted run would add rows and shift the IDs that the gap
        // test expects.
        LogFixture::DropLogDatabases(*mysql_);
        // May 2012, February 2013 and all of 2011 are left without a table on purpose:
        // monthTablesOfTheServer() asks for them. Creating one of them would change what it
        // expects.
        for (int month : {1, 2, 3, 4, 12})
            LogFixture::CreateLogTable(*mysql_, 2012, month);
        LogFixture::CreateLogTable(*mysql_, 2013, 1);

        using LogFixture::Insert;
        using Row = LogFixture::Row;
        // A null end leaves FechaFin NULL in the table. The title is "Título " and the key, which
        // the search by typing relies on.
        auto row = [](const char *fecha, const char *fin, int tipoAudio, const char *clave) {
            Row r;
            r.fecha = QString::fromLatin1(fecha);
            r.fechaFin = fin ? QVariant(QString::fromLatin1(fin)) : QVariant();
            r.tipoAudio = tipoAudio;
            r.clave = QString::fromLatin1(clave);
            r.titulo = QStringLiteral("Título ") + r.clave;
            return r;
        };
        // The order of these inserts fixes the IDs in the January table, and gapRowsInTheReport()
        // names three of them: 1 for this row, 11 for the spot at midnight and 14 for the BOTONES
        // spot at 10:06. New January rows belong after those.
        Insert(*mysql_, row("2012-01-15 10:00:00", "2012-01-15 10:00:30", 2, "CM-1"));
        Insert(*mysql_, row("2012-01-15 10:00:35", "2012-01-15 10:03:35", 1, "M-1"));  // 5 s after: a gap
        Insert(*mysql_, row("2012-01-15 10:03:39", "2012-01-15 10:06:00", 1, "M-2"));  // 4 s after: none
        Insert(*mysql_, row("2012-01-15 10:10:00", "2012-01-15 10:10:20", 7, "TX-1"));
        Insert(*mysql_, row("2012-01-15 10:20:00", "2012-01-15 10:20:15", 4, "VT-1"));
        Row noEnd = row("2012-01-15 11:00:00", nullptr, 2, "CM-2");
        // With no end, the report falls back on this length; the fraction is there to show that it
        // is kept (30.4 s reads as 00:00:30.400).
        noEnd.duracion = 30.4;
        Insert(*mysql_, noEnd);
        Row botones = row("2012-01-15 12:00:00", "2012-01-15 12:00:05", 3, "EF-1");
        botones.fuente = QStringLiteral("BOTONES");
        Insert(*mysql_, botones);
        Row error = row("2012-01-15 12:30:00", "2012-01-15 12:30:05", 2, "CM-1");
        // The report takes rows with Tipo 1, so this one is left out though its key and audio kind
        // would match.
        error.tipo = 4;
        Insert(*mysql_, error);
        Row nulo = row("2012-01-15 13:00:00", "2012-01-15 13:00:05", 2, "CM-9");
        // A NULL kind is in neither list of kinds, so the row is expected under no choice of check
        // boxes and does not interrupt a gap either.
        nulo.tipoAudio = QVariant();
        Insert(*mysql_, nulo);
        Insert(*mysql_, row("2012-01-15 14:00:00", "2012-01-15 14:00:20", 2, "O'Brien\\1"));
        Insert(*mysql_, row("2012-01-16 00:00:00", "2012-01-16 00:00:30", 2, "CM-1"));  // midnight after
        Insert(*mysql_, row("2012-01-16 00:00:01", "2012-01-16 00:00:31", 2, "CM-1"));  // one second later
        Insert(*mysql_, row("2012-01-31 23:59:00", "2012-01-31 23:59:30", 2, "CM-1"));
        Row botonesComercial = row("2012-01-15 10:06:00", "2012-01-15 10:06:20", 2, "CM-1");
        botonesComercial.fuente = QStringLiteral("BOTONES");  // listed, but no part of the gap search
        Insert(*mysql_, botonesComercial);
        // Half a minute past the midnight that closes 31 January: a range ending that day reads
        // the February table but must not take this row.
        Insert(*mysql_, row("2012-02-01 00:00:30", "2012-02-01 00:01:00", 2, "CM-1"));
        Insert(*mysql_, row("2012-02-29 12:00:00", "2012-02-29 12:00:30", 2, "CM-1"));
        Insert(*mysql_, row("2012-03-01 08:00:00", "2012-03-01 08:03:00", 1, "M-1"));
        Insert(*mysql_, row("2012-03-02 09:00:00", "2012-03-02 09:00:30", 2, "CM-2"));
        // The midnight that closes a range ending on 2 March, with the key that the "28 Feb to 2
        // Mar with key" case filters by.
        Insert(*mysql_, row("2012-03-03 00:00:00", "2012-03-03 00:00:30", 2, "CM-2"));
        Insert(*mysql_, row("2012-12-31 23:00:00", "2012-12-31 23:00:30", 2, "CM-1"));
        Insert(*mysql_, row("2013-01-01 00:00:00", "2013-01-01 00:00:30", 2, "CM-1"));
        Insert(*mysql_, row("2013-01-01 00:00:01", "2013-01-01 00:00:31", 2, "CM-1"));
        // The one row of April. A range ending on the 30th finds it although there is no May table
        // for the closing midnight.
        Insert(*mysql_, row("2012-04-30 10:00:00", "2012-04-30 10:00:30", 2, "CM-4"));
        // Lengths a time of day cannot hold, on 20 January.
        Insert(*mysql_, row("2012-01-20 10:01:00", "2012-01-20 10:01:30", 2, "DUR-30"));
        Insert(*mysql_, row("2012-01-20 11:00:06", "2012-01-20 11:00:00", 2, "DUR-MENOS6"));  // end before start
        Insert(*mysql_, row("2012-01-20 12:00:00", "2012-01-21 14:00:10", 2, "DUR-26H"));
        Row duracion = row("2012-01-20 13:00:00", nullptr, 2, "DUR-SIN-FIN");
        duracion.duracion = 30.4;
        Insert(*mysql_, duracion);
        Insert(*mysql_, row("2012-01-20 13:30:00", nullptr, 2, "DUR-CERO"));  // no end and no stored length
        Insert(*mysql_, row("2012-01-22 10:09:40", "2012-01-22 10:09:58", 2, "FIN-10:10"));  // margin crosses

        // The delivered Config.db, with one Estación.
        config_ = TestEnvironment::installConfigDb();
        QVERIFY(config_);
        EjecutaSQL(config_.get(), QStringLiteral("INSERT INTO Estaciones (Nombre, CabinaIP, RutaGrabex) "
                                                 "VALUES ('Radio Prueba', 'x', '/grabaciones/')"));
        EjecutaSQL(config_.get(), QStringLiteral("INSERT INTO Estaciones (Nombre, CabinaIP, RutaGrabex) VALUES "
                                                 "('Radio Dos', 'x', %1)")
                                      .arg(CadenaSQL(RutaGrabexDos())));
        // Replaces the 'x' of both inserts with the real server; until then no report could
        // connect.
        PonHost(server_.host);
        // Opened after both inserts so that the list holds the two Estaciones. The last one by ID
        // is "Radio Dos".
        estaciones_ = AbreQry(config_.get(), QStringLiteral("SELECT ID, Nombre FROM Estaciones ORDER BY ID"));
        estaciones_->last();
        idDos_ = estaciones_->value(QStringLiteral("ID")).toInt();

        QVERIFY(QDir().mkpath(RutaGrabexDos() + QStringLiteral("2012 01")));
        QVERIFY(
            ClockRecording::make(RutaGrabexDos() + QStringLiteral("2012 01/g 20120120_100000.m4a"), 0, 600, 16000, 1)
                .isEmpty());
        // The second half of a spot's margin lies in the recording after the one it starts in.
        for (const QString &hora : {QStringLiteral("100000"), QStringLiteral("101000")}) {
            QVERIFY(ClockRecording::make(RutaGrabexDos() + QStringLiteral("2012 01/g 20120122_") + hora + ".m4a",
                                         hora == QLatin1String("101000") ? 600 : 0, 600, 16000, 1)
                        .isEmpty());
        }
        // The tests that cut clips need this program, which is expected next to the test's own
        // executable.
        IniFile(AppContext::iniPath())
            .writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box"));
    }

    void cleanupTestCase()
    {
        // cleanupTestCase() runs even when initTestCase() stopped early, and then there may be no
        // connection to clean up with.
        if (mysql_)
            LogFixture::DropLogDatabases(*mysql_);
    }

    void init()
    {
        // Runs before each test and each data row. Without the clear, the comparisons of the whole
        // list of prompts would see those of the test before; without the UPDATE, a folder stored
        // by the batch or the review window would do the same to the checks of RutaGuardar().
        prompts_->clear();
        EjecutaSQL(config_.get(), QStringLiteral("UPDATE Estaciones SET RutaGuardar = ''"));
    }

    void statementText()
    {
        // Works on the text alone, with a table list given by hand, so it compares the statement
        // down to its spaces and line breaks. Any change of layout in the statement shows here.
        ReporteSQL::Filtro filtro;
        filtro.desde = QDate(2012, 1, 15);
        filtro.hasta = QDate(2012, 1, 15);
        filtro.clave = QStringLiteral("CM-1");
        filtro.comerciales = true;
        // The upper limit '2012-01-16' is the day after Hasta, which takes in its midnight. The
        // logged end decides the length, and duracion counts only where fechafin is NULL.
        const QString expected = QStringLiteral(
            "(SELECT 1 as Seleccionado, \r\n        Fecha, \r\n        Clave, \r\n        Titulo, \r\n        Tipo, "
            "\r\n"
            "        ID, \r\n        TipoAudio,\r\n        fechafin, \r\n        Fuente, \r\n"
            "        CASE tipo                           \r\n             WHEN 1 THEN Interprete         \r\n"
            "             WHEN 4 THEN error              \r\n             WHEN 6 THEN Interprete         \r\n"
            "             ELSE comando                   \r\n        END as Descripcion,                 \r\n"
            "        IFNULL(TIMEDIFF(fechafin,fecha),SEC_TO_TIME(duracion)) as DurAire \r\n"
            " FROM REPORTES_ONDARA_2012.R01\r\n"
            " WHERE (Fecha BETWEEN '2012-01-15' AND '2012-01-16') AND \r\n"
            "       (Clave = 'CM-1') AND \r\n"
            "       (Tipo = 1) AND \r\n"
            "       (TipoAudio IN (2,7)))\r\n"
            "ORDER BY Fecha, ID");
        const QStringList enero{QStringLiteral("REPORTES_ONDARA_2012.R01")};
        QCOMPARE(ReporteSQL::SQLReporte(filtro, enero), expected);

        filtro.clave.clear();
        filtro.comerciales = false;
        // With neither kind ticked the list becomes (-2), a value that no log row of these tests
        // has: the statement stays valid SQL, which an empty IN () would not be, and selects
        // nothing.
        QVERIFY(ReporteSQL::SQLReporte(filtro, enero).contains(QStringLiteral("(TipoAudio IN (-2)))")));
        filtro.otrosAudios = true;
        QVERIFY(ReporteSQL::SQLReporte(filtro, enero).contains(QStringLiteral("(TipoAudio IN (1,3,4,5,6,8)))")));
        QVERIFY(!ReporteSQL::SQLReporte(filtro, enero).contains(QStringLiteral("Clave =")));
    }

    void tablesOfARange_data()
    {
        // The range runs to the midnight after Hasta, so a range ending on a month's last day
        // needs the next month's table as well: 31 January adds R02, and 31 December adds R01 of
        // the next year's database. The range 28 February to 2 March ends inside March and adds
        // nothing.
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("one day") << QDate(2012, 1, 15) << QDate(2012, 1, 15)
                                 << QStringList{QStringLiteral("REPORTES_ONDARA_2012.R01")};
        QTest::newRow("28 Feb to 2 Mar") << QDate(2012, 2, 28) << QDate(2012, 3, 2)
                                         << QStringList{QStringLiteral("REPORTES_ONDARA_2012.R02"),
                                                        QStringLiteral("REPORTES_ONDARA_2012.R03")};
        QTest::newRow("ends on a month's last day")
            << QDate(2012, 1, 20) << QDate(2012, 1, 31)
            << QStringList{QStringLiteral("REPORTES_ONDARA_2012.R01"), QStringLiteral("REPORTES_ONDARA_2012.R02")};
        QTest::newRow("ends on 31 December")
            << QDate(2012, 12, 31) << QDate(2012, 12, 31)
            << QStringList{QStringLiteral("REPORTES_ONDARA_2012.R12"), QStringLiteral("REPORTES_ONDARA_2013.R01")};
    }

    void tablesOfARange()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QStringList, tables);
        QCOMPARE(ReporteSQL::Nombres(ReporteSQL::TablasDelRango(desde, hasta)), tables);
        ReporteSQL::Filtro filtro{desde, hasta, QString(), true, false};
        // Both statements, the one for the rows and the one for the gaps, must hold one SELECT per
        // table. A table dropped or repeated changes the count.
        QCOMPARE(ReporteSQL::SQLReporte(filtro, tables).count(QStringLiteral("(SELECT ")), tables.size());
        QCOMPARE(ReporteSQL::SQLLocuciones(desde, hasta, tables).count(QStringLiteral("(SELECT ")), tables.size());
    }

    void loadedRowsMatchTheTables_data()
    {
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("comerciales");
        QTest::addColumn<bool>("otros");
        // 15 January holds the awkward rows: an error row, a NULL kind, a missing end, BOTONES
        // rows, a key with a quote and a backslash, and spots on either side of the closing
        // midnight. The ranges below add the month and year changes.
        const QDate d15(2012, 1, 15);
        QTest::newRow("commercials, one day") << d15 << d15 << QString() << true << false;
        QTest::newRow("songs and others, one day") << d15 << d15 << QString() << false << true;
        QTest::newRow("both, one day") << d15 << d15 << QString() << true << true;
        QTest::newRow("commercials with key") << d15 << d15 << QStringLiteral("CM-1") << true << false;
        QTest::newRow("both with key") << d15 << d15 << QStringLiteral("M-1") << true << true;
        QTest::newRow("three months") << QDate(2012, 1, 1) << QDate(2012, 3, 31) << QString() << true << true;
        QTest::newRow("28 Feb to 2 Mar with key")
            << QDate(2012, 2, 28) << QDate(2012, 3, 2) << QStringLiteral("CM-2") << true << false;
        QTest::newRow("year change") << QDate(2012, 12, 31) << QDate(2012, 12, 31) << QString() << true << true;
        QTest::newRow("key with quote and backslash") << d15 << d15 << QStringLiteral("O'Brien\\1") << true << true;
        // Taken literally, this text is no row's key, so the expected list is empty. A quote that
        // ended the string early would bring in the whole day.
        QTest::newRow("injection attempt") << d15 << d15 << QStringLiteral("' OR '1'='1") << true << true;
    }

    void loadedRowsMatchTheTables()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QString, clave);
        QFETCH(bool, comerciales);
        QFETCH(bool, otros);
        auto frm = NuevaVentana();
        Elige(*frm, desde, hasta, clave, comerciales, otros, false);
        frm->actMostrarExecute();
        // Checked before the rows, so that a failed load is reported by its own message and not as
        // a mere difference in the list.
        QCOMPARE(prompts_->texts(), QStringList());
        const QList<Aired> expected = Esperadas(desde, hasta, clave, comerciales, otros);
        QCOMPARE(FilasDelLog(*frm), expected);
        // Two empty lists would also compare equal. This makes sure that the expected list really
        // holds the O'Brien\1 row.
        if (!clave.isEmpty() && clave.startsWith(QLatin1Char('O')))
            QCOMPARE(expected.size(), 1);  // the key with a quote and a backslash is found literally
    }

    void injectionInTheKeyChangesNothing()
    {
        // The row count of the table is taken before and after the load: the key carries a whole
        // DELETE, and it must reach the server as text to compare with and nothing else.
        const auto before = AbreQry(mysql_.get(), QStringLiteral("SELECT COUNT(*) FROM REPORTES_ONDARA_2012.R01"));
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15),
              QStringLiteral("x'); DELETE FROM REPORTES_ONDARA_2012.R01; -- \\'"), true, true, false);
        frm->actMostrarExecute();
        QCOMPARE(frm->memReporte()->recordCount(), 0);
        const auto after = AbreQry(mysql_.get(), QStringLiteral("SELECT COUNT(*) FROM REPORTES_ONDARA_2012.R01"));
        QCOMPARE(after->fieldValue(0), before->fieldValue(0));
    }

    void fieldsAndValues()
    {
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QStringLiteral("CM-2"), true, false, false);
        frm->actMostrarExecute();
        MemTable *mem = frm->memReporte();
        QCOMPARE(mem->recordCount(), 1);
        // "SELECCIONADO", and "descripcion" two lines on, differ in case from the names in the
        // statement: the fields are found regardless of case.
        QCOMPARE(mem->value(QStringLiteral("SELECCIONADO")).toInt(), 1);
        QCOMPARE(mem->value(QStringLiteral("FechaFin")).isNull(), true);
        QCOMPARE(mem->value(QStringLiteral("descripcion")).toString(), QStringLiteral("Intérprete"));
        // A row without an end takes its stored length, with its fraction of a second.
        QCOMPARE(mem->value(QStringLiteral("DurAire")).toTime(), QTime(0, 0, 30, 400));
        QCOMPARE(mem->fieldSize(mem->fieldIndex(QStringLiteral("Titulo"))), 255);
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("15/01/2012 11:00:00"));
    }

    void gapRule_data()
    {
        QTest::addColumn<QStringList>("starts");  // "start|end|seconds" of each aired audio, ms precision
        QTest::addColumn<QStringList>("gaps");
        // An audio from 00:00:00 to 10:00:00 opens most cases so that the time since midnight adds
        // no gap of its own. Between 10:00:00 and 10:00:04.900 there are 4.9 s, just under the 5 s
        // at which a gap begins to count.
        QTest::newRow("4.9 s apart: none")
            << QStringList{"00:00:00.000|10:00:00.000", "10:00:04.900|10:01:00.000"} << QStringList{};
        QTest::newRow("5 s apart: one") << QStringList{"00:00:00.000|10:00:00.000", "10:00:05.000|10:01:00.000"}
                                        << QStringList{"10:00:00.000-10:00:05.000"};
        QTest::newRow("first gap from midnight")
            << QStringList{"06:00:00.000|06:01:00.000"} << QStringList{"00:00:00.000-06:00:00.000"};
        // The second audio starts 10 s before the first one ends. That gives a row too, running
        // backwards from 10:00:30 to 10:00:20.
        QTest::newRow("start before the previous end")
            << QStringList{"00:00:00.000|10:00:30.000", "10:00:20.000|10:01:00.000"}
            << QStringList{"10:00:30.000-10:00:20.000"};
        // A spot logged without its end aired for its logged length: no gap over it.
        QTest::newRow("missing end: start plus the logged length")
            << QStringList{"00:00:00.000|10:00:00.000", "10:00:02.000||30", "10:00:34.000|10:01:00.000"}
            << QStringList{};
        // The spot ends at 10:00:02 + 30.5 s = 10:00:32.500, and the next starts exactly 5 s
        // later. A length cut to whole seconds would move the start of the gap to 10:00:32.
        QTest::newRow("missing end, gap after the logged length")
            << QStringList{"00:00:00.000|10:00:00.000", "10:00:02.000||30.5", "10:00:37.500|10:01:00.000"}
            << QStringList{"10:00:32.500-10:00:37.500"};
        QTest::newRow("missing end and length: ends at its start")
            << QStringList{"00:00:00.000|10:00:00.000", "10:00:02.000||", "10:00:07.000|10:01:00.000"}
            << QStringList{"10:00:02.000-10:00:07.000"};
    }

    void gapRule()
    {
        QFETCH(QStringList, starts);
        QFETCH(QStringList, gaps);
        // Holds the three fields by which a case describes an audio, filled by hand, so the rule
        // is tested without a server and to the millisecond.
        MemTable audios;
        audios.addField(QStringLiteral("Fecha"), DataSet::ftDateTime);
        audios.addField(QStringLiteral("fechafin"), DataSet::ftDateTime);
        audios.addField(QStringLiteral("Duracion"), DataSet::ftFloat);
        audios.open();
        const QDate day(2012, 1, 15);
        const auto moment = [&](const QString &time) {
            return AppContext::wallClock(day, QTime::fromString(time, QStringLiteral("HH:mm:ss.zzz")));
        };
        for (const QString &item : starts) {
            audios.append();
            audios.setValue(QStringLiteral("Fecha"), moment(item.section(QLatin1Char('|'), 0, 0)));
            const QString end = item.section(QLatin1Char('|'), 1, 1);
            // A part left empty is not set at all, so the field stays null. That is how a case
            // says "no end" or "no length".
            if (!end.isEmpty())
                audios.setValue(QStringLiteral("fechafin"), moment(end));
            const QString seconds = item.section(QLatin1Char('|'), 2, 2);
            if (!seconds.isEmpty())
                audios.setValue(QStringLiteral("Duracion"), seconds.toDouble());
            audios.post();
        }
        QStringList found;
        for (const auto &gap : ReporteSQL::CalculaLocuciones(audios, day))
            found << gap.inicio.time().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('-')
                         + gap.fin.time().toString(QStringLiteral("HH:mm:ss.zzz"));
        QCOMPARE(found, gaps);
    }

    void gapRowsInTheReport()
    {
        auto frm = NuevaVentana();
        // The key CM-1 and commercials alone narrow the log rows to three, yet the gaps are
        // searched among all audios of the day. That is why there is none between 10:00:35 and
        // 10:06:00, where M-1 and M-2 aired.
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QStringLiteral("CM-1"), true, false, true);
        frm->actMostrarExecute();
        MemTable *mem = frm->memReporte();
        QStringList rows;
        for (mem->first(); !mem->eof(); mem->next())
            rows << mem->value(QStringLiteral("Fecha")).toDateTime().toString(QStringLiteral("dd HH:mm:ss"))
                        + QLatin1Char(' ') + mem->value(QStringLiteral("ID")).toString() + QLatin1Char(' ')
                        + mem->value(QStringLiteral("Titulo")).toString();
        // Gaps come from every aired audio regardless of key and kind, BOTONES and null kinds left out; an
        // audio without an end ends after its logged length (CM-2 at 11:00:00 for 30.4 s: the next gap
        // starts at 11:00:30.4, not at 10:20:15); a gap row sorts before the log row of the same second.
        QCOMPARE(rows, (QStringList{
                           QStringLiteral("15 00:00:00 -1 LOCUCIÓN"),
                           QStringLiteral("15 10:00:00 1 Título CM-1"),
                           QStringLiteral("15 10:00:30 -1 LOCUCIÓN"),
                           QStringLiteral("15 10:06:00 -1 LOCUCIÓN"),
                           QStringLiteral("15 10:06:00 14 Título CM-1"),
                           QStringLiteral("15 10:10:20 -1 LOCUCIÓN"),
                           QStringLiteral("15 10:20:15 -1 LOCUCIÓN"),
                           QStringLiteral("15 11:00:30 -1 LOCUCIÓN"),
                           QStringLiteral("15 14:00:20 -1 LOCUCIÓN"),
                           QStringLiteral("16 00:00:00 11 Título CM-1"),
                       }));
        // setRecNo() counts from 0, so 2 is the third row, the gap at 10:00:30. It lasts until M-1
        // starts at 10:00:35, hence the 5 s of DurAire.
        mem->setRecNo(2);
        QCOMPARE(mem->value(QStringLiteral("fechafin")).toDateTime(), Wall(QStringLiteral("2012-01-15 10:00:35")));
        QCOMPARE(mem->value(QStringLiteral("DurAire")).toTime(), QTime(0, 0, 5));
        QCOMPARE(mem->value(QStringLiteral("Fuente")).toString(), QStringLiteral("LOCUCIÓN"));
        QCOMPARE(mem->value(QStringLiteral("TipoAudio")).toInt(), -1);
        QCOMPARE(mem->value(QStringLiteral("Seleccionado")).toInt(), 1);
    }

    void onlyGapsWhenOnlyLocuciones()
    {
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QStringLiteral("CM-1"), false, false, true);
        frm->actMostrarExecute();
        MemTable *mem = frm->memReporte();
        // The same seven gaps as in gapRowsInTheReport(), without its three log rows: with no kind
        // ticked, the log part of the report brings nothing.
        QCOMPARE(mem->recordCount(), 7);
        for (int row = 0; row < mem->recordCount(); ++row)
            QCOMPARE(mem->value(row, mem->fieldIndex(QStringLiteral("ID"))).toInt(), -1);
    }

    // A range ending on the last day of a month reads the next month's table for its closing midnight only
    // while the server has it; a month of the range itself that is missing is named in Spanish, and the
    // rows shown before stay.
    void monthTablesOfTheServer_data()
    {
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QString>("mensaje");  // empty: the report loads
        QTest::newRow("ends on April's last day, no May yet") << QDate(2012, 4, 30) << QDate(2012, 4, 30) << "";
        QTest::newRow("ends on 31 January 2013, no February yet") << QDate(2013, 1, 31) << QDate(2013, 1, 31) << "";
        QTest::newRow("ends on 31 December, next year there") << QDate(2012, 12, 31) << QDate(2012, 12, 31) << "";
        // Only months that the range itself touches are named. For 31 May the closing midnight
        // would need June, which is missing too, but the message in the last case speaks of May
        // alone. Two months are joined with "y", and {host} is replaced in the test by the stored
        // host.
        QTest::newRow("a month of the range missing")
            << QDate(2012, 5, 10) << QDate(2012, 5, 10) << "No hay registro de mayo 2012 en el servidor {host}.";
        QTest::newRow("two months missing inside") << QDate(
            2012, 4, 20) << QDate(2012, 6, 5) << "No hay registro de mayo 2012 y junio 2012 en el servidor {host}.";
        QTest::newRow("a year without its database")
            << QDate(2011, 6, 10) << QDate(2011, 6, 10) << "No hay registro de junio 2011 en el servidor {host}.";
        QTest::newRow("last day of a missing month")
            << QDate(2012, 5, 31) << QDate(2012, 5, 31) << "No hay registro de mayo 2012 en el servidor {host}.";
    }

    void monthTablesOfTheServer()
    {
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QString, mensaje);
        auto frm = NuevaVentana();
        // A first load of a day known to have rows. When the second one is refused, these are the
        // rows that must still be there.
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, false, false);
        frm->actMostrarExecute();
        const QList<Aired> antes = FilasDelLog(*frm);
        QVERIFY(!antes.isEmpty());
        const QDir debug(AppContext::appDir() + QStringLiteral("DEBUG"));
        // The application leaves a SQLERROR file in DEBUG for a failed statement. Counting them
        // around the second load shows whether a missing month was noticed beforehand or by a
        // statement that failed.
        const int errorFiles = debug.entryList({QStringLiteral("SQLERROR_*.txt")}, QDir::Files).size();

        Elige(*frm, desde, hasta, QString(), true, true, false);
        frm->actMostrarExecute();
        if (mensaje.isEmpty()) {
            QCOMPARE(prompts_->texts(), QStringList());
            QCOMPARE(FilasDelLog(*frm), Esperadas(desde, hasta, QString(), true, true));
        } else {
            QCOMPARE(prompts_->texts(), QStringList{mensaje.replace(QStringLiteral("{host}"), host_)});
            QCOMPARE(prompts_->shown.at(0).icon, int(Prompts::Icon::Error));
            QCOMPARE(FilasDelLog(*frm), antes);
        }
        // No statement failed on the server.
        QCOMPARE(debug.entryList({QStringLiteral("SQLERROR_*.txt")}, QDir::Files).size(), errorFiles);
        QVERIFY(!frm->Ocupado());
        QVERIFY(Accion(*frm, "actMostrar")->isEnabled());
    }

    // After "&Mostrar", a change of the Estación clears the rows (another Estación's rows are never shown
    // under its name); a change of the range, key or kinds leaves them greyed with a notice and the
    // actions on rows off until "&Mostrar" runs again, or until the choices are as they were.
    void rowsBelongToWhatTheyWereLoadedFor_data()
    {
        // "borradas" says that the rows must be gone, "vigentes" that what is shown answers the
        // current choices. After a change of Estación both are true, because an empty list cannot
        // be out of date. "Hasta and back" ends current without a new load.
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<bool>("borradas");
        QTest::addColumn<bool>("vigentes");
        QTest::newRow("Estación") << "estacion" << true << true;
        QTest::newRow("Desde") << "desde" << false << false;
        QTest::newRow("Hasta") << "hasta" << false << false;
        QTest::newRow("Clave") << "clave" << false << false;
        QTest::newRow("a kind") << "otros" << false << false;
        QTest::newRow("Locuciones") << "locuciones" << false << false;
        QTest::newRow("Hasta and back") << "hastaYVuelta" << false << true;
    }

    void rowsBelongToWhatTheyWereLoadedFor()
    {
        QFETCH(QString, cambio);
        QFETCH(bool, borradas);
        QFETCH(bool, vigentes);
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, false, false);
        frm->actMostrarExecute();
        const int filas = frm->memReporte()->recordCount();
        QVERIFY(filas > 0);
        auto *aviso = frm->findChild<QLabel *>(QStringLiteral("lblVigencia"));
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        QVERIFY(aviso->isHidden());

        auto *fecha2 = frm->findChild<QDateEdit *>(QStringLiteral("Fecha2"));
        if (cambio == QLatin1String("estacion"))
            frm->findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(1);
        if (cambio == QLatin1String("desde"))
            frm->findChild<QDateEdit *>(QStringLiteral("Fecha1"))->setDate(QDate(2012, 1, 14));
        // For "hastaYVuelta" this runs and then the next condition too, so Hasta goes to the 16th
        // and returns to the 15th, the day that was loaded.
        if (cambio == QLatin1String("hasta") || cambio == QLatin1String("hastaYVuelta"))
            fecha2->setDate(QDate(2012, 1, 16));
        if (cambio == QLatin1String("hastaYVuelta"))
            fecha2->setDate(QDate(2012, 1, 15));
        if (cambio == QLatin1String("clave"))
            frm->findChild<QLineEdit *>(QStringLiteral("edClave"))->setText(QStringLiteral("CM-1"));
        if (cambio == QLatin1String("otros"))
            frm->findChild<QCheckBox *>(QStringLiteral("chkOtrosAudios"))->setChecked(true);
        if (cambio == QLatin1String("locuciones"))
            frm->findChild<QCheckBox *>(QStringLiteral("chkLocuciones"))->setChecked(true);

        QCOMPARE(frm->memReporte()->recordCount(), borradas ? 0 : filas);
        QCOMPARE(grid->model()->rowCount(), borradas ? 0 : filas);
        QCOMPARE(frm->Vigente(), vigentes);
        QCOMPARE(aviso->isHidden(), vigentes);
        QCOMPARE(grid->isEnabled(), vigentes);
        // The actions that work on the rows must follow their state together. "actMostrar" is not
        // among them: it has to stay enabled, being the way out of the greyed state.
        for (const char *accion : {"actGenerarArchivos", "actVerificarAire", "actConstancia", "Reproduciraudio1"})
            QCOMPARE(Accion(*frm, accion)->isEnabled(), vigentes);
        QVERIFY(Accion(*frm, "actMostrar")->isEnabled());
        if (!vigentes) {
            QCOMPARE(aviso->text(),
                     QStringLiteral("Los filtros cambiaron: estos renglones son los que se mostraron de Radio "
                                    "Prueba, del 15/01/2012 al 15/01/2012. Presione \"Mostrar\" para ver los "
                                    "de los filtros elegidos."));
            // Triggering a disabled QAction does nothing, so no folder is asked for. Had it run,
            // the prompt would be in the list checked next.
            Accion(*frm, "actGenerarArchivos")->trigger();
            QCOMPARE(prompts_->texts(), QStringList());  // nothing asked, nothing cut
            // Loads with the changed choices, so the rows belong to them again and the notice
            // goes.
            frm->actMostrarExecute();
            QVERIFY(frm->Vigente());
            QVERIFY(aviso->isHidden());
            QVERIFY(Accion(*frm, "actGenerarArchivos")->isEnabled());
        } else if (borradas) {
            // No batch for the new Estación at the old one's moments: the list is empty until "&Mostrar".
            Accion(*frm, "actGenerarArchivos")->trigger();
            QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n"
                                                                   "- La lista de spots se encuentra vacia.\r\n")});
            QCOMPARE(RutaGuardar(idDos_), QString());
        }
    }

    // The batch cuts from the recordings of the Estación its rows were loaded for, names the clips and
    // stores the folder for it, even when the Estación chosen changes while it runs; the rows go once it
    // ends. A row whose end precedes its start gets a line of its own and no clip.
    void batchWorksForTheLoadedEstacion()
    {
        QTemporaryDir destino;
        auto frm = NuevaVentana(1);
        Elige(*frm, QDate(2012, 1, 20), QDate(2012, 1, 20), QString(), true, false, false);
        frm->actMostrarExecute();
        frm->findChild<QSpinBox *>(QStringLiteral("edSegundos"))->setValue(5);
        // Rows arrive ticked. All are cleared first, so that the batch gets just the two ticked
        // below: one good spot and one whose end precedes its start.
        frm->MarcaTodos(0);
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        QCOMPARE(Columna(*frm, ReporteModel::Clave).mid(0, 2),
                 (QStringList{QStringLiteral("DUR-30"), QStringLiteral("DUR-MENOS6")}));
        for (int row : {0, 1})
            QVERIFY(grid->model()->setData(grid->model()->index(row, ReporteModel::Seleccionado), Qt::Checked,
                                           Qt::CheckStateRole));
        auto *estaciones = frm->findChild<QComboBox *>(QStringLiteral("cbEstaciones"));
        // The user picks another Estación as soon as the batch lets events through.
        QTimer::singleShot(0, estaciones, [estaciones] { estaciones->setCurrentIndex(0); });
        prompts_->answer(destino.path());
        Accion(*frm, "actGenerarArchivos")->trigger();

        // Shows that the timer did fire; otherwise the checks after it would say nothing about a
        // change during the batch.
        QCOMPARE(estaciones->currentIndex(), 0);
        QCOMPARE(RutaGuardar(idDos_), destino.path() + QLatin1Char('/'));
        // The Estación now chosen must not receive the folder, which belongs to the one whose rows
        // were cut.
        QCOMPARE(RutaGuardar(estaciones_->value(0, estaciones_->fieldIndex(QStringLiteral("ID"))).toInt()), QString());
        // The name takes the spot's own start, 10:01:00, and not the 10:00:55 at which the clip
        // begins with its margin. The row with the negative length leaves no file.
        QCOMPARE(QDir(destino.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Radio Dos_20120120_100100.m4a")});
        // The spot's 30 s and a margin of 5 s on both sides make 40 s. Cuts fall on the borders of
        // audio frames, hence the tolerance of two of them.
        QVERIFY(
            std::abs(ClockRecording::statedSeconds(destino.filePath(QStringLiteral("Radio Dos_20120120_100100.m4a")))
                     - 40.0)
            < 2 * ClockRecording::frameSeconds);
        QCOMPARE(
            prompts_->texts().constLast(),
            QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n- No se generó el fidelo del spot del 20/01/2012 "
                           "11:00:06: su duración (-00:00:06) no es mayor que cero.\r\n"));
        QCOMPARE(frm->memReporte()->recordCount(), 0);
        QVERIFY(!frm->Ocupado());
    }

    // Lengths a time of day cannot hold are shown signed, hours beyond a day included, and the model
    // orders the column by value.
    // "Conciliar con pauta…" loads every key and kind of the chosen days itself, whatever the grid shows.
    void reconcilesTheChosenDaysWithAnOrder()
    {
        QTemporaryDir carpeta;
        QFile pauta(carpeta.filePath(QStringLiteral("pauta.csv")));
        QVERIFY(pauta.open(QIODevice::WriteOnly));
        pauta.write(
            "Anunciante;Orden;Clave;Desde;Hasta;Dias;Franja;Cantidad;Duracion\n"
            "A;O-1;CM-2;2012-01-15;2012-01-16;L-D;11:00-12:00;1;30\n"
            "A;O-1;TX-1;2012-01-15;2012-01-15;L-D;10:00-11:00;1;\n");
        // Closed before the window opens it, so that the text is on disk and not still in the
        // buffer.
        pauta.close();
        auto frm = NuevaVentana();
        // A key that no row has, and only the gaps ticked: filters that would leave the
        // reconciliation without airings if it used them.
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 16), QStringLiteral("ZZZ"), false, false, true);
        prompts_->answer(pauta.fileName());
        QVERIFY(Accion(*frm, "actConciliar")->text().contains(QStringLiteral("Concilia&r")));
        Accion(*frm, "actConciliar")->trigger();
        const auto *ventana = frm->findChild<TfrmConciliacion *>();
        QVERIFY2(ventana, qPrintable(prompts_->shown.isEmpty() ? QString() : prompts_->shown.last().text));
        const CifrasPauta &total = ventana->Resultado().total;
        // CM-2 is ordered once on each of two days and TX-1 once: 3. CM-2 aired on the 15th at
        // 11:00:00 and TX-1 at 10:10:00, both in their bands; CM-2 did not air on the 16th, which
        // is the missing one.
        QCOMPARE(total.ordenados, 3);
        QCOMPARE(total.enFranja, 2);
        QCOMPARE(total.faltantes, 1);
        QCOMPARE(ventana->Resultado().Faltantes().constFirst()->dia, QDate(2012, 1, 16));
        QCOMPARE(frm->memReporte()->recordCount(), 0);  // the grid stays as it was
    }

    void lengthsShownSigned()
    {
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 20), QDate(2012, 1, 20), QString(), true, false, true);
        frm->actMostrarExecute();
        // The empty keys are the gap rows. The list is ordered by start, so the gap that begins at
        // DUR-26H's end, 14:00:10 on the next day, comes last.
        QCOMPARE(Columna(*frm, ReporteModel::Clave),
                 (QStringList{"", "DUR-30", "", "", "DUR-MENOS6", "DUR-26H", "DUR-SIN-FIN", "", "DUR-CERO", ""}));
        // Gaps: from midnight; after DUR-30; from DUR-MENOS6's end (11:00:00), which lies before its start;
        // from DUR-26H's end on the next day back to DUR-SIN-FIN; and from DUR-SIN-FIN's logged end
        // (13:00:30.4, it has no FechaFin) to DUR-CERO.
        QCOMPARE(Columna(*frm, ReporteModel::DurAire),
                 (QStringList{"10:01:00", "00:00:30", "00:58:36", "01:00:00", "-00:00:06", "26:00:10", "00:00:30",
                              "00:29:30", "00:00:00", "-25:00:10"}));
        QSortFilterProxyModel ordenado;
        ordenado.setSourceModel(frm->findChild<QTableView *>(QStringLiteral("cxgReportes"))->model());
        // Sorting by the displayed text would put "-00:00:06" ahead of "-25:00:10". This role
        // gives the model's value, by which the larger negative length comes first.
        ordenado.setSortRole(ReporteModel::RolValor);
        ordenado.sort(ReporteModel::DurAire);
        QStringList porValor;
        for (int row = 0; row < ordenado.rowCount(); ++row)
            porValor << ordenado.index(row, ReporteModel::DurAire).data().toString();
        QCOMPARE(porValor, (QStringList{"-25:00:10", "-00:00:06", "00:00:00", "00:00:30", "00:00:30", "00:29:30",
                                        "00:58:36", "01:00:00", "10:01:00", "26:00:10"}));
    }

    void failuresBeforeTheQuery()
    {
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), false, false, false);
        frm->actMostrarExecute();
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("No se ha seleccionado el tipo de audio a desplegar.")});

        // init() does not run between two halves of one test, so the first message is cleared here
        // by hand.
        prompts_->clear();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, false, false);
        frm->findChild<QComboBox *>(QStringLiteral("cbEstaciones"))->setCurrentIndex(-1);
        frm->actMostrarExecute();
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("Elija la estación de la que quiere ver el reporte.")});
    }

    void unreachableHostNamesTheStoredHost()
    {
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, false, false);
        // The window already exists when the stored host changes, so the message shows that the
        // host is read at the moment of "Mostrar".
        const QString stored = host_;
        PonHost(QStringLiteral("127.0.0.1"));
        // A port where nothing listens: every attempt is refused at once.
        QTcpServer probe;
        // Listening without a port number lets the system pick a free one. Once the probe is
        // closed, that number is known to have had no listener a moment ago.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int closedPort = probe.serverPort();
        probe.close();
        Settings::setMySqlAccount(server_.user, server_.password, closedPort);
        frm->actMostrarExecute();
        // The settings and the host go back before the comparison: a failing QCOMPARE returns at
        // once and would leave the tests that follow without their server.
        TestEnvironment::writeMySqlSettings(server_);
        PonHost(stored);
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("No fué posible conectarse a 127.0.0.1")});
    }

    void secondRunRefusedWhileLoading()
    {
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 1), QDate(2012, 3, 31), QString(), true, true, false);
        bool checked = false;
        // Runs inside the load, when the progress window lets events through.
        QTimer::singleShot(0, frm.get(), [&] {
            checked = true;
            QVERIFY(frm->Ocupado());
            QVERIFY(!frm->findChild<QAction *>(QStringLiteral("actMostrar"))->isEnabled());
            QVERIFY(!frm->findChild<QAction *>(QStringLiteral("actSalir"))->isEnabled());
            QVERIFY(!frm->findChild<QAction *>(QStringLiteral("actGenerarArchivos"))->isEnabled());
            frm->actMostrarExecute();  // refused: returns at once
        });
        frm->actMostrarExecute();
        // If the load let no events through, the lambda would not run and its checks would pass
        // unseen.
        QVERIFY(checked);
        QVERIFY(!frm->Ocupado());
        QCOMPARE(FilasDelLog(*frm), Esperadas(QDate(2012, 1, 1), QDate(2012, 3, 31), QString(), true, true));
    }

    void playAudioChecksFirst()
    {
        auto frm = NuevaVentana();
        // Without any load the empty list is reported first. With rows loaded, the same call gets
        // as far as the folder of recordings.
        frm->Reproduciraudio1Click();
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n"
                                                               "- La lista de spots se encuentra vacia.\r\n")});
        prompts_->clear();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, false, false);
        frm->actMostrarExecute();
        frm->Reproduciraudio1Click();  // the Estación's recordings folder does not exist
        QCOMPARE(prompts_->texts(),
                 QStringList{QStringLiteral("Ocurrieron los siguientes errores:\r\n\r\n"
                                            "- No se encuentra la ruta de los archivos de grabex.\r\n")});
    }

    void datePickersFollowEachOther()
    {
        auto frm = NuevaVentana();
        auto *fecha1 = frm->findChild<QDateEdit *>(QStringLiteral("Fecha1"));
        auto *fecha2 = frm->findChild<QDateEdit *>(QStringLiteral("Fecha2"));
        QCOMPARE(fecha1->date(), AppContext::now().date());
        // A new window has both dates on today. Setting Desde brings Hasta along even though Hasta
        // was already later than it.
        fecha1->setDate(QDate(2012, 3, 10));
        QCOMPARE(fecha2->date(), QDate(2012, 3, 10));
        // A later Hasta widens the range and leaves Desde alone, while an earlier one, as below,
        // pulls Desde back so that the range never runs backwards.
        fecha2->setDate(QDate(2012, 3, 20));
        QCOMPARE(fecha1->date(), QDate(2012, 3, 10));
        fecha2->setDate(QDate(2012, 3, 1));
        QCOMPARE(fecha1->date(), QDate(2012, 3, 1));
    }

    // Keys typed into a picker: the other one follows only the date the user finished entering, never
    // the dates the picker passes through while the keys come ("15" of "15012012" is 15 March first).
    void typedDateFollowsOnceEntered_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QDate>("desdeAfter");
        QTest::addColumn<QDate>("hastaAfter");
        const QDate d20(2012, 3, 20), d25(2012, 3, 25);
        // After "03" the picker stands on 3 March, before Desde. Following it at that point would
        // pull Desde back from the 20th, though the date meant is 3 April.
        QTest::newRow("Hasta later, though its day alone is earlier") << "Fecha2" << d20 << d25 << "03042012"
                                                                      << "Enter" << d20 << QDate(2012, 4, 3);
        QTest::newRow("Hasta earlier, entered with Enter") << "Fecha2" << d20 << d25 << "10032012"
                                                           << "Enter" << QDate(2012, 3, 10) << QDate(2012, 3, 10);
        QTest::newRow("Hasta earlier, entered by leaving it")
            << "Fecha2" << d20 << d25 << "10032012"
            << "click on Clave" << QDate(2012, 3, 10) << QDate(2012, 3, 10);
        QTest::newRow("Desde, entered with Enter") << "Fecha1" << d20 << d25 << "05042012"
                                                   << "Enter" << QDate(2012, 4, 5) << QDate(2012, 4, 5);
        // Alt+M does not leave the field the way Enter or a click does, yet the report must run
        // with the date just typed: 15 January, which also pulls Desde back from the 16th.
        QTest::newRow("Hasta still being typed when Alt+M runs the report")
            << "Fecha2" << QDate(2012, 1, 16) << d20 << "15012012"
            << "Alt+M" << QDate(2012, 1, 15) << QDate(2012, 1, 15);
    }

    void typedDateFollowsOnceEntered()
    {
        QFETCH(QString, picker);
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QString, keys);
        QFETCH(QString, finish);
        QFETCH(QDate, desdeAfter);
        QFETCH(QDate, hastaAfter);
        auto frm = NuevaVentana();
        Elige(*frm, desde, hasta, QString(), true, false, false);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        auto *fecha1 = frm->findChild<QDateEdit *>(QStringLiteral("Fecha1"));
        auto *fecha2 = frm->findChild<QDateEdit *>(QStringLiteral("Fecha2"));
        QDateEdit *typed = picker == QLatin1String("Fecha1") ? fecha1 : fecha2;
        QDateEdit *other = typed == fecha1 ? fecha2 : fecha1;
        QCOMPARE(fecha1->date(), desde);
        QCOMPARE(fecha2->date(), hasta);

        typed->setFocus(Qt::TabFocusReason);  // as Tab reaches it: the day is selected
        // Created after Elige() has set both dates, so it counts only what the typing causes.
        QSignalSpy otherMoved(other, &QDateEdit::dateChanged);
        QTest::keyClicks(typed, keys);
        // The typed picker already shows the whole new date while the other has not moved: the
        // second follows when the entry ends, not when the text is complete.
        QCOMPARE(typed->text(), (typed == fecha1 ? desdeAfter : hastaAfter).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(otherMoved.count(), 0);

        if (finish == QLatin1String("Enter"))
            QTest::keyClick(typed, Qt::Key_Return);
        else if (finish == QLatin1String("click on Clave"))
            QTest::mouseClick(frm->findChild<QLineEdit *>(QStringLiteral("edClave")), Qt::LeftButton);
        else
            QTest::keyClick(typed, Qt::Key_M, Qt::AltModifier);
        if (finish == QLatin1String("Alt+M")) {  // the button's click comes a moment after the key
            // Waits until the report's table is open, since the load starts from an event that
            // comes after the key.
            QTRY_VERIFY(frm->memReporte()->isActive());
            QCOMPARE(FilasDelLog(*frm), Esperadas(desdeAfter, hastaAfter, QString(), true, false));
        }
        QCOMPARE(fecha1->date(), desdeAfter);
        QCOMPARE(fecha2->date(), hastaAfter);
    }

    // Typing in the grid finds the next row whose key or title begins with the text, though a click has
    // put the focus on the check-box column.
    void typingFindsARowByKeyOrTitle_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("untickedRow");  // -1: every row stays ticked
        // The rows of 15 January: CM-1, M-1, M-2, CM-1, TX-1, VT-1, CM-2, EF-1, O'Brien\1, then CM-1 at the
        // next midnight; each title is "Título " and the key.
        QTest::newRow("a key") << "M-2" << 2 << -1;
        QTest::newRow("a key in other case") << "tx" << 4 << -1;
        QTest::newRow("a title: the space belongs to the text") << "Título VT" << 5 << -1;
        // From row 0 the next key with "c" is in row 3, then 6, then 9, and the fourth "c" starts
        // again at row 0. A repeated letter steps through the rows instead of searching for "cc".
        QTest::newRow("a letter: the next row with it") << "c" << 3 << -1;
        QTest::newRow("the letter again: the one after") << "cc" << 6 << -1;
        QTest::newRow("the same letter past the last: from the top") << "cccc" << 0 << -1;
        QTest::newRow("a quote") << "o'b" << 8 << -1;
        QTest::newRow("nothing begins so: the row stays") << "z" << 0 << -1;
        QTest::newRow("a space alone ticks as ever") << " " << 0 << 0;
    }

    void typingFindsARowByKeyOrTitle()
    {
        QFETCH(QString, keys);
        QFETCH(int, row);
        QFETCH(int, untickedRow);
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, true, false);
        frm->actMostrarExecute();
        QCOMPARE(frm->memReporte()->recordCount(), 10);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        const QRect titulo = grid->visualRect(grid->model()->index(0, ReporteModel::Titulo));
        // The click lands on the title of row 0, and the current cell must still end up in the
        // check-box column. All searches below start from that row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, titulo.center());
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, ReporteModel::Seleccionado));

        // The event carries the character itself as its text, which is what the search reads; the
        // key code alone would not tell "í" as typed.
        for (const QChar key : keys)  // as typed, accents included
            QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(key.toUpper().unicode()), QString(key), Qt::NoModifier);
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(grid->currentIndex().column(), int(ReporteModel::Seleccionado));
        MemTable *mem = frm->memReporte();
        // The space in "Título VT" is part of the search, so it must leave the row ticked. Only
        // the space typed alone unticks row 0.
        for (int fila = 0; fila < mem->recordCount(); ++fila)
            QCOMPARE(mem->value(fila, mem->fieldIndex(QStringLiteral("Seleccionado"))).toInt(),
                     fila == untickedRow ? 0 : 1);
    }

    void serverStoppedMidLoad()
    {
        // A server of its own, because this test kills it and the shared one is needed by the
        // tests that follow.
        StoppableServer own(QDir::currentPath() + QStringLiteral("/stopped-mid-load-server"));
        QVERIFY2(own.failure().isEmpty(), qPrintable(own.failure()));
        // Connections take their port from the settings: the own server's until the end, on every way out.
        const QString sharedHost = host_;
        const auto backToShared = [&] {
            // Replaces the display that refers to this test's own server and flag, so that no
            // later load can reach it.
            InstallProgressWindow();
            PonHost(sharedHost);
            TestEnvironment::writeMySqlSettings(server_);
        };
        // Covers every early return by a failed check. On the normal way the guard is dismissed
        // and the same steps run by hand, earlier, because the last load of this test already
        // needs the shared server.
        auto onFailure = qScopeGuard(backToShared);
        TestEnvironment::writeMySqlSettings(own.account());
        {
            const auto conexion =
                NuevaConeccion(own.account().host, QStringLiteral("MySQL"), own.account().user, own.account().password);
            QVERIFY(conexion);
            LogFixture::DropLogDatabases(*conexion);
            LogFixture::CreateLogTable(*conexion, 2014, 5);
            // A row every 6 s for the whole month: far more than the connection's buffers hold.
            EjecutaSQL(
                conexion.get(),
                QStringLiteral("INSERT INTO REPORTES_ONDARA_2014.R05 (Fecha, FechaFin, Duracion, Tipo, TipoAudio, "
                               "Clave, Titulo, Interprete, Fuente) SELECT '2014-05-01' + INTERVAL seq * 6 SECOND, "
                               "'2014-05-01' + INTERVAL seq * 6 + 5 SECOND, 5, 1, 2, CONCAT('CM-', seq % 500), "
                               "CONCAT('Título ', seq), 'Intérprete', 'AUTOMATICO' FROM seq_0_to_399999"));
        }
        PonHost(own.account().host);
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2014, 5, 1), QDate(2014, 5, 1), QString(), true, false, false);
        // One day loads normally. These rows are what has to survive the load that fails.
        frm->actMostrarExecute();
        const QList<Aired> shown = FilasDelLog(*frm);
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(shown.size(), 86400 / 6 + 1);  // every 6 s of the day, and the midnight after it

        // Passed by reference to the display, so it tells afterwards whether rows had begun to
        // arrive when the server went down.
        bool stopped = false;
        InstallProgressDisplay(std::make_unique<StopsTheServerOnProgress>(own, stopped));
        Elige(*frm, QDate(2014, 5, 1), QDate(2014, 5, 31), QString(), true, false, false);
        frm->actMostrarExecute();
        onFailure.dismiss();
        backToShared();
        // Without this, a load that finished too quickly would look like one that was handled
        // well.
        QVERIFY2(stopped, "the load ended before the server could be stopped");

        // The connection's own message, the rows shown before, and a window ready for the next load.
        QCOMPARE(prompts_->texts().size(), 1);
        QVERIFY2(prompts_->texts().constFirst().contains(QStringLiteral("Lost connection")),
                 qPrintable(prompts_->texts().constFirst()));
        QCOMPARE(FilasDelLog(*frm), shown);
        QVERIFY(!frm->Ocupado());
        QVERIFY(Accion(*frm, "actMostrar")->isEnabled());
        QCOMPARE(frm->findChild<QTableView *>(QStringLiteral("cxgReportes"))->model()->rowCount(), shown.size());
        // The same window loads again, now from the shared server, and must get its exact rows:
        // nothing of the broken connection may remain.
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, true, false);
        frm->actMostrarExecute();
        QCOMPARE(FilasDelLog(*frm), Esperadas(QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, true));
    }

    void markAll()
    {
        auto frm = NuevaVentana();
        frm->MarcaTodos(1);  // an empty report changes nothing
        QVERIFY(!frm->memReporte()->isActive() || frm->memReporte()->isEmpty());
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, true, false);
        frm->actMostrarExecute();
        MemTable *mem = frm->memReporte();
        // The column is looked up after the load, when the table has its fields.
        const int seleccionado = mem->fieldIndex(QStringLiteral("Seleccionado"));
        frm->MarcaTodos(0);
        for (int row = 0; row < mem->recordCount(); ++row)
            QCOMPARE(mem->value(row, seleccionado).toInt(), 0);
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        // Ticking through the model is what a click on the box does. The next line checks that it
        // reaches the table behind the grid, which the batch works from.
        QVERIFY(grid->model()->setData(grid->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(mem->value(1, seleccionado).toInt(), 1);
        QVERIFY(!grid->model()->flags(grid->model()->index(1, 3)).testFlag(Qt::ItemIsUserCheckable));
        frm->MarcaTodos(1);
        for (int row = 0; row < mem->recordCount(); ++row)
            QCOMPARE(mem->value(row, seleccionado).toInt(), 1);
    }

    // The footer counts the rows and the ticked ones, and follows every tick.
    void footerCountsRowsAndTicks()
    {
        auto frm = NuevaVentana();
        auto *pie = frm->findChild<QLabel *>(QStringLiteral("lblPie"));
        QCOMPARE(pie->text(), QStringLiteral("0 transmisiones, 0 marcadas"));
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, true, false);
        frm->actMostrarExecute();
        const int filas = frm->memReporte()->recordCount();
        QVERIFY(filas > 2);
        // arg() fills both places of %1, the rows and the ticked ones, since a new report arrives
        // fully ticked.
        QCOMPARE(pie->text(), QStringLiteral("%1 transmisiones, %1 marcadas").arg(filas));
        frm->MarcaTodos(0);
        QCOMPARE(pie->text(), QStringLiteral("%1 transmisiones, 0 marcadas").arg(filas));
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        QVERIFY(grid->model()->setData(grid->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        // One ticked row takes the singular "marcada", and the next tick brings back the plural.
        // The singular "transmisión" needs a report of a single row, which the key CM-2 gives at
        // the end.
        QCOMPARE(pie->text(), QStringLiteral("%1 transmisiones, 1 marcada").arg(filas));
        QVERIFY(grid->model()->setData(grid->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(pie->text(), QStringLiteral("%1 transmisiones, 2 marcadas").arg(filas));
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QStringLiteral("CM-2"), true, false, false);
        frm->actMostrarExecute();
        QCOMPARE(pie->text(), QStringLiteral("1 transmisión, 1 marcada"));
    }

    // A new report is shown from its first row, wherever the grid was scrolled to.
    void newReportShownFromTheTop()
    {
        auto frm = NuevaVentana();
        // Low enough for three months of rows not to fit, so that there is something to scroll.
        frm->resize(1000, 400);
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
        Elige(*frm, QDate(2012, 1, 1), QDate(2012, 3, 31), QString(), true, true, true);
        frm->actMostrarExecute();
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        grid->scrollToBottom();
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        Elige(*frm, QDate(2012, 1, 1), QDate(2012, 3, 31), QString(), true, true, false);
        frm->actMostrarExecute();
        // The second report must overflow as well: with nothing to scroll, the bar would be at 0
        // in any case and the next check would prove nothing.
        QVERIFY(grid->verticalScrollBar()->maximum() > 0);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
    }

    // Without an Estación, "&Mostrar" says what is missing: on a first start (none defined) it offers to
    // define one, otherwise it asks to choose one.
    void mostrarWithoutEstacion()
    {
        // "WHERE 0" gives a list with the right columns and no rows, as on a first start, without
        // touching the Estaciones that the other tests use.
        const auto ninguna = AbreQry(config_.get(), QStringLiteral("SELECT ID, Nombre FROM Estaciones WHERE 0"));
        TfrmFidelos primera(nullptr, config_.get(), ninguna.get(), 40);
        // Answering No keeps the window that defines an Estación from opening. The single prompt
        // expected below shows that no second message follows.
        prompts_->answer(Prompts::mrNo);
        primera.actMostrarExecute();
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown[0].text,
                 QStringLiteral("No hay ninguna estación definida.\r\n\r\n¿Desea definir una ahora (nombre, "
                                "computadora de los reportes y carpeta de las grabaciones)?"));
        QCOMPARE(prompts_->shown[0].buttons, int(Prompts::Yes | Prompts::No));
        QVERIFY(!primera.memReporte()->isActive());
    }

    // "Reproducir audio" opens the review window ready to cut what the batch would: the end editor at the
    // spot's logged end plus the margin, and "Guardar fidelo como.." offering the batch's file name in the
    // folder the Estación's clips went to last; the folder chosen there becomes that folder.
    void reviewWindowProposesTheBatchClip_data()
    {
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QTime>("inicio");
        QTest::addColumn<QTime>("fin");
        QTest::addColumn<QString>("nombre");
        // The end editor shows the logged end plus the 25 s set in the test: 10:01:30 becomes
        // 10:01:55 here, and 10:09:58 becomes 10:10:23 in the next case. The start editor keeps
        // the spot's own start, which also names the file.
        QTest::newRow("within the recording")
            << QDate(2012, 1, 20) << "DUR-30" << QTime(10, 1, 0) << QTime(10, 1, 55) << "Radio Dos_20120120_100100.m4a";
        // The end plus the margin lies in the next recording, which the window has not played yet.
        QTest::newRow("margin into the next recording") << QDate(2012, 1, 22) << "FIN-10:10" << QTime(10, 9, 40)
                                                        << QTime(10, 10, 23) << "Radio Dos_20120122_100940.m4a";
    }
    void reviewWindowProposesTheBatchClip()
    {
        QFETCH(QDate, dia);
        QFETCH(QString, clave);
        QFETCH(QTime, inicio);
        QFETCH(QTime, fin);
        QFETCH(QString, nombre);
        QTemporaryDir carpeta;
        // Stored in Config.db before the window asks for it, so that the save dialog has a last
        // folder to offer.
        EjecutaSQL(config_.get(), QStringLiteral("UPDATE Estaciones SET RutaGuardar = %1 WHERE ID = %2")
                                      .arg(CadenaSQL(carpeta.path() + QLatin1Char('/')))
                                      .arg(idDos_));
        auto frm = NuevaVentana(1);
        Elige(*frm, dia, dia, clave, true, false, false);
        frm->actMostrarExecute();
        frm->findChild<QSpinBox *>(QStringLiteral("edSegundos"))->setValue(25);
        QTemporaryDir otra;
        const QString elegido = otra.filePath(QStringLiteral("spot.m4a"));
        prompts_->answer(elegido);
        QTime inicioVisto, finVisto;
        bool visto = false;
        // The review window is modal, so the call that opens it does not return until it closes.
        // This timer runs inside that window's event loop, waits until it is visible, and then
        // reads and works it from there.
        auto *poll = new QTimer(frm.get());
        connect(poll, &QTimer::timeout, this, [&] {
            auto *player = qobject_cast<TFrmFidelosPlayer *>(QApplication::activeModalWidget());
            if (!player || !player->isVisible())
                return;
            // Stopped before the clicks, which may let events through: another tick would work the
            // same window a second time.
            poll->stop();
            visto = true;
            inicioVisto = player->edTimeInicio()->time();
            finVisto = player->edTimeFin()->time();
            // The cut must come first, as Cancel closes the window and lets the waiting call
            // return.
            player->btnGenera()->click();
            player->btnCancelar()->click();
        });
        poll->start(20);
        frm->Reproduciraudio1Click();
        QVERIFY2(visto, qPrintable(prompts_->shown.isEmpty() ? QString() : prompts_->shown.constFirst().text));
        QCOMPARE(inicioVisto, inicio);
        QCOMPARE(finVisto, fin);
        QCOMPARE(prompts_->shown.constFirst().kind, QStringLiteral("save"));
        QCOMPARE(prompts_->shown.constFirst().text, carpeta.path() + QLatin1Char('/') + nombre);
        // The folder stored is that of the file chosen, no longer the one offered.
        QCOMPARE(RutaGuardar(idDos_), otra.path() + QLatin1Char('/'));
        // The clip holds the whole stretch the editors showed, across the two recordings when it must.
        double segundos = 0;
        QString error;
        GetAudioDuration(elegido, segundos, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // From 10:01:00 to 10:01:55 is 55 s. From 10:09:40 to 10:10:23 is 43 s, of which the last
        // 23 lie in the second recording; a cut that stopped at the border would hold 20.
        QVERIFY2(std::abs(segundos - inicio.secsTo(fin)) < 0.1, qPrintable(QString::number(segundos)));
    }

    // Every button and action of the window has an Alt key of its own.
    // "Paquete para el anunciante…" packs the Constancia folder the user picks into the .zip the user names.
    void advertisersPackageOfAChosenConstancia()
    {
        QTemporaryDir destino;
        const QString constancia = ConstanciaPrueba::Escribe(destino.path(), nullptr);
        const QString zip = destino.filePath(QStringLiteral("para el anunciante.zip"));
        auto frm = NuevaVentana();
        // The answers are used in the order of the dialogs: first the folder of the Constancia,
        // then the name of the package.
        prompts_->answer(constancia);
        prompts_->answer(zip);
        frm->findChild<QAction *>(QStringLiteral("actPaqueteAnunciante"))->trigger();
        // The third prompt is the closing message, which must name the package it wrote.
        QCOMPARE(prompts_->shown.size(), 3);
        QCOMPARE(prompts_->shown.at(0).kind, QStringLiteral("folder"));
        QCOMPARE(prompts_->shown.at(1).kind, QStringLiteral("save"));
        QVERIFY2(prompts_->shown.at(2).text.contains(QDir::toNativeSeparators(zip)),
                 qPrintable(prompts_->texts().join('\n')));
        // The package holds the Constancia's folder and the page.
        QProcess lista;
        // Python's zipfile lists the contents, so the package is read by something other than the
        // code that wrote it.
        lista.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-l"), zip});
        QVERIFY(lista.waitForFinished(60000) && lista.exitCode() == 0);
        const QString contenido = QString::fromUtf8(lista.readAllStandardOutput());
        QVERIFY2(contenido.contains(QFileInfo(constancia).fileName() + QStringLiteral("/index.html")),
                 qPrintable(contenido));
        QCOMPARE(contenido.count(QStringLiteral(".m4a")), 2);
    }

    void everyButtonHasItsOwnAltKey()
    {
        auto frm = NuevaVentana();
        // The check works on the widgets and actions as built, so the window need not be shown.
        const QStringList faults = ShortcutCheck::Faults(frm.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The grid is one Tab stop: Tab leaves it for the buttons below, the arrows move inside it.
    void gridIsOneTabStop()
    {
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 1, 15), QDate(2012, 1, 15), QString(), true, true, false);
        frm->actMostrarExecute();
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        auto *grid = frm->findChild<QTableView *>(QStringLiteral("cxgReportes"));
        grid->setFocus(Qt::TabFocusReason);
        // Starts from a known cell, so that the row checked after Down is sure to be 1.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnGenera"));
        // Going back from the button must land on the grid itself, and one more step back must
        // leave it. The last check also rules out a child of the grid taking the focus as a stop
        // of its own.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Backtab);
        QVERIFY(QApplication::focusWidget() != grid);
        QVERIFY(!grid->isAncestorOf(QApplication::focusWidget()));
    }

    // Digits typed into a date go in wherever the caret stands, put there by a click or the arrows.
    void digitsTypedWhereverTheCaretIs_data()
    {
        // After "click:" comes the text to the left of the caret, so "click:14/0" puts it between
        // the two digits of the month. The dates start from 14/03/2012.
        QTest::addColumn<QString>("caret");  // what puts it there: "click:<text before it>" or keys
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::newRow("click inside the day") << "click:1"
                                              << "05" << QDate(2012, 3, 5);
        QTest::newRow("click after the day") << "click:14"
                                             << "2" << QDate(2012, 3, 2);
        QTest::newRow("click inside the month") << "click:14/0"
                                                << "04" << QDate(2012, 4, 14);
        QTest::newRow("click at the end of the year") << "click:14/03/2012"
                                                      << "2015" << QDate(2015, 3, 14);
        // Eight digits typed from inside the day run on through month and year: 20, 01, 2013.
        QTest::newRow("click, then a whole date") << "click:1"
                                                  << "20012013" << QDate(2013, 1, 20);
        QTest::newRow("Home and Right") << "home-right"
                                        << "2" << QDate(2012, 3, 2);
    }

    void digitsTypedWhereverTheCaretIs()
    {
        QFETCH(QString, caret);
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        auto frm = NuevaVentana();
        Elige(*frm, QDate(2012, 3, 14), QDate(2012, 3, 14), QString(), true, false, false);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        auto *picker = frm->findChild<QDateEdit *>(QStringLiteral("Fecha1"));
        auto *edit = picker->findChild<QLineEdit *>();
        if (caret.startsWith(QLatin1String("click:"))) {
            // mid(6) drops "click:", and the width of the rest in the field's font gives the place
            // to click. The 3 pixels allow for the field's inner margin, and the check after the
            // click confirms that the caret went where intended.
            const int x = edit->fontMetrics().horizontalAdvance(caret.mid(6)) + 3;
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
            QCOMPARE(edit->cursorPosition(), caret.size() - 6);
        } else {
            // Arriving as if by mouse avoids the selection that Tab makes. Home and Right then
            // leave the caret after the first digit, as a click would.
            picker->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(picker, Qt::Key_Home);
            QTest::keyClick(picker, Qt::Key_Right);
        }
        // A selection would be replaced by the first digit typed, and the case would no longer
        // test the caret.
        QVERIFY(!edit->hasSelectedText());
        QTest::keyClicks(picker, keys);
        // Return ends the entry, so the date compared is the finished one.
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(picker->date(), date);
    }
};

QTEST_MAIN(TestFidelosFrm)
#include "test_FidelosFrm.moc"
