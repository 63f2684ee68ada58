#include "numerical_library/parallel/parallel_basic.hpp"

#include "common/output.hpp"

#include <unistd.h>

#include <cstring>
#include <vector>

extern "C" {
void openblas_set_num_threads(int num_threads);
int openblas_get_num_threads(void);
}

namespace {

// The OpenMP build of the linear-algebra library allocates a work buffer per thread of the OpenMP run-time
// when it is loaded, one per core unless OMP_NUM_THREADS says otherwise: under an address-space limit that
// allocation fails and the program hangs before it starts. The environment that the libraries' start-up
// code reads cannot be changed before it runs (the C library resets it from the original one), so an
// environment without OMP_NUM_THREADS starts the program anew with OMP_NUM_THREADS=1. This runs from the
// program's pre-initialisation, before any library's constructor; a value the user gave stays.
void one_blas_thread_at_load(int, char** argv, char** envp) {
    static const char setting[] = "OMP_NUM_THREADS=1";
    std::size_t count = 0;
    for (; envp[count] != nullptr; ++count)
        if (std::strncmp(envp[count], setting, sizeof "OMP_NUM_THREADS=" - 1) == 0) return;
    std::vector<char*> environment(envp, envp + count);
    environment.push_back(const_cast<char*>(setting));
    environment.push_back(nullptr);
    execve("/proc/self/exe", argv, environment.data());
    // Not started anew: the run goes on with the library's default.
}

} // namespace

// Every executable of the program holds this entry: the build links it by its name (a test program too,
// whose code may never ask for the library's thread settings).
using PreinitEntry = void (*)(int, char**, char**);
extern "C" [[gnu::section(".preinit_array"), gnu::used]] const PreinitEntry sq3_blas_threads_at_load =
    one_blas_thread_at_load;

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
