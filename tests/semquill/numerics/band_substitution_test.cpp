// The triangular substitutions over band storage, each checked by multiplying its result back with the
// triangle it claims to invert, built here as a dense table from the same stored values.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "numerics/sparse_factor.hpp"
#include "numerics/sparse_library.hpp"

using namespace semquill;

namespace {

// Band storage with one column of n values per side of every band: the diagonal at ptr(0) = 0 (F(i) is the
// diagonal of row i), the upper side of band k at ptr(k) = k n, the lower side at ptr(-k) = (nb + k) n. An
// upper-side entry (r, r + o) is stored at ptr(k) + r + o, a lower-side entry (r, r - o) at ptr(-k) + r.
template <class T> struct BandStore {
    int n, nb;
    std::vector<int> ioff; // ioff(0..nb+1): 0, the offsets, n
    std::vector<int> ptr;  // ptr(-nb..nb) at ptr[nb + k]
    std::vector<T> F;

    BandStore(int n_, const std::vector<int>& offsets, unsigned seed) : n(n_), nb(int(offsets.size())) {
        ioff.push_back(0);
        ioff.insert(ioff.end(), offsets.begin(), offsets.end());
        ioff.push_back(n);
        ptr.assign(2 * nb + 1, 0);
        for (int k = 1; k <= nb; ++k) {
            ptr[nb + k] = k * n;
            ptr[nb - k] = (nb + k) * n;
        }
        std::mt19937 g(seed);
        std::uniform_real_distribution<double> u(-0.5, 0.5);
        F.resize(std::size_t(2 * nb + 1) * n);
        for (auto& v : F) {
            if constexpr (std::is_same_v<T, complex8>) {
                v = complex8(u(g), u(g));
            } else {
                v = u(g);
            }
        }
        // Inverted pivots well away from zero.
        for (int i = 1; i <= n; ++i)
            at(0, i) = T(1.0) / (T(2.0) + at(0, i));
    }
    T& at(int k, int pos) { return F[std::size_t(ptr[nb + k] + pos - 1)]; }
};

template <class T> T maybeConj(const T& v, bool c) {
    if constexpr (std::is_same_v<T, complex8>) {
        return c ? std::conj(v) : v;
    } else {
        return v;
    }
}

enum class Tri { UnitLower, UnitUpper, PivotUpper, PivotUpperTransposed };

// The dense triangle that a substitution inverts: side +1 reads the upper sides, -1 the lower sides.
template <class T> std::vector<T> triangle(BandStore<T>& s, Tri t, int side, bool conj) {
    const int n = s.n;
    std::vector<T> m(std::size_t(n) * n, T(0));
    auto M = [&](int r, int c) -> T& { return m[std::size_t(r - 1) * n + (c - 1)]; };
    for (int i = 1; i <= n; ++i)
        M(i, i) = (t == Tri::UnitLower || t == Tri::UnitUpper) ? T(1) : maybeConj(T(1.0) / s.at(0, i), conj);
    for (int k = 1; k <= s.nb; ++k) {
        const int o = s.ioff[k];
        for (int i = 1; i + o <= n; ++i) {
            // Row r = i + o of a lower triangle, or row i of an upper one; stored under the larger index.
            const T v = maybeConj(s.at(side * k, i + o), conj);
            if (t == Tri::UnitLower || t == Tri::PivotUpperTransposed)
                M(i + o, i) = v;
            else
                M(i, i + o) = v;
        }
    }
    return m;
}

template <class T>
double residual(const std::vector<T>& m, const std::vector<T>& x, const std::vector<T>& b) {
    const int n = int(b.size());
    double worst = 0;
    for (int r = 0; r < n; ++r) {
        T s(0);
        for (int c = 0; c < n; ++c)
            s += m[std::size_t(r) * n + c] * x[c];
        worst = std::max(worst, std::abs(s - b[r]));
    }
    return worst;
}

using RealForward = void (*)(const int&, const int&, const double*, const int*, const int*, const double*,
                             double*, const int&);
using RealInPlace = void (*)(const int&, const int&, const double*, const int*, const int*, double*,
                             const int&);
using CplxForward = void (*)(const int&, const int&, const complex8*, const int*, const int*, const complex8*,
                             complex8*, const int&);
using CplxInPlace = void (*)(const int&, const int&, const complex8*, const int*, const int*, complex8*,
                             const int&);

// Adapters that give the mirror-free routines the common forms.
void sprUd(const int& n, const int& nb, const double* F, const int* io, const int* p, double* x, const int&) {
    spr_udsolve_core(n, nb, F, io, p, x);
}
void sprUtd(const int& n, const int& nb, const double* F, const int* io, const int* p, const double* b,
            double* y, const int&) {
    spr_utdsolve_core(n, nb, F, io, p, b, y);
}
void spcUd(const int& n, const int& nb, const complex8* F, const int* io, const int* p, complex8* x,
           const int&) {
    spc_udsolve_core(n, nb, F, io, p, x);
}
void spcUtd(const int& n, const int& nb, const complex8* F, const int* io, const int* p, const complex8* b,
            complex8* y, const int&) {
    spc_utdsolve_core(n, nb, F, io, p, b, y);
}
// The forms of the factored solves that take no side flag: the same substitutions.
void spcDiagBack(const int& n, const int& nb, const complex8* F, const int* io, const int* p, complex8* x,
                 const int&) {
    spc_diag_backward(n, nb, F, io, p, x);
}
void spcDiagFwd(const int& n, const int& nb, const complex8* F, const int* io, const int* p,
                const complex8* b, complex8* y, const int&) {
    spc_diag_forward(n, nb, F, io, p, b, y);
}
void spcUdConj(const int& n, const int& nb, const complex8* F, const int* io, const int* p, complex8* x,
               const int&) {
    spc_diag_backward_conj(n, nb, F, io, p, x);
}
void spcUtdConj(const int& n, const int& nb, const complex8* F, const int* io, const int* p,
                const complex8* b, complex8* y, const int&) {
    spc_diag_forward_conj(n, nb, F, io, p, b, y);
}

struct Case {
    std::string name;
    RealForward rf = nullptr;
    RealInPlace ri = nullptr;
    CplxForward cf = nullptr;
    CplxInPlace ci = nullptr;
    Tri tri;
    int mirror; // 1: the lower sides are read
    bool conj;
};

} // namespace

