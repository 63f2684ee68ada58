// Cholesky factor of a symmetric matrix of the box integration whose nodes,
// reordered, form a narrow band: the preconditioner of the conjugate
// gradients of the current equations on a grid that is narrow along one axis
// (a diode extruded over a few nodes).
//
// The matrix comes the way those problems store it: a diagonal of n values
// and a list of off-diagonal entries (row, column, value), nodes counted from
// 1, each entry standing for the pair a(row, column) = a(column, row), an
// entry on the diagonal counting twice (as the matrix-vector products of
// those problems take it).
//
// In the node order of a breadth-first sweep from one end (reverse
// Cuthill-McKee) such a grid has a band no wider than a few cross-sections.
// Across a junction the couplings span many decades and the diagonal
// preconditioner needs of the order of the node count of steps; the complete
// factor of a narrow band costs less than a few of them, and with it as the
// preconditioner the conjugate gradients end after a step or two. A band
// too wide (its factor would cost more than the steps it saves) or a matrix
// that is not positive definite gives no factor: the caller keeps its own
// preconditioner.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <vector>

namespace sq3 {

class band_cholesky {
  public:
    // Orders the n nodes of the pattern of the entries (row, column) and
    // finds the band width of that order; returns whether the band is narrow
    // enough to be factored. The order of the last pattern is kept: a pattern
    // equal to it, entry by entry, is not ordered again. Computes no factor.
    bool fits(int n, std::span<const int> rows, std::span<const int> columns);
    // The same with the entries of a store's list: (e, 1) the row and (e, 2)
    // the column of entry e, 1 <= e <= entries.
    bool fits(int n, const farray<int, 2>& indices, int entries) {
        const int* ij = indices.data();
        return fits(n, {ij, static_cast<std::size_t>(entries)},
                    {ij + indices.extent(1), static_cast<std::size_t>(entries)});
    }

    // Factors diag + extra (extra may be empty) with the off-diagonal
    // entries, in the order fits() finds for their pattern; returns whether
    // it made the factor.
    bool factor(std::span<const double> diag, std::span<const double> extra, std::span<const int> rows,
                std::span<const int> columns, std::span<const double> values);

    // The same with the entries of a store's list (as fits).
    bool factor(std::span<const double> diag, std::span<const double> extra, const farray<int, 2>& indices,
                std::span<const double> values, int entries) {
        const int* ij = indices.data();
        return factor(diag, extra, {ij, static_cast<std::size_t>(entries)},
                      {ij + indices.extent(1), static_cast<std::size_t>(entries)}, values.first(entries));
    }

    // x := A^-1 b with the factor made last; x and b may not overlap.
    void solve(std::span<double> x, std::span<const double> b) const;

    // The band width of the factor made last; 0 when none was made.
    int width() const { return width_; }

  private:
    int n_ = 0;
    int width_ = 0;
    // The pattern ordered last, its band width and whether it fits; node
    // order_(k) is row k of the band, position_ the inverse.
    int ordered_n_ = 0;
    std::vector<int> ordered_rows_, ordered_columns_;
    int ordered_width_ = 0;
    bool ordered_fits_ = false;
    std::vector<int> order_, position_;
    // The factor in LAPACK's upper band storage.
    std::vector<double> diagonal_, band_;
    mutable std::vector<double> permuted_;
};

} // namespace sq3
