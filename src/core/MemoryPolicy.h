#pragma once
// How the process takes large blocks of memory from the system. Installed once at start by each program.
//
// A report of a million rows grows its in-memory table's columns to hundreds of megabytes. With glibc's
// default, every large block freed raises the size below which blocks come from the heap (up to 32 MB);
// from then on a growing column is copied within the heap at each step and the old copies stay resident,
// so a load held about twice what it needed. A fixed threshold keeps every large block mapped on its
// own: a growing column is remapped instead of copied, and a freed one goes back to the system.

namespace MemoryPolicy {

void Install();

}  // namespace MemoryPolicy
