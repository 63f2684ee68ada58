/*
 * Exercises a downhill simplex minimiser at three levels: whole searches, the quadratic-surface
 * fit that can follow convergence, and the packed symmetric matrix routines. Whole searches mostly
 * go through a helper that counts evaluations and captures the printed text, so results, fault
 * codes, budget use and exact output layout can be checked together. The fit is also driven
 * directly on a simplex laid out by hand, where the second derivatives are known exactly. Outputs
 * are preset to marker values such as -1 and -7, so a test can tell an untouched argument from a
 * written one.
 */
#include "common/output.hpp"
#include "numerical_library/minimization/nelder_mead.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace nm = sq3::nelder_mead;

namespace {

// A sum of two squares, so it is never negative and reaches 0 only at (1, 1). At the usual start
// (-1.2, 1) it is 100 * 0.44 * 0.44 + 2.2 * 2.2 = 24.2.
double rosenbrock(double x, double y) {
    return 100.0 * (y - x * x) * (y - x * x) + (1.0 - x) * (1.0 - x);
}

// Lines of a captured text.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream is(s);
    // A final newline adds no extra empty entry, while an empty line inside the text is kept, and
    // so are trailing blanks. Tests that index lines or compare widths depend on both.
    for (std::string l; std::getline(is, l);)
        out.push_back(l);
    return out;
}

// Numbers of the lines that follow the line holding heading (after any empty
// lines right below it), up to the next empty line.
std::vector<double> numbers_after(const std::string& text, const std::string& heading) {
    const auto ls = lines_of(text);
    std::vector<double> v;
    std::size_t i = 0;
    // The match is a case-sensitive substring search, so " INFORMATION MATRIX:-" does not stop at
    // " Inverse of information matrix:-".
    while (i < ls.size() && ls[i].find(heading) == std::string::npos)
        ++i;
    // The first increment steps over the heading itself. If the heading was not found, i is
    // already past the end, both loops are skipped and the result is empty, which the callers
    // catch by asserting the size.
    for (++i; i < ls.size() && ls[i].empty(); ++i) {
    }
    for (; i < ls.size() && !ls[i].empty(); ++i) {
        std::istringstream is(ls[i]);
        for (double x; is >> x;)
            v.push_back(x);
    }
    return v;
}

// Everything one search leaves behind. The step vector is not among it, so a test that checks
// halved steps has to call minim directly.
struct run_result {
    std::vector<double> x;
    double f = -1.0;
    int fault = -1;
    int calls = 0;
    std::vector<double> var;
    std::string text;
};

// Takes x and step by value because minim updates them in place; only x is handed back. A
// print_ctl of -1 drops progress and final reports, 0 keeps the final ones, and a positive value
// is also the reporting interval. The restart notice and the flat-fit error appear even at -1.
run_result run(std::vector<double> x, std::vector<double> step, int n_par, int max_eval, int print_ctl,
               double stop_tol, int test_every, int fit_ctl, double fit_excess, const nm::objective_fn& f) {
    run_result r;
    // No variance can be negative, so a -7 that survives shows the fit stored nothing there.
    r.var.assign(x.size(), -7.0);
    sq3::out::capture cap;
    // Wraps the objective so that calls are counted independently of the number minim itself
    // reports.
    const nm::objective_fn counted = [&](std::span<const double> p, double& v) {
        ++r.calls;
        f(p, v);
    };
    nm::minim(x, step, n_par, r.f, max_eval, print_ctl, stop_tol, test_every, fit_ctl, fit_excess, r.var,
              counted, r.fault);
    r.x = x;
    r.text = cap.str();
    return r;
}

TEST(Minim, FindsTheRosenbrockMinimum) {
    const auto f = [](std::span<const double> p, double& v) { v = rosenbrock(p[0], p[1]); };
    const auto r = run({-1.2, 1.0}, {0.5, 0.5}, 2, 2000, -1, 1e-12, 4, 0, 0.0, f);
    EXPECT_EQ(r.fault, 0);
    EXPECT_NEAR(r.x[0], 1.0, 1e-4);
    EXPECT_NEAR(r.x[1], 1.0, 1e-4);
    // Exact equality is intended: the returned value must belong to the returned point, not to a
    // nearby vertex.
    EXPECT_EQ(r.f, rosenbrock(r.x[0], r.x[1]));
    // The budget is not a hard cap, since it is compared only at a stopping test. Moves made
    // between two tests can carry the count past 2000, here to 2013 at most.
    EXPECT_LE(r.calls, 2000 + 4 * 3 + 1);
    EXPECT_EQ(r.text, "");
}

