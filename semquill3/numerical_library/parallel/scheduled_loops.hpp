// Schedules of the threaded loops inside a region of thread_region::run, the
// same source in both builds.
//
// dynamic_share: the iterations first .. last are handed out one at a time
// to whichever thread of the region asks next (a dynamic schedule, chunk 1).
// Every thread of the region calls `take` on the same object; on one thread
// the iterations run in ascending order. Once an iteration stops the run (an
// exception), no thread takes a further one, and the region rethrows the
// stop after the join (thread_region.hpp).
//
// dynamic_loop: a region whose threads share first .. last that way.
//
// ordered_loop: the same hand-out, but each iteration runs whole in
// ascending order: a thread that took i waits until i - 1 has finished (an
// ordered schedule whose ordered section spans the whole body). After a stop
// in iteration i no later iteration starts.
//
// unnamed_critical: runs f under the one lock that every unnamed critical
// section of the program shares. f must not throw.
#pragma once

#include "numerical_library/parallel/thread_region.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace sq3::thread_region {

class dynamic_share {
  public:
    dynamic_share(int first, int last) : next_(first), last_(last) {}
    template <class Body> void take(Body&& body) {
        while (!failed_.load()) {
            const int i = next_.fetch_add(1);
            if (i > last_) return;
            try {
                body(i);
            } catch (...) {
                failed_.store(true);
                throw;
            }
        }
    }

  private:
    std::atomic<int> next_;
    const int last_;
    std::atomic<bool> failed_{false};
};

template <class Body> void dynamic_loop(int first, int last, Body&& body) {
    if (first > last) return;
    dynamic_share share(first, last);
    run([&](int, int) { share.take(body); });
}

template <class Body> void ordered_loop(int first, int last, Body&& body) {
    if (first > last) return;
    dynamic_share share(first, last);
    std::mutex lock;
    std::condition_variable turn_changed;
    int turn = first;
    bool failed = false;
    run([&](int, int) {
        share.take([&](int i) {
            {
                std::unique_lock<std::mutex> hold(lock);
                turn_changed.wait(hold, [&] { return turn == i || failed; });
                if (failed) return;
            }
            try {
                body(i);
            } catch (...) {
                {
                    const std::lock_guard<std::mutex> hold(lock);
                    failed = true;
                }
                turn_changed.notify_all();
                throw;
            }
            {
                const std::lock_guard<std::mutex> hold(lock);
                turn = i + 1;
            }
            turn_changed.notify_all();
        });
    });
}

template <class F> void unnamed_critical(F&& f) {
#ifdef _OPENMP
#pragma omp critical
#endif
    { f(); }
}

} // namespace sq3::thread_region
