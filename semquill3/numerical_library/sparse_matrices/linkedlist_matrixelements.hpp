// The table of matrix-element list counters, addressed by the same integer id
// as the sparse matrix the list is transferred into.
#pragma once

#include "numerical_library/sparse_matrices/id_table.hpp"

namespace sq3::linkedlist_matrixelements {

struct linkedlistinfo {
    int num_elements = 0; // nodes appended since the last start
    int num_offdiag = 0;  // appended nodes with row /= column
    int max_diagonal = 0; // largest column - row (band half-width), while count_diagonall
    bool only_upperl = false;
    bool count_diagonall = false;
};

extern sparse_tables::id_table<linkedlistinfo> linkedlistv;

// Creates the table with ids first..last, all fields zero.
void allocatelinkedlist(int first, int last);
// Frees the table.
void deallocatelinkedlist();

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::linkedlist_matrixelements
