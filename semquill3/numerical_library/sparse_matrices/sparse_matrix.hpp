// Module table of the table of complex sparse matrices, addressed by an integer id.
#pragma once

namespace sq3::sparse_matrix {

// Creates the table with ids first..last, all entries empty.
void allocatesparse(int first, int last);
// Frees the table.
void deallocatesparse();

} // namespace sq3::sparse_matrix
