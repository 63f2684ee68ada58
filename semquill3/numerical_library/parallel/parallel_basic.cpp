#include "numerical_library/parallel/parallel_basic.hpp"

#include "common/output.hpp"

extern "C" {
void openblas_set_num_threads(int num_threads);
int openblas_get_num_threads(void);
}

namespace sq3::mod_parallel {

void use_one_blas_thread() {
    openblas_set_num_threads(1);
}

int blas_threads() {
    return openblas_get_num_threads();
}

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

} // namespace sq3::mod_parallel
