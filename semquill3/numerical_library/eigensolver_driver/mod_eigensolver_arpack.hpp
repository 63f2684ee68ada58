// A few eigenpairs of a large sparse real symmetric or complex Hermitian
// matrix by the implicitly restarted Lanczos/Arnoldi method of ARPACK, in
// reverse communication. The driver sees the matrix only through its two
// callbacks: the product y = op(x) (regular mode) or the solve
// (A - sigma I) y = x (shift-invert, mode 3; the caller has shifted its
// stored matrix already). The real driver returns the eigenvalues in
// ARPACK's ascending order, the complex driver sorts them descending;
// eigenvector column j belongs to eigenvalue j. Every failure ends the run.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_eigensolver_arpack {

using cplx = std::complex<double>;

// (n, scaling vector, x, sparse id, y): y = op(x).
template <class T>
using matvec_callback =
    std::function<void(int, std::span<const double>, std::span<const T>, int, std::span<T>)>;
// (n, y, x, tolerance, ierr, sigma): (A - sigma I) y = x, y zero on entry.
template <class T>
using linsolve_callback = std::function<void(int, std::span<T>, std::span<const T>, double, int&, T)>;

// The most eigenpairs the drivers take for a matrix of order ndim: ndim / 2
// (real) or ndim / 3 (complex).
int most_eigenpairs(bool complexL, int ndim);
// The stop of a request of nev pairs above that: the driver's report, then
// the caller's lines that say where the request comes from.
[[noreturn]] void too_many_eigenpairs(bool complexL, int nev, int ndim,
                                      std::initializer_list<std::string> origin = {});

// The bytes of the work arrays that a driver allocates before its
// iteration, for max_eigval pairs of a matrix of order ndim: the Arnoldi
// basis (ndim x 2 or 3 x max_eigval), the eigenvectors (ndim x
// (max_eigval + 1)), five vectors of ndim and the Hessenberg workspace.
double workspace_bytes(bool complexL, long long ndim, int max_eigval);

// The lines that follow a driver's own lines when the allocation of its
// work arrays fails, held by the caller that knows what sizes them (the
// solver, the grid and the cluster) while it calls the driver: `lines`
// prints them, and the driver stops. Places nest per thread, as
// stop_place's do.
class allocation_place {
  public:
    explicit allocation_place(std::function<void()> lines);
    ~allocation_place();
    allocation_place(const allocation_place&) = delete;
    allocation_place& operator=(const allocation_place&) = delete;

  private:
    friend void print_allocation_place();
    std::function<void()> lines_;
    const allocation_place* outer_;
};
void print_allocation_place();

// The wanted pairs: which is ARPACK's two-letter selection ("SA", "LA",
// "SR", "LR", "LM"). tol 0 means the machine precision. max_eigval must not
// exceed ndim / 2 (real) or ndim / 3 (complex). Both drivers return every
// copy of each level before the last one (with eigenvectors asked for);
// with `cut` given they also tell whether the last level holds further
// copies beyond max_eigval (the count cuts it), which costs a further run
// only when the complement holds a value near that level. A completion run
// that fails is warned about, and the pairs found are returned. A failure
// of the main run ends the run after ARPACK's lines and those of the
// caller's stop_place (where its request comes from), when it holds one.
// With `at_limit` given, a main run that ends at its iteration limit
// (ARPACK's info 1) writes ARPACK's two lines, sets it and returns with the
// pairs extracted, for the caller to decide; otherwise it is set false.
void eigensolver_real_arpack(int id, int ndim, bool rvec, std::string_view which, int max_eigval, double tol,
                             int max_iterations, double sigma, double resid_lin_eq, int mode, int& nconv,
                             std::span<double> eigenvalues, farray<double, 2>& eigenvectors,
                             std::span<const double> scalev,
                             const linsolve_callback<double>& lin_equation_solver,
                             const matvec_callback<double>& matvec, bool* cut = nullptr,
                             bool* at_limit = nullptr);
void eigensolver_complex_arpack(int id, int ndim, bool rvec, std::string_view which, int max_eigval,
                                double tol, int max_iterations, cplx sigma, double resid_lin_eq, int mode,
                                int& nconv, std::span<double> eigenvalues, farray<cplx, 2>& eigenvectors,
                                std::span<const double> scalev,
                                const linsolve_callback<cplx>& lin_equation_solver,
                                const matvec_callback<cplx>& matvec, bool* cut = nullptr);

} // namespace sq3::mod_eigensolver_arpack
