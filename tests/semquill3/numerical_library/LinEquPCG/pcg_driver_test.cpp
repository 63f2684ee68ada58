// The entry of the preconditioned CG package: conversion, ordering,
// factorisation, solve and restoration, the kept set-up and its failures.
#include "numerical_library/LinEquPCG/ija2ja.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "numerical_library/lapack_interface.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include "pcg_test_matrices.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Runs the real and complex entries of the preconditioned CG package on row-indexed matrices and
// checks the solution, the residual left in b, the printed lines and the kept set-up. The helpers
// solve and solve_complex make one package call each and capture its output, so a test can judge
// both numbers and text. The package keeps matrix, ordering and factor in a branch that outlives
// the call, and a call with newpattern 0 builds on what an earlier call left there. The fixture
// therefore resets the run state around its tests, and loops over several kinds reset it
// themselves. Reference answers come from a banded Cholesky solve, a dense solve, or from
// multiplying the solution back.
extern "C" void openblas_set_num_threads(int);

namespace {

using namespace sq3;
using namespace pcg_test;

// Holds the in-out arguments of one call together with its output. After the call maxit is the
// number of iterations done, tol the tolerance reached, and b the residual rather than the
// right-hand side.
struct result {
    std::vector<double> x, b;
    int ierr, maxit, newpattern;
    double tol;
    std::string printed;
};

// Takes b by value because the package overwrites it; the caller's vector stays intact for later
// comparison.
result solve(rowindexed& m, std::vector<double> b, int newpattern = 1, int maxit = 1000, double tol = 1e-10,
             int maxfil = 10) {
    // The start values are chosen to be wrong on purpose: x begins at 3.0 and ierr at -1, so a
    // test that finds zeros in x or 0 in ierr knows that the package wrote them.
    result r{std::vector<double>(static_cast<std::size_t>(m.n), 3.0),
             std::move(b),
             -1,
             maxit,
             newpattern,
             tol,
             {}};
    out::capture cap;
    mod_pcg::pcgija_real(r.newpattern, m.n, 0, m.ija, m.sa, r.x, r.b, maxfil, r.maxit, r.tol, r.ierr);
    r.printed = cap.str();
    return r;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
    int c = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++c;
    return c;
}

// The kept branch is shared by the whole process. Without a reset on both sides, a set-up left by
// one test could serve a newpattern 0 call of the next.
class PcgDriver : public ::testing::Test {
  protected:
    void SetUp() override { run_state::reset_all(); }
    void TearDown() override { run_state::reset_all(); }
};

// The banded Cholesky solve of a symmetric row-indexed matrix (upper
// triangle), for reference.
std::vector<double> band_solve(const rowindexed& m, int kd, std::vector<double> b) {
    // kd diagonals above the main one plus the main one itself give the kd + 1 rows of the band
    // array.
    const int n = m.n, ldab = kd + 1;
    std::vector<double> ab(static_cast<std::size_t>(ldab) * static_cast<std::size_t>(n), 0.0);
    // Maps one-based (i, j) to LAPACK's upper band layout: the diagonal lies in the last row, kd,
    // and the farthest coupling in row 0. With kd = 200, entry (1, 201) lands at row 0 of column
    // 201. A coupling with j - i above kd would index before its column, so kd must cover the
    // whole matrix.
    const auto at = [&](int i, int j) -> double& {
        return ab[static_cast<std::size_t>(kd + i - j) +
                  static_cast<std::size_t>(ldab) * static_cast<std::size_t>(j - 1)];
    };
    for (int i = 1; i <= n; ++i) {
        at(i, i) = m.sa[static_cast<std::size_t>(i - 1)];
        // ija holds one-based positions: the entries of row i sit at ija(i) up to ija(i + 1) - 1,
        // and the same position gives the column in ija and the value in sa.
        for (int k = m.ija[static_cast<std::size_t>(i - 1)]; k < m.ija[static_cast<std::size_t>(i)]; ++k)
            at(i, m.ija[static_cast<std::size_t>(k - 1)]) = m.sa[static_cast<std::size_t>(k - 1)];
    }
    // The thread count is a setting of the whole process, so it stays at one for whatever runs
    // afterwards.
    openblas_set_num_threads(1);
    // dpbsv replaces ab by its factor and b by the solution, which is why b is a copy and is
    // returned. A nonzero info would mean that the matrix is not positive definite or an argument
    // is bad.
    const int info = LAPACKE_dpbsv(LAPACK_COL_MAJOR, 'U', n, kd, 1, ab.data(), ldab, b.data(), n);
    EXPECT_EQ(info, 0);
    return b;
}

TEST_F(PcgDriver, LaplacianOf200By200AgainstTheBandSolve) {
    const int nx = 200, ny = 200;
    auto m = laplacian(nx, ny, 1, false, 0.0);
    std::vector<double> b(static_cast<std::size_t>(m.n));
    for (int i = 0; i < m.n; ++i)
        b[static_cast<std::size_t>(i)] = std::sin(0.001 * i) + 0.5;
    const auto r = solve(m, b);
    ASSERT_EQ(r.ierr, 0) << r.printed;
    // A successful set-up clears newpattern, so a caller that passes the same variable again
    // reuses the set-up.
    EXPECT_EQ(r.newpattern, 0);
    EXPECT_LE(r.tol, 1e-10);
    // lenju counts the used part of ju; equality shows that ju was cut to its used length.
    EXPECT_EQ(mod_pcg::real_branch().lenju, static_cast<int>(mod_pcg::real_branch().ju.size()));
    // The neighbour in the next grid row is nx unknowns away, so nx diagonals hold all couplings.
    const auto direct = band_solve(m, nx, b);
    // Both are largest absolute values, so the check is on the relative error in the maximum norm.
    double err = 0, scale = 0;
    for (int i = 0; i < m.n; ++i) {
        err = std::max(err, std::abs(r.x[static_cast<std::size_t>(i)] - direct[static_cast<std::size_t>(i)]));
        scale = std::max(scale, std::abs(direct[static_cast<std::size_t>(i)]));
    }
    EXPECT_LT(err / scale, 1e-8);
    // b comes back as the residual, in the caller's numbering.
    const auto ax = times(m, r.x, false);
    // The stride of 997 samples 41 of the 40000 unknowns, from 0 to 39880.
    for (int i = 0; i < m.n; i += 997)
        EXPECT_NEAR(r.b[static_cast<std::size_t>(i)],
                    b[static_cast<std::size_t>(i)] - ax[static_cast<std::size_t>(i)], 1e-9);

    // The lines: set-up, result, products = 1 + iterations + restarts.
    EXPECT_TRUE(r.printed.starts_with(
        fortran_format::free_format({"ILU_r preconditioner: path,maxfil ", 111, 10}) + "\n"));
    const std::string key = " cscg_R: iter,nstep,tol: ";
    const auto at = r.printed.find(key);
    ASSERT_NE(at, std::string::npos);
    // Both counts are printed in fields eight characters wide straight after the key; stoi skips
    // the leading blanks.
    const int iter = std::stoi(r.printed.substr(at + key.size(), 8));
    const int nstep = std::stoi(r.printed.substr(at + key.size() + 8, 8));
    EXPECT_EQ(iter, r.maxit);
    // How often the composite step is taken depends on the norms behind its
    // test (zeta, rnorm, the 2 x 2 measure); a norm taken of the wrong vector
    // still converges, but changes this split of the steps.
    EXPECT_EQ(iter, 241);
    // 249 steps in 241 iterations means that eight iterations were composite steps, which count as
    // two steps each.
    EXPECT_EQ(nstep, 249);
    // The line is built again from the parsed counts and the returned tol, so this checks the
    // column layout as well as the agreement of the printed and returned tolerance.
    EXPECT_EQ(r.printed.substr(at, r.printed.find('\n', at) - at),
              out::sformat("(A,I8,I8,EN24.12)", {key, iter, nstep, r.tol}));
    const std::string count = "PCG_Drem (cscg_R): Number of matrix-vector products = ";
    const auto c = r.printed.find(count);
    ASSERT_NE(c, std::string::npos);
    // With 241 iterations and 249 steps this is 250, or 249 if the last step was a composite one
    // that ended the solve.
    const int products = std::stoi(r.printed.substr(c + count.size()));
    // Each composite step adds one step and, unless it ends the solve, one restart.
    EXPECT_TRUE(products == 1 + nstep || (nstep > iter && products == nstep))
        << products << " " << iter << " " << nstep;
    // Error lines begin with "PCG:"; the product count begins with "PCG_Drem" and does not match.
    EXPECT_EQ(r.printed.find("PCG:"), std::string::npos);
}

// Solves once to keep a set-up, again with new values and newpattern 0, and then a third time from
// a clean state. The last two must agree exactly.
TEST_F(PcgDriver, SamePatternReusesTheSetUpBitForBit) {
    auto m = laplacian(30, 20, 1, false, 0.0);
    std::vector<double> b(static_cast<std::size_t>(m.n), 1.0);
    ASSERT_EQ(solve(m, b).ierr, 0);
    // New values on the same pattern.
    auto m2 = m;
    // The smallest diagonal is 4.5, while the couplings set below are at most 1.003 in size. Four
    // neighbours add up to 4.012, so the matrix stays diagonally dominant and no pivot can vanish.
    for (int i = 0; i < m.n; ++i)
        m2.sa[static_cast<std::size_t>(i)] = 4.5 + 0.001 * i;
    // Starts at index n + 1 to step over sa[n], which holds the symmetry flag and not a matrix
    // value.
    for (std::size_t k = static_cast<std::size_t>(m.n) + 1; k < m2.sa.size(); ++k)
        m2.sa[k] = -1.0 - 0.0005 * static_cast<double>(k % 7);
    const auto again = solve(m2, b, 0);
    ASSERT_EQ(again.ierr, 0);
    // The set-up line is printed when ordering and fill are worked out, so its absence shows that
    // the kept ones were used.
    EXPECT_EQ(again.printed.find("ILU_r preconditioner"), std::string::npos);
    const auto ax = times(m2, again.x, false);
    for (int i = 0; i < m.n; ++i)
        EXPECT_NEAR(ax[static_cast<std::size_t>(i)], 1.0, 1e-8);
    // These must be copies taken now, since the reset below clears the branch they come from.
    const auto kept_u = mod_pcg::real_branch().u;
    const auto kept_x = again.x;
    // A full set-up of the same values gives the same factor and solution.
    run_state::reset_all();
    const auto fresh = solve(m2, b, 1);
    // Compared without a tolerance: the short path has to do the same arithmetic in the same order
    // as the full one.
    EXPECT_EQ(mod_pcg::real_branch().u, kept_u);
    EXPECT_EQ(fresh.x, kept_x);
}

TEST_F(PcgDriver, NoStepsReturnTheRightHandSide) {
    auto m = laplacian(5, 4, 1, false, 0.0);
    std::vector<double> b(static_cast<std::size_t>(m.n));
    // Every entry differs, so an error in ordering b or in restoring it would show.
    for (int i = 0; i < m.n; ++i)
        b[static_cast<std::size_t>(i)] = 1.0 + i;
    // With no iterations allowed, x is zero and the residual is b itself, exactly. This is not an
    // error, and ierr is 0.
    const auto r = solve(m, b, 1, 0);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.b, b);
    EXPECT_EQ(r.x, std::vector<double>(static_cast<std::size_t>(m.n), 0.0));
    EXPECT_EQ(r.printed, fortran_format::free_format({"ILU_r preconditioner: path,maxfil ", 111, 10}) + "\n");
}

