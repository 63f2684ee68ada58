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
    // Factors diag + extra (extra may be empty) with the off-diagonal
    // entries; returns whether it made the factor.
    bool factor(std::span<const double> diag, std::span<const double> extra, std::span<const int> rows,
                std::span<const int> columns, std::span<const double> values);

    // The same with the entries of a store's list: (e, 1) the row and (e, 2)
    // the column of entry e, 1 <= e <= entries.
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
    // Row i of the strictly lower triangle: positions start_(i) ..
    // start_(i + 1) - 1 of column_ and lower_, and the diagonal.
    std::vector<int> start_, column_;
    std::vector<double> lower_, diagonal_;
    // Node order_(k) is row k of the band, position_ the inverse; band_ in
    // LAPACK's upper band storage.
    std::vector<int> order_, position_;
    std::vector<double> band_;
    mutable std::vector<double> permuted_;
    // The entry list of the last matrix whose band was too wide: the same
    // pattern again is refused without a new ordering.
    int wide_n_ = 0;
    std::vector<int> wide_rows_, wide_columns_;
};

} // namespace sq3
