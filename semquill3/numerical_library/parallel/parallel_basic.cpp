// The one-thread form of the thread set-up (semquill3): no parallel loops.
#include "numerical_library/parallel/mod_parallel.hpp"

#include "common/output.hpp"

namespace sq3::mod_parallel {

void call_omp_set_num_threads(int /*numberofthreads*/, std::optional<bool> /*setstacksizel*/) {
    out::line(" No parallelization.");
}

void parallelnegf(int numberofthreads, bool /*mkl_defaultl*/, bool /*mkl_set_dynamicl*/,
                  int /*number_of_mkl_threads*/) {
    call_omp_set_num_threads(numberofthreads);
}

int getthreadid() {
    return 0;
}

int getnumberthreads() {
    return 1;
}

calling_thread_only::calling_thread_only() = default;
calling_thread_only::~calling_thread_only() = default;

} // namespace sq3::mod_parallel