TEST_F(PcgDriver, ZeroRightHandSide) {
    auto m = laplacian(5, 4, 1, false, 0.0);
    // The zero vector is the solution, so no iteration line is printed and the start value 3.0
    // must have been replaced.
    const auto r = solve(m, std::vector<double>(static_cast<std::size_t>(m.n), 0.0));
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.x, std::vector<double>(static_cast<std::size_t>(m.n), 0.0));
    EXPECT_EQ(r.printed, fortran_format::free_format({"ILU_r preconditioner: path,maxfil ", 111, 10}) + "\n");
}

TEST_F(PcgDriver, NonsymmetricFlagRunsTheBiConjugateSolver) {
    auto sym = laplacian(6, 5, 1, false, 0.0);
    auto nonsym = laplacian(6, 5, 1, true, 1.0);
    std::vector<double> b(static_cast<std::size_t>(sym.n));
    for (int i = 0; i < sym.n; ++i)
        b[static_cast<std::size_t>(i)] = std::cos(0.7 * i);
    const auto rs = solve(sym, b);
    run_state::reset_all();
    // Set after the reset and only for the second solve; the first one is checked further down for
    // having no debug lines.
    system_specific_module::debuglevel = 11;
    const auto rn = solve(nonsym, b);
    // Put back before the first ASSERT, which leaves the test when it fails.
    system_specific_module::debuglevel = 0;
    ASSERT_EQ(rn.ierr, 0);
    // The couplings of a 6 by 5 grid, each pair counted once: 5 * 5 along the rows and 6 * 4
    // across them, 49 in all.
    const int nza = 2 * 6 * 5 - 6 - 5;
    EXPECT_NE(
        rn.printed.find(fortran_format::free_format({"iflag = ", nza, " (nonsymmetric matrix)"}) + "\n"),
        std::string::npos)
        << rn.printed;
    EXPECT_NE(rn.printed.find(" csbcg_R: iter,nstep,tol: "), std::string::npos);
    // The newline in each pattern keeps " scater in" from also matching " scater in2".
    for (const char* line :
         {" scater in\n", " scater out\n", " scater in2\n", " scater out2\n", " ja2ja_R out\n"})
        EXPECT_EQ(count_of(rn.printed, line), 1) << line;
    // The same iterates as the symmetric layout, at twice the products.
    const auto products = [](const std::string& s) { return std::stoi(s.substr(s.rfind("= ") + 2)); };
    // The bi-conjugate solver multiplies by the matrix and by its transpose in each step. The
    // helper reads after the last "= " of the text, so the earlier "iflag = " does not disturb it.
    EXPECT_EQ(2 * products(rs.printed), products(rn.printed));
    EXPECT_EQ(rs.maxit, rn.maxit);
    for (int i = 0; i < sym.n; ++i)
        EXPECT_NEAR(rs.x[static_cast<std::size_t>(i)], rn.x[static_cast<std::size_t>(i)], 1e-12);
    EXPECT_EQ(rs.printed.find("iflag"), std::string::npos); // debug lines only above 10
}

