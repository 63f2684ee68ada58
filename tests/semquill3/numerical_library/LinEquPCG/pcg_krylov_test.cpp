// Composite-step CG and BiCG of the preconditioned package, on grid
// matrices with the zero-fill incomplete factor.
#include "numerical_library/LinEquPCG/amult.hpp"
#include "numerical_library/LinEquPCG/cscg.hpp"
#include "numerical_library/LinEquPCG/ilu.hpp"
#include "numerical_library/LinEquPCG/iluf.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"

#include "pcg_test_matrices.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace sq3;
using namespace pcg_test;

// Runs five composite-step solvers on small grid systems and compares the results with a dense
// direct solve and with the text the solvers print. make_system builds a matrix twice, dense and
// packed, factorises the packed one and renumbers the dense one to match. solve passes the packed
// form to the solver chosen by the enum and collects the solution, overwritten right-hand side,
// status and captured output in a run. steps_of and products_of read the counts back out of that
// text, and closing rebuilds its last two lines for comparison.
enum class solver { cscg_r, cscg_c, cscg_h, csbcg_r, csbcg_c };

// Arguments and results of one solver call share these fields. br and bc go in as the right-hand
// side and come back as the residual; maxit goes in as the limit and comes back as the iteration
// count; tol goes in as the target and comes back as the measure reached. Callers fill the struct
// by position, so the field order matters.
struct run {
    std::vector<double> xr, br;
    std::vector<cplx> xc, bc;
    int maxit, ierr;
    double tol;
    std::string printed;
};

// A grid system of the solver's kind, ordered and factorised with zero fill.
struct system_under_test {
    int n = 0;
    // Either the real or the complex members get filled, according to the solver; the other matrix
    // keeps order 0.
    dense<double> mr{0};
    dense<cplx> mc{0};
    package<double> pr;
    package<cplx> pc;
    std::vector<int> ju;
    std::vector<double> ur;
    std::vector<cplx> uc;
};

bool is_real(solver s) {
    return s == solver::cscg_r || s == solver::csbcg_r;
}

// Needs nx * ny unknowns to match the right-hand sides built by the caller: a 3 by 2 grid goes
// with vectors of length 6.
system_under_test make_system(solver s, int nx, int ny, int maxfil = 0) {
    system_under_test t;
    t.n = nx * ny;
    std::vector<int> ip(static_cast<std::size_t>(t.n));
    int ierr = 0;
    // Keeps whatever the factorisation prints out of the test log; the solver's own output is
    // captured separately in solve.
    out::capture cap;
    const grid_kind kind = s == solver::cscg_r   ? grid_kind::symmetric
                           : s == solver::cscg_c ? grid_kind::complex_symmetric
                           : s == solver::cscg_h ? grid_kind::hermitian
                                                 : grid_kind::nonsymmetric;
    // The nonsymmetric solvers need both entries of an off-diagonal pair stored, the other kinds
    // just one.
    const bool nonsym = kind == grid_kind::nonsymmetric;
    if (is_real(s)) {
        t.mr = grid_matrix<double>(nx, ny, kind, 7);
        t.pr = to_package(t.mr, nonsym);
        mod_ilu::ilu_real(111, maxfil, t.n, t.pr.ja, t.pr.a, ip, t.ju, t.ur, ierr);
    } else {
        t.mc = grid_matrix<cplx>(nx, ny, kind, 7);
        t.pc = to_package(t.mc, nonsym);
        mod_ilu::ilu_complex(111, maxfil, s == solver::cscg_h, t.n, t.pc.ja, t.pc.a, ip, t.ju, t.uc, ierr);
    }
    // The dense matrices in the new numbering, as the solvers see them.
    std::vector<int> inv(static_cast<std::size_t>(t.n));
    // ip gives the new 1-based number of an old unknown, and inv turns that round. With ip = {3,
    // 1, 2}, inv becomes {2, 3, 1}, so new row 1 is old row 2.
    for (int i = 0; i < t.n; ++i)
        inv[static_cast<std::size_t>(ip[static_cast<std::size_t>(i)] - 1)] = i + 1;
    const auto renumber = [&](auto& m) {
        // The permutation reads entries that an in-place loop would already have overwritten,
        // hence the copy.
        auto copy = m;
        for (int i = 1; i <= t.n; ++i)
            for (int j = 1; j <= t.n; ++j)
                m(i, j) = copy(inv[static_cast<std::size_t>(i - 1)], inv[static_cast<std::size_t>(j - 1)]);
    };
    if (is_real(s))
        renumber(t.mr);
    else
        renumber(t.mc);
    return t;
}

