// The "Jacobi-Davidson" eigensolver: the eigenpairs of a sparse Hermitian
// (or real symmetric) matrix of the sparse store nearest a target, by the
// Jacobi-Davidson QZ solver. The caller scales the stored matrix and sets up
// the preconditioner for the same target first (mod_precond_ilu_davidson).
// Eigenvalues come back in descending order, eigenvector column i with
// eigenvalue i; nconv says how many of the nev pairs converged.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>

namespace sq3::mod_eigensolver_davidson {

using cplx = std::complex<double>;

// The search-space sizes and the work columns for nev wanted pairs.
struct search_space {
    int jmax, jmin, lwork;
};
search_space search_space_for(int nev, bool small_search_space);

// eigenvectors: n x nev, start vectors in (only as the entries of pairs that
// do not converge), results out. When all nev converge, every level nearer
// the target than the farthest value comes with all its copies; with `cut`
// given the driver also tells whether that farthest level holds further
// copies beyond nev (the count cuts it).
void eigensolver_davidson(int id, int n, int nev, std::span<double> eigenvalues,
                          farray<cplx, 2>& eigenvectors, cplx target, bool small_search_space, int& nconv,
                          int maxstep, double eps, bool* cut = nullptr);
void eigensolver_davidson_real(int id, int n, int nev, std::span<double> eigenvalues,
                               farray<double, 2>& eigenvectors, double target, bool small_search_space,
                               int& nconv, int maxstep, double eps, bool* cut = nullptr);

// Sorts values(1..n) descending (a value that is not a number after every
// number); perm(i) is the position before sorting of the value now at i.
void eigensort_real(int n, std::span<double> values, std::span<int> perm);

} // namespace sq3::mod_eigensolver_davidson
