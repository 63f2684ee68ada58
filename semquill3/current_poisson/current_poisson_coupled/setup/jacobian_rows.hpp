// The coupled Jacobian of functionals_coupled gathered into one sparse
// matrix, for the solves that need its entries rather than its products: a
// band LU in 1D, an incomplete factorisation in 2D and 3D (jacobian_solves).
//
// Numbering (node-interleaved): the unknowns of one grid address stand
// together, so that the matrix of a 1D device is a narrow band and a
// factorisation meets the strong couplings of one address first. Unknown m
// (1 .. lengvecv) of the equation at position p (1 .. dim_problem) of the
// Newton vector is row (m - 1) dim_problem + p. Indices count from 1.
//
// Store: compressed rows. Row i holds the entries start(i) .. start(i + 1)
// - 1 of column and value, columns ascending, each column once (the terms of
// a block are summed), and always its diagonal (0 where no term has one).
#pragma once

#include <span>
#include <vector>

namespace sq3::jacobian_rows {

struct matrix {
    int n = 0;
    int per_address = 1;    // rows of one grid address (dim_problem)
    std::vector<int> start; // n + 1 entries
    std::vector<int> column;
    std::vector<double> value;
};

// The row of unknown m of the equation at position p.
int row_of(int p, int m);

// The Jacobian of the last define_jacobian_coupled (its terms must be built)
// into `a`, whose storage is reused.
void gather(matrix& a);

// The same Jacobian as a band in LAPACK's general band storage, for the
// band LU of 1D devices without the compressed rows: entry (r, c) at
// ab((c - 1) ldab + kl + ku + 1 + r - c) (1-based), ldab = 2 kl + ku + 1,
// the first kl rows left free for the pivoting; kl and ku are the widths of
// the stored entries and of the diagonal. The terms of an entry are summed
// in the order gather sums them. The storage of `a` is reused.
struct band {
    int n = 0, kl = 0, ku = 0, ldab = 0;
    std::vector<double> ab;
};
void gather_band(band& a);

// y := A x.
void multiply(const matrix& a, std::span<const double> x, std::span<double> y);

// The Newton vector's block layout (dim_problem blocks of lengvecv) to the
// interleaved numbering, and back.
void interleave(std::span<const double> blocks, std::span<double> rows);
void deinterleave(std::span<const double> rows, std::span<double> blocks);

} // namespace sq3::jacobian_rows
