// The processor time a test's own process has taken, for tests that bound the
// cost of a computation: unlike the wall time it does not grow when other jobs
// share the cores.
#pragma once

#include <ctime>

namespace test_support {

// Processor time of this process (all its threads) since it started, in seconds.
inline double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace test_support
