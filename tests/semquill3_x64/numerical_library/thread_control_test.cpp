// The thread set-up of the OpenMP build: its lines, the thread count of the
// regions, the worker stack size, the stop of a thread and whole lines.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/parallel/thread_region.hpp"

#include <gtest/gtest.h>
#include <omp.h>
#include <pthread.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace sq3;
namespace ssm = sq3::system_specific_module;

class ThreadControl : public ::testing::Test {
  protected:
    void SetUp() override { run_state::reset_all(); }
    void TearDown() override {
        run_state::reset_all();
        omp_set_num_threads(1);
    }
};

TEST_F(ThreadControl, LinesOfTheStartUpCallByDebugLevel) {
    // The environment is only echoed: 8 here, 4 threads in the regions.
    setenv("OMP_NUM_THREADS", "8", 1);
    unsetenv("OMP_STACKSIZE");
    struct row {
        int debuglevel;
        std::string expected;
    };
    const std::string set_lines = " Parallelization using OpenMP.\n"
                                  " Setting number of parallel threads: NumberOfThreads =     4\n";
    for (const auto& r : std::vector<row>{{0, set_lines},
                                          {1, set_lines},
                                          {2, " Environment variable 'OMP_STACKSIZE' = \n" + set_lines +
                                                  " Environment variable 'OMP_NUM_THREADS' = 8\n"}}) {
        ssm::debuglevel = r.debuglevel;
        out::capture cap;
        mod_parallel::call_omp_set_num_threads(4, true);
        EXPECT_EQ(cap.str(), r.expected) << "debuglevel " << r.debuglevel;
    }
    // Without the flag there is no stack-size echo.
    ssm::debuglevel = 2;
    out::capture cap;
    mod_parallel::call_omp_set_num_threads(4);
    EXPECT_EQ(cap.str(), set_lines + " Environment variable 'OMP_NUM_THREADS' = 8\n");
    setenv("OMP_NUM_THREADS", "1", 1);
}

