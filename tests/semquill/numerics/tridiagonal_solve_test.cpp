// The tridiagonal solves of several systems and right-hand sides side by side (numerics/tridiagonal_solve):
// each solution is dgtsv's, whether the system keeps its rows (the interleaved elimination of two systems,
// the elimination from both ends of one) or would swap them or meets a zero pivot (handed to dgtsv), and
// whatever the other system of the call does. The interleaved elimination takes dgtsv's operations, so the
// two agree to the last bit with the reference LAPACK, the one from both ends to its rounding; the tests
// allow 1e-10 of the largest solution entry, which that rounding stays far within and a wrong entry, row or
// order of operations in the elimination does not.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numerics/tridiagonal_solve.hpp"
#include "stop_capture.hpp"

using namespace semquill;

namespace {

// A random system of order n: off-diagonal entries over eight decades, the diagonal dominance times the
// larger sum of the off-diagonal magnitudes of its row and of its column (times a factor in [1, 2)), so
// that from 1 on no elimination, downwards or upwards, swaps rows; below 1 the elimination swaps rows.
// With `zeroRow` > 0 that row is all zero, so that a pivot is zero.
struct RandomSystem {
    std::vector<double> lower, diagonal, upper;
    std::vector<std::vector<double>> rhs, solution;
    RandomSystem(int n, int columns, bool symmetric, double dominance, int zeroRow, unsigned seed) {
        std::mt19937 g(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        const auto entry = [&] { return -std::pow(10.0, 8 * unit(g) - 4) * (1 + unit(g)); };
        upper.resize(std::size_t(std::max(n - 1, 0)));
        for (double& v : upper)
            v = entry();
        lower = upper;
        if (!symmetric)
            for (double& v : lower)
                v = entry();
        diagonal.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const double row = (i > 0 ? std::abs(lower[std::size_t(i - 1)]) : 0) +
                               (i + 1 < n ? std::abs(upper[std::size_t(i)]) : 0);
            const double column = (i > 0 ? std::abs(upper[std::size_t(i - 1)]) : 0) +
                                  (i + 1 < n ? std::abs(lower[std::size_t(i)]) : 0);
            const double off = std::max(row, column);
            diagonal[std::size_t(i)] = dominance * (1 + unit(g)) * (off > 0 ? off : 1);
        }
        if (zeroRow > 0) {
            const std::size_t r = std::size_t(zeroRow - 1);
            diagonal[r] = 0;
            if (r > 0) lower[r - 1] = 0;
            if (r < upper.size()) upper[r] = 0;
            if (symmetric && r < lower.size()) lower[r] = 0;
            if (symmetric && r > 0) upper[r - 1] = 0;
        }
        for (int c = 0; c < columns; ++c) {
            std::vector<double> b(static_cast<std::size_t>(n));
            for (double& v : b)
                v = std::pow(10.0, 6 * unit(g) - 3) * (unit(g) - 0.5);
            rhs.push_back(b);
            solution.emplace_back(std::size_t(n), -7.0);
        }
    }
    TridiagonalSystem system() {
        TridiagonalSystem t;
        t.lower = lower.data();
        t.diagonal = diagonal.data();
        t.upper = upper.data();
        t.columns = int(rhs.size());
        for (int c = 0; c < t.columns; ++c) {
            t.rhs[c] = rhs[std::size_t(c)].data();
            t.solution[c] = solution[std::size_t(c)].data();
        }
        return t;
    }
    // dgtsv's solution of column c and its info.
    int lapack(int c, std::vector<double>& x) const {
        std::vector<double> l = lower, d = diagonal, u = upper;
        x = rhs[std::size_t(c)];
        const int n = int(d.size());
        return int(LAPACKE_dgtsv_work(LAPACK_COL_MAJOR, n, 1, l.data(), d.data(), u.data(), x.data(), n));
    }
};

// Whether x agrees with dgtsv's solution to 1e-10 of its largest entry; the first row that does not, or 0.
int firstDisagreement(const std::vector<double>& x, const std::vector<double>& expected) {
    double largest = 0;
    for (double v : expected)
        largest = std::max(largest, std::abs(v));
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!(std::abs(x[i] - expected[i]) <= 1e-10 * largest)) return int(i) + 1;
    return 0;
}

} // namespace

