/*
 * Keeps one opener for the whole program in a function-local static, so it exists whenever
 * registration first happens.
 */
#include "forms/DebugToolsLauncher.h"

namespace {
std::function<int(QWidget *)> &opener()
{
    static std::function<int(QWidget *)> registered;
    return registered;
}
}  // namespace

int ShowDebugTools(QWidget *CallingForm) { return opener() ? opener()(CallingForm) : 0; }

void SetDebugToolsOpener(std::function<int(QWidget *)> Opener) { opener() = std::move(Opener); }
