// Compiled into every test program and benchmark: from the moment the application object exists, a prompt
// nobody answers stops the program at once with its text. On the offscreen platform a real box would wait
// for ever, unseen. A test that expects prompts answers them through TestPrompts::install(); a test of
// the real boxes installs them itself and drives them through ModalWindows.

#include "platform/Prompts.h"

#include <QCoreApplication>
#include <memory>

namespace {

class FailingPrompts : public Prompts::PromptHandler {
public:
    int messageBox(Prompts::Icon, const QString &caption, const QString &text, int) override
    {
        fail("message box", caption, text);
    }
    int askChoice(Prompts::Icon, const QString &caption, const QString &text, const QStringList &) override
    {
        fail("question", caption, text);
    }
    QString chooseFolder(const QString &caption, const QString &) override { fail("folder chooser", caption, {}); }
    QString chooseSaveFile(const QString &caption, const QString &, const QString &, const QString &) override
    {
        fail("save chooser", caption, {});
    }
    QString chooseOpenFile(const QString &caption, const QString &, const QString &) override
    {
        fail("file chooser", caption, {});
    }
    bool askPassword(const QString &caption, const QString &prompt, QString &) override
    {
        fail("password box", caption, prompt);
    }
    int showText(const QString &caption, const QString &heading, bool, const QString &text) override
    {
        fail("text list", caption, heading + QLatin1Char('\n') + text);
    }

private:
    [[noreturn]] static void fail(const char *kind, const QString &caption, const QString &text)
    {
        const QString titled = caption.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(caption);
        qFatal("Unanswered %s%s (a test answers prompts through TestPrompts): %s", kind, qPrintable(titled),
               qPrintable(text));
    }
};

void InstallFailingPrompts() { Prompts::install(std::make_unique<FailingPrompts>()); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFailingPrompts)
