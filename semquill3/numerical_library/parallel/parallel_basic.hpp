// Thread set-up and thread queries. This build runs on one thread: the
// set-up only says so, and the queries report thread 0 of one thread, so
// callers that split work by thread number run all of it on thread 0.
#pragma once

#include <optional>

namespace sq3::mod_parallel {

// The linear-algebra library runs its kernels on the calling thread: with no
// parallel loops of the program, its own thread pool would only compete for
// the cores in the short vector kernels of the iterative solvers.
void use_one_blas_thread();
// The number of threads the linear-algebra library uses now.
int blas_threads();

// Sets the number of threads for the following parallel loops.
void call_omp_set_num_threads(int numberofthreads, std::optional<bool> setstacksizel = std::nullopt);
// Thread set-up before the NEGF calculation (threads of the linear-algebra library).
void parallelnegf(int numberofthreads, bool mkl_defaultl, bool mkl_set_dynamicl, int number_of_mkl_threads);
// Number of the calling thread, from 0.
int getthreadid();
// Number of threads of the current parallel region.
int getnumberthreads();

} // namespace sq3::mod_parallel