// A step of 0 holds a parameter at its start value and takes it out of the search, leaving a
// two-dimensional Rosenbrock problem in p[0] and p[2].
TEST(Minim, FixedParameterKeepsItsExactStartValue) {
    std::vector<double> seen;
    const auto f = [&](std::span<const double> p, double& v) {
        seen.push_back(p[1]);
        v = rosenbrock(p[0], p[2]) + (p[1] - 0.1) * (p[1] - 0.1);
    };
    const auto r = run({-1.2, 0.1, 1.0}, {0.5, 0.0, 0.5}, 3, 3000, -1, 1e-12, 4, 0, 0.0, f);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.x[1], 0.1);
    EXPECT_NEAR(r.x[0], 1.0, 1e-4);
    EXPECT_NEAR(r.x[2], 1.0, 1e-4);
    // The points evaluated may differ from 0.1 by rounding, for instance after averaging vertices,
    // so they get a tiny tolerance. The value returned in x must still be exactly 0.1.
    for (double y : seen)
        ASSERT_NEAR(y, 0.1, 1e-15);
}

// Calls that end before any simplex is built. A bad test interval outranks a missing parameter:
// with both, the code is 4, not 3. With all steps zero the function is evaluated once, giving 2 +
// 10 * 3 = 32, and the call succeeds.
TEST(Minim, DegenerateCalls) {
    int calls = 0;
    const nm::objective_fn f = [&](std::span<const double> p, double& v) {
        ++calls;
        v = p[0] + 10.0 * p[1];
    };
    struct row {
        const char* what;
        std::vector<double> step;
        int n_par, print_ctl, test_every;
        int fault, calls;
        double f;
        bool heading;
    };
    const std::vector<row> rows = {
        {"no parameters, no test interval", {0.5, 0.5}, 0, 1, 0, 4, 0, -1.0, true},
        {"no parameters", {0.5, 0.5}, 0, 0, 3, 3, 0, -1.0, false},
        {"no test interval", {0.5, 0.5}, 2, -1, -2, 4, 0, -1.0, false},
        {"all steps zero", {0.0, 0.0}, 2, 5, 3, 0, 1, 32.0, true},
    };
    for (const row& r : rows) {
        calls = 0;
        std::vector<double> x{2.0, 3.0}, step = r.step, var{-7.0, -7.0};
        double fv = -1.0;
        int fault = -1;
        sq3::out::capture cap;
        // The fit is requested here (fit_ctl 1), yet var must stay at -7 in all rows, because no
        // row gets as far as a fit.
        nm::minim(x, step, r.n_par, fv, 100, r.print_ctl, 1e-6, r.test_every, 1, 0.1, var, f, fault);
        EXPECT_EQ(fault, r.fault) << r.what;
        EXPECT_EQ(calls, r.calls) << r.what;
        EXPECT_EQ(fv, r.f) << r.what;
        EXPECT_EQ(x, (std::vector<double>{2.0, 3.0})) << r.what;
        EXPECT_EQ(var, (std::vector<double>{-7.0, -7.0})) << r.what;
        // The heading depends only on print_ctl being positive and is printed even when the call
        // then fails. The interval is right-aligned in three columns, so this padding holds for
        // one-digit values only.
        const std::string heading = r.heading ? " Progress Report every   " + std::to_string(r.print_ctl) +
                                                    " function evaluations\n"
                                                    " EVAL.   FUNC.VALUE.          PARAMETER VALUES\n"
                                              : "";
        EXPECT_EQ(cap.str(), heading) << r.what;
    }
}