// Both right-hand sides are passed whatever the solver, and the pair of the other number type
// comes back untouched. The matrix and factors are const here, so one system can serve several
// solves.
run solve(solver s, const system_under_test& t, std::vector<double> br, std::vector<cplx> bc, int maxit,
          double tol, int itrans = 0) {
    // The solution starts at 5.0 and the status at -1, so a solver that relies on a zeroed x or
    // leaves ierr unset shows up in the checks.
    run r{std::vector<double>(br.size(), 5.0), br, std::vector<cplx>(bc.size(), 5.0), bc, maxit, -1, tol, {}};
    out::capture cap;
    switch (s) {
    case solver::cscg_r:
        mod_cscg::cscg_r(t.n, r.maxit, r.tol, itrans, t.pr.ja, t.ju, t.pr.a, t.ur, r.xr, r.br, r.ierr);
        break;
    case solver::csbcg_r:
        mod_cscg::csbcg_r(t.n, r.maxit, r.tol, itrans, t.pr.ja, t.ju, t.pr.a, t.ur, r.xr, r.br, r.ierr);
        break;
    case solver::cscg_c:
        mod_cscg::cscg_c(t.n, r.maxit, r.tol, itrans, t.pc.ja, t.ju, t.pc.a, t.uc, r.xc, r.bc, r.ierr);
        break;
    case solver::cscg_h:
        mod_cscg::cscg_h(t.n, r.maxit, r.tol, itrans, t.pc.ja, t.ju, t.pc.a, t.uc, r.xc, r.bc, r.ierr);
        break;
    case solver::csbcg_c:
        mod_cscg::csbcg_c(t.n, r.maxit, r.tol, itrans, t.pc.ja, t.ju, t.pc.a, t.uc, r.xc, r.bc, r.ierr);
        break;
    }
    // Has to be read while cap is still in scope, after the solver has returned.
    r.printed = cap.str();
    return r;
}

// The spelling with the capital suffix is the one in the printed lines, not that of the C++
// functions; steps_of and closing match on it.
const char* name(solver s) {
    switch (s) {
    case solver::cscg_r:
        return "cscg_R";
    case solver::cscg_c:
        return "cscg_C";
    case solver::cscg_h:
        return "cscg_H";
    case solver::csbcg_r:
        return "csbcg_R";
    case solver::csbcg_c:
        return "csbcg_C";
    }
    return "";
}

// The result and count lines a solve ends with.
std::string closing(solver s, int iter, int nstep, double tol, int products) {
    const std::string n = name(s);
    // Uses the library's own formatters, so the comparison covers column widths and digits as well
    // as the values.
    return out::sformat("(A,I8,I8,EN24.12)", {" " + n + ": iter,nstep,tol: ", iter, nstep, tol}) + "\n" +
           fortran_format::free_format(
               {"PCG_Drem (" + n + "): Number of matrix-vector products = ", products}) +
           "\n";
}

// nstep from the result line.
int steps_of(const std::string& printed, solver s) {
    // The text must contain the result line of this very solver. Reading starts just behind the
    // key, where the iteration count comes before nstep.
    const std::string key = std::string(name(s)) + ": iter,nstep,tol: ";
    const auto at = printed.find(key);
    std::istringstream in(printed.substr(at + key.size()));
    int iter = 0, nstep = 0;
    in >> iter >> nstep;
    return nstep;
}
int products_of(const std::string& printed) {
    // The search runs from the end because the product count is the last thing printed; stoi then
    // stops at the newline.
    const auto at = printed.rfind("= ");
    return std::stoi(printed.substr(at + 2));
}

const solver all[] = {solver::cscg_r, solver::cscg_c, solver::cscg_h, solver::csbcg_r, solver::csbcg_c};