TEST_F(ThreadControl, QueriesInsideAndOutsideARegion) {
    out::capture cap;
    mod_parallel::call_omp_set_num_threads(4);
    EXPECT_EQ(mod_parallel::getthreadid(), 0);
    EXPECT_EQ(mod_parallel::getnumberthreads(), 1);
    std::vector<int> ids(4, -1), teams(4, -1);
#pragma omp parallel
    {
        const int id = mod_parallel::getthreadid();
        ids[static_cast<std::size_t>(id)] = id;
        teams[static_cast<std::size_t>(id)] = mod_parallel::getnumberthreads();
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(teams, (std::vector<int>(4, 4)));
}

TEST_F(ThreadControl, LinearAlgebraLinesOfTheNegfSetUp) {
    struct row {
        bool mkl_default, dynamic;
        int count;
        std::string extra;
    };
    const std::string set_lines = " Parallelization using OpenMP.\n"
                                  " Setting number of parallel threads: NumberOfThreads =     3\n";
    for (const auto& r : std::vector<row>{{true, true, 2, ""},
                                          {false, true, 0, " Setting MKL_SET_DYNAMIC = T\n"},
                                          {false, false, 2,
                                           " Setting MKL_SET_DYNAMIC = F\n Setting number of parallel MKL "
                                           "threads: NumberOfThreads =     2\n"}}) {
        out::capture cap;
        mod_parallel::parallelnegf(3, r.mkl_default, r.dynamic, r.count);
        EXPECT_EQ(cap.str(), set_lines + r.extra);
        EXPECT_EQ(omp_get_max_threads(), 3);
    }
}

// The stack size of a worker thread of the first parallel region of a fresh
// process, which the start-up call set up (the death-test child is a new
// process; it ends with status 0 when the worker's stack has `minimum`
// bytes and at most `maximum`).
void first_region_worker_stack(long minimum, long maximum) {
    ssm::openmp_stacksize = 268435456;
    {
        out::capture cap;
        mod_parallel::call_omp_set_num_threads(2, true);
    }
    std::size_t size = 0;
#pragma omp parallel
    if (omp_get_thread_num() == 1) {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    std::exit(static_cast<long>(size) >= minimum && static_cast<long>(size) <= maximum ? 0 : 3);
}

TEST(ThreadControlStack, WorkerStackSizeFromTheInputUnlessTheEnvironmentSetsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("OMP_STACKSIZE");
    unsetenv("GOMP_STACKSIZE");
    EXPECT_EXIT(first_region_worker_stack(268435456L, 1L << 40), ::testing::ExitedWithCode(0), "");
    setenv("OMP_STACKSIZE", "4M", 1);
    EXPECT_EXIT(first_region_worker_stack(4L << 20, 8L << 20), ::testing::ExitedWithCode(0), "");
    unsetenv("OMP_STACKSIZE");
}

TEST_F(ThreadControl, RegionsHaveTheThreadCountAndSplitTheRows) {
    for (int threads : {1, 3, 4}) {
        omp_set_num_threads(threads);
        std::vector<int> teams(8, 0);
        std::vector<thread_region::rows> blocks(8, thread_region::rows{0, -1});
        thread_region::run([&](int t, int team) {
            teams[static_cast<std::size_t>(t)] = team;
            blocks[static_cast<std::size_t>(t)] = thread_region::row_block(10, t, team);
        });
        // Contiguous blocks in thread order cover rows 1..10, lengths differ by at most one.
        int next = 1;
        for (int t = 0; t < threads; ++t) {
            EXPECT_EQ(teams[static_cast<std::size_t>(t)], threads);
            EXPECT_EQ(blocks[static_cast<std::size_t>(t)].first, next);
            const int length = blocks[static_cast<std::size_t>(t)].last - next + 1;
            EXPECT_TRUE(length == 10 / threads || length == 10 / threads + 1) << threads << " " << t;
            next = blocks[static_cast<std::size_t>(t)].last + 1;
        }
        EXPECT_EQ(next, 11);
    }
    // Inside a region a region is the calling thread alone.
    omp_set_num_threads(2);
    std::vector<int> inner(2, 0);
#pragma omp parallel
    thread_region::run(
        [&](int t, int team) { inner[static_cast<std::size_t>(omp_get_thread_num())] = t + team; });
    EXPECT_EQ(inner, (std::vector<int>{1, 1}));
}

// A stop on a worker thread ends the region on the calling thread as the
// ordinary stop (exit status 1), with the stopping thread's lines whole.
TEST_F(ThreadControl, StopOnAWorkerThreadReachesTheCaller) {
    omp_set_num_threads(4);
    out::capture cap;
    try {
        thread_region::run([](int t, int) {
            if (t != 2) return;
            out::print({"Error worker: something went wrong on thread ", t});
            stop();
        });
        FAIL() << "no stop";
    } catch (const stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
    }
    EXPECT_EQ(cap.str(), " Error worker: something went wrong on thread            2\n");
}

// Lines of several threads interleave as whole lines only.
TEST_F(ThreadControl, LinesOfSeveralThreadsStayWhole) {
    omp_set_num_threads(4);
    out::capture cap;
    thread_region::run([](int t, int) {
        const std::string a(150, char('a' + t)), b(90, char('A' + t));
        for (int k = 0; k < 500; ++k) {
            out::line(a);
            out::write("(A,A)", {b, b});
            out::text(b);
        }
    });
    std::istringstream lines(cap.str());
    std::set<std::string> whole;
    for (int t = 0; t < 4; ++t) {
        whole.insert(std::string(150, char('a' + t)));
        whole.insert(std::string(180, char('A' + t)));
        whole.insert(' ' + std::string(90, char('A' + t)));
    }
    int count = 0;
    for (std::string s; std::getline(lines, s); ++count)
        ASSERT_TRUE(whole.count(s)) << "line " << count << ": " << s.substr(0, 40);
    EXPECT_EQ(count, 4 * 3 * 500);
}

} // namespace