TEST(Minim, BudgetIsExaminedAtTheStoppingTest) {
    // A constant function passes the spread test at once: three vertices and
    // one move of two evaluations stay within the budget of 5, but the
    // centroid evaluation exceeds it: code 1, not 0.
    const auto flat = [](std::span<const double>, double& v) { v = 5.0; };
    const auto r = run({1.0, 2.0}, {0.5, 0.25}, 2, 5, 0, 1e-6, 1, 0, 0.0, flat);
    EXPECT_EQ(r.fault, 1);
    EXPECT_EQ(r.calls, 6);
    EXPECT_EQ(r.f, 5.0);
    EXPECT_NE(r.text.find(" No. of function evaluations >     5\n"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(" Function value at centroid =   5.00000    \n"), std::string::npos) << r.text;

    const auto f = [](std::span<const double> p, double& v) { v = rosenbrock(p[0], p[1]); };
    const auto spent = run({-1.2, 1.0}, {0.5, 0.5}, 2, 40, -1, 1e-12, 4, 0, 0.0, f);
    EXPECT_EQ(spent.fault, 1);
    EXPECT_GT(spent.calls, 40);
    EXPECT_LE(spent.calls, 40 + 4 * 3 + 1);
    EXPECT_EQ(spent.text, "");
}

TEST(Minim, ReportsOfTheSystemCallerSettings) {
    // steps 0.05, budget 250, report every 10, tolerance 0.01, test every 2n
    const auto f = [](std::span<const double> p, double& v) {
        v = (p[0] - 1.0) * (p[0] - 1.0) + 3.0 * (p[1] + 0.5) * (p[1] + 0.5) - 20.0;
    };
    const auto r = run({0.0, 0.0}, {0.05, 0.05}, 2, 250, 10, 0.01, 4, 0, 0.01, f);
    EXPECT_EQ(r.fault, 0);
    const auto ls = lines_of(r.text);
    ASSERT_GE(ls.size(), 4u);
    EXPECT_EQ(ls[0], " Progress Report every  10 function evaluations");
    // the three initial vertices, each after an empty line
    EXPECT_EQ(ls[2], "");
    EXPECT_EQ(ls[3].substr(0, 5), "    1");
    // The start value is 1 + 3 * 0.25 - 20 = -18.25, printed with five significant digits.
    EXPECT_EQ(ls[3], "    1   -18.250        0.000      0.000    ");
    std::size_t evidence = 0, first_minimum = std::string::npos;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (ls[i] == " EVIDENCE OF CONVERGENCE") ++evidence;
        if (ls[i].rfind(" Minimum found after", 0) == 0 && first_minimum == std::string::npos)
            first_minimum = i;
    }
    // One sign of convergence does not end the search; the message has to appear at least twice.
    EXPECT_GE(evidence, 2u);
    ASSERT_NE(first_minimum, std::string::npos);
    EXPECT_EQ(ls[first_minimum - 1], "");
    EXPECT_EQ(ls[first_minimum + 1], " Minimum at");
    // Evaluation numbers are right-aligned in five columns, so the tenth evaluation starts its
    // line with three blanks.
    EXPECT_NE(r.text.find("\n   10 "), std::string::npos);
}

