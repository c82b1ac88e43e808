#pragma once
// Opens the developer tools for a window. The tools window registers how it is opened, so that the base
// forms reach it without including it; with nothing registered nothing opens.

#include <functional>

class QWidget;

// Shows the developer tools modally for CallingForm and returns their modal result (10 asks the calling
// form to reset its stored grid layouts); 0 when no opener is registered.
int ShowDebugTools(QWidget *CallingForm);

// Registers the opener (an empty function removes it).
void SetDebugToolsOpener(std::function<int(QWidget *)> Opener);
