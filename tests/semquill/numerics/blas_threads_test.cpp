// The program runs no parallel loops, so the linear-algebra library is held
// at one thread whatever its own default is.
#include "numerics/blas_threads.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

extern "C" int openblas_get_parallel(void);

TEST(BlasThreads, LibraryRunsOnOneThread) {
    semquill::useOneBlasThread();
    EXPECT_EQ(semquill::blasThreads(), 1);
}

// The library is its OpenMP build (which starts no threads of its own), and the program started with an
// OpenMP thread count in its environment, so the library sized its per-thread buffers for one thread
// unless the user asked for more.
TEST(BlasThreads, OpenMpBuildStartedWithAThreadCount) {
    EXPECT_EQ(openblas_get_parallel(), 2);
    EXPECT_NE(std::getenv("OMP_NUM_THREADS"), nullptr);
}
