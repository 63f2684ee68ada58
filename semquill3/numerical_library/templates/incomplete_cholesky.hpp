// Incomplete Cholesky factor without fill, A ~ L L^T, as the preconditioner
// of the conjugate gradients for the symmetric matrices of the box
// integration (Poisson's Newton step, the current equations).
//
// The matrix comes the way those problems store it: a diagonal of n values
// and a list of off-diagonal entries (row, column, value), nodes counted from
// 1, each entry standing for the pair a(row, column) = a(column, row), an
// entry on the diagonal counting twice (as the matrix-vector products of
// those problems take it). L keeps the pattern of the lower triangle of A.
//
// The diagonal of a grid's matrix is positive and its off-diagonal entries
// are not (an M-matrix), for which the factor exists. Where a pivot would
// still fall to or below a small part of its row's diagonal (rounding, a
// matrix of another kind), that row keeps its diagonal as its pivot: there
// the preconditioner turns into the diagonal one instead of into a division
// by a vanishing or negative number.
//
// A grid that is narrow along one axis (a diode extruded over a few nodes)
// has, in the node order of a breadth-first sweep from one end (reverse
// Cuthill-McKee), a band no wider than a few cross-sections. There the
// complete Cholesky factor of the band costs less than the incomplete one's
// conjugate-gradient steps, and is taken instead: the preconditioner is then
// the inverse, and the conjugate gradients end after one step.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <vector>

namespace sq3 {

class incomplete_cholesky {
  public:
    // Factors diag + extra (extra may be empty) with the off-diagonal entries.
    void factor(std::span<const double> diag, std::span<const double> extra, std::span<const int> rows,
                std::span<const int> columns, std::span<const double> values);

    // The same with the entries of a store's list: (e, 1) the row and (e, 2)
    // the column of entry e, 1 <= e <= entries.
    void factor(std::span<const double> diag, std::span<const double> extra, const farray<int, 2>& indices,
                std::span<const double> values, int entries) {
        const int* ij = indices.data();
        factor(diag, extra, {ij, static_cast<std::size_t>(entries)},
               {ij + indices.extent(1), static_cast<std::size_t>(entries)}, values.first(entries));
    }

    // x := (L L^T)^-1 b; x and b may not overlap.
    void solve(std::span<double> x, std::span<const double> b) const;

    int size() const { return n_; }
    // Whether the factor is the complete one of the band (see above).
    bool exact() const { return band_width_ > 0; }
    // The rows whose pivot fell back to their diagonal.
    int replaced_pivots() const { return replaced_; }

  private:
    // Tries the complete factor of the reordered band; false when the band
    // is too wide or the matrix not positive definite.
    bool factor_band();

    int n_ = 0;
    int replaced_ = 0;
    // Row i of the strictly lower triangle: positions start_(i) ..
    // start_(i + 1) - 1 of column_ and lower_, columns ascending.
    std::vector<int> start_, column_;
    std::vector<double> lower_, pivot_;
    // L^T by rows (the backward sweep gathers instead of scattering), and
    // the inverses of the pivots.
    std::vector<int> upper_start_, upper_column_;
    std::vector<double> upper_, inverse_pivot_;
    std::vector<int> permuted_positions_; // scratch of the transposition
    // The band factor: node order_(k) is row k of the band, position_ the
    // inverse; band_ in LAPACK's upper band storage of width band_width_.
    int band_width_ = 0;
    std::vector<int> order_, position_;
    std::vector<double> band_;
    mutable std::vector<double> permuted_;
};

} // namespace sq3
