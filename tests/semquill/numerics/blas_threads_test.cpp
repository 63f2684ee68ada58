// The program runs no parallel loops, so the linear-algebra library is held
// at one thread whatever its own default is.
#include "numerics/blas_threads.hpp"

#include <gtest/gtest.h>

TEST(BlasThreads, LibraryRunsOnOneThread) {
    semquill::useOneBlasThread();
    EXPECT_EQ(semquill::blasThreads(), 1);
}