TEST(MinimFit, InverseInformationMatrixIsTheInverseHessian) {
    // Hessian [[2, 1], [1, 4]]; its inverse is [[4, -1], [-1, 2]] / 7.
    const auto f = [](std::span<const double> p, double& v) {
        const double a = p[0] - 1.0;
        const double b = p[1] + 2.0;
        v = a * a + 2.0 * b * b + a * b;
    };
    const auto r = run({0.0, 0.0}, {0.3, 0.3}, 2, 5000, 0, 1e-14, 4, 1, 0.01, f);
    ASSERT_EQ(r.fault, 0) << r.text;
    EXPECT_NEAR(r.var[0] / (4.0 / 7.0), 1.0, 1e-3);
    EXPECT_NEAR(r.var[1] / (2.0 / 7.0), 1.0, 1e-3);
    // Symmetric matrices are printed as the lower triangle by rows, so order 2 gives three
    // numbers: (1,1), (2,1), (2,2). The checks allow about 1e-3 relative error because the text
    // carries few digits.
    const auto inv = numbers_after(r.text, " Inverse of information matrix:-");
    ASSERT_EQ(inv.size(), 3u) << r.text;
    EXPECT_NEAR(inv[0] / (4.0 / 7.0), 1.0, 1e-3);
    EXPECT_NEAR(inv[1] / (-1.0 / 7.0), 1.0, 1e-3);
    EXPECT_NEAR(inv[2] / (2.0 / 7.0), 1.0, 1e-3);
    const auto info = numbers_after(r.text, " INFORMATION MATRIX:-");
    ASSERT_EQ(info.size(), 3u) << r.text;
    EXPECT_NEAR(info[0], 2.0, 2e-3);
    EXPECT_NEAR(info[1], 1.0, 1e-3);
    EXPECT_NEAR(info[2], 4.0, 4e-3);
    const auto corr = numbers_after(r.text, " CORRELATION MATRIX:-");
    ASSERT_EQ(corr.size(), 3u) << r.text;
    EXPECT_EQ(corr[0], 1.0);
    // Covariance over the root of both variances: (-1/7) / sqrt(4/7 * 2/7) = -1 / sqrt(8), about
    // -0.354.
    EXPECT_NEAR(corr[1], -1.0 / std::sqrt(8.0), 1e-3);
    EXPECT_NEAR(r.x[0], 1.0, 1e-5);
    EXPECT_NEAR(r.x[1], -2.0, 1e-5);
    EXPECT_NE(r.text.find(" Rank of information matrix =  2\n"), std::string::npos);
    // a silent fit writes the same diagonal and prints nothing
    const auto quiet = run({0.0, 0.0}, {0.3, 0.3}, 2, 5000, -1, 1e-14, 4, 1, 0.01, f);
    EXPECT_EQ(quiet.fault, 0);
    EXPECT_EQ(quiet.text, "");
    EXPECT_NEAR(quiet.var[0] / (4.0 / 7.0), 1.0, 1e-3);
}

TEST(MinimFit, ConcaveFitRestartsWithHalvedSteps) {
    // The same search twice; in the second the function turns concave right
    // after the convergence, so the fit finds no positive second derivatives
    // and the search restarts from the centroid with halved steps.
    const auto bowl = [](std::span<const double> p) {
        return (p[0] - 1.0) * (p[0] - 1.0) + 2.0 * (p[1] + 2.0) * (p[1] + 2.0);
    };
    // Run without a fit only to learn how many evaluations convergence takes. The search is
    // deterministic, so the second run follows the same path up to that count, and the sign flip
    // lands on the first evaluation of the fit.
    const auto plain = run({0.0, 0.0}, {0.3, 0.3}, 2, 5000, -1, 1e-10, 4, 0, 0.01,
                           [&](std::span<const double> p, double& v) { v = bowl(p); });
    ASSERT_EQ(plain.fault, 0);
    const int converged_after = plain.calls;
    // With 200 spare evaluations the fit stays inside the budget and a restart is allowed. With 2
    // the fit alone overruns it, so the call ends with code 2 and the steps unchanged.
    for (int extra : {200, 2}) {
        int calls = 0;
        std::vector<double> x{0.0, 0.0}, step{0.3, 0.3}, var(2, -7.0);
        double f = 0.0;
        int fault = -1;
        sq3::out::capture cap;
        nm::minim(
            x, step, 2, f, converged_after + extra, -1, 1e-10, 4, 1, 0.01, var,
            [&](std::span<const double> p, double& v) {
                ++calls;
                v = calls <= converged_after ? bowl(p) : -bowl(p);
            },
            fault);
        if (extra == 2) {
            // the fit itself overran the budget: no restart
            EXPECT_EQ(fault, 2);
            EXPECT_EQ(cap.str(), "");
            EXPECT_EQ(step, (std::vector<double>{0.3, 0.3}));
            continue;
        }
        EXPECT_EQ(cap.str().substr(0, 30), "\n          Search restarting\n\n");
        // Exact comparison works because halving a double changes only its exponent, so 0.3 / 2 is
        // the same double as 0.15.
        EXPECT_EQ(step, (std::vector<double>{0.15, 0.15}));
        // the concave function then drives the simplex away until the budget is spent
        EXPECT_EQ(fault, 1);
        EXPECT_GT(calls, converged_after + extra);
        EXPECT_EQ(var, std::vector<double>(2, -7.0));
    }
}

