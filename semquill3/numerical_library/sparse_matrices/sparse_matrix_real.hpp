// The table of real sparse matrices (symmetric upper triangle or general) in
// row-indexed storage, addressed by an integer id.
#pragma once

#include "numerical_library/sparse_matrices/id_table.hpp"
#include "numerical_library/sparse_matrices/sparse_record.hpp"

#include <vector>

namespace sq3::sparse_matrix_real {

using sparsematrix_r = sparse_store::record<double>;

extern sparse_tables::id_table<sparsematrix_r> sparsev;

// Creates the table with ids first..last, all entries empty.
void allocatesparse_real(int first, int last);
// Frees the table.
void deallocatesparse_real();

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::sparse_matrix_real