TEST_F(PcgDriver, NonsymmetricFlagOnOneTriangle) {
    // Only the upper triangle, flagged nonsymmetric: the lower values are
    // zero, so the system is upper triangular. The package's values need
    // more room than sa has; they get it.
    auto m = laplacian(4, 3, 1, false, 1.0);
    // Replaces the diagonal only; the couplings above it stay as laplacian made them.
    for (int i = 0; i < m.n; ++i)
        m.sa[static_cast<std::size_t>(i)] = 3.0;
    std::vector<double> xs(static_cast<std::size_t>(m.n));
    for (int i = 0; i < m.n; ++i)
        xs[static_cast<std::size_t>(i)] = 1.0 + 0.25 * i;
    auto b = times(m, xs, true); // rows of the upper entries only
    const auto r = solve(m, b);
    ASSERT_EQ(r.ierr, 0) << r.printed;
    EXPECT_NE(r.printed.find(" csbcg_R: iter,nstep,tol: "), std::string::npos);
    for (int i = 0; i < m.n; ++i)
        EXPECT_NEAR(r.x[static_cast<std::size_t>(i)], xs[static_cast<std::size_t>(i)], 1e-9);
    // The 4 by 3 grid has 17 couplings. The caller's sa holds 13 + 17 = 30 values, but the package
    // stores upper and lower values apart and needs 13 + 34 = 47.
    const int nza = m.ija[static_cast<std::size_t>(m.n)] - m.ija[0];
    EXPECT_GE(mod_pcg::real_branch().a.size(), static_cast<std::size_t>(m.n + 1 + 2 * nza));
}

