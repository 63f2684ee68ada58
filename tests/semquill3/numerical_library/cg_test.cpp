#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "numerical_library/templates/cg_templates.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The band solve is small; OpenBLAS threads only contend with the other tests.
extern "C" void openblas_set_num_threads(int);

namespace {

using namespace sq3;
using namespace sq3::cg_templates;

// A dense symmetric matrix as the caller's product, counting its calls.
struct dense_operator {
    explicit dense_operator(std::vector<std::vector<double>> m = {}) : a(std::move(m)) {}
    std::vector<std::vector<double>> a;
    int calls = 0;
    std::vector<std::pair<double, double>> scalars;
    matvec_procedure matvec() {
        return [this](double s1, std::span<const double> x, double s2, std::span<double> y) {
            ++calls;
            scalars.emplace_back(s1, s2);
            for (std::size_t i = 0; i < a.size(); ++i) {
                double s = 0.0;
                for (std::size_t j = 0; j < a.size(); ++j)
                    s += a[i][j] * x[j];
                y[i] = s1 * s + (s2 == 0.0 ? 0.0 : s2 * y[i]);
            }
        };
    }
};

int identity_calls = 0;
void identity(std::span<double> x, std::span<const double> b) {
    ++identity_calls;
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
    cg(static_cast<int>(b.size()), r.x, r.iter, r.resid, r.info, b, op.matvec(), identity);
    r.printed = cap.str();
    return r;
}

const std::string warning = " WARNING in cgrevcom - attempt to divide by 0 - \n"
                            " because solution is 0. We reset ALPHA=RHO and finish\n";

TEST(ConjugateGradient, ArgumentCodesLeaveEverythingUnchanged) {
    struct row {
        int n, limit, info;
    };
    for (auto [n, limit, code] : {row{-1, 5, -1}, row{0, 5, -2}, row{2, 0, -3}, row{2, -4, -3}}) {
        std::vector<double> x{7, 8};
        int iter = limit, info = 99;
        double resid = 0.5;
        int calls = 0;
        cg(
            n, x, iter, resid, info, std::vector<double>{1, 1},
            [&](double, std::span<const double>, double, std::span<double>) { ++calls; },
            [&](std::span<double>, std::span<const double>) { ++calls; });
        EXPECT_EQ(info, code);
        EXPECT_EQ(iter, limit);
        EXPECT_EQ(resid, 0.5);
        EXPECT_EQ(x, (std::vector<double>{7, 8}));
        EXPECT_EQ(calls, 0);
    }
    std::vector<double> x(3);
    int iter = 5, info = 0;
    double resid = 1e-8;
    out::capture cap;
    EXPECT_THROW(cg(2, x, iter, resid, info, std::vector<double>{1, 1}, dense_operator{}.matvec(), identity),
                 stop_exception);
    EXPECT_NE(cap.str().find("error cg: xV has wrong size"), std::string::npos);
}

TEST(ConjugateGradient, SmallSystems) {
    dense_operator eye{{{1, 0}, {0, 1}}};
    identity_calls = 0;
    auto r = solve(eye, {1, 0}, {0, 0}, 10, 1e-10);
    EXPECT_EQ(r.x, (std::vector<double>{1, 0}));
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.iter, 1);
    EXPECT_EQ(r.resid, 0.0);
    EXPECT_EQ(eye.calls, 1);
    EXPECT_EQ(identity_calls, 1);
    EXPECT_EQ(eye.scalars.front(), (std::pair{1.0, 0.0}));
    EXPECT_EQ(r.printed, "");

