// Solves with the gathered coupled Jacobian (jacobian_rows): a band LU, exact
// and linear in the number of unknowns where the interleaved matrix is a
// narrow band (1D devices), and BiCGSTAB preconditioned by an incomplete LU
// factorisation of level k for 2D and 3D devices. They serve the Newton
// steps of the convergence checks, and the corrections of a run whose
// Newton solves failed with BiCGSTAB on the Jacobian's products
// (correction_solves::gathered).
//
// The rows of the coupled system are in different units (the Poisson rows in
// scaled charge, the current rows in A/m^2, A/m or A) and differ by many
// orders of magnitude between the carriers (a minority carrier's
// conductances are tiny). The iterative solve therefore works on the system
// with every row divided by its largest entry and with the right-hand side
// brought to unit length: its residual test weighs every equation alike, and
// its breakdown tests, absolute numbers, see values of order one.
#pragma once

#include "current_poisson/current_poisson_coupled/setup/jacobian_rows.hpp"

#include <span>
#include <vector>

namespace sq3::jacobian_solves {

// x := A^-1 b (both in the interleaved numbering) by LAPACK's band LU with
// partial pivoting. Returns LAPACK's info: 0 solved; otherwise x = 0.
int band_solve(const jacobian_rows::matrix& a, std::span<const double> b, std::span<double> x);
// The same from the band of a, whose storage the factor takes over.
int band_solve(jacobian_rows::band&& a, std::span<const double> b, std::span<double> x);

// An incomplete factorisation L U of a matrix: the pattern of level `levels`
// (level 0 the matrix's own pattern; an entry filled in by entries of levels
// l1 and l2 has level l1 + l2 + 1), L unit lower, stored by rows as the matrix.
struct incomplete_lu {
    int n = 0;
    std::vector<int> start, column, diagonal;
    std::vector<double> value;
};

// Factors a into f. A pivot that vanishes against its row is replaced by a
// small one of the same sign, so that the factor stays usable.
void factor(const jacobian_rows::matrix& a, int levels, incomplete_lu& f);
// x := (L U)^-1 b.
void apply(const incomplete_lu& f, std::span<const double> b, std::span<double> x);

// The fill level of the incomplete factor of the coupled solves.
inline constexpr int fill_levels = 2;
// The complete band LU serves as the preconditioner up to this storage
// (values) and work (multiply-adds).
inline constexpr double band_storage_limit = 16.0e6;
inline constexpr double band_work_limit = 2.0e9;

// Solves A x = b from x = 0 by BiCGSTAB on the row-equilibrated system, its
// addresses in reverse Cuthill-McKee order. The preconditioner is the
// complete band LU of that system while it stays within the limits above,
// and otherwise the incomplete factor of level fill_levels. iterations: the
// limit in, the iterations made out; residual: the relative residual wanted
// in, reached out (of the equilibrated system). Returns the solver's status
// (0 solved).
int preconditioned_bicgstab(const jacobian_rows::matrix& a, std::span<const double> b, std::span<double> x,
                            int& iterations, double& residual);

} // namespace sq3::jacobian_solves
