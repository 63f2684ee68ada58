/*
 * Owns the table of real sparse matrices; allocation, release and the reset registered with
 * run_state act on it, and a reset replaces it with a fresh one.
 */
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include "common/run_state.hpp"

namespace sq3::sparse_matrix_real {

sparse_tables::id_table<sparsematrix_r> sparsev;

void allocatesparse_real(int first, int last) {
    sparsev.allocate(first, last, "allocatesparse_real");
}

void deallocatesparse_real() {
    sparsev.release("deallocatesparse_real");
}

void reset() {
    sparsev = {};
}

const run_state::registrar registered{reset};

} // namespace sq3::sparse_matrix_real
