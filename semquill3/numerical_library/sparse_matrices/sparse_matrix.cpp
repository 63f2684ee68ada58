/*
 * Holds the table of complex sparse matrices; a second allocation stops the run unless the table
 * was released or reset in between.
 */
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"

#include "common/run_state.hpp"

namespace sq3::sparse_matrix {

sparse_tables::id_table<sparsematrix_c> sparsev;

void allocatesparse(int first, int last) {
    sparsev.allocate(first, last, "allocatesparse");
}

void deallocatesparse() {
    sparsev.release("deallocatesparse");
}

void reset() {
    sparsev = {};
}

const run_state::registrar registered{reset};

} // namespace sq3::sparse_matrix
