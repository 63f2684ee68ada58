// Building blocks of the Chebyshev-filtered Arnoldi solver.
//
// The filter: y = T_m(L) x, the Chebyshev polynomial of the first kind of
// degree m of L = (2 / |b - a|) (B - (a + b) / 2), which maps [a, b] onto
// [-1, 1]. B is applied through the caller's operator callback (n, d, x,
// id, y): y = B x. The three-term recurrence keeps the last three vectors
// in the work array vtchm (n x 3, T_k in column ((k - 1) mod 3) + 1), which
// the solver allocates before its first filter call and releases after its
// last one. A degree m <= 0 is the identity.
//
// The bounds: Gerschgorin lower and upper limits of B = D A D (D = diag(d))
// for sparse matrix id, read from the row-indexed store (upper triangle
// stored for Hermitian and symmetric matrices, so each off-diagonal entry
// counts in its row and in its mirror's). An empty matrix gives the
// largest double as lower and its negative as upper bound.
#pragma once

#include <complex>
#include <functional>
#include <span>

namespace sq3::mod_ctcheby {

using cplx = std::complex<double>;
template <class T>
using cheby_operator =
    std::function<void(int, std::span<const double>, std::span<const T>, int, std::span<T>)>;

void ctcheby_allocate(int n);
void ctcheby_deallocate();
void ctcheby_mul(int n, std::span<const cplx> x, std::span<cplx> y, int m, double a, double b,
                 std::span<const double> d, int id, const cheby_operator<cplx>& op);

} // namespace sq3::mod_ctcheby

namespace sq3::mod_rtcheby {

void rtcheby_allocate(int n);
void rtcheby_deallocate();
void rtcheby_mul(int n, std::span<const double> x, std::span<double> y, int m, double a, double b,
                 std::span<const double> d, int id, const mod_ctcheby::cheby_operator<double>& op);

} // namespace sq3::mod_rtcheby

namespace sq3::gerschgorin {

// Complex Hermitian matrix id.
void matvec_sparse_eiglimits_herm(int id, std::span<const double> d, double& ev_low, double& ev_high);
// Real matrix id: with `symmetric` each stored entry also counts for its
// mirror; with symmetric and `diagonal_lower_bound` the lower limit is the
// smallest scaled diagonal entry.
void matvec_sparse_eiglimits(int id, bool symmetric, bool diagonal_lower_bound, std::span<const double> d,
                             double& ev_low, double& ev_high);

} // namespace sq3::gerschgorin