TEST_F(PcgDriver, DiagonalSystem) {
    // All row starts equal n + 2 = 6, so every row is empty, and the flag -1 in the fifth place of
    // sa marks a diagonal matrix.
    rowindexed m{4, {6, 6, 6, 6, 6}, {2.0, 4.0, 5.0, 8.0, -1.0}};
    const auto r = solve(m, std::vector<double>{1, 1, 1, 1});
    EXPECT_EQ(r.ierr, 0);
    // The factor is the matrix itself, so the first direction is already the answer and no
    // tolerance is needed.
    EXPECT_EQ(r.x, (std::vector<double>{0.5, 0.25, 0.2, 0.125}));
    EXPECT_NE(r.printed.find(" cscg_R: iter,nstep,tol: "), std::string::npos);
}

TEST_F(PcgDriver, UnconvergedSolveIsReportedInTheCallersNumbering) {
    auto m = laplacian(20, 15, 1, false, 0.0);
    std::vector<double> b(static_cast<std::size_t>(m.n));
    for (int i = 0; i < m.n; ++i)
        b[static_cast<std::size_t>(i)] = 1.0 + (i % 5);
    // Two iterations cannot reach 1e-14 here, which forces the error path with a partly solved x.
    const auto r = solve(m, b, 1, 2, 1e-14);
    EXPECT_NE(r.ierr, 0);
    EXPECT_NE(r.printed.find(fortran_format::free_format({"PCG:cscg: ierr = ", r.ierr}) + "\n"),
              std::string::npos);
    EXPECT_NE(r.printed.find(fortran_format::free_format({"PCG:cscg: tol  = ", r.tol}) + "\n"),
              std::string::npos);
    // Holds only if x and b went back through the same ordering; a failed solve must restore them
    // like a successful one.
    const auto ax = times(m, r.x, false);
    for (int i = 0; i < m.n; ++i)
        EXPECT_NEAR(r.b[static_cast<std::size_t>(i)],
                    b[static_cast<std::size_t>(i)] - ax[static_cast<std::size_t>(i)], 1e-12);
    // The kept matrix is back in the caller's numbering too.
    std::vector<int> ja(m.ija.size());
    int lenja = 0, lena = 0, ierr = 0;
    // Converts the caller's arrays afresh, giving the package form before any ordering, to compare
    // with the kept arrays.
    mod_ija2ja::ija2ja(m.n, m.ija, ja, lenja);
    std::vector<double> a(m.sa.size());
    mod_ija2ja::sa2a_r(m.n, m.ija, m.sa, ja, a, lena, ierr);
    EXPECT_EQ(mod_pcg::real_branch().ja, ja);
    EXPECT_EQ(mod_pcg::real_branch().a, a);
}

