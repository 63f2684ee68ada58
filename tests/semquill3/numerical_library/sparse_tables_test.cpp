/*
 * Takes three global tables through allocation, indexed access and release, and expects a
 * stop_exception for an index or call out of turn. The tables outlive the test body, so it
 * releases each one it allocates.
 */
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

namespace {

// The driver's tables: ids 1..1 at start-up; the threaded state updates
// re-allocate them from id 0. Misuse stops instead of touching other memory.
TEST(SparseTables, AllocateAddressAndRelease) {
    using namespace sq3;
    // Must be in place before the first stop, because the message checked below is read from it.
    sq3::out::capture cap;
    linkedlist_matrixelements::allocatelinkedlist(1, 1);
    sparse_matrix::allocatesparse(1, 1);
    sparse_matrix_real::allocatesparse_real(0, 3);
    EXPECT_FALSE(sparse_matrix::sparsev(1).allocatedl);
    EXPECT_EQ(linkedlist_matrixelements::linkedlistv(1).num_elements, 0);
    EXPECT_EQ(sparse_matrix_real::sparsev.first(), 0);
    EXPECT_EQ(sparse_matrix_real::sparsev.last(), 3);
    // One past the upper bound of 0..3.
    EXPECT_THROW(sparse_matrix_real::sparsev(4), stop_exception);
    EXPECT_THROW(sparse_matrix::allocatesparse(1, 1), stop_exception);
    EXPECT_NE(cap.str().find("Error allocatesparse: the table is already allocated."), std::string::npos);
    linkedlist_matrixelements::deallocatelinkedlist();
    sparse_matrix::deallocatesparse();
    sparse_matrix_real::deallocatesparse_real();
    // Once released, a table rejects a second release, and id 1, valid above, throws as well.
    EXPECT_THROW(sparse_matrix::deallocatesparse(), stop_exception);
    EXPECT_THROW(sparse_matrix::sparsev(1), stop_exception);
}

} // namespace
