// The eigensolver members of SparseMatrix on tridiag(-1, 2, -1), whose eigenvalues 2 - 2 cos(k pi / (n + 1))
// are known, and the diagonal operations and the dense copy they rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "driver/output.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/sparse_matrix.hpp"
#include "semquill_stop.hpp"
#include "sparse_fixture.hpp"
#include "stop_capture.hpp"

using namespace semquill;
using namespace sparse_test;
using test_support::printed;

namespace {

double exact(int k, int n) {
    return 2 - 2 * std::cos(k * std::numbers::pi / (n + 1));
}

// 2 on the diagonal and -c (-c* below) on the diagonal `offset` above it, order n, hermitian storage, active.
template <class T> void diagonal_pair(SparseMatrix<T>& m, int n, int offset, T c) {
    Array<int> ioff(0, 2);
    ioff(1) = offset;
    m.setup(n, 1, ioff, true);
    ioff.undefine();
    m.activate();
    m = 0.0;
    for (int r = 1; r <= n; ++r) {
        m.setCurrentRow(r);
        m.setColVal(r, T(2));
        if (r + offset <= n) m.setColVal(r + offset, -c);
    }
}

// tridiag(-c*, 2, -c) of order n with |c| = 1: the spectrum of tridiag(-1, 2, -1).
template <class T> void tridiagonal(SparseMatrix<T>& m, int n, T c = T(1)) {
    diagonal_pair(m, n, 1, c);
}

struct Eigen {
    Array<double> values;
    Array<double> realVectors;
    Array<complex8> complexVectors;
    explicit Eigen(int n, int k) : values(1, k), realVectors(1, n * k), complexVectors(1, n * k) {}
    ~Eigen() noexcept(false) {
        for (Array<double>* a : {&values, &realVectors})
            a->undefine();
        complexVectors.undefine();
    }
    template <class T> Array<T>& vectors() {
        if constexpr (std::is_same_v<T, double>) {
            return realVectors;
        } else {
            return complexVectors;
        }
    }
};

} // namespace

// The four lowest (and with the top flag the four highest) eigenvalues, ascending, for each filter kind and
// both element types; the eigenvectors are those of the eigenvalues.
TEST(SparseEigen, ArpackFindsTheEndsOfTheSpectrum) {
    const int n = 200, k = 4;
    const double cutoffLow = (exact(4, n) + exact(5, n)) / 2,
                 cutoffHigh = (exact(196, n) + exact(197, n)) / 2;
    const struct {
        bool complex;
        int kind;
        int order;
        bool top;
        double cutoff;
    } cases[] = {{false, 0, 15, false, 0},         {false, 1, 20, false, cutoffLow},
                 {false, 2, 20, false, cutoffLow}, {true, 0, 15, false, 0},
                 {true, 1, 20, false, cutoffLow},  {false, 0, 15, true, 0},
                 {true, 1, 20, true, cutoffHigh}};
    auto run = [&]<class T>(SparseMatrix<T>& m, const auto& c, Eigen& e) {
        int nconv = -1;
        const int status = m.arpack(n, k, 1e-12, 20000, c.order, 0, c.cutoff, c.top, c.kind, nconv, e.values,
                                    e.template vectors<T>(), 0);
        return std::pair{status, nconv};
    };
    for (const auto& c : cases) {
        Eigen e(n, k);
        std::pair<int, int> result;
        double residual = 0;
        if (c.complex) {
            SparseMatrix<complex8> m;
            tridiagonal(m, n, std::polar(1.0, 0.3));
            result = run(m, c, e);
            std::vector<complex8> x(n), y(n);
            for (int j = 0; j < result.second; ++j) {
                std::copy(e.complexVectors.data() + j * n, e.complexVectors.data() + (j + 1) * n, x.begin());
                m.linmul(n, x.data(), y.data(), false, false);
                for (int i = 0; i < n; ++i)
                    residual = std::max(residual, std::abs(y[i] - e.values[j] * x[i]));
            }
            m.release();
        } else {
            SparseMatrix<double> m;
            tridiagonal(m, n);
            result = run(m, c, e);
            m.release();
        }
        EXPECT_EQ(result.first, 0) << c.kind << c.complex;
        ASSERT_EQ(result.second, k) << c.kind << c.complex;
        for (int j = 0; j < k; ++j)
            EXPECT_NEAR(e.values[j], exact(c.top ? n - k + 1 + j : j + 1, n), 1e-9) << c.kind << " " << j;
        EXPECT_LT(residual, 1e-5);
    }
}