    // b = 0: the zero denominator is reported and the solve still ends well.
    r = solve(eye, {0, 0}, {0, 0}, 10, 0.0);
    EXPECT_EQ(r.printed, warning);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.iter, 1);
    EXPECT_EQ(r.x, (std::vector<double>{0, 0}));

    // An indefinite A with p . q = 0 in the first iteration: warning, alpha
    // reset to rho, and the iteration goes on.
    dense_operator swap{{{0, 1}, {1, 0}}};
    r = solve(swap, {1, 0}, {0, 0}, 2, 1.0);
    EXPECT_EQ(r.printed.substr(0, warning.size()), warning);
    EXPECT_GE(r.iter, 2);

    // x0 with ||b - A x0|| below the tolerance: one product, no solve.
    dense_operator eye2{{{1, 0}, {0, 1}}};
    identity_calls = 0;
    r = solve(eye2, {1, 1}, {1, 1}, 7, 1e-3);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.iter, 7);
    EXPECT_EQ(r.resid, 1e-3);
    EXPECT_EQ(eye2.calls, 1);
    EXPECT_EQ(identity_calls, 0);
    EXPECT_EQ(eye2.scalars.front(), (std::pair{-1.0, 1.0}));
}

// A 3x3 SPD system with distinct eigenvalues needs 3 iterations: with a
// limit of 2 it is not converged (info 1), with 3 it converges on the last
// allowed iteration (info 0).
TEST(ConjugateGradient, IterationLimitIsReportedHonestly) {
    dense_operator a{{{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}};
    auto r = solve(a, {1, 2, 3}, {0, 0, 0}, 2, 1e-12);
    EXPECT_EQ(r.info, 1);
    EXPECT_EQ(r.iter, 2);
    EXPECT_GT(r.resid, 1e-12);
    r = solve(a, {1, 2, 3}, {0, 0, 0}, 3, 1e-12);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.iter, 3);
    EXPECT_LE(r.resid, 1e-12);
    // Exact solution of the system.
    const std::vector<double> exact{2.0 / 9, 1.0 / 9, 13.0 / 9};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(r.x[static_cast<std::size_t>(i)], exact[static_cast<std::size_t>(i)], 1e-12);
}

// A preconditioner that makes r . z vanish while r does not: the second
// iteration would divide by zero; the solve ends with the breakdown code.
TEST(ConjugateGradient, BreakdownOfThePreconditioner) {
    dense_operator a{{{2, 0}, {0, 1}}};
    std::vector<double> x{0, 0};
    int iter = 10, info = 0;
    double resid = 1e-12;
    int calls = 0;
    out::capture cap;
    cg(2, x, iter, resid, info, std::vector<double>{1, 1}, a.matvec(),
       [&](std::span<double> z, std::span<const double> r) {
           // The first call is the identity, later ones map r to a vector
           // orthogonal to it.
           if (calls++ == 0) {
               z[0] = r[0];
               z[1] = r[1];
           } else {
               z[0] = r[1];
               z[1] = -r[0];
           }
       });
    EXPECT_EQ(info, info_breakdown);
    EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]));
}

// y := s1 A x + s2 y for a matrix of the sparse store.
matvec_procedure store_product(int n, std::vector<double>& scratch) {
    return [n, &scratch](double s1, std::span<const double> x, double s2, std::span<double> y) {
        sparse_matrix_rout_real::matvec_sparse_real(n, x, true, 1, scratch);
        for (int i = 0; i < n; ++i)
            y[static_cast<std::size_t>(i)] = s1 * scratch[static_cast<std::size_t>(i)] +
                                             (s2 == 0.0 ? 0.0 : s2 * y[static_cast<std::size_t>(i)]);
    };
}