TEST_F(PcgDriver, FactorisationErrorOnTheSamePatternRestoresAndResets) {
    auto m = laplacian(4, 3, 1, false, 0.0);
    const std::vector<double> b(static_cast<std::size_t>(m.n), 1.0);
    ASSERT_EQ(solve(m, b).ierr, 0);
    auto zero = m;
    // This also writes 0 to the flag, which was 0 already, so the matrix is still symmetric and
    // its pattern unchanged.
    std::fill(zero.sa.begin(), zero.sa.end(), 0.0); // every pivot zero
    const auto r = solve(zero, b, 0);
    EXPECT_NE(r.ierr, 0);
    // The solver never ran: x is zero, not the 3.0 it started with, and b is unchanged.
    EXPECT_EQ(r.x, std::vector<double>(static_cast<std::size_t>(m.n), 0.0));
    EXPECT_EQ(r.b, b);
    EXPECT_EQ(r.printed, fortran_format::free_format({"PCG:ilu: error ", r.ierr}) + "\n");
    // The length -1 marks the kept factor as unusable, and this is what makes the next call ignore
    // newpattern 0.
    EXPECT_EQ(mod_pcg::real_branch().lenju, -1);
    std::vector<int> ja(m.ija.size());
    int lenja = 0;
    mod_ija2ja::ija2ja(m.n, m.ija, ja, lenja);
    // The arrays were ordered before the factorisation failed, so they have to be put back on this
    // path too.
    EXPECT_EQ(mod_pcg::real_branch().ja, ja);
    EXPECT_EQ(mod_pcg::real_branch().a, std::vector<double>(m.sa.size(), 0.0));
    // The next call, even with newpattern 0, sets up afresh and solves.
    const auto next = solve(m, b, 0);
    EXPECT_EQ(next.ierr, 0);
    EXPECT_NE(next.printed.find("ILU_r preconditioner"), std::string::npos);
    const auto ax = times(m, next.x, false);
    for (int i = 0; i < m.n; ++i)
        EXPECT_NEAR(ax[static_cast<std::size_t>(i)], 1.0, 1e-9);
}