TEST(CompositeStepSolvers, SolveTheirKindAndReturnTheResidual) {
    for (solver s : all) {
        for (int itrans : {0, 1}) {
            const auto t = make_system(s, 7, 6);
            std::vector<double> br(static_cast<std::size_t>(t.n));
            std::vector<cplx> bc(static_cast<std::size_t>(t.n));
            for (int i = 0; i < t.n; ++i) {
                // The real and imaginary parts follow different patterns, so a dropped conjugation
                // or a mixed-up part cannot cancel out.
                br[static_cast<std::size_t>(i)] = std::sin(1.0 + i);
                bc[static_cast<std::size_t>(i)] = cplx(std::sin(1.0 + i), std::cos(2.0 * i));
            }
            const auto r = solve(s, t, br, bc, 200, 1e-12, itrans);
            ASSERT_EQ(r.ierr, 0) << name(s) << r.printed;
            EXPECT_LE(r.tol, 1e-12);
            // The operator of itrans: the transpose (Hermitian: the conjugate).
            const auto op = [&](auto m) {
                // m is a private copy, so t keeps its matrix. For the symmetric kinds the
                // transpose is the same matrix; for a Hermitian one it equals the conjugate, so
                // itrans = 1 changes the system there and for BiCG.
                if (itrans != 0) {
                    auto c = m;
                    for (int i = 1; i <= t.n; ++i)
                        for (int j = 1; j <= t.n; ++j)
                            m(i, j) = s == solver::cscg_h ? conjugate(c(i, j)) : c(j, i);
                }
                return m;
            };
            if (is_real(s)) {
                const auto want = dense_solve(op(t.mr), br);
                const auto ax = times(op(t.mr), r.xr);
                for (int i = 0; i < t.n; ++i) {
                    // The bound is looser than for the residual below, since a small residual can
                    // belong to a larger error in x. The residual check ties the returned br to
                    // the returned x.
                    EXPECT_NEAR(r.xr[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-10)
                        << name(s);
                    EXPECT_NEAR(r.br[static_cast<std::size_t>(i)],
                                br[static_cast<std::size_t>(i)] - ax[static_cast<std::size_t>(i)], 1e-12);
                }
            } else {
                const auto want = dense_solve(op(t.mc), bc);
                const auto ax = times(op(t.mc), r.xc);
                for (int i = 0; i < t.n; ++i) {
                    EXPECT_NEAR(
                        std::abs(r.xc[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]), 0.0,
                        1e-10)
                        << name(s) << " itrans " << itrans;
                    EXPECT_NEAR(std::abs(r.bc[static_cast<std::size_t>(i)] -
                                         (bc[static_cast<std::size_t>(i)] - ax[static_cast<std::size_t>(i)])),
                                0.0, 1e-12);
                }
            }
            // The closing lines and, for the complex members, one line per iteration.
            const int nstep = steps_of(r.printed, s);
            // nstep and the product count come from the text itself, so this line tests the layout
            // and the agreement with the returned maxit and tol. The product count is tested
            // further down.
            EXPECT_TRUE(r.printed.ends_with(closing(s, r.maxit, nstep, r.tol, products_of(r.printed))))
                << r.printed;
            const bool lines = s == solver::cscg_c || s == solver::cscg_h || s == solver::csbcg_c;
            const std::string head =
                fortran_format::free_format({std::string(name(s)) + " iter,nstep..", 1, 0});
            // The first progress line reports iteration 1 with nstep still 0. The real solvers
            // must not print it.
            EXPECT_EQ(r.printed.starts_with(head + "\n"), lines) << name(s);
            int count = 0;
            for (std::size_t at = r.printed.find(" iter,nstep.."); at != std::string::npos;
                 at = r.printed.find(" iter,nstep..", at + 1))
                ++count;
            // The closing line has "iter,nstep,tol" without the two dots, so it is not counted.
            EXPECT_EQ(count, lines ? r.maxit : 0) << name(s);
            // 1 + iterations + restarts products (twice that for BiCG).
            const int k = s == solver::csbcg_r || s == solver::csbcg_c ? 2 : 1;
            const int products = products_of(r.printed);
            // Twenty steps cost 21 products with CG and 42 with BiCG. If nstep exceeds the
            // iteration count, some iteration advanced by more than one step, and then 20 or 40 is
            // accepted too.
            EXPECT_TRUE(products == k * (nstep + 1) || (nstep > r.maxit && products == k * nstep))
                << name(s) << " " << products << " " << nstep;
        }
    }
}

// maxit and tol must come back as passed, not as an iteration count and a measure, and x must
// change from 5.0 to exact zeros.
TEST(CompositeStepSolvers, ZeroRightHandSideReturnsAtOnce) {
    for (solver s : all) {
        const auto t = make_system(s, 3, 2);
        const auto r = solve(s, t, std::vector<double>(6, 0.0), std::vector<cplx>(6, 0.0), 10, 1e-3);
        EXPECT_EQ(r.ierr, 0) << name(s);
        EXPECT_EQ(r.maxit, 10);
        EXPECT_EQ(r.tol, 1e-3);
        EXPECT_EQ(r.printed, "") << name(s);
        if (is_real(s)) {
            EXPECT_EQ(r.xr, std::vector<double>(6, 0.0));
        } else
            EXPECT_EQ(r.xc, std::vector<cplx>(6, 0.0));
    }
}

// A limit of zero or below still reports one iteration, but with nstep 0 and status 0. x is zero,
// so the residual is the unchanged right-hand side.
TEST(CompositeStepSolvers, NoStepAllowed) {
    for (solver s : all)
        for (int limit : {0, -3}) {
            const auto t = make_system(s, 3, 2);
            const std::vector<double> br(6, 1.0);
            const std::vector<cplx> bc(6, 1.0);
            const auto r = solve(s, t, br, bc, limit, 1e-3);
            EXPECT_EQ(r.ierr, 0);
            EXPECT_EQ(r.maxit, 1);
            const int k = s == solver::csbcg_r || s == solver::csbcg_c ? 2 : 1;
            const bool lines = s == solver::cscg_c || s == solver::cscg_h || s == solver::csbcg_c;
            // Comparing the whole text also rules out progress lines; the products are those of k
            // * (nstep + 1) with nstep 0.
            EXPECT_EQ(r.printed, closing(s, 1, 0, 1e-3, k)) << name(s);
            EXPECT_FALSE(lines && r.printed.find("iter,nstep..") != std::string::npos);
            if (is_real(s)) {
                EXPECT_EQ(r.xr, std::vector<double>(6, 0.0));
                EXPECT_EQ(r.br, br);
            } else {
                EXPECT_EQ(r.xc, std::vector<cplx>(6, 0.0));
                EXPECT_EQ(r.bc, bc);
            }
        }
}

TEST(CompositeStepSolvers, OneByOneTakesOnePlainStep) {
    // The two equal pointers describe a row without off-diagonal entries, leaving the diagonal
    // 4.0.
    const std::vector<int> ja{3, 3};
    const std::vector<int> ju{3, 3};
    const std::vector<double> a{4.0, 0.0}, u{4.0, 0.0};
    std::vector<double> x(1), b{2.0};
    int maxit = 10, ierr = -1;
    double tol = 1e-8;
    out::capture cap;
    mod_cscg::cscg_r(1, maxit, tol, 0, ja, ju, a, u, x, b, ierr);
    EXPECT_EQ(ierr, 0);
    // 2 / 4 = 0.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(x[0], 0.5);
    EXPECT_EQ(maxit, 1);
    // The two products are nstep + 1 for the single step.
    EXPECT_EQ(cap.str(), closing(solver::cscg_r, 1, 1, tol, 2));
}

TEST(CompositeStepSolvers, StepLimitAboveTheToleranceIsAFailure) {
    // A few steps bring the measure below 0.5 but not to the tolerance:
    // that is no success.
    for (solver s : all) {
        const auto t = make_system(s, 7, 6);
        const std::vector<double> br(static_cast<std::size_t>(t.n), 1.0);
        const std::vector<cplx> bc(static_cast<std::size_t>(t.n), 1.0);
        auto r = solve(s, t, br, bc, 1, 1e-14);
        // Raises the limit one at a time, up to 9, until the measure falls below 0.5. The repeated
        // solves start afresh because solve works on copies of br and bc.
        for (int limit = 2; limit < 10 && r.tol >= 0.5; ++limit)
            r = solve(s, t, br, bc, limit, 1e-14);
        ASSERT_LT(r.tol, 0.5) << name(s);
        EXPECT_GT(r.tol, 1e-14);
        const int nstep = steps_of(r.printed, s);
        EXPECT_GE(nstep, 1);
        // On a missed tolerance the status is the number of steps taken, not a fixed code; the
        // check above that nstep is at least 1 keeps it distinct from success.
        EXPECT_EQ(r.ierr, nstep) << name(s);
    }
}

TEST(CompositeStepSolvers, NotANumberEndsWithAStatus) {
    for (solver s : all) {
        auto t = make_system(s, 3, 2);
        // The value is spoilt after the factorisation, so the NaN comes in through the matrix and
        // not through the factors. The size test skips the package that this solver kind left
        // empty.
        t.pr.a.size() > 2 ? void(t.pr.a[2] = std::nan("")) : void();
        t.pc.a.size() > 2 ? void(t.pc.a[2] = cplx(std::nan(""), 0.0)) : void();
        const auto r = solve(s, t, std::vector<double>(6, 1.0), std::vector<cplx>(6, 1.0), 20, 1e-10);
        EXPECT_NE(r.ierr, 0) << name(s) << r.printed;
        // The NaN must not get into x, even on failure. The vector of the unused type still holds
        // 5.0 and passes too.
        for (double v : r.xr)
            EXPECT_TRUE(std::isfinite(v)) << name(s);
        for (cplx v : r.xc)
            EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag())) << name(s);
    }
}

