// Module table of the table of real sparse matrices, addressed by an integer id.
#pragma once

namespace sq3::sparse_matrix_real {

// Creates the table with ids first..last, all entries empty.
void allocatesparse_real(int first, int last);
// Frees the table.
void deallocatesparse_real();

} // namespace sq3::sparse_matrix_real
