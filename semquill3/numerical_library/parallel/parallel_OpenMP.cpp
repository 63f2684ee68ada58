// The OpenMP form of the thread set-up (semquill3_x64).
#include "numerical_library/parallel/mod_parallel.hpp"

#include "common/output.hpp"
#include "common/system_specific_module.hpp"

#include <omp.h>
#include <pthread.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace sq3::mod_parallel {

namespace {

namespace ssm = system_specific_module;

// The value of an environment variable as a 256-character text holds it,
// without trailing blanks; empty when it is not set.
std::string environment_value(const char* name) {
    const char* v = std::getenv(name);
    std::string s = v == nullptr ? std::string() : std::string(v).substr(0, 256);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void echo_environment(const char* name) {
    if (ssm::debuglevel > 1)
        out::write("(A,A,A,A)", {" Environment variable '", name, "' = ", environment_value(name)});
}

// The OpenMP run time takes the stack size of its worker threads only from
// OMP_STACKSIZE (or GOMP_STACKSIZE), read when it is loaded, and offers no
// call for it. Without either variable it creates its workers with the C
// library's default thread attributes, so that default is set here, before
// the first parallel region creates them. A variable the user set wins.
void set_worker_stack_size(std::int64_t bytes) {
    if (std::getenv("OMP_STACKSIZE") != nullptr || std::getenv("GOMP_STACKSIZE") != nullptr) return;
    if (bytes < PTHREAD_STACK_MIN) return;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0) return;
    if (pthread_attr_setstacksize(&attr, static_cast<std::size_t>(bytes)) == 0)
        pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
}

} // namespace

void call_omp_set_num_threads(int numberofthreads, std::optional<bool> setstacksizel) {
    if (setstacksizel.value_or(false)) {
        set_worker_stack_size(ssm::openmp_stacksize);
        echo_environment("OMP_STACKSIZE");
    }
    out::line(" Parallelization using OpenMP.");
    out::write("(A,I5)", {" Setting number of parallel threads: NumberOfThreads = ", numberofthreads});
    omp_set_num_threads(numberofthreads);
    echo_environment("OMP_NUM_THREADS");
}

// The linear-algebra library is the OpenMP build of OpenBLAS: outside a
// parallel region it runs on the OpenMP thread count set above, inside one
// on the calling thread. Its own thread-count call would set the OpenMP team
// size as well, so the library count of the NEGF input is reported but not
// applied, and there is no dynamic adjustment to switch.
void parallelnegf(int numberofthreads, bool mkl_defaultl, bool mkl_set_dynamicl, int number_of_mkl_threads) {
    call_omp_set_num_threads(numberofthreads);
    if (mkl_defaultl) return;
    out::write("(A,L1)", {" Setting MKL_SET_DYNAMIC = ", mkl_set_dynamicl});
    if (number_of_mkl_threads > 0)
        out::write("(A,I5)",
                   {" Setting number of parallel MKL threads: NumberOfThreads = ", number_of_mkl_threads});
}

int getthreadid() {
    return omp_get_thread_num();
}

int getnumberthreads() {
    return omp_get_num_threads();
}

calling_thread_only::calling_thread_only() : saved_(omp_get_max_threads()) {
    omp_set_num_threads(1);
}

calling_thread_only::~calling_thread_only() {
    omp_set_num_threads(saved_);
}

} // namespace sq3::mod_parallel
