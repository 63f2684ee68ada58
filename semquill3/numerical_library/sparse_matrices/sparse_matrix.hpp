// The table of complex (Hermitian, upper-triangle) sparse matrices in
// row-indexed storage, addressed by an integer id.
#pragma once

#include "numerical_library/sparse_matrices/id_table.hpp"

#include <complex>
#include <vector>

namespace sq3::sparse_matrix {

struct sparsematrix_c {
    std::vector<std::complex<double>> sa; // diagonal, then the off-diagonal values
    std::vector<int> ija;                 // row starts, then the column of each off-diagonal value
    bool allocatedl = false;              // true while sa and ija exist
};

extern sparse_tables::id_table<sparsematrix_c> sparsev;

// Creates the table with ids first..last, all entries empty.
void allocatesparse(int first, int last);
// Frees the table.
void deallocatesparse();

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::sparse_matrix
