#include "numerical_library/templates/bicg_templates.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "cpu_time.hpp"
#include "five_point_band.hpp"
#include "sanitizer.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <string>
#include <vector>

extern "C" void openblas_set_num_threads(int);

namespace {

using namespace sq3;
using namespace sq3::bicg_templates;

using test_support::sanitized_build;

// A dense matrix as the caller's product, counting its calls.
struct dense_operator {
    std::vector<std::vector<double>> a;
    int calls = 0;
    matvec_procedure matvec() {
        return [this](double s1, std::span<const double> x, double s2, std::span<double> y) {
            ++calls;
            for (std::size_t i = 0; i < a.size(); ++i) {
                double s = 0.0;
                for (std::size_t j = 0; j < a.size(); ++j)
                    s += a[i][j] * x[j];
                y[i] = s1 * s + (s2 == 0.0 ? 0.0 : s2 * y[i]);
            }
        };
    }
};

void identity(std::span<double> x, std::span<const double> b) {
    std::copy(b.begin(), b.end(), x.begin());
}

struct solve_result {
    std::vector<double> x;
    int iter, info;
    double resid;
    std::string printed;
};
solve_result solve(dense_operator& op, std::vector<double> b, std::vector<double> x0, int limit, double tol) {
    solve_result r{std::move(x0), limit, 99, tol, {}};
    out::capture cap;
    bicgstab_modified(static_cast<int>(b.size()), r.x, r.iter, r.resid, r.info, b, op.matvec(), identity);
    r.printed = cap.str();
    return r;
}

// The list-directed count line: the integer in a field of 12.
std::string count_line(int n) {
    std::string num = std::to_string(n);
    return " BICGSTAB_modified: Number of matrix-vector products = " + std::string(12 - num.size(), ' ') +
           num + "\n";
}

const std::string warning = " WARNING in BICGSTAB - attempt to divide by 0 - \n"
                            " occurs probably because solution is 0. Reset ALPHA=RHO which is not guaranteed "
                            "to be correct\n";

TEST(Bicgstab, ArgumentCodesLeaveEverythingUnchanged) {
    struct row {
        int n, limit, info;
    };
    for (auto [n, limit, code] : {row{-1, 5, -1}, row{0, 5, -2}, row{2, 0, -3}, row{2, -4, -3}}) {
        std::vector<double> x{7, 8};
        int iter = limit, info = 99;
        double resid = 0.5;
        int calls = 0;
        out::capture cap;
        bicgstab_modified(
            n, x, iter, resid, info, std::vector<double>{1, 1},
            [&](double, std::span<const double>, double, std::span<double>) { ++calls; },
            [&](std::span<double>, std::span<const double>) { ++calls; });
        EXPECT_EQ(info, code);
        EXPECT_EQ(iter, limit);
        EXPECT_EQ(resid, 0.5);
        EXPECT_EQ(x, (std::vector<double>{7, 8}));
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(cap.str(), "");
    }
    std::vector<double> x(3);
    int iter = 5, info = 0;
    double resid = 1e-8;
    out::capture cap;
    try {
        bicgstab_modified(2, x, iter, resid, info, std::vector<double>{1, 1}, dense_operator{}.matvec(),
                          identity);
        ADD_FAILURE() << "no stop";
    } catch (const stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
    }
    EXPECT_NE(cap.str().find("error cg: xV has wrong size"), std::string::npos);
}

TEST(Bicgstab, SmallSystems) {
    run_state::reset_all();
    // A = I, ||b|| = 1: one iteration ends at the test on s.
    dense_operator eye{{{1, 0}, {0, 1}}};
    auto r = solve(eye, {0.6, 0.8}, {0, 0}, 10, 1e-10);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.iter, 1);
    EXPECT_EQ(r.resid, 0.0);
    EXPECT_EQ(r.x, (std::vector<double>{0.6, 0.8}));
    EXPECT_EQ(r.printed, count_line(1));