TEST(TridiagonalSolve, SolutionsAreDgtsvs) {
    // Per case the order and, per system, its columns, symmetry, dominance and zero row.
    struct Shape {
        int columns;
        bool symmetric;
        double dominance;
        int zeroRow;
    };
    const struct {
        int n;
        std::vector<Shape> systems;
    } cases[] = {
        {1, {{1, true, 2, 0}}},
        // One system alone, eliminated from both ends (symmetric, so that its rows need no swap): the
        // meeting row the first, then the upward elimination as long as the downward, then one step longer.
        {1, {{2, true, 2, 0}}},
        {2, {{1, true, 1.5, 0}}},
        {3, {{2, true, 1.01, 0}}},
        {4, {{1, true, 1.2, 0}}},
        {500, {{2, true, 1.5, 0}}},
        {501, {{1, true, 2, 0}}},
        // One system whose lower and upper entries differ: the upward elimination eliminates each row's
        // upper entry with the lower one of the row below.
        {2, {{1, false, 1.5, 0}}},
        {3, {{2, false, 1.01, 0}}},
        {4, {{1, false, 1.2, 0}}},
        {500, {{1, false, 1.5, 0}}},
        {501, {{2, false, 2, 0}}},
        {2, {{2, false, 1.5, 0}, {2, true, 2, 0}}},
        {3, {{1, true, 1.01, 0}, {1, false, 3, 0}}},
        {500, {{2, true, 1.5, 0}, {2, true, 1.2, 0}}},  // both carriers of a line, two frames each
        {500, {{1, false, 2, 0}, {1, true, 1.5, 0}}},   // one frame each
        {501, {{2, true, 0.2, 0}, {2, false, 3, 0}}},   // the first swaps rows: dgtsv takes it over
        {400, {{2, false, 3, 0}, {2, true, 0.3, 0}}},   // the second swaps rows
        {400, {{1, true, 0.1, 0}}},                     // one system that swaps
        {100, {{2, false, 1e-17, 0}, {2, true, 2, 0}}}, // pivots far below their rows: every row swaps
        {300, {{2, true, 2, 0}, {1, false, 2, 0}}},     // column counts differ: one after the other
        {300, {{1, true, 2, 0}, {1, true, 2, 0}, {2, false, 2, 0}}}, // three systems
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        std::vector<RandomSystem> systems;
        std::vector<TridiagonalSystem> views;
        for (const Shape& s : c.systems)
            systems.emplace_back(c.n, s.columns, s.symmetric, s.dominance, s.zeroRow, seed++);
        for (RandomSystem& s : systems)
            views.push_back(s.system());
        std::vector<int> info(views.size(), -1);
        TridiagonalWork work;
        solveTridiagonal(c.n, views.data(), int(views.size()), work, info.data());
        for (std::size_t s = 0; s < systems.size(); ++s) {
            EXPECT_EQ(info[s], 0) << "n " << c.n << " system " << s;
            for (std::size_t col = 0; col < systems[s].rhs.size(); ++col) {
                std::vector<double> expected;
                ASSERT_EQ(systems[s].lapack(int(col), expected), 0);
                EXPECT_EQ(firstDisagreement(systems[s].solution[col], expected), 0)
                    << "n " << c.n << " system " << s << " column " << col;
            }
        }
    }
}

// A zero pivot in one system gives that system dgtsv's info and leaves the other's solution intact; the
// right-hand sides are never written; a solution that is a right-hand side of the call is refused.
TEST(TridiagonalSolve, ZeroPivotsAndRefusals) {
    for (const int zeroRow : {1, 4, 60}) {
        RandomSystem bad(60, 2, true, 2, zeroRow, 11), good(60, 2, false, 2, 0, 12);
        const auto rhs = bad.rhs;
        TridiagonalSystem views[2] = {bad.system(), good.system()};
        int info[2] = {-1, -1};
        TridiagonalWork work;
        solveTridiagonal(60, views, 2, work, info);
        std::vector<double> expected;
        EXPECT_EQ(info[0], bad.lapack(0, expected)) << "zero row " << zeroRow;
        EXPECT_NE(info[0], 0) << "zero row " << zeroRow;
        EXPECT_EQ(info[1], 0);
        for (int col = 0; col < 2; ++col) {
            std::vector<double> x;
            good.lapack(col, x);
            EXPECT_EQ(firstDisagreement(good.solution[std::size_t(col)], x), 0)
                << "zero row " << zeroRow << " column " << col;
        }
        EXPECT_EQ(bad.rhs, rhs);
    }
    // One system alone, symmetric so that only its zero pivot stops the own elimination: a zero row above
    // the meeting row, at it, just below it and at the end.
    for (const int zeroRow : {1, 4, 30, 31, 60}) {
        RandomSystem bad(60, 1, true, 2, zeroRow, 13);
        TridiagonalSystem view = bad.system();
        int info = -1;
        TridiagonalWork work;
        solveTridiagonal(60, &view, 1, work, &info);
        std::vector<double> expected;
        EXPECT_EQ(info, bad.lapack(0, expected)) << "one system, zero row " << zeroRow;
        EXPECT_NE(info, 0) << "one system, zero row " << zeroRow;
    }
    RandomSystem s(5, 1, true, 2, 0, 3);
    TridiagonalSystem view = s.system();
    view.solution[0] = s.rhs[0].data();
    int info = 0;
    TridiagonalWork work;
    const std::string text = stopText([&] { solveTridiagonal(5, &view, 1, work, &info); });
    EXPECT_TRUE(contains(text, "a solution may not overwrite a right-hand side")) << text;
}