TEST(CompositeStepSolvers, SymmetricMatrixInNonsymmetricLayout) {
    // The same symmetric system, once with one copy of each pair and once
    // with both: BiCG takes the CG iterates at twice the products.
    const int nx = 8, ny = 7, n = nx * ny;
    const auto m = grid_matrix<double>(nx, ny, grid_kind::symmetric, 21);
    auto sym = to_package(m, false);
    auto both = to_package(m, true);
    // Zero fill adds no entries, so the factor can share the matrix pattern. One ju serves both
    // layouts, which differ in how many values they store and not in their pointers.
    std::vector<int> ju(sym.ja);
    std::vector<double> us, ub;
    int ierr = 0;
    mod_iluf::iluf_r(n, sym.ja, sym.a, ju, us, ierr);
    mod_iluf::iluf_r(n, both.ja, both.a, ju, ub, ierr);
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        b[static_cast<std::size_t>(i)] = std::cos(0.3 * i);
    // The factor has to come from the same layout as the package: us with sym, ub with both.
    const auto go = [&](bool bi, const package<double>& p, const std::vector<double>& u) {
        run r{std::vector<double>(static_cast<std::size_t>(n)), b, {}, {}, 100, -1, 1e-11, {}};
        out::capture cap;
        if (bi)
            mod_cscg::csbcg_r(n, r.maxit, r.tol, 0, p.ja, ju, p.a, u, r.xr, r.br, r.ierr);
        else
            mod_cscg::cscg_r(n, r.maxit, r.tol, 0, p.ja, ju, p.a, u, r.xr, r.br, r.ierr);
        r.printed = cap.str();
        return r;
    };
    const auto cg = go(false, sym, us);
    const auto bcg = go(true, both, ub);
    ASSERT_EQ(cg.ierr, 0);
    ASSERT_EQ(bcg.ierr, 0);
    EXPECT_EQ(cg.maxit, bcg.maxit);
    EXPECT_EQ(steps_of(cg.printed, solver::cscg_r), steps_of(bcg.printed, solver::csbcg_r));
    // BiCG also multiplies by the transpose, which doubles the count for the same number of steps.
    EXPECT_EQ(2 * products_of(cg.printed), products_of(bcg.printed));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(cg.xr[static_cast<std::size_t>(i)], bcg.xr[static_cast<std::size_t>(i)], 1e-12);
}