    // A rotation: rtld . v = 0 (warning, alpha = rho), then omega = 0.
    dense_operator rot{{{0, 1}, {-1, 0}}};
    r = solve(rot, {1, 0}, {0, 0}, 5, 0.5);
    EXPECT_EQ(r.info, -11);
    EXPECT_EQ(r.iter, 1);
    EXPECT_EQ(r.x, (std::vector<double>{1, 0}));
    EXPECT_NEAR(r.resid, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(r.printed, warning + count_line(2));

    // b = 0 and x0 = 0: rho vanishes at once.
    r = solve(eye, {0, 0}, {0, 0}, 5, 0.25);
    EXPECT_EQ(r.info, -10);
    EXPECT_EQ(r.iter, 1);
    EXPECT_EQ(r.resid, 0.25);
    EXPECT_EQ(r.printed, count_line(0));

    // x0 already solves the system: one product, iter and resid unchanged.
    dense_operator diag{{{2, 0}, {0, 4}}};
    r = solve(diag, {2, 4}, {1, 1}, 7, 1e-12);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.iter, 7);
    EXPECT_EQ(r.resid, 1e-12);
    EXPECT_EQ(r.printed, count_line(1));
}

TEST(Bicgstab, IterationLimitAndSingularProduct) {
    // A nonsymmetric 3 x 3 system that needs more than one iteration.
    dense_operator a{{{4, 1, 0}, {-2, 5, 1}, {0, -1, 3}}};
    auto r = solve(a, {1, 2, 3}, {0, 0, 0}, 1, 1e-14);
    EXPECT_EQ(r.info, 1);
    EXPECT_EQ(r.iter, 1);
    EXPECT_GT(r.resid, 1e-14);
    EXPECT_EQ(r.printed, count_line(2));

    // A shat = 0 while s is not small: t . t = 0 is a breakdown, not a division by zero.
    dense_operator proj{{{1, 0}, {0, 0}}};
    r = solve(proj, {0, 1}, {0, 0}, 5, 1e-10);
    EXPECT_EQ(r.info, -11);
    EXPECT_EQ(r.iter, 1);
    EXPECT_EQ(r.x, (std::vector<double>{0, 1}));
    EXPECT_EQ(r.resid, 1.0);
    EXPECT_EQ(r.printed, warning + count_line(2));
    EXPECT_TRUE(std::isfinite(r.resid));
}

TEST(Bicgstab, SmallRightHandSideIsTestedRelatively) {
    // ||b|| = 1e-3 with a tolerance of 1e-6: a residual of order 1e-8 passes
    // an absolute test but not the relative one, so the solve must go on.
    dense_operator a{{{4, 1, 0}, {-2, 5, 1}, {0, -1, 3}}};
    const std::vector<double> b{1e-3 / 3, 2e-3 / 3, 2e-3 / 3};
    std::vector<double> x0{0, 0, 0};
    const double exact[] = {2e-3 / 35, 11e-3 / 105, 9e-3 / 35};
    // Start close enough that ||b - A x0|| is below the tolerance in absolute terms.
    for (int i = 0; i < 3; ++i)
        x0[static_cast<std::size_t>(i)] = exact[i] * (1 + 1e-5);
    auto r = solve(a, b, x0, 50, 1e-6);
    EXPECT_EQ(r.info, 0);
    std::vector<double> res = b;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            res[i] -= a.a[i][j] * r.x[j];
    const double rel = std::hypot(res[0], res[1], res[2]) / std::hypot(b[0], b[1], b[2]);
    EXPECT_LE(rel, 1e-6);
    EXPECT_LE(r.resid, 1e-6);
}

TEST(Bicgstab, TestsOnAResidualAreAbsoluteWhereTheRightHandSideIsLarge) {
    // ||b|| = 1e3 and a tolerance of 1e-12: a residual of 1e-10 lies below
    // tol ||b|| but above tol, so neither the test on the first residual nor
    // the one on s ends the solve; the iteration goes on to the driver's
    // relative test. Rows: the start x0 = b - (1e-10, 0) with A = I (no
    // early end at the first residual: one iteration, two products); b
    // nearly along an eigenvector of diag(1, 2), s = (~1e-14, -1e-10) after
    // the first half step (no early end at s: the omega half step follows,
    // two products).
    struct row {
        const char* what;
        std::vector<std::vector<double>> a;
        std::vector<double> b, x0;
    };
    const std::vector<row> rows = {
        {"first residual", {{1, 0}, {0, 1}}, {1e3, 0}, {1e3 - 1e-10, 0}},
        {"residual s", {{1, 0}, {0, 2}}, {1e3, 1e-10}, {0, 0}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        dense_operator op{c.a};
        const auto r = solve(op, c.b, c.x0, 10, 1e-12);
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.iter, 1);
        EXPECT_EQ(r.printed, count_line(2));
        double res = 0;
        for (std::size_t i = 0; i < 2; ++i) {
            double ax = 0;
            for (std::size_t j = 0; j < 2; ++j)
                ax += c.a[i][j] * r.x[j];
            res += (c.b[i] - ax) * (c.b[i] - ax);
        }
        EXPECT_LE(std::sqrt(res), 1e-12 * 1e3) << "the solve ends on the driver's test";
        EXPECT_LE(r.resid, 1e-12);
    }
}

