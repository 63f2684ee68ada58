// ARPACK's reverse-communication entries, called by the ARPACK drivers and
// the Chebyshev-filtered Arnoldi solver.
#pragma once

#include "numerical_library/parallel/mod_parallel.hpp"

#include <complex>
#include <cstddef>
#include <mutex>
#include <optional>

namespace sq3::arpack_entries {

// ARPACK keeps the state of a solve between its reverse-communication calls
// (and its counters and timers) in static storage, so two solves must never
// run at the same time. Every solve, from its first iteration call to its
// extraction, holds this lock; solves started on several threads run one
// after the other, each with unchanged results.
std::mutex& solve_lock();

// Holds the solve lock for the life of a solve of n unknowns; below
// team_unknowns the solve also runs on the calling thread alone
// (mod_parallel::calling_thread_only). ARPACK's kernels there (a
// Gram-Schmidt step against the basis, a product of the sparse operator)
// take tens of microseconds: a team of threads for each costs more in its
// start and join than it saves, and on a loaded machine many times more,
// as every kernel waits for its slowest thread.
inline constexpr int team_unknowns = 32768;
class solve_guard {
  public:
    explicit solve_guard(int n) : hold_(solve_lock()) {
        if (n < team_unknowns) alone_.emplace();
    }

  private:
    std::lock_guard<std::mutex> hold_;
    std::optional<mod_parallel::calling_thread_only> alone_;
};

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
