// A loop over the points 1 .. n of equal cost on the threads of a parallel
// region (thread_region.hpp), with a plain static schedule: thread t of the
// team takes one contiguous block of points, thread 0 the first, and runs it
// in ascending order. body(i, t) is called once for every point i with the
// number t of the thread that runs it (0 .. team - 1). On one thread, and in
// the one-thread build, the calling thread runs every point in order.
//
// A stop (any exception) on one thread ends the loop: the other threads
// finish the point they are on and take no further one, and after the join
// the stop goes on to the caller, whose lines of the failing point are
// printed whole by then.
#pragma once

#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/parallel/thread_region.hpp"

#include <atomic>

namespace sq3::static_loop {

// The steps of a threaded routine before its loop run on the calling thread
// alone (mod_parallel.hpp).
using calling_thread_only = mod_parallel::calling_thread_only;

// Calls setup(t, team) once on every thread of the team before its block,
// then body(i, t) for the points of its block.
template <class Setup, class Body> void run(int n, Setup&& setup, Body&& body) {
    std::atomic<bool> stopped{false};
    thread_region::run([&](int t, int team) {
        try {
            setup(t, team);
            const auto block = thread_region::row_block(n, t, team);
            for (int i = block.first; i <= block.last; ++i) {
                if (stopped.load(std::memory_order_relaxed)) return;
                body(i, t);
            }
        } catch (...) {
            stopped.store(true, std::memory_order_relaxed);
            throw;
        }
    });
}

template <class Body> void run(int n, Body&& body) {
    run(
        n, [](int, int) {}, body);
}

} // namespace sq3::static_loop
