#include "numerical_library/sparse_matrices/sparse_matrix.hpp"

namespace sq3::sparse_matrix {

sparse_tables::id_table<sparsematrix_c> sparsev;

void allocatesparse(int first, int last) {
    sparsev.allocate(first, last, "allocatesparse");
}

void deallocatesparse() {
    sparsev.release("deallocatesparse");
}

} // namespace sq3::sparse_matrix
