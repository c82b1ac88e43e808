// A program that shows one message box nobody answers, as a test or benchmark would by mistake. The test of
// the test kit's failing prompts runs it and expects it to stop with the box's text.

#include "platform/Prompts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Prompts::showError(QStringLiteral("Nadie contesta esta pregunta."));
    return 0;
}
