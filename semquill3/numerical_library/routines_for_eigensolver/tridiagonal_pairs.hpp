// A few eigenpairs of a large real symmetric tridiagonal matrix, in O(n)
// work per pair: Sturm-sequence bisection with safeguarded Newton steps for
// the eigenvalues, a twisted factorisation for each eigenvector.
//
// The shifts of one sweep over the matrix are independent recurrences, so a
// sweep carries all wanted eigenvalues at once (and, while they are not yet
// separated, several points of one interval): the sweep's cost is then set
// by the throughput of the division, not by its latency.
//
// The method vouches for a pair only when the eigenvalue is separated from
// the rest of the spectrum by at least 1e6 u |T| (u the unit round-off):
// with an eigenvalue accurate to about u |T|, the vector of an eigenvalue at
// distance g from the others is then accurate to about u |T| / g. Vectors
// of close eigenvalues are orthogonal only to that accuracy (up to 1e-6), so
// where two of them are not orthogonal within the tolerance below, the
// vectors are made orthogonal (Z becomes Z R^-1, R the Cholesky factor of
// Z^T Z), which moves each residual by about u |T| only. Where that cannot
// be shown (eigenvalues closer than 1e6 u |T|, a matrix that splits into
// blocks, entries that are not finite, a residual too large, vectors still
// not orthogonal) the solve declines and the caller takes the LAPACK driver.
// A matrix whose largest entry is far from 1 (beyond 2^+-128) is solved
// scaled by a power of two, which changes no digit of the entries (but of
// those some 300 orders of magnitude below the largest, which cannot move
// an eigenvalue).
//
// So a solve that succeeds returns eigenvalues within about max(u |T|,
// 2 u |lambda|) of the exact ones, unit vectors with residuals
// |T v - lambda v| below 1e4 u |T|, and computed inner products of any two
// of them at most 1e-13 in magnitude.
#pragma once

#include <span>
#include <vector>

namespace sq3::tridiagonal_pairs {

// Scratch storage of a solve, kept by the caller from one solve to the next
// so that repeated solves of one order touch no fresh memory.
struct workspace {
    std::vector<double> e2, upper, gram, residual, scaled_d, scaled_e;
    int sweeps = 0; // sweeps over the matrix of the last solve
};

// Eigenpairs il .. iu (counted from 1 at the lowest eigenvalue) of the
// matrix with diagonal d(1..n) and off-diagonal e(1..n-1): on success w(1 ..
// iu-il+1) holds the eigenvalues in ascending order and column j of z
// (column-major, leading dimension ldz >= n, at least iu-il+1 columns) the
// unit eigenvector of w(j), its entry of largest magnitude (the first of
// equal ones) positive. Returns false when the pairs cannot be vouched for
// (see above); w and z are then undefined.
bool solve(std::span<const double> d, std::span<const double> e, int il, int iu, std::span<double> w,
           double* z, int ldz, workspace& ws);

} // namespace sq3::tridiagonal_pairs