// -u'' = 1 on (0, 1), u(0) = u(1) = 0, 1001 nodes: the 3-point scheme is
// exact for u = x (1 - x) / 2, so the solve must reproduce it at every node.
TEST(ConjugateGradientPhysics, PoissonOneDimensionalIsExact) {
    run_state::reset_all();
    sparse_matrix_real::allocatesparse_real(1, 1);
    const int nodes = 1001, n = nodes - 2;
    const double h = 1.0 / (nodes - 1);
    {
        out::capture cap;
        sparse_matrix_rout_real::setup_sparse_matrix_real(n, n - 1, 1);
        for (int i = 1; i <= n; ++i) {
            sparse_matrix_rout_real::add_element_sparse_real(i, i, 2.0 / (h * h), true, true, 1);
            if (i < n)
                sparse_matrix_rout_real::add_element_sparse_real(i, i + 1, -1.0 / (h * h), true, true, 1);
        }
    }
    const double diagonal = 2.0 / (h * h);
    std::vector<double> scratch(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n), 0.0),
        b(static_cast<std::size_t>(n), 1.0);
    int iter = 5000, info = 99;
    double resid = 1e-14;
    cg(n, x, iter, resid, info, b, store_product(n, scratch),
       [diagonal](std::span<double> z, std::span<const double> r) {
           for (std::size_t i = 0; i < z.size(); ++i)
               z[i] = r[i] / diagonal;
       });
    EXPECT_EQ(info, 0);
    double worst = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double xi = i * h;
        worst = std::max(worst, std::abs(x[static_cast<std::size_t>(i) - 1] - xi * (1 - xi) / 2));
    }
    EXPECT_LT(worst, 1e-8) << "iterations " << iter;
    run_state::reset_all();
}

// The 5-point Laplacian on 100 x 100 nodes with a unit source: cg with a
// Jacobi preconditioner against a LAPACK band Cholesky solve.
TEST(ConjugateGradientPhysics, PoissonTwoDimensionalAgreesWithBandSolve) {
    run_state::reset_all();
    sparse_matrix_real::allocatesparse_real(1, 1);
    const int m = 100, n = m * m;
    const double h = 1.0 / (m + 1), c = 1.0 / (h * h);
    auto id = [m](int i, int j) { return i + (j - 1) * m; };
    // Band storage (upper, kd = m) for the direct solve.
    const int kd = m;
    std::vector<double> band(static_cast<std::size_t>((kd + 1) * n), 0.0);
    auto band_at = [&](int r, int col) -> double& {
        return band[static_cast<std::size_t>(kd + r - col + (col - 1) * (kd + 1))];
    };
    {
        out::capture cap;
        sparse_matrix_rout_real::setup_sparse_matrix_real(n, 2 * m * (m - 1), 1);
        for (int j = 1; j <= m; ++j) {
            for (int i = 1; i <= m; ++i) {
                const int k = id(i, j);
                sparse_matrix_rout_real::add_element_sparse_real(k, k, 4 * c, true, true, 1);
                band_at(k, k) = 4 * c;
                if (i < m) {
                    sparse_matrix_rout_real::add_element_sparse_real(k, k + 1, -c, true, true, 1);
                    band_at(k, k + 1) = -c;
                }
                if (j < m) {
                    sparse_matrix_rout_real::add_element_sparse_real(k, k + m, -c, true, true, 1);
                    band_at(k, k + m) = -c;
                }
            }
        }
        sparse_matrix_rout_real::check_sparse_matrix_real(1);
    }
    std::vector<double> scratch(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n), 0.0),
        b(static_cast<std::size_t>(n), 1.0);
    int iter = 1000, info = 99;
    double resid = 1e-10;
    cg(n, x, iter, resid, info, b, store_product(n, scratch),
       [c](std::span<double> z, std::span<const double> r) {
           for (std::size_t i = 0; i < z.size(); ++i)
               z[i] = r[i] / (4 * c);
       });
    EXPECT_EQ(info, 0);
    EXPECT_LT(iter, 1000);
    EXPECT_LE(resid, 1e-10);
    std::vector<double> direct = b;
    openblas_set_num_threads(1);
    ASSERT_EQ(LAPACKE_dpbsv(LAPACK_COL_MAJOR, 'U', n, kd, 1, band.data(), kd + 1, direct.data(), n), 0);
    double worst = 0.0;
    for (int k = 0; k < n; ++k)
        worst =
            std::max(worst, std::abs(x[static_cast<std::size_t>(k)] - direct[static_cast<std::size_t>(k)]));
    EXPECT_LT(worst, 1e-8) << "iterations " << iter;
    run_state::reset_all();
}

