// Parallel regions of the threaded loops, the same source in both builds.
//
// `run`(body) calls body(thread, team) on every thread of a new team, thread
// numbers 0 .. team - 1, the calling thread being thread 0, and returns when
// all are done. The team has the thread count that
// mod_parallel::call_omp_set_num_threads set. In the one-thread build, and
// when the caller is already inside a region (nested regions are never
// opened), the calling thread alone runs body(0, 1).
//
// A stop (any exception) on a thread cannot leave an OpenMP region: it
// would end the program at once. Here the first one is kept, the threads
// finish their own shares, and after the join it is thrown again on the
// calling thread, so the run ends through the ordinary stop door with the
// stopping thread's message lines already printed.
#pragma once

#ifdef _OPENMP
#include <omp.h>
#endif

#include <exception>
#include <mutex>

namespace sq3::thread_region {

// The size of the team a region opened now would get.
inline int team_limit() {
#ifdef _OPENMP
    return omp_in_parallel() ? 1 : omp_get_max_threads();
#else
    return 1;
#endif
}

// The rows first .. last (1-based, inclusive) that thread t of a team of
// `team` takes of rows 1 .. n: contiguous blocks of nearly equal length in
// thread order, the first n % team threads one row more (a static schedule).
struct rows {
    int first;
    int last;
};
inline rows row_block(int n, int t, int team) {
    const int q = n / team, extra = n % team;
    const int first = t * q + (t < extra ? t : extra) + 1;
    return {first, first + q - 1 + (t < extra ? 1 : 0)};
}

template <class Body> void run(Body&& body) {
    const int limit = team_limit();
    if (limit <= 1) {
        body(0, 1);
        return;
    }
#ifdef _OPENMP
    std::exception_ptr first_failure;
    std::mutex failure_lock;
#pragma omp parallel num_threads(limit)
    {
        try {
            body(omp_get_thread_num(), omp_get_num_threads());
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failure_lock);
            if (!first_failure) first_failure = std::current_exception();
        }
    }
    if (first_failure) std::rethrow_exception(first_failure);
#endif
}

} // namespace sq3::thread_region