TEST_F(PcgDriver, ValuesOutsideTheKeptPatternStopTheRun) {
    auto m = laplacian(3, 1, 1, false, 0.0);
    const std::vector<double> b(3, 1.0);
    ASSERT_EQ(solve(m, b).ierr, 0);
    // A same-pattern call whose first entry is the pair {1, 3}, which the
    // kept pattern ({1, 2}, {2, 3}) does not have.
    out::capture cap;
    int newpattern = 0, maxit = 10, ierr = 0;
    double tol = 1e-8;
    std::vector<double> x(3), bb = b;
    EXPECT_THROW(mod_pcg::pcgija_real(newpattern, 3, 0, std::vector<int>{5, 6, 7, 7, 3, 2},
                                      std::vector<double>{2, 2, 2, 0, -1, -1}, x, bb, 10, maxit, tol, ierr),
                 stop_exception);
    // The expected 5 is n + 2 for n = 3, the one-based place of that first entry.
    EXPECT_NE(cap.str().find(fortran_format::free_format({"PCGija:sa2a:error ", 5})), std::string::npos)
        << cap.str();
}

struct complex_result {
    std::vector<cplx> x, b;
    int ierr;
    std::string printed;
};
// Builds the row-indexed arrays from a dense matrix and makes one call. sa_out returns sa as the
// package left it, so that a caller can see a changed flag.
complex_result solve_complex(const dense<cplx>& m, bool hermitian_l, double flag, std::vector<cplx>& sa_out,
                             int newpattern = 1) {
    // Row-indexed storage: the upper triangle, or both for the flag 1.
    const int n = m.n;
    std::vector<int> ija(static_cast<std::size_t>(n + 1));
    std::vector<cplx> sa(static_cast<std::size_t>(n + 1));
    for (int i = 1; i <= n; ++i) {
        sa[static_cast<std::size_t>(i - 1)] = m(i, i);
        // The one-based position of the next entry to be appended. For n = 6 the first row starts
        // at 7 + 1 = 8, and an empty row gets the same start as the row after it.
        ija[static_cast<std::size_t>(i - 1)] = static_cast<int>(ija.size()) + 1;
        for (int j = 1; j <= n; ++j)
            if (j != i && m(i, j) != cplx{} && (flag > 0.0 || j > i)) {
                ija.push_back(j);
                sa.push_back(m(i, j));
            }
    }
    // Closes the last row: one past the final entry, the end that the loops over rows rely on.
    ija[static_cast<std::size_t>(n)] = static_cast<int>(ija.size()) + 1;
    sa[static_cast<std::size_t>(n)] = flag;
    complex_result r{std::vector<cplx>(static_cast<std::size_t>(n)),
                     std::vector<cplx>(static_cast<std::size_t>(n)),
                     -1,
                     {}};
    for (int i = 0; i < n; ++i)
        r.b[static_cast<std::size_t>(i)] = cplx(1.0, 0.1 * i);
    int maxit = 500;
    double tol = 1e-12;
    out::capture cap;
    try {
        mod_pcg::pcgija_complex(newpattern, n, hermitian_l, 0, ija, sa, r.x, r.b, 3, maxit, tol, r.ierr);
    } catch (const stop_exception&) {
        // A stopped run leaves no usable ierr, so -99 stands for it; the output and sa are still
        // collected afterwards.
        r.ierr = -99;
    }
    r.printed = cap.str();
    sa_out = sa;
    return r;
}

TEST_F(PcgDriver, ComplexBranchPicksTheSolverOfItsKind) {
    struct row {
        grid_kind kind;
        bool hermitian_l;
        double flag;
        const char* solver;
    };
    for (const auto& c : {row{grid_kind::hermitian, true, 0.0, " cscg_H: "},
                          row{grid_kind::complex_symmetric, false, 0.0, " cscg_C: "},
                          row{grid_kind::nonsymmetric, false, 1.0, " csbcg_C: "}}) {
        // The three kinds share the complex branch, so each starts without the set-up of the one
        // before.
        run_state::reset_all();
        const auto m = grid_matrix<cplx>(5, 4, c.kind, 9);
        std::vector<cplx> sa;
        const auto r = solve_complex(m, c.hermitian_l, c.flag, sa);
        ASSERT_EQ(r.ierr, 0) << c.solver << r.printed;
        EXPECT_NE(r.printed.find(c.solver), std::string::npos) << r.printed;
        EXPECT_TRUE(r.printed.starts_with(
            fortran_format::free_format({"ILU_c preconditioner: path,maxfil ", 111, 3})));
        // The right-hand side is built again because r.b now holds the residual.
        std::vector<cplx> b(static_cast<std::size_t>(m.n));
        for (int i = 0; i < m.n; ++i)
            b[static_cast<std::size_t>(i)] = cplx(1.0, 0.1 * i);
        const auto want = dense_solve(m, b);
        for (int i = 0; i < m.n; ++i)
            EXPECT_NEAR(std::abs(r.x[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]), 0.0,
                        1e-9)
                << c.solver;
    }
    // Hermitian declared with the nonsymmetric flag: the flag of the caller's
    // array is reset, and the factorisation refuses the matrix.
    run_state::reset_all();
    std::vector<cplx> sa;
    const auto r = solve_complex(grid_matrix<cplx>(3, 2, grid_kind::hermitian, 9), true, 1.0, sa);
    EXPECT_EQ(r.ierr, -99);
    // sa[6] is the flag place for n = 6. It went in as 1.0, and the change survives although the
    // run stopped.
    EXPECT_EQ(sa[6], cplx(0.0));
    EXPECT_NE(r.printed.find("iluf_H: matrix must be Hermitian, but mtx is"), std::string::npos);
}

