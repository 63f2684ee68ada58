// One matrix of the row-indexed sparse store (both tables share this layout).
//
// Indices are 1-based in the program's numbers: sa(p) is sa[p-1]. For a
// matrix of dimension N with room for M off-diagonal elements both arrays
// have L = N + M + 1 entries:
//   sa(1..N)      the diagonal; sa(N+1) holds no element (zero after setup);
//   ija(1)        N + 2, the only place the dimension is kept;
//   ija(k)        k = 1..N+1: first position of row k, so row k occupies
//                 positions ija(k) .. ija(k+1)-1;
//   ija(p), sa(p) p = N+2..L: column and value of an off-diagonal element,
//                 rows one after another, columns increasing inside a row;
//                 free slots are at the end and have column 0.
#pragma once

#include <complex>
#include <vector>

namespace sq3::sparse_store {

template <class T> struct pending_element {
    int row;
    int column;
    T value;
};

template <class T> struct record {
    std::vector<T> sa;       // diagonal, then the off-diagonal values
    std::vector<int> ija;    // row starts, then the column of each off-diagonal value
    bool allocatedl = false; // true while sa and ija exist

    // Filling state. Elements added in unrestricted mode wait in `pending`
    // and are laid out in one pass when the matrix is next used, so that
    // filling in any row order costs a sort instead of a move of the array
    // tail per element. `stored` counts the off-diagonal elements that are
    // laid out; `last_row` is the highest row that restricted filling has
    // visited (or the highest row holding elements after a layout).
    std::vector<pending_element<T>> pending;
    int stored = 0;
    int last_row = 0;
};

// Lays out the elements that wait in `pending` (a no-op when there are none).
// Every operation that reads a matrix calls it first.
void lay_out(record<double>& m);
void lay_out(record<std::complex<double>>& m);

} // namespace sq3::sparse_store
