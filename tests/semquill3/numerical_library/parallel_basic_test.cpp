#include "common/output.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

extern "C" int openblas_get_parallel(void);

using namespace sq3::mod_parallel;

TEST(ThreadHelpers, OneThreadBuild) {
    sq3::out::capture cap;
    call_omp_set_num_threads(4, true);
    call_omp_set_num_threads(1);
    parallelnegf(8, false, true, 2);
    EXPECT_EQ(cap.str(), " No parallelization.\n No parallelization.\n No parallelization.\n");
    EXPECT_EQ(getthreadid(), 0);
    EXPECT_EQ(getnumberthreads(), 1);
}

// The program runs no parallel loops, so the linear-algebra library is held
// at one thread whatever its own default is.
TEST(ThreadHelpers, LinearAlgebraLibraryRunsOnOneThread) {
    use_one_blas_thread();
    EXPECT_EQ(blas_threads(), 1);
}

// The library is its OpenMP build (which starts no threads of its own), and
// the program started with an OpenMP thread count in its environment, so the
// library sized its per-thread buffers for one thread unless the user asked
// for more.
TEST(ThreadHelpers, OpenMpBuildStartedWithAThreadCount) {
    EXPECT_EQ(openblas_get_parallel(), 2);
    EXPECT_NE(std::getenv("OMP_NUM_THREADS"), nullptr);
}