// Two copies of tridiag(-1, 2, -1) of order n / 2 on the odd and the even rows (the couplings two rows
// apart): every level is twofold. A Krylov iteration from one start vector holds a single copy of each, so
// the solvers used to return the lowest levels once each; each of the lowest pairs now comes with its
// copy, for the filtered and the shift-invert solve, and the vectors are orthonormal eigenvectors. A count
// of 5 takes one copy of the third pair: the solve says so in one warning line naming the count and the
// level (before, not at all); 4 states give none. Where the first run held one copy of some levels (the
// debug line of the search for further copies counts what it entered), the search puts a copy of a level
// in place of state k: it says so once in the run, naming the state and both levels (before, only that
// debug line), and a second solve of the run (each case solves twice) does not say it again.
TEST(SparseEigen, DegenerateLevelsComeWithEveryCopy) {
    const int n = 200, half = n / 2;
    bool any_replaced = false;
    for (const int k : {4, 5}) {
        const struct {
            bool complex;
            int kind;
            bool invert;
            bool top;
        } cases[] = {{false, 0, false, false},
                     {false, 1, false, false},
                     {true, 1, false, false},
                     {true, 1, false, true},
                     {true, 0, true, false}};
        for (const auto& c : cases) {
            const std::string name = std::to_string(c.complex) + std::to_string(c.kind) +
                                     std::to_string(c.invert) + std::to_string(c.top) + " k " +
                                     std::to_string(k);
            resetEigenNotes();
            testing::internal::CaptureStdout();
            Eigen e(n, k);
            int nconv = 0, status = 0;
            std::vector<complex8> x(n), y(n);
            double residual = 0, overlap = 0;
            // The filter's cutoffs between the last level asked for and the next.
            const int levels = (k + 1) / 2;
            const double low = (exact(levels, half) + exact(levels + 1, half)) / 2,
                         high = (exact(half - levels, half) + exact(half - levels + 1, half)) / 2;
            if (c.complex) {
                SparseMatrix<complex8> m;
                diagonal_pair(m, n, 2, std::polar(1.0, 0.3));
                if (c.invert)
                    for (int again = 0; again < 2; ++again)
                        status = m.arpack_inv(n, k, 1e-10, 500, 0, -0.01, 1e-12, 1e-12, 2000, false, 1e-12,
                                              nconv, e.values, e.complexVectors, 1, 0);
                else
                    for (int again = 0; again < 2; ++again)
                        status = m.arpack(n, k, 1e-10, 500, 15, 0, c.top ? high : low, c.top, c.kind, nconv,
                                          e.values, e.complexVectors, 1);
                for (int j = 0; j < std::min(nconv, k); ++j) {
                    const complex8* v = e.complexVectors.data() + std::ptrdiff_t(j) * n;
                    std::copy(v, v + n, x.begin());
                    m.linmul(n, x.data(), y.data(), false, false);
                    for (int i = 0; i < n; ++i)
                        residual = std::max(residual, std::abs(y[i] - e.values[j] * x[i]));
                    for (int l = 0; l < j; ++l) {
                        const complex8* w = e.complexVectors.data() + std::ptrdiff_t(l) * n;
                        complex8 d(0);
                        for (int i = 0; i < n; ++i)
                            d += std::conj(w[i]) * v[i];
                        overlap = std::max(overlap, std::abs(d));
                    }
                }
                m.release();
            } else {
                SparseMatrix<double> m;
                diagonal_pair(m, n, 2, 1.0);
                for (int again = 0; again < 2; ++again)
                    status = m.arpack(n, k, 1e-10, 500, 15, 0, low, false, c.kind, nconv, e.values,
                                      e.realVectors, 1);
                for (int j = 0; j < std::min(nconv, k); ++j)
                    for (int l = 0; l < j; ++l) {
                        double d = 0;
                        for (int i = 0; i < n; ++i)
                            d += e.realVectors[std::ptrdiff_t(l) * n + i] *
                                 e.realVectors[std::ptrdiff_t(j) * n + i];
                        overlap = std::max(overlap, std::abs(d));
                    }
                m.release();
            }
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_EQ(status, 0) << name;
            ASSERT_EQ(nconv, k) << name;
            // Ascending: the top end's values start with its cut pair.
            for (int j = 0; j < k; ++j) {
                const int level = c.top ? half - levels + 1 + (j + k % 2) / 2 : 1 + j / 2;
                EXPECT_NEAR(e.values[j], exact(level, half), 1e-9) << name << " " << j;
            }
            const std::string warning = formatString(
                "the 5 states requested cut the degenerate level at %.9f eV (1 of its copies among "
                "them): sums over the states depend on the solver.",
                exact(c.top ? half - 2 : 3, half));
            EXPECT_EQ(contains(printed, warning), k == 5) << name << "\n" << warning << "\n" << printed;
            EXPECT_EQ(contains(printed, "cut the degenerate level"), k == 5) << name;
            const bool entered = contains(printed, "   further copies of degenerate levels: ");
            any_replaced = any_replaced || entered;
            std::size_t said = 0;
            for (auto at = printed.find("the search for further copies"); at != std::string::npos;
                 at = printed.find("the search for further copies", at + 1))
                ++said;
            EXPECT_EQ(said, entered ? 1u : 0u) << name << "\n" << printed;
            const std::string head =
                std::string("WARNING: SparseMatrix:") + (c.invert ? "arpack_inv" : "arpack") +
                "(), the search for further copies of degenerate levels found a state of "
                "the level at ";
            if (const auto at = printed.find(head); entered && at != std::string::npos) {
                double found = 0, listed = 0;
                int state = 0, of = 0;
                ASSERT_EQ(
                    std::sscanf(printed.c_str() + at + head.size(),
                                "%lf eV that the solve had missed; it takes the place of state %d of the "
                                "%d, at %lf eV (said once in the run).",
                                &found, &state, &of, &listed),
                    4)
                    << name << "\n"
                    << printed;
                EXPECT_EQ(state, k) << name;
                EXPECT_EQ(of, k) << name;
                // Both are levels of the matrix, the one found nearer the wanted end.
                const auto level_of = [&](double e) {
                    for (int l = 1; l <= half; ++l)
                        if (std::abs(e - exact(l, half)) < 1e-8) return l;
                    return 0;
                };
                EXPECT_GT(level_of(found), 0) << name << " " << found;
                EXPECT_GT(level_of(listed), 0) << name << " " << listed;
                EXPECT_LT(c.top ? -found : found, c.top ? -listed : listed) << name;
            }
            EXPECT_LT(residual, 1e-5) << name;
            EXPECT_LT(overlap, 1e-8) << name;
        }
    }
    // The plain filter's first run holds one copy of each level.
    EXPECT_TRUE(any_replaced);
}

