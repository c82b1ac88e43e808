#pragma once
// Whether a debugger is attached to the running process.

namespace DebuggerPresence {

// True when a tracer (debugger) is attached. Never fails: anything unreadable counts as "not attached".
bool attached();

}  // namespace DebuggerPresence
