// The scratch folders of cuts: a program killed in the middle of a cut leaves no tool running, and its
// folder goes with the next cut of the same user; nothing of another user, of a live process or behind a
// link is touched.

#include "ClockRecording.h"

#include "clips/CarpetaDeCorte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <unistd.h>
#include <csignal>

namespace {

// The number of a process that has ended (and was collected), for folders "left" by it.
qint64 DeadPid()
{
    QProcess done;
    done.start(QStringLiteral("true"), {});
    done.waitForStarted();
    const qint64 pid = done.processId();
    done.waitForFinished();
    return pid;
}

QString Planted(const QString &name)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    QFile file(path + QStringLiteral("/ArchivoTemp.mp4"));
    file.open(QIODevice::WriteOnly);
    file.write("join");
    return path;
}

// Processes whose program is Executable.
int Running(const QString &executable)
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entries) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == executable)
            ++count;
    }
    return count;
}

}  // namespace

class TestCarpetaDeCorte : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp_;

private Q_SLOTS:
    void initTestCase()
    {
        // Cut folders go to the temporary folder: one of this test's own.
        QVERIFY(tmp_.isValid());
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    }

    void leftoversOfDeadProcessesGo()
    {
        const QString dead = QString::number(DeadPid());
        const QString live = QString::number(QCoreApplication::applicationPid());
        const QString leftover = Planted(PrefijoCarpetaDeCorte + dead + QStringLiteral("-a1B2c3"));
        const QString ofALiveProcess = Planted(PrefijoCarpetaDeCorte + live + QStringLiteral("-d4E5f6"));
        const QString olderName = Planted(PrefijoCarpetaDeCorte + QStringLiteral("123456"));
        const QString ofAnotherUser = Planted(PrefijoCarpetaDeCorte + dead + QStringLiteral("-g7H8i9"));
        QVERIFY2(::chown(QFile::encodeName(ofAnotherUser).constData(), 65534, 65534) == 0,
                 "the test must run as root to give a folder away");
        QTemporaryDir target;
        QVERIFY(QFile(target.filePath(QStringLiteral("keep"))).open(QIODevice::WriteOnly));
        const QString link =
            QDir::tempPath() + QLatin1Char('/') + PrefijoCarpetaDeCorte + dead + QStringLiteral("-j0K1l2");
        QVERIFY(QFile::link(target.path(), link));

        const CarpetaDeCorte folder;
        QVERIFY(folder.isValid());
        QVERIFY2(QFileInfo(folder.path()).fileName().startsWith(PrefijoCarpetaDeCorte + live + QLatin1Char('-')),
                 qPrintable(folder.path()));
        QVERIFY(!QFileInfo::exists(leftover));
        for (const QString &kept : {ofALiveProcess, olderName, ofAnotherUser})
            QVERIFY2(QFileInfo::exists(kept + QStringLiteral("/ArchivoTemp.mp4")), qPrintable(kept));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target.filePath(QStringLiteral("keep"))));
        for (const QString &path : {ofALiveProcess, olderName, ofAnotherUser})
            QDir(path).removeRecursively();
        QFile::remove(link);
    }

    void killedProgramLeavesNothing_data()
    {
        QTest::addColumn<QString>("tool");  // what the cutting program runs: mp4box, or a tool that never ends
        QTest::newRow("the batch server and its job") << "mp4box";
        QTest::newRow("a tool run per job that never ends") << "sleep";
    }

    void killedProgramLeavesNothing()
    {
        QFETCH(QString, tool);
        // Two recordings around the hour: a clip across it needs a join of both.
        QTemporaryDir archive;
        const QString month = archive.filePath(QStringLiteral("2012 01"));
        QVERIFY(QDir().mkpath(month));
        for (const char *name : {"/g 20120131_145800.m4a", "/g 20120131_150000.m4a"}) {
            const QString error = ClockRecording::make(month + QLatin1String(name), 0, 120, 16000, 1);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        // A copy of the program that does the work, of this test's own, to tell its processes from any
        // other; the endless one is run through a script that refuses the batch mode.
        QTemporaryDir tools;
        const QString worker = tools.filePath(tool + QStringLiteral("-propio"));
        const QString source = tool == QLatin1String("mp4box")
                                   ? QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box")
                                   : QStandardPaths::findExecutable(tool);
        QVERIFY(QFile::copy(source, worker));
        QVERIFY(QFile::setPermissions(worker, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString run = worker;
        if (tool == QLatin1String("sleep")) {
            run = tools.filePath(QStringLiteral("sin-fin"));
            QFile script(run);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n[ \"$1\" = -batch ] && exit 2\nexec '" + QFile::encodeName(worker) + "' 600\n");
            script.close();
            QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }

        QTemporaryDir clips;
        QProcess program;
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cortar_fidelos"),
                      {run, archive.path(), clips.path(), QStringLiteral("2012-01-31T14:59:50"),
                       QStringLiteral("20000"), QStringLiteral("40"), QStringLiteral("200")});
        QVERIFY(program.waitForStarted());
        const auto cutFolders = [] {
            return QDir(QDir::tempPath()).entryList({PrefijoCarpetaDeCorte + QLatin1Char('*')}, QDir::Dirs);
        };
        // Killed in the middle of a cut: its folder made and the tool at work.
        QDeadlineTimer deadline(60000);
        while ((cutFolders().isEmpty() || Running(worker) == 0) && !deadline.hasExpired()
               && program.state() == QProcess::Running)
            QThread::usleep(500);
        QVERIFY2(program.state() == QProcess::Running, "the program ended before it could be killed");
        QCOMPARE(::kill(pid_t(program.processId()), SIGKILL), 0);
        QVERIFY(program.waitForFinished());

        // The tool ends with the program.
        QTRY_COMPARE_WITH_TIMEOUT(Running(worker), 0, 5000);
        // The next cut of the user removes the killed program's folder.
        const QStringList left = cutFolders();
        QVERIFY(!left.isEmpty());
        const CarpetaDeCorte next;
        QVERIFY(next.isValid());
        for (const QString &name : left)
            QVERIFY2(!QFileInfo::exists(QDir::tempPath() + QLatin1Char('/') + name), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestCarpetaDeCorte)
#include "test_CarpetaDeCorte.moc"
