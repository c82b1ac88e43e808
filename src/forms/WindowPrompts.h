#pragma once
// The prompts of a real run with the program's own windows: like QtPrompts, but text lists are shown in
// the text list viewer TFrmViewStringList. main() installs it:
//     Prompts::install(std::make_unique<WindowPrompts>());

#include "platform/QtPrompts.h"

class WindowPrompts : public QtPrompts {
public:
    int showText(const QString &caption, const QString &heading, bool withCancel, const QString &text) override;
};