// The function returns the norm of the residual after a two-step update, multiplied by |sigma *
// eta|, which removes both quotients. For the first entry, 1 - 4 * 0.5 + 0.75 * 1 = -0.25, and
// scaled by 0.5 * 4 = 2 it is -0.5.
TEST(CompositeStepSolvers, TwoByTwoNormNeedsNoDivision) {
    const std::vector<double> r{1, 2, 3}, apr{0.5, -1, 2}, azr{-1, 1, 0.25};
    const double rho = 2, theta = 3, sigma = 0.5, eta = 4;
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        const double v = r[static_cast<std::size_t>(i)] - rho / sigma * apr[static_cast<std::size_t>(i)] -
                         theta / eta * azr[static_cast<std::size_t>(i)];
        s += v * v;
    }
    EXPECT_NEAR(mod_cscg::r2x2nrm(3, rho, theta, sigma, eta, r, apr, azr),
                std::abs(sigma * eta) * std::sqrt(s), 1e-13);
    // The length argument decides, not the size of the vectors: zero entries give exactly 0.
    EXPECT_EQ(mod_cscg::r2x2nrm(0, rho, theta, sigma, eta, r, apr, azr), 0.0);
    const std::vector<cplx> rc{1, cplx(0, 1)}, ac{cplx(1, 1), 2}, zc{0.5, cplx(0, -1)};
    const cplx cr{1, 1}, ct{0, 2}, cs{2, -1}, ce{1, 0.5};
    double sc = 0;
    // The expected value is built already multiplied out, so no scaling follows. std::norm is the
    // squared magnitude, hence the root in the check.
    for (int i = 0; i < 2; ++i)
        sc +=
            std::norm(cs * ce * rc[static_cast<std::size_t>(i)] - cr * ce * ac[static_cast<std::size_t>(i)] -
                      cs * ct * zc[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(mod_cscg::c2x2nrm(2, cr, ct, cs, ce, rc, ac, zc), std::sqrt(sc), 1e-13);
}

} // namespace
