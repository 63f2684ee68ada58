// What the threaded k-point and energy loops of the OpenMP build rest on:
// the static split of the points among the threads and the end of a loop at
// a stop on any thread; solver state kept per thread (timer start values,
// Jacobi-Davidson preconditioner); ARPACK solves of several threads, which
// run one at a time under their lock (and on the calling thread alone when
// their vectors are short), and FEAST solves, which may run at the
// same time, each giving the results of a solve alone; and regions opened
// inside a loop, which run on their own thread only.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/FEAST/feast_interface.hpp"
#include "numerical_library/eigensolver_driver/arpack_entries.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/parallel/static_loop.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_arpack_routines.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "numerical_library/timetest.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace sq3;
using cplx = std::complex<double>;

class ThreadedLoops : public ::testing::Test {
  protected:
    void SetUp() override { run_state::reset_all(); }
    void TearDown() override {
        run_state::reset_all();
        omp_set_num_threads(1);
    }
};

// Which thread ran every point of a loop of n points on `team` threads.
std::vector<int> owners(int n, int team) {
    omp_set_num_threads(team);
    std::vector<int> owner(static_cast<std::size_t>(n), -1);
    std::mutex lock;
    static_loop::run(n, [&](int i, int t) {
        EXPECT_EQ(t, mod_parallel::getthreadid());
        const std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(owner[static_cast<std::size_t>(i - 1)], -1) << "point " << i << " ran twice";
        owner[static_cast<std::size_t>(i - 1)] = t;
    });
    return owner;
}

TEST_F(ThreadedLoops, StaticBlocksInThreadOrder) {
    struct loop_case {
        int n, team;
        std::vector<int> owner;
    };
    const std::vector<loop_case> cases{
        {10, 4, {0, 0, 0, 1, 1, 1, 2, 2, 3, 3}}, // contiguous blocks, thread 0 from the first point
        {3, 4, {0, 1, 2}},                       // thread 3 gets no point
        {5, 1, {0, 0, 0, 0, 0}},                 // one thread runs everything
        {0, 4, {}},                              // nothing to do
    };
    for (const auto& c : cases)
        EXPECT_EQ(owners(c.n, c.team), c.owner) << c.n << " points on " << c.team << " threads";
}