TEST(Bicgstab, ConvectionDiffusionAgainstBandSolve) {
    openblas_set_num_threads(1);
    constexpr int m = 64, n = m * m;
    constexpr double peclet = 0.5;
    // 5-point stencil of -Laplace(u) + c . grad(u), central differences, scaled by h^2.
    const double east = -1 + peclet, west = -1 - peclet, north = -1 + peclet, south = -1 - peclet;
    auto idx = [](int i, int j) { return i + j * m; };
    matvec_procedure matvec = [&](double s1, std::span<const double> x, double s2, std::span<double> y) {
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const int k = idx(i, j);
                double s = 4 * x[static_cast<std::size_t>(k)];
                if (i > 0) s += west * x[static_cast<std::size_t>(k - 1)];
                if (i < m - 1) s += east * x[static_cast<std::size_t>(k + 1)];
                if (j > 0) s += south * x[static_cast<std::size_t>(k - m)];
                if (j < m - 1) s += north * x[static_cast<std::size_t>(k + m)];
                auto& yk = y[static_cast<std::size_t>(k)];
                yk = s1 * s + (s2 == 0.0 ? 0.0 : s2 * yk);
            }
    };
    psolve_procedure jacobi = [](std::span<double> x, std::span<const double> b) {
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = b[i] / 4;
    };
    std::vector<double> b(n);
    for (int k = 0; k < n; ++k)
        b[static_cast<std::size_t>(k)] = std::sin(0.01 * k) + 1.0;
    std::vector<double> x(n, 0.0);
    int iter = 1000, info = 99;
    double resid = 1e-10;
    const double t0 = test_support::process_cpu_seconds();
    {
        out::capture cap;
        bicgstab_modified(n, x, iter, resid, info, b, matvec, jacobi);
    }
    const double seconds = test_support::process_cpu_seconds() - t0;
    EXPECT_EQ(info, 0);
    EXPECT_LE(resid, 1e-10);
    // The residual returned is that of the x returned, |b - A x| / |b|,
    // whichever test ends the solve (the residual the iteration carries
    // drifts from it by rounding only, far below 1e-2 of it on this
    // well-conditioned system).
    for (const double tolerance : {1e-10, 1e-8, 1e-6, 1e-4, 1e-3}) {
        SCOPED_TRACE(tolerance);
        std::vector<double> xt(n, 0.0), ax(n);
        int limit = 1000, code = 99;
        double reached = tolerance;
        {
            out::capture cap;
            bicgstab_modified(n, xt, limit, reached, code, b, matvec, jacobi);
        }
        EXPECT_EQ(code, 0);
        matvec(1.0, xt, 0.0, ax);
        double rr = 0.0, bb = 0.0;
        for (int k = 0; k < n; ++k) {
            const auto q = static_cast<std::size_t>(k);
            rr += (b[q] - ax[q]) * (b[q] - ax[q]);
            bb += b[q] * b[q];
        }
        const double relative = std::sqrt(rr / bb);
        EXPECT_NEAR(reached, relative, 1e-2 * relative);
        EXPECT_LE(reached, tolerance);
    }
    // The sanitized, bounds-checked build is several times slower: the
    // time is checked in the ordinary build only.
    if (!sanitized_build) {
        EXPECT_LT(seconds, 1.0);
    }

    // The same operator in LAPACK band form, bandwidth m each side.
    five_point_band band(m, east, west, north, south);
    const int kl = band.kl, ku = band.ku, ldab = band.ldab;
    std::vector<double>& ab = band.ab;
    std::vector<lapack_int> ipiv(n);
    std::vector<double> direct = b;
    ASSERT_EQ(LAPACKE_dgbsv(LAPACK_COL_MAJOR, n, kl, ku, 1, ab.data(), ldab, ipiv.data(), direct.data(), n),
              0);
    double diff = 0, scale = 0;
    for (std::size_t k = 0; k < direct.size(); ++k) {
        diff = std::max(diff, std::abs(x[k] - direct[k]));
        scale = std::max(scale, std::abs(direct[k]));
    }
    EXPECT_LT(diff / scale, 1e-8);
}

} // namespace
