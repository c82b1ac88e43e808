#pragma once
// The benchmarks' quick mode (FIDELOS_BENCH_QUICK=1), in which the test command runs each of them once so
// that a benchmark that no longer runs fails the tests: small sizes, the figures printed as always, the
// limits not checked (figures of such sizes say little). An error still fails a quick run.

#include <QtGlobal>

namespace QuickBench {

inline bool active() { return qEnvironmentVariableIntValue("FIDELOS_BENCH_QUICK") == 1; }

// The size of a full run, or of a quick one.
template <class T>
T pick(const T &full, const T &quick)
{
    return active() ? quick : full;
}

// The exit status for figures within their limits or not; OverLimit is the benchmark's status for a figure
// over its limit, which a quick run does not give.
inline int exitStatus(bool withinLimits, int overLimit = 1) { return withinLimits || active() ? 0 : overLimit; }

}  // namespace QuickBench