TEST(BandSubstitution, ResultTimesTriangleGivesRightHandSide) {
    const std::vector<Case> cases = {
        {"spr_lsolve_core lower sides", spr_lsolve_core, nullptr, nullptr, nullptr, Tri::UnitLower, 1, false},
        {"spr_lsolve_core upper sides", spr_lsolve_core, nullptr, nullptr, nullptr, Tri::UnitLower, 0, false},
        {"spr_usolve_core upper sides", nullptr, spr_usolve_core, nullptr, nullptr, Tri::UnitUpper, 0, false},
        {"spr_usolve_core lower sides", nullptr, spr_usolve_core, nullptr, nullptr, Tri::UnitUpper, 1, false},
        {"spr_udsolve_core", nullptr, sprUd, nullptr, nullptr, Tri::PivotUpper, 0, false},
        {"spr_utdsolve_core", sprUtd, nullptr, nullptr, nullptr, Tri::PivotUpperTransposed, 0, false},
        {"spc_lsolve_core", nullptr, nullptr, spc_lsolve_core, nullptr, Tri::UnitLower, 1, false},
        {"spch_lsolve_core", nullptr, nullptr, spch_lsolve_core, nullptr, Tri::UnitLower, 1, true},
        {"spch_lsolve_core upper sides", nullptr, nullptr, spch_lsolve_core, nullptr, Tri::UnitLower, 0,
         true},
        {"spc_usolve_core", nullptr, nullptr, nullptr, spc_usolve_core, Tri::UnitUpper, 0, false},
        {"spc_unit_backward_conj", nullptr, nullptr, nullptr, spc_unit_backward_conj, Tri::UnitUpper, 1,
         true},
        {"spc_udsolve_core", nullptr, nullptr, nullptr, spcUd, Tri::PivotUpper, 0, false},
        {"spc_utdsolve_core", nullptr, nullptr, spcUtd, nullptr, Tri::PivotUpperTransposed, 0, false},
        {"spc_diag_backward_conj", nullptr, nullptr, nullptr, spcUdConj, Tri::PivotUpper, 0, true},
        {"spc_diag_forward_conj", nullptr, nullptr, spcUtdConj, nullptr, Tri::PivotUpperTransposed, 0, true},
        {"spc_unit_forward", nullptr, nullptr, spc_unit_forward, nullptr, Tri::UnitLower, 1, false},
        {"spc_unit_forward_conj", nullptr, nullptr, spc_unit_forward_conj, nullptr, Tri::UnitLower, 1, true},
        {"spc_unit_backward", nullptr, nullptr, nullptr, spc_unit_backward, Tri::UnitUpper, 0, false},
        {"spc_diag_backward", nullptr, nullptr, nullptr, spcDiagBack, Tri::PivotUpper, 0, false},
        {"spc_diag_forward", nullptr, nullptr, spcDiagFwd, nullptr, Tri::PivotUpperTransposed, 0, false},
    };
    // One band, and three bands whose row groups (between consecutive offsets) have different lengths.
    const std::vector<std::vector<int>> patterns = {{2}, {1, 3, 4}};
    const int n = 9;
    for (const auto& c : cases) {
        for (const auto& offsets : patterns) {
            SCOPED_TRACE(c.name + ", " + std::to_string(offsets.size()) + " band(s)");
            const int side = c.mirror == 1 ? -1 : 1;
            if (c.rf || c.ri) {
                BandStore<double> s(n, offsets, 7);
                std::vector<double> b(n), x(n);
                for (int i = 0; i < n; ++i)
                    b[i] = 1.0 + 0.25 * i - 0.1 * i * i;
                if (c.rf) {
                    c.rf(n, s.nb, s.F.data(), s.ioff.data(), s.ptr.data(), b.data(), x.data(), c.mirror);
                } else {
                    x = b;
                    c.ri(n, s.nb, s.F.data(), s.ioff.data(), s.ptr.data(), x.data(), c.mirror);
                }
                EXPECT_LT(residual(triangle(s, c.tri, side, false), x, b), 1e-12);
            } else {
                BandStore<complex8> s(n, offsets, 11);
                std::vector<complex8> b(n), x(n);
                for (int i = 0; i < n; ++i)
                    b[i] = complex8(1.0 + 0.25 * i, 0.5 - 0.1 * i * i);
                if (c.cf) {
                    c.cf(n, s.nb, s.F.data(), s.ioff.data(), s.ptr.data(), b.data(), x.data(), c.mirror);
                } else {
                    x = b;
                    c.ci(n, s.nb, s.F.data(), s.ioff.data(), s.ptr.data(), x.data(), c.mirror);
                }
                EXPECT_LT(residual(triangle(s, c.tri, side, c.conj), x, b), 1e-12);
            }
        }
    }
}