// cg_diagonal against cg with the same diagonal's solve: the same
// iterations, codes, messages and results, on a system that converges, one
// that stops at its limit, a start that needs a few steps and one that
// already solves the system, a zero right-hand side and an indefinite
// diagonal whose r . z vanishes.
TEST(ConjugateGradient, DiagonalPreconditionerInFewerPassesGivesTheSameSolve) {
    // A tridiagonal system whose couplings span eight decades, as across a junction.
    const int n = 60;
    std::vector<std::vector<double>> m(n, std::vector<double>(n, 0.0));
    for (int i = 0; i + 1 < n; ++i) {
        const double g = std::pow(10.0, -8.0 * i / n);
        m[i][i + 1] = m[i + 1][i] = -g;
        m[i][i] += g;
        m[i + 1][i + 1] += g;
    }
    m[0][0] += 1.0;
    std::vector<double> b(n), solution(n);
    for (int i = 0; i < n; ++i)
        b[static_cast<std::size_t>(i)] = std::cos(0.2 * i) * std::pow(10.0, -8.0 * i / n);
    struct row {
        const char* name;
        std::vector<std::vector<double>> a;
        std::vector<double> b, x0;
        int limit;
        double tol;
    };
    std::vector<row> rows = {
        {"converges", m, b, std::vector<double>(n, 0.0), 2000, 1e-13},
        {"at its limit", m, b, std::vector<double>(n, 0.0), 7, 1e-13},
        {"nonzero start", m, b, std::vector<double>(n, 0.5), 2000, 1e-10},
        {"zero right-hand side", m, std::vector<double>(n, 0.0), std::vector<double>(n, 0.0), 10, 0.0},
        {"indefinite diagonal", {{1, 0}, {0, -1}}, {1, 1}, {0, 0}, 10, 1e-12},
    };
    {
        // The solution as the start: done before the first step.
        dense_operator op{m};
        solve_result r = solve(op, b, std::vector<double>(n, 0.0), 2000, 1e-15);
        rows.push_back({"start within its tolerance", m, b, r.x, 2000, 1e-6});
    }
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const int size = static_cast<int>(t.b.size());
        std::vector<double> d(t.b.size());
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = t.a[i][i];
        dense_operator op{t.a};
        int calls = 0;
        const psolve_procedure diagonal = [&](std::span<double> x, std::span<const double> r) {
            ++calls;
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = r[i] / d[i];
        };
        solve_result want{t.x0, t.limit, 99, t.tol, {}};
        {
            out::capture cap;
            cg(size, want.x, want.iter, want.resid, want.info, t.b, op.matvec(), diagonal);
            want.printed = cap.str();
        }
        dense_operator fused{t.a};
        const product_dot_procedure product_dot = [&](std::span<const double> p, std::span<double> q) {
            fused.matvec()(1.0, p, 0.0, q);
            double s = 0.0;
            for (std::size_t i = 0; i < p.size(); ++i)
                s += p[i] * q[i];
            return s;
        };
        solve_result got{t.x0, t.limit, 99, t.tol, {}};
        {
            out::capture cap;
            cg_diagonal(size, got.x, got.iter, got.resid, got.info, t.b, fused.matvec(), product_dot, d);
            got.printed = cap.str();
        }
        EXPECT_EQ(got.iter, want.iter);
        EXPECT_EQ(got.info, want.info);
        EXPECT_EQ(got.printed, want.printed);
        EXPECT_NEAR(got.resid, want.resid, 1e-12 * std::abs(want.resid));
        for (std::size_t i = 0; i < got.x.size(); ++i)
            EXPECT_NEAR(got.x[i], want.x[i], 1e-12 * (std::abs(want.x[i]) + 1e-300)) << i;
    }
}

} // namespace
