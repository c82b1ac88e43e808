#pragma once
// The two jobs of mp4box, both by copying compressed packets. Failures are std::runtime_error; the
// destination is then left as it was.

#include "Arguments.h"

// -cat: the base (INPUT, or the existing DST) followed by every appended file, as one continuous stream.
void joinFiles(const Arguments &arguments);

// -splitx: seconds START to END of INPUT, starting at 0.
void cutFile(const Arguments &arguments);