// The fit needs function differences of at least fit_excess, which a constant never gives. The
// large budget ensures that the fault comes from the fit and not from running out of evaluations.
TEST(MinimFit, FlatFunctionEndsTheFitWithAFault) {
    const auto flat = [](std::span<const double>, double& v) { v = 1.5; };
    const auto r = run({1.0, 2.0}, {0.5, 0.5}, 2, 100000, -1, 1e-6, 1, 1, 0.01, flat);
    EXPECT_EQ(r.fault, nm::fault_fit_flat);
    EXPECT_EQ(r.f, 1.5);
    EXPECT_NE(r.text.find("Error minim: the function does not change by fit_excess"), std::string::npos);
    EXPECT_EQ(r.var, (std::vector<double>{-7.0, -7.0}));
}

// The fit stage on a simplex laid out by hand: vertex 1 at the origin, the
// others on the axes, so the fitted second-derivative matrix is exact.
struct hand_simplex {
    nm::minim_work w{3};
    std::vector<double> centroid{0.25, 0.25, 0.25};
    std::vector<double> step{1.0, 1.0, 1.0};
    std::vector<double> var = std::vector<double>(3, -7.0);
    int neval = 0;
    int fault = -1;
    nm::fit_outcome run(const nm::objective_fn& f, int print_ctl) {
        w.nv = 3;
        const double v[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 3; ++j)
                w.vertex(i + 1, j + 1) = v[i][j];
            f(std::span<const double>(v[i], 3), w.h[static_cast<std::size_t>(i)]);
        }
        double fc = 0.0;
        f(centroid, fc);
        return nm::fit_stage(w, centroid, fc, step, 0.01, print_ctl, f, neval, var, fault);
    }
};

TEST(MinimFit, RankDeficientSurfaceIsNotAFault) {
    hand_simplex s;
    const auto f = [](std::span<const double> p, double& v) {
        v = (p[0] - p[1]) * (p[0] - p[1]) + p[2] * p[2];
    };
    sq3::out::capture cap;
    EXPECT_EQ(s.run(f, 0), nm::fit_outcome::completed);
    EXPECT_EQ(s.w.rank, 2);
    EXPECT_NE(cap.str().find(" Rank of information matrix =  2\n"), std::string::npos) << cap.str();
    // 3 edge midpoints from vertex 1 and 3 cross midpoints, no spreading
    EXPECT_EQ(s.neval, 6);
    EXPECT_NE(cap.str().find(" A further   6 function evaluations have been used\n"), std::string::npos);
    // generalised inverse of B = [[1,-1,0],[-1,1,0],[0,0,1]] with the second
    // pivot zero: V = B^+ / 2 = diag(1, 0, 1) / 2
    EXPECT_NEAR(s.var[0], 0.5, 1e-14);
    // Exactly zero, since the row and column of a vanished pivot are set to zero rather than
    // computed.
    EXPECT_EQ(s.var[1], 0.0);
    EXPECT_NEAR(s.var[2], 0.5, 1e-14);
}

// The negative curvature along the first axis makes the matrix indefinite. The fit must then
// report it and ask for a restart without writing any variance.
TEST(MinimFit, ConcaveSurfaceAsksForARestart) {
    hand_simplex s;
    const auto f = [](std::span<const double> p, double& v) {
        v = -(p[0] * p[0]) + p[1] * p[1] + p[2] * p[2];
    };
    sq3::out::capture cap;
    EXPECT_EQ(s.run(f, 0), nm::fit_outcome::restart);
    EXPECT_EQ(s.fault, nm::fault_not_positive);
    EXPECT_NE(cap.str().find(
                  "\n MATRIX OF ESTIMATED SECOND DERIVATIVES NOT +VE DEFN.\n MINIMUM PROBABLY NOT FOUND\n\n"),
              std::string::npos);
    EXPECT_EQ(s.var, std::vector<double>(3, -7.0));
}

