/*
 * Passes straight to OpenBLAS's own thread-count setter and getter, whose setting holds for the
 * whole process.
 */
#include "numerics/blas_threads.hpp"

extern "C" {
void openblas_set_num_threads(int num_threads);
int openblas_get_num_threads(void);
}

namespace semquill {

void useOneBlasThread() {
    openblas_set_num_threads(1);
}

int blasThreads() {
    return openblas_get_num_threads();
}

} // namespace semquill
