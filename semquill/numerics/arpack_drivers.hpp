// Eigenpairs of large hermitian matrices by the implicitly restarted Lanczos/Arnoldi iteration of ARPACK in
// reverse communication. A solve is two calls: a poly driver (iteration on a polynomial filter of A) or an
// inv driver (iteration on (A - shift)^-1, each application an inner conjugate-gradient solve; the caller
// has subtracted the shift), then the vec driver of the same family with the ARPACK state left untouched,
// which extracts the Ritz vectors, replaces the values by the Rayleigh quotients z^H A z / z^H z of the
// unshifted matrix and sorts the pairs ascending. Arrays are the caller's, with the sizes ARPACK asks for
// (lworkl >= ncv (ncv + 8) real, ncv (3 ncv + 5) complex; fwork 3n; cgwork 4n; rwork ncv; ipntr 11 real, 14
// complex; iparam 11); iparam and ipntr are 1-based in the ARPACK sense and passed as plain arrays.
// info: 0 success, -1 ARPACK iteration limit, and for the inv drivers 1000 s (s < 4) or s - 100 (s >= 4)
// for an inner status s (negative codes return at once).
#pragma once

#include "numerics/sparse_library.hpp"

namespace semquill {

// Orthonormal vectors (n x count, column-major) whose directions an iteration leaves out: the operator
// becomes P op P with P the projector onto their complement, so that a repeated solve finds the further
// copies of a degenerate level the first one holds a single copy of.
template <class V> struct Locked {
    const V* vectors = nullptr;
    int count = 0;
};

void arpack_rs_poly(const int& n, const int& nev, const double& tol, const int& maxiter, const int& degree,
                    const int& ncv, const double& emin, const double& emax, const int& filter,
                    void* const& values, void* const& ioff, void* const& ipos, RealCallback matmul,
                    const int& verbosity, int& info, int* iparam, int* ipntr, double* fwork, double* resid,
                    double* v, double* workd, const int& lworkl, double* workl,
                    const Locked<double>& locked = {});
void arpack_ch_poly(const int& n, const int& nev, const double& tol, const int& maxiter, const int& degree,
                    const int& ncv, const double& emin, const double& emax, const int& filter,
                    void* const& values, void* const& ioff, void* const& ipos, ComplexCallback matmul,
                    const int& verbosity, int& info, int* iparam, int* ipntr, complex8* fwork,
                    complex8* resid, complex8* v, complex8* workd, double* rwork, const int& lworkl,
                    complex8* workl, const Locked<complex8>& locked = {});

void arpack_rs_inv(const int& n, const int& nev, const double& tol, const int& maxiter, const int& ncv,
                   const double& cgTolAbs, const double& cgTolRel, const int& cgMaxit, const int& side,
                   void* const& values, void* const& ioff, void* const& ipos, void* const& pvalues,
                   void* const& pioff, void* const& pipos, RealCallback matmul, RealCallback precond,
                   const int& verbosity, int& info, int* iparam, int* ipntr, double* cgwork, double* resid,
                   double* v, double* workd, const int& lworkl, double* workl,
                   const Locked<double>& locked = {});
void arpack_ch_inv(const int& n, const int& nev, const double& tol, const int& maxiter, const int& ncv,
                   const double& cgTolAbs, const double& cgTolRel, const int& cgMaxit, const int& side,
                   void* const& values, void* const& ioff, void* const& ipos, void* const& pvalues,
                   void* const& pioff, void* const& pipos, ComplexCallback matmul, ComplexCallback precond,
                   const int& verbosity, int& info, int* iparam, int* ipntr, complex8* cgwork,
                   complex8* resid, complex8* v, complex8* workd, double* rwork, const int& lworkl,
                   complex8* workl, const Locked<complex8>& locked = {});

// d(1..nev) and z (n x nev) receive the nconv converged pairs ascending; the rest is zero. side is that of
// the iteration (0 for the poly drivers): the extraction selects the wanted Ritz values as the iteration did
// ("LM", or "LA"/"LR" beside a shift), so that it returns the pairs of the requested side.
void arpack_rs_vec(const int& n, const int& nev, const double& tol, const int& ncv, int& nconv, double* d,
                   double* z, void* const& values, void* const& ioff, void* const& ipos, RealCallback matmul,
                   const int& verbosity, int* iparam, int* ipntr, double* resid, double* v, double* workd,
                   const int& lworkl, double* workl, const int& side = 0);
void arpack_ch_vec(const int& n, const int& nev, const double& tol, const int& ncv, int& nconv, double* d,
                   complex8* z, void* const& values, void* const& ioff, void* const& ipos,
                   ComplexCallback matmul, const int& verbosity, int* iparam, int* ipntr, complex8* resid,
                   complex8* v, complex8* workd, double* rwork, const int& lworkl, complex8* workl,
                   const int& side = 0);

} // namespace semquill
