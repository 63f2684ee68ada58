// The "chearn" eigensolver: the nev eigenpairs of B = D A D (A the sparse
// matrix id, D = diag(d)) beyond a cutoff energy, found by ARPACK in regular
// mode ("LM") on a Chebyshev polynomial of B that is at most 1 in modulus
// on the damped side of the cutoff and grows fast beyond it. upper false:
// the lowest eigenvalues (below the cutoff) are wanted; upper true: the
// highest (above it). The interval of the polynomial reaches from the
// cutoff to the Gerschgorin bound on the damped side. The eigenvalues of B
// are the Rayleigh quotients of the returned vectors, ascending, column k
// belonging to value k; nconv of them converged. Every copy of each level
// before the last one comes back (runs on the complement of the vectors
// found add the copies a run missed); with `cut` given the solver also
// tells whether the last level holds further copies beyond nev. Every
// failure of the first run, a cutoff outside the bounds and a value on the
// damped side end the run (the last two followed by the lines of the
// caller's stop_place: where the cutoff comes from); a later run that fails
// is warned about.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>

namespace sq3::chearn_arpack {

using cplx = std::complex<double>;

// Arnoldi basis size: 2.5 nev, at least 20 (complex) or 30 (real), at most n.
int chearn_ncv(int nev, int n, bool complexL);

// kp_operator true: the k.p product, false: the single-band product (both
// y = D A D x on the complex matrix id).
void ch_arpack(int n, int nev, double tol, int maxitr, int degree, double cutoff, bool upper,
               bool kp_operator, std::span<const double> d, int id, int& nconv, std::span<double> eigenvalues,
               farray<cplx, 2>& eigenvectors, bool* cut = nullptr);
// The real symmetric twin on the real matrix id.
void rs_arpack(int n, int nev, double tol, int maxitr, int degree, double cutoff, bool upper,
               std::span<const double> d, int id, int& nconv, std::span<double> eigenvalues,
               farray<double, 2>& eigenvectors, bool* cut = nullptr);

} // namespace sq3::chearn_arpack
