#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sq3::locked_levels {

void lock::in(const cplx* x, cplx* xp) {
    const cplx one = 1, zero = 0, minus = -1;
    cblas_zgemv(CblasColMajor, CblasConjTrans, n_, k_, &one, L_, n_, x, 1, &zero, t_.data(), 1);
    if (xp != x) std::copy(x, x + n_, xp);
    cblas_zgemv(CblasColMajor, CblasNoTrans, n_, k_, &minus, L_, n_, t_.data(), 1, &one, xp, 1);
}

void lock::out(cplx* y, double c, bool shifted) {
    const cplx one = 1, zero = 0;
    cblas_zgemv(CblasColMajor, CblasConjTrans, n_, k_, &one, L_, n_, y, 1, &zero, s_.data(), 1);
    // y - L (L^H y) + c L t in one product.
    for (std::size_t j = 0; j < s_.size(); ++j)
        s_[j] = (shifted ? c * t_[j] : cplx(0)) - s_[j];
    cblas_zgemv(CblasColMajor, CblasNoTrans, n_, k_, &one, L_, n_, s_.data(), 1, &one, y, 1);
}

void orthonormalize(int n, const cplx* L, int k, cplx* z, int m) {
    const std::size_t len = static_cast<std::size_t>(n);
    for (int j = 0; j < m; ++j) {
        cplx* x = z + len * static_cast<std::size_t>(j);
        // Twice, as the classical Gram-Schmidt step needs for a vector that
        // lay mostly in the locked space.
        for (int pass = 0; pass < 2; ++pass) {
            lock(n, L, k).in(x, x);
            lock(n, z, j).in(x, x);
        }
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += std::norm(x[i]);
        if (s == 0) continue;
        const double f = 1 / std::sqrt(s);
        for (int i = 0; i < n; ++i)
            x[i] *= f;
    }
}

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

double copy_gap(double tol, double value) {
    return std::max(tol, 1e-8) * std::max(1.0, std::abs(value));
}

} // namespace sq3::locked_levels
