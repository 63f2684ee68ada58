#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/davidson/jdqz.hpp"

#include <cmath>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_eigensolver_davidson {

namespace {

std::size_t sz(long long n) {
    return static_cast<std::size_t>(n < 0 ? 0 : n);
}

void print_values(std::string_view caption, std::span<const double> v) {
    std::vector<fortran_format::item> items{caption};
    for (double x : v)
        items.emplace_back(x);
    out::line(fortran_format::free_format(items));
}

// The JDQZ solve shared by both twins: `real_variant` binds the real
// operators and takes only the real parts of the start and result vectors.
template <class T>
void davidson(bool real_variant, int id, int n, int nev, std::span<double> eigenvalues,
              farray<T, 2>& eigenvectors, cplx target, bool small_search_space, int& nconv, int maxstep,
              double eps) {
    const search_space s = search_space_for(nev, small_search_space);
    // The projected problems are sized from jmax; beyond 301 the search
    // space outgrows what the solver is meant for.
    if (s.jmax > 301) {
        out::print({"Error eigensolver_davidson: too many eigenvalues requested, nev = ", nev});
        out::print({"jmax = ", s.jmax, ", jmin = ", s.jmin, " exceed the largest search space jmax = 301."});
        out::print({"At most 100 eigenvalues (150 with the small search space) can be computed."});
        stop();
    }
    if (nev < 1 || n < nev || eigenvectors.extent(1) != n || eigenvectors.extent(2) < nev ||
        static_cast<int>(eigenvalues.size()) < nev) {
        out::print({"Error eigensolver_davidson: nev = ", nev, " eigenpairs cannot be computed for n = ", n});
        stop();
    }
    out::print({"jmax, Dimension of matrix, No. of eigenvalues, lwork"});
    out::print({s.jmax, n, nev, s.lwork});
    std::vector<cplx> alpha, beta, eivec, zwork;
    try {
        alpha.assign(sz(s.jmax + 1), cplx(0));
        beta.assign(sz(s.jmax + 1), cplx(0));
    } catch (const std::bad_alloc&) {
        stop("Error eigensolver_davidson: Allocation failed for alpha or beta.");
    }
    try {
        eivec.resize(sz(n) * sz(nev));
    } catch (const std::bad_alloc&) {
        stop("Error eigensolver_davidson: Allocation failed for eivec.");
    }
    try {
        zwork.resize(sz(n) * sz(s.lwork));
    } catch (const std::bad_alloc&) {
        out::print({"dim   =", n});
        out::print({"lwork =", s.lwork});
        stop("Error eigensolver_davidson: Allocation failed for zwork. Suggestion: Reduce jmax and jmin.");
    }
    for (int j = 1; j <= nev; ++j)
        for (int i = 1; i <= n; ++i)
            eivec[sz(i - 1) + sz(n) * sz(j - 1)] =
                real_variant ? cplx(std::real(eigenvectors(i, j))) : cplx(eigenvectors(i, j));
    int kmax = nev;
    const davidson::binding& ops = real_variant ? davidson::real_binding() : davidson::complex_binding();
    // The matrix is Hermitian and B = I, so its Schur vectors are its
    // eigenvectors: orthonormal, where the eigenvectors of the projected
    // pencil of a degenerate level come out nearly parallel.
    davidson::jdqz_with(ops, id, alpha, beta, eivec, false, n, real_variant ? cplx(target.real()) : target,
                        eps, kmax, s.jmax, s.jmin, 2, 30, 2, 100, maxstep, 1e-9, 0, 2, zwork, s.lwork);
    out::print({"num_ev_converged", kmax});
    nconv = kmax;
    for (int i = 1; i <= nev; ++i)
        at1(eigenvalues, i) = (at1(alpha, i) / at1(beta, i)).real();
    print_values("Before sorting:", eigenvalues.first(sz(nev)));
    if (!real_variant) out::print({"Sigma:", target});
    std::vector<int> perm(sz(nev));
    eigensort_real(nev, eigenvalues, perm);
    print_values("Afterwards:", eigenvalues.first(sz(nev)));
    for (int j = 1; j <= nev; ++j)
        for (int i = 1; i <= n; ++i) {
            const cplx v = eivec[sz(i - 1) + sz(n) * sz(at1(perm, j) - 1)];
            if constexpr (std::is_same_v<T, double>)
                eigenvectors(i, j) = v.real();
            else
                eigenvectors(i, j) = v;
        }
}

} // namespace

search_space search_space_for(int nev, bool small_search_space) {
    search_space s{};
    if (small_search_space) {
        s.jmax = 2 * nev < 9 ? 10 : 2 * nev;
        s.jmin = static_cast<int>(1.5 * nev);
    } else {
        s.jmax = 3 * nev > 19 ? 3 * nev : 20;
        s.jmin = 2 * nev;
    }
    s.lwork = 3 * nev + 5 * s.jmax + 22;
    return s;
}

void eigensolver_davidson(int id, int n, int nev, std::span<double> eigenvalues,
                          farray<cplx, 2>& eigenvectors, cplx target, bool small_search_space, int& nconv,
                          int maxstep, double eps) {
    davidson<cplx>(false, id, n, nev, eigenvalues, eigenvectors, target, small_search_space, nconv, maxstep,
                   eps);
}

void eigensolver_davidson_real(int id, int n, int nev, std::span<double> eigenvalues,
                               farray<double, 2>& eigenvectors, double target, bool small_search_space,
                               int& nconv, int maxstep, double eps) {
    davidson<double>(true, id, n, nev, eigenvalues, eigenvectors, cplx(target), small_search_space, nconv,
                     maxstep, eps);
}

void eigensort_real(int n, std::span<double> values, std::span<int> perm) {
    for (int i = 1; i <= n; ++i)
        at1(perm, i) = i;
    // a before b: b is not a number and a is, or both are numbers and a > b.
    const auto larger = [](double a, double b) { return !std::isnan(a) && (std::isnan(b) || a > b); };
    for (int i = 1; i <= n - 1; ++i) {
        int k = i;
        for (int j = i + 1; j <= n; ++j)
            if (larger(at1(values, j), at1(values, k))) k = j;
        if (k != i) {
            std::swap(at1(values, i), at1(values, k));
            std::swap(at1(perm, i), at1(perm, k));
        }
    }
}

} // namespace sq3::mod_eigensolver_davidson
