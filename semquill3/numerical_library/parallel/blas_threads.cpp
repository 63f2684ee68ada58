#include "numerical_library/parallel/mod_parallel.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
void openblas_set_num_threads(int num_threads);
int openblas_get_num_threads(void);
}

namespace {

constexpr char thread_setting[] = "OMP_NUM_THREADS=1";
// Marks a start whose OMP_NUM_THREADS came from the program, not from the
// user: its value is the number of the process that was started anew (the
// same process), so that a child process, which inherits both variables,
// does not take them for its own.
constexpr char marker_name[] = "SEMQUILL_ADDED_OMP_NUM_THREADS";

// The OpenMP build of the linear-algebra library allocates a work buffer per thread of the OpenMP run-time
// when it is loaded, one per core unless OMP_NUM_THREADS says otherwise: under an address-space limit that
// allocation fails and the program hangs before it starts. The environment that the libraries' start-up
// code reads cannot be changed before it runs (the C library resets it from the original one), so an
// environment without OMP_NUM_THREADS starts the program anew with OMP_NUM_THREADS=1, and with a marker
// that lets the run take the setting back once the libraries are loaded. This runs from the program's
// pre-initialisation, before any library's constructor; a value the user gave stays.
void one_blas_thread_at_load(int, char** argv, char** envp) {
    std::size_t count = 0;
    for (; envp[count] != nullptr; ++count)
        if (std::strncmp(envp[count], thread_setting, sizeof "OMP_NUM_THREADS=" - 1) == 0) return;
    static char marker[64];
    std::snprintf(marker, sizeof marker, "%s=%ld", marker_name, static_cast<long>(getpid()));
    std::vector<char*> environment;
    for (std::size_t k = 0; k < count; ++k) // an inherited marker is not this process's
        if (std::strncmp(envp[k], marker, sizeof marker_name) != 0) environment.push_back(envp[k]);
    environment.push_back(const_cast<char*>(thread_setting));
    environment.push_back(marker);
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

void restore_user_environment() {
    const char* marker = std::getenv(marker_name);
    if (marker == nullptr) return;
    if (std::to_string(getpid()) == marker) unsetenv("OMP_NUM_THREADS");
    unsetenv(marker_name);
}

} // namespace sq3::mod_parallel