TEST_F(ThreadedLoops, OnOneThreadThePointsRunInOrder) {
    omp_set_num_threads(1);
    std::vector<int> order;
    static_loop::run(6, [&](int i, int) { order.push_back(i); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// A stop on a worker thread ends the loop: its lines are printed whole, the
// stop reaches the caller, and the other threads take no further point (of
// the 300 of their blocks they run at most the one they are on).
TEST_F(ThreadedLoops, StopOnAWorkerEndsTheLoop) {
    omp_set_num_threads(4);
    std::atomic<int> others{0};
    std::atomic<bool> stopped{false};
    const auto r = test_support::run_captured([&] {
        static_loop::run(400, [&](int i, int t) {
            if (t == 2) {
                out::line(" Error calculate_kp_par: Allocation failed.");
                out::line(" k point " + std::to_string(i));
                stopped = true;
                stop();
            }
            while (!stopped) // the other threads go on only once thread 2 has stopped
                std::this_thread::yield();
            ++others;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::contains(r.out, " Error calculate_kp_par: Allocation failed.\n k point 201\n"))
        << r.out;
    EXPECT_LT(others.load(), 30);
}

// The start values of the solve timers belong to the thread that set them.
TEST_F(ThreadedLoops, TimerStartsPerThread) {
    mod_test_time::time_init = 11.0;
    mod_test_time::systemtime_init = 12;
    double other_cpu = -1;
    std::int64_t other_wall = -1;
    std::thread([&] {
        other_cpu = mod_test_time::time_init;
        other_wall = mod_test_time::systemtime_init;
        test_time::initialize_cpu_time();
        test_time::initialize_system_time();
    }).join();
    EXPECT_EQ(other_cpu, 0.0);
    EXPECT_EQ(other_wall, 0);
    EXPECT_EQ(mod_test_time::time_init, 11.0);
    EXPECT_EQ(mod_test_time::systemtime_init, 12);
}

// tridiag(-1, 2 + shift, -1) of order n as complex matrix id.
void laplacian(int n, int id, double shift) {
    out::capture quiet;
    sparse_matrix_rout::setup_sparse_matrix(n, n - 1, id);
    for (int i = 1; i <= n; ++i) {
        sparse_matrix_rout::add_element_sparse(i, i, cplx(2 + shift), true, id);
        if (i < n) sparse_matrix_rout::add_element_sparse(i, i + 1, cplx(-1.0), true, id);
    }
}

struct arpack_result {
    int nconv = -1;
    std::vector<double> values;
    farray<cplx, 2> vectors;
};

arpack_result arpack_solve(int id, int n, int nev) {
    arpack_result r;
    r.values.assign(static_cast<std::size_t>(nev), 0.0);
    r.vectors.allocate({n, nev}, cplx(0));
    const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
    mod_eigensolver_arpack::eigensolver_complex_arpack(
        id, n, true, "SR", nev, 1e-12, 2000, cplx(0), 1e-10, 1, r.nconv, r.values, r.vectors, ones,
        [](int, std::span<cplx>, std::span<const cplx>, double, int& ierr, cplx) { ierr = 1; },
        eigensolver_arpack_routines::matvec_magnsg_arpack);
    return r;
}

// Four ARPACK solves started at once on four threads, each on its own
// matrix, give what each gives alone: ARPACK's saved state of one solve is
// never overwritten by another. (Its start vectors come from one random
// sequence of the process, so the solves agree to the tolerance, and each
// vector up to its phase.)
TEST_F(ThreadedLoops, ArpackSolvesOfSeveralThreadsKeepTheirResults) {
    constexpr int n = 300, nev = 4, team = 4;
    sparse_matrix::allocatesparse(0, team - 1);
    for (int t = 0; t < team; ++t)
        laplacian(n, t, 0.25 * t);
    std::vector<arpack_result> alone(team), together(team);
    {
        // Alone, on one thread as inside the loop (where the products and the
        // library run on the solve's own thread).
        out::capture quiet;
        omp_set_num_threads(1);
        for (int t = 0; t < team; ++t)
            alone[static_cast<std::size_t>(t)] = arpack_solve(t, n, nev);
        omp_set_num_threads(team);
        static_loop::run(team, [&](int i, int) {
            together[static_cast<std::size_t>(i - 1)] = arpack_solve(i - 1, n, nev);
        });
    }
    for (int t = 0; t < team; ++t) {
        const auto& a = alone[static_cast<std::size_t>(t)];
        const auto& b = together[static_cast<std::size_t>(t)];
        EXPECT_EQ(b.nconv, nev);
        for (int j = 1; j <= nev; ++j) {
            EXPECT_NEAR(a.values[static_cast<std::size_t>(j - 1)], b.values[static_cast<std::size_t>(j - 1)],
                        1e-11)
                << "matrix " << t;
            cplx overlap = 0;
            double na = 0, nb = 0;
            for (int i = 1; i <= n; ++i) {
                overlap += std::conj(a.vectors(i, j)) * b.vectors(i, j);
                na += std::norm(a.vectors(i, j));
                nb += std::norm(b.vectors(i, j));
            }
            EXPECT_NEAR(std::abs(overlap) / std::sqrt(na * nb), 1.0, 1e-9)
                << "matrix " << t << ", pair " << j;
        }
        // The lowest value of tridiag(-1, 2 + s, -1): 2 + s - 2 cos(pi / (n + 1)).
        EXPECT_NEAR(*std::min_element(b.values.begin(), b.values.end()),
                    0.25 * t + 2 - 2 * std::cos(M_PI / (n + 1)), 1e-10);
    }
}

// An ARPACK solve outside the loops runs its kernels on the calling thread
// when its vectors are short (a team per kernel would cost more than the
// kernel), on the team of the thread count when they are long; the count
// comes back at the end of the solve, also when it stops. The products
// report the team a region would get and end the solve at once.
TEST_F(ThreadedLoops, ArpackSolvesOfShortVectorsRunOnTheCallingThread) {
    struct ended {};
    for (const int n : {300, arpack_entries::team_unknowns - 1, arpack_entries::team_unknowns}) {
        omp_set_num_threads(4);
        int team = -1;
        std::vector<double> values(2);
        farray<cplx, 2> vectors;
        vectors.allocate({n, 2}, cplx(0));
        const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
        int nconv = 0;
        out::capture quiet;
        EXPECT_THROW(
            mod_eigensolver_arpack::eigensolver_complex_arpack(
                0, n, true, "SR", 2, 1e-12, 10, cplx(0), 1e-10, 1, nconv, values, vectors, ones,
                [](int, std::span<cplx>, std::span<const cplx>, double, int& ierr, cplx) { ierr = 1; },
                [&](int, std::span<const double>, std::span<const cplx>, int, std::span<cplx>) {
                    team = thread_region::team_limit();
                    throw ended{};
                }),
            ended);
        EXPECT_EQ(team, n < arpack_entries::team_unknowns ? 1 : 4) << n;
        EXPECT_EQ(thread_region::team_limit(), 4) << n;
    }
}

// FEAST keeps the position of a solve in the caller's parameter array, so
// solves of several threads run at the same time without a lock.
TEST_F(ThreadedLoops, FeastSolvesRunTogether) {
    constexpr int n = 120, M0 = 24, team = 4;
    const auto solve = [&](int t, std::vector<double>& E, std::vector<cplx>& X, int& M, int& info) {
        std::vector<cplx> a(static_cast<std::size_t>(n) * n, cplx(0));
        for (int i = 0; i < n; ++i) {
            a[static_cast<std::size_t>(i) * (n + 1)] = cplx(2 + 0.1 * t);
            if (i + 1 < n) a[static_cast<std::size_t>(i + 1) * n + i] = cplx(-1.0, 0.2);
        }
        feast::fpm_array fpm{};
        feast::feastinit(fpm);
        double epsout = 0;
        int loop = 0;
        std::vector<double> res(M0, 0.0);
        E.assign(M0, 0.0);
        X.assign(static_cast<std::size_t>(n) * M0, cplx(0));
        // The lowest eleven values, from about 0.1 t - 0.04 up.
        feast::zfeast_dst('U', n, a, n, fpm, epsout, loop, 0.1 * t - 0.1, 0.1 * t + 0.05, M0, E, X, M, res,
                          info);
    };
    struct result {
        std::vector<double> E;
        std::vector<cplx> X;
        int M = 0, info = -1;
    };
    std::vector<result> alone(team), together(team);
    omp_set_num_threads(1);
    for (int t = 0; t < team; ++t) {
        auto& r = alone[static_cast<std::size_t>(t)];
        solve(t, r.E, r.X, r.M, r.info);
    }
    omp_set_num_threads(team);
    static_loop::run(team, [&](int i, int) {
        auto& r = together[static_cast<std::size_t>(i - 1)];
        solve(i - 1, r.E, r.X, r.M, r.info);
    });
    for (int t = 0; t < team; ++t) {
        const auto& a = alone[static_cast<std::size_t>(t)];
        const auto& b = together[static_cast<std::size_t>(t)];
        EXPECT_EQ(b.info, 0);
        EXPECT_GT(b.M, 0);
        EXPECT_EQ(a.M, b.M);
        EXPECT_EQ(a.E, b.E);
        EXPECT_EQ(a.X, b.X);
    }
}

// Each thread sets up, applies and frees its own Jacobi-Davidson
// preconditioner while the others hold theirs.
TEST_F(ThreadedLoops, DavidsonPreconditionerPerThread) {
    constexpr int n = 50, team = 4;
    namespace pc = mod_precond_ilu_davidson;
    sparse_matrix::allocatesparse(0, team - 1);
    for (int t = 0; t < team; ++t)
        laplacian(n, t, 1.0 + t);
    std::vector<std::vector<cplx>> applied(team);
    omp_set_num_threads(team);
    std::atomic<int> ready{0};
    static_loop::run(team, [&](int i, int) {
        const int id = i - 1;
        pc::setup_david_precond_jac_c(cplx(0.5), id);
        ++ready;
        while (ready < team) // every preconditioner is set up before any is applied
            std::this_thread::yield();
        std::vector<cplx> x(n, cplx(1));
        pc::precon(n, x.data());
        applied[static_cast<std::size_t>(id)] = x;
        pc::dealloc_david_precond_jac();
    });
    for (int t = 0; t < team; ++t) {
        // The solve with the factor of A - 0.5 of matrix t: A x = 0.5 x + 1 in the middle.
        out::capture quiet;
        pc::setup_david_precond_jac_c(cplx(0.5), t);
        std::vector<cplx> x(n, cplx(1));
        pc::precon(n, x.data());
        pc::dealloc_david_precond_jac();
        EXPECT_EQ(applied[static_cast<std::size_t>(t)], x) << "matrix " << t;
    }
}

// A region opened inside a loop (the sparse products of the iterative
// solvers, the library's own threads) runs on the thread that opens it.
TEST_F(ThreadedLoops, RegionsInsideTheLoopRunOnOneThread) {
    omp_set_num_threads(4);
    std::vector<int> inner(4, -1), outer(4, -1);
    static_loop::run(4, [&](int i, int t) {
        outer[static_cast<std::size_t>(i - 1)] = mod_parallel::getnumberthreads();
        int team = 0;
#pragma omp parallel
        {
#pragma omp atomic
            ++team;
        }
        inner[static_cast<std::size_t>(i - 1)] = team;
        EXPECT_EQ(thread_region::team_limit(), 1) << "thread " << t;
    });
    EXPECT_EQ(outer, (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(inner, (std::vector<int>{1, 1, 1, 1}));
}

// The steps before a loop run as on one thread and give the thread count
// back at their end.
TEST_F(ThreadedLoops, CallingThreadOnlyBeforeTheLoop) {
    omp_set_num_threads(4);
    {
        const static_loop::calling_thread_only before;
        EXPECT_EQ(thread_region::team_limit(), 1);
        int team = 0;
#pragma omp parallel
        {
#pragma omp atomic
            ++team;
        }
        EXPECT_EQ(team, 1);
    }
    EXPECT_EQ(thread_region::team_limit(), 4);
}

} // namespace
