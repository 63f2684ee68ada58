// Thread set-up and thread queries. The program is built in two forms from
// one source tree: semquill3 runs on one thread (parallel_basic.cpp: the
// set-up only says so, and the queries report thread 0 of one thread, so
// callers that split work by thread number run all of it on thread 0);
// semquill3_x64 is compiled with OpenMP (parallel_OpenMP.cpp) and runs the
// threaded loops on `numberofthreads` threads.
#pragma once

#include <optional>

namespace sq3::mod_parallel {

// Whether this build runs parallel loops on OpenMP threads.
#ifdef _OPENMP
inline constexpr bool openmp_build = true;
#else
inline constexpr bool openmp_build = false;
#endif

// The linear-algebra library runs its kernels on the calling thread: with no
// parallel loops of the program, its own thread pool would only compete for
// the cores in the short vector kernels of the iterative solvers. Called
// first thing in a run; the OpenMP build sets its own count afterwards.
void use_one_blas_thread();
// The number of threads the linear-algebra library uses now.
int blas_threads();
// The process environment as the user gave it: takes back the OpenMP thread
// count that the start of the process added for the library's load (see
// blas_threads.cpp). The libraries have read it by the time main runs.
void restore_user_environment();

// Sets the number of threads for the following parallel loops; with the
// stack-size flag true (once per run, before the first parallel loop) also
// the stack size of the worker threads.
void call_omp_set_num_threads(int numberofthreads, std::optional<bool> setstacksizel = std::nullopt);
// Thread set-up before the NEGF calculation (threads of the linear-algebra library).
void parallelnegf(int numberofthreads, bool mkl_defaultl, bool mkl_set_dynamicl, int number_of_mkl_threads);
// Number of the calling thread in the innermost parallel region, from 0; 0 outside any.
int getthreadid();
// Number of threads of the innermost parallel region; 1 outside any.
int getnumberthreads();

// While it lives, the parallel regions that the calling thread opens, and
// with them the kernels of the linear-algebra library (whose OpenMP build
// takes the OpenMP thread count), run on the calling thread alone; its end
// gives back the thread count it found. In the one-thread build it does
// nothing. Uses: the steps of a threaded routine before its loop, which so
// give the numbers of the one-thread build (the library's threads would
// change the order of its sums, and with it the basis the dense solvers
// return for a degenerate pair of states), and solves whose kernels are too
// short for a team.
class calling_thread_only {
  public:
    calling_thread_only();
    ~calling_thread_only();
    calling_thread_only(const calling_thread_only&) = delete;
    calling_thread_only& operator=(const calling_thread_only&) = delete;

  private:
    [[maybe_unused]] int saved_ = 1; // used only in the OpenMP build
};

} // namespace sq3::mod_parallel