// The requests both ARPACK members refuse, their order, and the warning on many eigenvalues.
TEST(SparseEigen, RequestChecks) {
    SparseMatrix<complex8> m;
    tridiagonal(m, 12, complex8(1, 0));
    Eigen e(12, 12);
    int nconv = 0;
    auto poly = [&](int k, Array<double>& values, Array<complex8>& vectors) {
        return m.arpack(12, k, 1e-12, 5000, 15, 0, 0, false, 0, nconv, values, vectors, 0);
    };
    auto inverse = [&](int k) {
        return m.arpack_inv(12, k, 1e-12, 5000, 0, -0.5, 0, 1e-12, 100, false, 1e-12, nconv, e.values,
                            e.complexVectors, 0, 1);
    };
    Array<double> two(1, 2);
    Array<complex8> short_(1, 12);
    const struct {
        std::function<void()> body;
        const char* message;
    } refused[] = {
        {[&] { poly(11, e.values, e.complexVectors); },
         "SparseMatrix:arpack(): Number of eigenvalues out of range."},
        {[&] { poly(0, e.values, e.complexVectors); },
         "SparseMatrix:arpack(): Number of eigenvalues out of range."},
        {[&] { inverse(11); }, "SparseMatrix:arpack_inv(): Number of eigenvalues out of range."},
        {[&] { poly(3, two, e.complexVectors); }, "SparseMatrix:arpack(): Array eigvals too small."},
        {[&] { poly(3, e.values, short_); }, "SparseMatrix:arpack(): Array eigvecs too small."},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(contains(stopText(c.body), c.message)) << c.message;

    // k = n - 2 is the largest count both accept.
    EXPECT_EQ(poly(10, e.values, e.complexVectors), 0);
    EXPECT_EQ(nconv, 10);
    EXPECT_EQ(inverse(10), 0);
    EXPECT_EQ(nconv, 10);
    for (int j = 0; j < 10; ++j)
        EXPECT_NEAR(e.values[j], exact(j + 1, 12), 1e-9) << j;
    m.release();

    // A matrix kept in full storage is not hermitian, whatever its values; an inactive one is refused too.
    SparseMatrix<double> general, other;
    Array<int> ioff(0, 2);
    ioff(1) = 1;
    general.setup(30, 1, ioff, false);
    general.activate();
    general = 1.0;
    Eigen r(30, 12);
    EXPECT_TRUE(contains(stopText([&] {
                             general.arpack(30, 4, 0, 10, 15, 0, 0, false, 0, nconv, r.values, r.realVectors,
                                            0);
                         }),
                         "SparseMatrix:arpack(): Hermitian matrix required."));
    tridiagonal(other, 30);
    // The hermitian check of the bounds comes before the guards: the inactive matrix is refused for that.
    double lo = 0, hi = 0;
    EXPECT_TRUE(contains(stopText([&] { general.getEigLimits(lo, hi); }),
                         "SparseMatrix:getEigLimits(): Hermitian matrix required."));
    EXPECT_TRUE(contains(stopText([&] {
                             general.activate();
                             other.getEigLimits(lo, hi);
                         }),
                         "SparseMatrix:getEigLimits(): Matrix is not active."));
    other.activate();
    // 11 > 30 / 3 warns and solves; 10 does not warn.
    const std::string warning = "WARNING: SparseMatrix:arpack(), too many eigenvalues requested...";
    for (const auto& [requested, warns] : {std::pair{11, true}, std::pair{10, false}}) {
        const int k = requested; // a lambda may capture a variable, not a structured binding
        int status = -5;
        const std::string text = printed([&] {
            status = other.arpack(30, k, 1e-12, 5000, 15, 0, 0, false, 0, nconv, r.values, r.realVectors, 0);
        });
        EXPECT_EQ(contains(text, warning), warns) << k << text;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(nconv, k);
    }
    ioff.undefine();
    two.undefine();
    short_.undefine();
    general.release();
    other.release();
}

TEST(SparseEigen, BasisSizes) {
    const struct {
        int k, requested, n, ncv;
    } cases[] = {{12, 0, 100, 30}, {4, 0, 100, 20}, {4, 5, 100, 10},  {4, 15, 100, 15},
                 {20, 5, 100, 22}, {12, 0, 25, 25}, {10, 40, 12, 12}, {9, 0, 100, 22}};
    for (const auto& c : cases)
        EXPECT_EQ(arpackBasisSize(c.k, c.requested, c.n), c.ncv) << c.k << " " << c.requested << " " << c.n;
}

// A cutoff on (or beyond) a Gershgorin bound of [0, 4] returns -10 before any ARPACK work: no iteration
// line, the converged count untouched. The plain filter takes no cutoff.
TEST(SparseEigen, CutoffOutsideTheBoundsReturnsWithoutSolving) {
    SparseMatrix<double> m;
    tridiagonal(m, 40);
    Eigen e(40, 4);
    const struct {
        int kind;
        double cutoff;
        const char* interval;
    } cases[] = {{1, 0.0, "   arpack_poly - TCH: 0 0 4\n"},
                 {2, 4.0, "   arpack_poly - LEG: 0 4 4\n"},
                 {1, 5.0, "   arpack_poly - TCH: 0 5 4\n"}};
    for (const auto& c : cases) {
        int nconv = 77, status = 0;
        const std::string text = printed([&] {
            status = m.arpack(40, 4, 1e-10, 100, 20, 0, c.cutoff, false, c.kind, nconv, e.values,
                              e.realVectors, 1);
        });
        EXPECT_EQ(status, -10);
        EXPECT_EQ(nconv, 77);
        EXPECT_EQ(text, std::string(c.interval) + "arpack_poly ERROR: Cutoff out of bounds !!\n");
    }
    int nconv = 0;
    const std::string text = printed(
        [&] { m.arpack(40, 4, 1e-10, 5000, 15, 0, 17.0, false, 0, nconv, e.values, e.realVectors, 1); });
    EXPECT_TRUE(contains(text, "   arpack_poly - POLY: 0 4\n")) << text;
    EXPECT_TRUE(contains(text, "  arpack_rs_poly - iterations: ")) << text;
    EXPECT_EQ(nconv, 4);
    EXPECT_TRUE(contains(
        stopText([&] { m.arpack(40, 4, 0, 10, 15, 0, 1, false, 3, nconv, e.values, e.realVectors, 0); }),
        "  arpack_poly: Invalid preconditioner."));
    m.release();
}

// The tridiagonal solver: all pairs for k = n, the lowest or the highest otherwise, with the listings of the
// debug levels; the matrices and arrays it refuses.
TEST(SparseEigen, TridiagonalSolve) {
    SparseMatrix<double> m;
    tridiagonal(m, 9);
    Eigen e(9, 10);
    EXPECT_EQ(m.eigtridiag(9, 9, false, e.values, e.realVectors, 0), 0);
    for (int j = 0; j < 9; ++j)
        EXPECT_NEAR(e.values[j], exact(j + 1, 9), 1e-13) << j;
    // Column 1 is sin(i pi / 10), normalised, up to its sign.
    double norm = 0;
    for (int i = 1; i <= 9; ++i)
        norm += std::pow(std::sin(i * std::numbers::pi / 10), 2);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(std::abs(e.realVectors[i]), std::sin((i + 1) * std::numbers::pi / 10) / std::sqrt(norm),
                    1e-12);
    const auto precision = out::stream().precision(6);
    const std::string solving = " Solving tridiagonal real symmetric eigenvalue problem, neig = ";
    EXPECT_EQ(printed([&] { m.eigtridiag(9, 3, true, e.values, e.realVectors, 2); }),
              solving + "3\n    3.17557  ...  3.90211\n");
    EXPECT_EQ(printed([&] { m.eigtridiag(9, 4, false, e.values, e.realVectors, 3); }),
              solving + "4\n   0.097887   0.381966   0.824429\n   1.38197\n");
    out::stream().precision(precision);

    Array<double> few(1, 2);
    const struct {
        std::function<void()> body;
        const char* message;
    } refused[] = {
        {[&] { m.eigtridiag(9, 3, false, few, e.realVectors, 0); },
         "SparseMatrix:eigtridiag(): Array eigvals too small."},
        {[&] { m.eigtridiag(9, 10, false, e.values, e.realVectors, 0); },
         "SparseMatrix:eigtridiag(): neigval out of range."},
        {[&] { m.eigtridiag(9, 0, false, e.values, e.realVectors, 0); },
         "SparseMatrix:eigtridiag(): neigval out of range."},
        {[&] { m.eigtridiag(9, 3, false, e.values, few, 0); },
         "SparseMatrix:eigtridiag(): Array eigvecs too small."},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(contains(stopText(c.body), c.message)) << c.message;
    m.release();

    SparseMatrix<double> wide;
    Array<int> ioff(0, 3);
    ioff(1) = 1;
    ioff(2) = 3;
    wide.setup(9, 2, ioff, true);
    wide.activate();
    EXPECT_TRUE(contains(stopText([&] { wide.eigtridiag(9, 3, false, e.values, e.realVectors, 0); }),
                         "SparseMatrix:eigtridiag(): Only possible for tridiagonal matrices."));
    wide.release();
    SparseMatrix<double> blocks;
    Pattern p{4, 2, true, {}, {}};
    p.offsets.assign(2, std::vector<std::vector<int>>(2, {1}));
    p.present.assign(2, std::vector<bool>(2, true));
    fill(blocks, p, true, 3);
    EXPECT_TRUE(contains(stopText([&] { blocks.eigtridiag(8, 3, false, e.values, e.realVectors, 0); }),
                         "SparseMatrix:eigtridiag(): Not possible for block matrices."));
    blocks.release();
    ioff.undefine();
    few.undefine();
}

// Shift-invert with the side flag: the pairs just below (-1) or just above (+1) the shift, or nearest to it
// (0); the eigenvalues are those of the unshifted matrix, which the solve leaves as it was, with the LDL
// factor of the shifted matrix behind. The diagonal preconditioner serves a shift below the spectrum.
TEST(SparseEigen, ShiftInvertPicksTheSideOfTheShift) {
    const int n = 200, k = 3;
    std::vector<double> all;
    for (int j = 1; j <= n; ++j)
        all.push_back(exact(j, n));
    // Not a value where a leading minor of A - s vanishes (s = 1 is one): the factor has no pivoting.
    const double s = 1.0123;
    const auto above = std::upper_bound(all.begin(), all.end(), s);
    std::vector<double> nearest = all;
    std::sort(nearest.begin(), nearest.end(),
              [&](double a, double b) { return std::abs(a - s) < std::abs(b - s); });
    nearest.resize(3);
    std::sort(nearest.begin(), nearest.end());
    const struct {
        int side;
        double shift;
        bool diagonal;
        std::vector<double> expected;
    } cases[] = {
        {-1, s, false, {*(above - 3), *(above - 2), *(above - 1)}},
        {1, s, false, {*above, *(above + 1), *(above + 2)}},
        {0, s, false, nearest},
        {1, -0.5, true, {all[0], all[1], all[2]}},
    };
    for (const auto& c : cases) {
        SparseMatrix<complex8> m;
        tridiagonal(m, n, std::polar(1.0, -0.4));
        Array<complex8> before(1, n), after(1, n);
        m.getDiag(before);
        Eigen e(n, k);
        int nconv = 0;
        const int status = m.arpack_inv(n, k, 1e-12, 3000, 0, c.shift, 1e-12, 1e-12, 2000, c.diagonal, 1e-12,
                                        nconv, e.values, e.complexVectors, 0, c.side);
        EXPECT_EQ(status, 0) << c.side;
        EXPECT_EQ(nconv, k) << c.side;
        for (int j = 0; j < std::min(nconv, k); ++j)
            EXPECT_NEAR(e.values[j], c.expected[std::size_t(j)], 1e-9) << c.side << " " << j;
        m.getDiag(after);
        EXPECT_EQ(Array<complex8>::deltaMax(before, after), 0.0);
        EXPECT_EQ(m.factorKind(), c.diagonal ? 0 : 1);
        before.undefine();
        after.undefine();
        m.release();
    }
}

// The dense copy equals the matrix as an operator, for hermitian band and block storage; an array of
// another shape (here a view of a longer one) is detached and replaced.
TEST(SparseEigen, DenseCopyOfHermitianMatrices) {
    Pattern blocked{5, 3, true, {}, {}};
    blocked.offsets.assign(3, std::vector<std::vector<int>>(3));
    blocked.present.assign(3, std::vector<bool>(3, false));
    for (int I = 0; I < 3; ++I) {
        blocked.offsets[I][I] = {1, 3};
        blocked.present[I][I] = true;
    }
    blocked.offsets[0][1] = blocked.offsets[1][0] = {2};
    blocked.present[0][1] = blocked.present[1][0] = true;
    blocked.present[1][2] = blocked.present[2][1] = true;
    for (const Pattern& p : {band(9, {1, 4}), blocked}) {
        SparseMatrix<complex8> m;
        DenseTwin<complex8> twin = fill(m, p, true, 41);
        Array<complex8> target(1, 400), D;
        D.pointsTo(target);
        m.createDense(D);
        EXPECT_EQ(target.viewCount(), 0);
        ASSERT_TRUE(D.ownsStorage());
        for (int i = 1; i <= twin.N; ++i)
            for (int j = 1; j <= twin.N; ++j)
                EXPECT_EQ(D(i, j), twin(i - 1, j - 1)) << i << " " << j;
        // A second copy reuses the array.
        const complex8* storage = D.data();
        m.createDense(D);
        EXPECT_EQ(D.data(), storage);
        D.undefine();
        target.undefine();
        m.release();
    }
}

// The diagonal as real values into and out of both element types, shifts of a complex diagonal and the
// diagonal preconditioner.
TEST(SparseEigen, DiagonalOperations) {
    SparseMatrix<complex8> c;
    DenseTwin<complex8> twin = fill(c, band(6, {1, 2}), true, 5);
    Array<double> real(1, 6), back(1, 6);
    for (int i = 0; i < 6; ++i)
        real[i] = 0.5 * i - 1;
    c.setDiag(real, false);
    c += 2.0;
    c -= 0.5;
    c.getRealDiag(back);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(back[i], real[i] + 1.5) << i;
    c.factDiag(0.25);
    EXPECT_EQ(c.factorKind(), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(std::abs(c.factor()[i] - 1.0 / complex8(real[i] + 1.25, 0)), 0, 1e-15) << i;
    // The off-diagonal entries are untouched by the shifts.
    Array<complex8> dense;
    c.createDense(dense);
    EXPECT_EQ(dense(1, 2), twin(0, 1));
    EXPECT_EQ(dense(3, 1), twin(2, 0));
    Array<double> five(1, 5);
    c.setDiag(back, true);
    EXPECT_TRUE(
        contains(stopText([&] { c.setDiag(five, false); }), "SparseMatrix:setDiag(): Wrong input size."));
    dense.undefine();
    c.release();

    SparseMatrix<double> r;
    fill(r, band(6, {1}), true, 6);
    r.setDiag(real, false);
    r.getRealDiag(back);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back[i], real[i]);
    EXPECT_TRUE(
        contains(stopText([&] { r.getRealDiag(five); }), "SparseMatrix:getRealDiag(): Wrong input size."));
    five.undefine();
    r.release();
    real.undefine();
    back.undefine();
}
