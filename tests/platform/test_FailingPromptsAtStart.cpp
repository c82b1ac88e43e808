// Every test program and benchmark starts with prompts that fail: one that nobody answers stops the program
// at once with its text, instead of waiting for ever on a box no one sees.

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

class TestFailingPromptsAtStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unansweredPromptStopsTheProgramWithItsText()
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/unanswered_prompt"));
        QVERIFY(program.waitForFinished(-1));
        const QString output = QString::fromUtf8(program.readAll());
        QVERIFY2(program.exitStatus() == QProcess::CrashExit || program.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Unanswered message box")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Nadie contesta esta pregunta.")), qPrintable(output));
    }
};

QTEST_MAIN(TestFailingPromptsAtStart)
#include "test_FailingPromptsAtStart.moc"