TEST_F(PcgDriver, ComplexSamePatternSolvesNewValues) {
    for (const auto kind : {grid_kind::hermitian, grid_kind::complex_symmetric, grid_kind::nonsymmetric}) {
        run_state::reset_all();
        const bool hermitian_l = kind == grid_kind::hermitian;
        // The flag decides whether one or both triangles are stored, so both calls of a kind must
        // use the same one for the patterns to agree.
        const double flag = kind == grid_kind::nonsymmetric ? 1.0 : 0.0;
        std::vector<cplx> sa;
        ASSERT_EQ(solve_complex(grid_matrix<cplx>(5, 4, kind, 9), hermitian_l, flag, sa).ierr, 0);
        // Other values, same pattern (the same grid, another seed).
        const auto m = grid_matrix<cplx>(5, 4, kind, 10);
        const auto r = solve_complex(m, hermitian_l, flag, sa, 0);
        ASSERT_EQ(r.ierr, 0) << r.printed;
        EXPECT_EQ(r.printed.find("ILU_c preconditioner"), std::string::npos);
        std::vector<cplx> b(static_cast<std::size_t>(m.n));
        for (int i = 0; i < m.n; ++i)
            b[static_cast<std::size_t>(i)] = cplx(1.0, 0.1 * i);
        const auto want = dense_solve(m, b);
        for (int i = 0; i < m.n; ++i)
            EXPECT_NEAR(std::abs(r.x[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]), 0.0,
                        1e-9);
    }
}

} // namespace

// The scatter through an ordering, y(perm(i)) = src(i) for i = 1..n, real and
// complex; entries past n are left alone.
TEST(PcgScatter, ThroughAnOrdering) {
    // Traced for n = 4: 10 goes to place 3, 20 to 1, 30 to 4 and 40 to 2, which gives 20, 40, 10,
    // 30 and leaves the fifth place at -1.
    const std::vector<int> perm{3, 1, 4, 2, 5};
    const struct {
        int n;
        std::vector<double> y;
    } cases[] = {{4, {20, 40, 10, 30, -1}}, {5, {20, 40, 10, 30, 50}}, {0, {-1, -1, -1, -1, -1}}};
    for (const auto& c : cases) {
        std::vector<double> src{10, 20, 30, 40, 50}, y(5, -1.0);
        sq3::mod_pcg::scater(c.n, y, perm, src);
        EXPECT_EQ(y, c.y) << c.n;
        std::vector<sq3::mod_pcg::complex8> csrc, cy(5, {-1.0, 1.0}), want;
        for (int i = 0; i < 5; ++i) {
            // The imaginary part is the negated real part, so a lost or conjugated imaginary part
            // would show.
            csrc.emplace_back(src[static_cast<std::size_t>(i)], -src[static_cast<std::size_t>(i)]);
            const double w = c.y[static_cast<std::size_t>(i)];
            // A negative expected value means an untouched place, which keeps its start value;
            // this works because all source values are positive.
            want.push_back(w < 0 ? sq3::mod_pcg::complex8(-1.0, 1.0) : sq3::mod_pcg::complex8(w, -w));
        }
        sq3::mod_pcg::cscater(c.n, cy, perm, csrc);
        EXPECT_EQ(cy, want) << c.n;
    }
}
