// ARPACK's reverse-communication entries, called by the ARPACK drivers and
// the Chebyshev-filtered Arnoldi solver.
#pragma once

#include <complex>
#include <cstddef>
#include <mutex>

namespace sq3::arpack_entries {

// ARPACK keeps the state of a solve between its reverse-communication calls
// (and its counters and timers) in static storage, so two solves must never
// run at the same time. Every solve, from its first iteration call to its
// extraction, holds this lock; solves started on several threads run one
// after the other, each with unchanged results.
std::mutex& solve_lock();

} // namespace sq3::arpack_entries

// Fortran entries, hidden string lengths last.
extern "C" {
void dsaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev, const double* tol,
             double* resid, const int* ncv, double* v, const int* ldv, int* iparam, int* ipntr, double* workd,
             double* workl, const int* lworkl, int* info, std::size_t, std::size_t);
void dseupd_(const int* rvec, const char* howmny, int* select, double* d, double* z, const int* ldz,
             const double* sigma, const char* bmat, const int* n, const char* which, const int* nev,
             const double* tol, double* resid, const int* ncv, double* v, const int* ldv, int* iparam,
             int* ipntr, double* workd, double* workl, const int* lworkl, int* info, std::size_t, std::size_t,
             std::size_t);
void znaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev, const double* tol,
             std::complex<double>* resid, const int* ncv, std::complex<double>* v, const int* ldv,
             int* iparam, int* ipntr, std::complex<double>* workd, std::complex<double>* workl,
             const int* lworkl, double* rwork, int* info, std::size_t, std::size_t);
void zneupd_(const int* rvec, const char* howmny, int* select, std::complex<double>* d,
             std::complex<double>* z, const int* ldz, const std::complex<double>* sigma,
             std::complex<double>* workev, const char* bmat, const int* n, const char* which, const int* nev,
             const double* tol, std::complex<double>* resid, const int* ncv, std::complex<double>* v,
             const int* ldv, int* iparam, int* ipntr, std::complex<double>* workd,
             std::complex<double>* workl, const int* lworkl, double* rwork, int* info, std::size_t,
             std::size_t, std::size_t);
}