// The absolute sums of the stored off-diagonal entries of every column, added to what the result holds, in
// both the plain and the row-named forms, against sums over the entries placed as BandStore places them.
TEST(BandSubstitution, AbsoluteOffDiagonalColumnSums) {
    const int n = 9;
    const std::vector<int> offsets = {1, 3, 4};
    const auto expected = [&](auto& s) {
        std::vector<double> r(n, 1.0);
        for (int k = 1; k <= s.nb; ++k) {
            const int o = s.ioff[k];
            for (int row = 1; row + o <= n; ++row) {
                r[row + o - 1] += std::abs(s.at(k, row + o)); // (row, row + o)
                r[row - 1] += std::abs(s.at(-k, row + o));    // (row + o, row)
            }
        }
        return r;
    };
    const auto check = [&](const std::vector<double>& got, const std::vector<double>& want) {
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(got[j], want[j], 1e-14 * want[j]) << "column " << j + 1;
    };
    BandStore<double> real(n, offsets, 5);
    BandStore<complex8> cplx(n, offsets, 6);
    const auto want_real = expected(real);
    const auto want_cplx = expected(cplx);
    std::vector<double> r(n, 1.0);
    spr_abssum_core(n, real.nb, real.F.data(), real.ioff.data(), real.ptr.data(), r.data());
    check(r, want_real);
    r.assign(n, 1.0);
    spr_absrowsum_core(n, real.nb, real.F.data(), real.ioff.data(), real.ptr.data(), r.data());
    check(r, want_real);
    r.assign(n, 1.0);
    spc_abssum_core(n, cplx.nb, cplx.F.data(), cplx.ioff.data(), cplx.ptr.data(), r.data());
    check(r, want_cplx);
    r.assign(n, 1.0);
    spc_absrowsum_core(n, cplx.nb, cplx.F.data(), cplx.ioff.data(), cplx.ptr.data(), r.data());
    check(r, want_cplx);
}