// The two routines differ on a bad order: chola clears the first element of its outputs, while
// syminv returns with inv and work untouched.
TEST(PackedMatrices, OrderZeroIsFaultOne) {
    std::vector<double> a{3.0}, l{9.0}, acc{9.0};
    int nullity = -1, fault = -1;
    double acc_max = -1.0;
    nm::chola(a, 0, l, nullity, fault, acc_max, acc);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(l[0], 0.0);
    EXPECT_EQ(acc[0], 0.0);
    std::vector<double> inv{9.0}, work{9.0};
    fault = -1;
    nm::syminv(a, 0, inv, work, nullity, fault, acc_max);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(inv[0], 9.0);
    EXPECT_EQ(work[0], 9.0);
}

TEST(PackedMatrices, InverseOfDefiniteSingularAndIndefiniteMatrices) {
    struct row {
        const char* what;
        // Lower triangle by rows: (1,1), (2,1), (2,2), (3,1), (3,2), (3,3). So {4, 2, 3, 0, 1, 2}
        // is the first matrix below.
        std::vector<double> a;   // packed, order 3
        std::vector<double> inv; // expected packed result
        int nullity, fault;
    };
    // [[4,2,0],[2,3,1],[0,1,2]]: inverse [[5,-4,2],[-4,8,-4],[2,-4,8]] / 12
    const std::vector<row> rows = {
        {"definite", {4, 2, 3, 0, 1, 2}, {5. / 12, -4. / 12, 8. / 12, 2. / 12, -4. / 12, 8. / 12}, 0, 0},
        // [[1,1,0],[1,1,0],[0,0,2]]: rank 2, second pivot zero
        {"singular", {1, 1, 1, 0, 0, 2}, {1, 0, 0, 0, 0, 0.5}, 1, 0},
        {"indefinite", {1, 2, 1, 0, 0, 1}, {}, 0, 2},
    };
    for (const row& r : rows) {
        // The inverse may overwrite its own input; both ways of calling must agree. That is why a
        // is copied afresh for each pass.
        for (bool shared : {false, true}) {
            std::vector<double> a = r.a, out(6, 99.0), work(3);
            int nullity = -1, fault = -1;
            double acc_max = 0.0;
            if (shared)
                nm::syminv(a, 3, a, work, nullity, fault, acc_max);
            else
                nm::syminv(a, 3, out, work, nullity, fault, acc_max);
            EXPECT_EQ(fault, r.fault) << r.what;
            if (r.fault != 0) continue;
            EXPECT_EQ(nullity, r.nullity) << r.what;
            const auto& got = shared ? a : out;
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(got[k], r.inv[k], 1e-14)
                    << r.what << " shared " << shared << " position " << k + 1;
        }
    }
}

// Order 7 needs 7 * 8 / 2 = 28 packed values, and each is set to its own position so that a
// misplaced one shows. Columns come in strips of six: rows 1 to 7 first, then row 7 again for
// column 7, which gives the widths 1 to 6, 6 and 1.
TEST(PackedMatrices, PrintTriMatrixStrips) {
    std::vector<double> a(28);
    for (std::size_t k = 0; k < a.size(); ++k)
        a[k] = static_cast<double>(k + 1);
    std::ostringstream os;
    nm::print_tri_matrix(a, 7, os);
    const auto ls = lines_of(os.str());
    ASSERT_EQ(ls.size(), 8u) << os.str();
    const std::size_t widths[8] = {1, 2, 3, 4, 5, 6, 6, 1};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(ls[i].size(), 1 + 13 * widths[i]) << ls[i];
    EXPECT_EQ(ls[0], "    1.0000    ");
    // Rows 1 to 6 take 21 positions, so row 7 begins with 22 and its seventh column, alone in the
    // second strip, is 28.
    EXPECT_EQ(ls[6].substr(0, 14), "    22.000    ");
    EXPECT_EQ(ls[7], "    28.000    ");
    std::ostringstream none;
    nm::print_tri_matrix(a, 0, none);
    EXPECT_EQ(none.str(), "");
}

} // namespace
