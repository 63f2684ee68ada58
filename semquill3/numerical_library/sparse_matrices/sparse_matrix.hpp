// The table of complex (Hermitian, upper-triangle) sparse matrices in
// row-indexed storage, addressed by an integer id.
#pragma once

#include "numerical_library/sparse_matrices/id_table.hpp"
#include "numerical_library/sparse_matrices/sparse_record.hpp"

#include <complex>
#include <vector>

namespace sq3::sparse_matrix {

using sparsematrix_c = sparse_store::record<std::complex<double>>;

extern sparse_tables::id_table<sparsematrix_c> sparsev;

// Creates the table with ids first..last, all entries empty.
void allocatesparse(int first, int last);
// Frees the table.
void deallocatesparse();

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::sparse_matrix
