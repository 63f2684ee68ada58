#include "common/output.hpp"
#include "numerical_library/parallel/parallel_basic.hpp"

#include <gtest/gtest.h>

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
