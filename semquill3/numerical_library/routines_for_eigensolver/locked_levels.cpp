#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sq3::locked_levels {

namespace {

// y := alpha op(A) x + beta y for the column-major n x k block A, op the
// conjugate transpose (trans) or A itself: the two products of the lock.
void gemv(bool trans, int n, int k, double alpha, const double* A, const double* x, double beta, double* y) {
    cblas_dgemv(CblasColMajor, trans ? CblasTrans : CblasNoTrans, n, k, alpha, A, n, x, 1, beta, y, 1);
}
void gemv(bool trans, int n, int k, double alpha, const cplx* A, const cplx* x, double beta, cplx* y) {
    const cplx a = alpha, b = beta;
    cblas_zgemv(CblasColMajor, trans ? CblasConjTrans : CblasNoTrans, n, k, &a, A, n, x, 1, &b, y, 1);
}

double norm2(double x) {
    return x * x;
}
double norm2(const cplx& x) {
    return std::norm(x);
}

} // namespace

template <class T> void lock<T>::in(const T* x) {
    gemv(true, n_, k_, 1, L_, x, 0, t_.data());
}

template <class T> void lock<T>::project(T* x) {
    gemv(true, n_, k_, 1, L_, x, 0, s_.data());
    gemv(false, n_, k_, -1, L_, s_.data(), 1, x);
}

template <class T> void lock<T>::out(T* y, double c, bool shifted) {
    gemv(true, n_, k_, 1, L_, y, 0, s_.data());
    // y - L (L^H y) + c L t in one product.
    for (std::size_t j = 0; j < s_.size(); ++j)
        s_[j] = (shifted ? c * t_[j] : T(0)) - s_[j];
    gemv(false, n_, k_, 1, L_, s_.data(), 1, y);
}

template <class T> void orthonormalize(int n, const T* L, int k, T* z, int m) {
    const std::size_t len = static_cast<std::size_t>(n);
    for (int j = 0; j < m; ++j) {
        T* x = z + len * static_cast<std::size_t>(j);
        // Twice, as the classical Gram-Schmidt step needs for a vector that
        // lay mostly in the locked space.
        for (int pass = 0; pass < 2; ++pass) {
            lock<T>(n, L, k).project(x);
            lock<T>(n, z, j).project(x);
        }
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += norm2(x[i]);
        if (s == 0) continue;
        const double f = 1 / std::sqrt(s);
        for (int i = 0; i < n; ++i)
            x[i] *= f;
    }
}

template class lock<double>;
template class lock<cplx>;
template void orthonormalize<double>(int, const double*, int, double*, int);
template void orthonormalize<cplx>(int, const cplx*, int, cplx*, int);

int copies_cut(std::span<const double> values, int count, bool beyond, double gap) {
    const int n = static_cast<int>(values.size());
    if (count < 1 || count > n) return 0;
    const double last = at1(values, count);
    const bool cut = count < n ? std::abs(at1(values, count + 1) - last) <= gap : beyond;
    if (!cut) return 0;
    int kept = 0;
    for (int i = 1; i <= count; ++i)
        if (std::abs(at1(values, i) - last) <= gap) ++kept;
    return kept;
}

void warn_cut(std::string_view routine, int count, double energy, int kept) {
    out::write("(1X,A,A,A,I0,A,ES17.9,A,I0,A)",
               {"Warning ", routine, ": the ", count, " states asked for cut the degenerate level at", energy,
                " eV (", kept, " of its copies among them): sums over the states depend on the solver."});
}

void warn_failed(std::string_view routine) {
    out::write("(1X,A,A,A)", {"Warning ", routine,
                              ": a run that looks for further copies of the degenerate levels failed; the "
                              "states may lack copies of a level."});
}

double copy_gap(double tol, double value) {
    return std::max(tol, 1e-8) * std::max(1.0, std::abs(value));
}

} // namespace sq3::locked_levels
