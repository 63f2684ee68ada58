/*
 * Runs the unconstrained minimiser lmqn, its bounded counterpart lmqnbc and the drivers tn and
 * tnbc on small analytic functions, then checks a few numerical helpers and the line-search trace.
 * A test hands over a callback that fills value and gradient, and the solver updates x, f, g and
 * the error code in place. Error codes and values are preset to numbers the expected outcome does
 * not contain, so an output left unwritten shows up as a failure. Printed text goes through a
 * capture object that must exist before the call, because silence or exact wording is part of what
 * is checked.
 */
#include "common/output.hpp"
#include "numerical_library/minimization/truncated_newton.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tnm = sq3::truncated_newton;

namespace {

// About 2.2e-14, passed as the accuracy of the function values. Its square root, about 1.5e-7,
// serves as the x tolerance, and the runs that write 1e-7 directly stay close to it.
constexpr double accrcy = 100.0 * 2.220446049250313e-16;

// Extended Rosenbrock function: pairs (x_2i-1, x_2i), minimum 0 at all ones.
void rosenbrock(int n, std::span<const double> x, double& f, std::span<double> g) {
    f = 0.0;
    // Variables are taken in pairs, so for odd n the last one enters neither f nor g and its
    // gradient entry stays unwritten; the callers here use even n.
    for (int i = 0; i + 1 < n; i += 2) {
        const auto a = static_cast<std::size_t>(i);
        const double t1 = 1.0 - x[a];
        const double t2 = 10.0 * (x[a + 1] - x[a] * x[a]);
        f += t1 * t1 + t2 * t2;
        // This entry must be set first, since the line for g[a] reuses it. At the start pair
        // (-1.2, 1): t1 = 2.2 and t2 = -4.4, so f = 24.2, g[a + 1] = -88 and g[a] = -2 (105.6 +
        // 2.2) = -215.6.
        g[a + 1] = 20.0 * t2;
        g[a] = -2.0 * (x[a] * g[a + 1] + t1);
    }
}

// Counts the evaluations a solver makes. The lambda stores this, so a copied object would go on
// counting in the original; keep the object in place and pass only its fn.
struct counted {
    int calls = 0;
    tnm::sfun_fn fn;
    explicit counted(tnm::sfun_fn f)
        : fn([this, f](int n, std::span<const double> x, double& v, std::span<double> g) {
              ++calls;
              f(n, x, v, g);
          }) {}
};

std::vector<double> rosenbrock_start(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = i % 2 == 0 ? -1.2 : 1.0;
    return x;
}

TEST(TruncatedNewton, ExtendedRosenbrockReachesItsMinimum) {
    const int n = 10;
    // repeated calls in one run reuse nothing of the earlier one
    for (int repeat = 0; repeat < 3; ++repeat) {
        auto x = rosenbrock_start(n);
        std::vector<double> g(n);
        double f = -1.0;
        // The solver has to overwrite this value, as the checks expect 0 for success.
        int ifail = -9;
        sq3::out::capture cap;
        // The numbers after the callback are the print level, the limit on inner iterations (5),
        // the limit on evaluations (1500), eta, the largest step, the function accuracy and the x
        // tolerance. Level -3 has to keep the run silent, which the empty capture below confirms.
        tnm::lmqn(ifail, n, x, f, g, rosenbrock, -3, n / 2, 150 * n, 0.25, 10.0, accrcy, std::sqrt(accrcy));
        EXPECT_EQ(ifail, 0);
        EXPECT_LT(std::abs(f), 1e-8);
        for (double xi : x)
            EXPECT_NEAR(xi, 1.0, 1e-4);
        EXPECT_EQ(cap.str(), "");
    }
}

TEST(TruncatedNewton, BadParametersEvaluateNothing) {
    struct row {
        const char* what;
        int n, maxfun;
        double eta, stepmx, xtol;
    };
    // Each row spoils one argument and keeps the others acceptable, so a rejection can be traced
    // to a single check. In the step-bound row the largest step 1e-4 is smaller than the x
    // tolerance 1e-3.
    const std::vector<row> rows = {
        {"n = 0", 0, 100, 0.25, 10.0, 1e-7},
        {"eta = 1", 2, 100, 1.0, 10.0, 1e-7},
        {"eta < 0", 2, 100, -0.1, 10.0, 1e-7},
        {"negative x tolerance", 2, 100, 0.25, 10.0, -1e-3},
        {"step bound below tolerance", 2, 100, 0.25, 1e-4, 1e-3},
        {"no evaluations", 2, 0, 0.25, 10.0, 1e-7},
    };
    for (const row& r : rows) {
        counted fn(rosenbrock);
        std::vector<double> x{-1.2, 1.0}, g{7.0, 7.0};
        // Not zero on purpose: the check for 0.0 below then proves that a rejected call still
        // writes f.
        double f = 5.0;
        int ifail = -9;
        sq3::out::capture cap;
        tnm::lmqn(ifail, r.n, x, f, g, fn.fn, -2, 1, r.maxfun, r.eta, r.stepmx, accrcy, r.xtol);
        EXPECT_EQ(ifail, -1) << r.what;
        EXPECT_EQ(f, 0.0) << r.what;
        EXPECT_EQ(fn.calls, 0) << r.what;
        // At print level -2 the heading appears even for rejected arguments, so it has to be
        // printed ahead of the return with code -1.
        EXPECT_EQ(cap.str(), "\n\n NIT   NF   CG         F                     GTG\n\n\n") << r.what;
    }
}

TEST(TruncatedNewton, StationaryStartAndEvaluationLimit) {
    counted fn(rosenbrock);
    // The gradient vanishes at (1, 1), so the single evaluation at the start is enough to stop
    // with code 0.
    std::vector<double> x{1.0, 1.0}, g(2);
    double f = -1.0;
    int ifail = -9;
    sq3::out::capture cap;
    tnm::lmqn(ifail, 2, x, f, g, fn.fn, 1, 1, 100, 0.25, 10.0, accrcy, 1e-7);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(fn.calls, 1);
    EXPECT_EQ(f, 0.0);
    // The columns are iterations, evaluations and inner iterations: none done, one evaluation,
    // none done.
    EXPECT_NE(cap.str().find("\n   0    1    0"), std::string::npos) << cap.str();

    // too few evaluations: code 2 with the value from before the last search
    auto xr = rosenbrock_start(4);
    std::vector<double> gr(4);
    tnm::lmqn(ifail, 4, xr, f, gr, rosenbrock, -3, 2, 5, 0.25, 10.0, accrcy, 1e-7);
    EXPECT_EQ(ifail, 2);
    // After code 2 the returned f does not belong to the returned x: evaluating again at x gives a
    // lower value. A caller needing a matching pair must do the same. Since f enters this run as 0
    // and fx cannot be negative, the strict comparison would also fail if f were left untouched.
    double fx = 0.0;
    std::vector<double> gx(4);
    rosenbrock(4, xr, fx, gx);
    EXPECT_GT(f, fx);
}

TEST(TruncatedNewton, FailedLineSearchKeepsThePoint) {
    // A gradient of the wrong sign points every search uphill: no lower point.
    counted fn([](int, std::span<const double> x, double& f, std::span<double> g) {
        // The value is right and only the gradient is negated. At (3, 2) it is 4 + 4 = 8, the
        // number expected back unchanged.
        f = (x[0] - 1.0) * (x[0] - 1.0) + x[1] * x[1];
        g[0] = -2.0 * (x[0] - 1.0);
        g[1] = -2.0 * x[1];
    });
    std::vector<double> x{3.0, 2.0}, g(2);
    double f = -1.0;
    int ifail = -9;
    sq3::out::capture cap;
    tnm::lmqn(ifail, 2, x, f, g, fn.fn, -3, 1, 500, 0.25, 10.0, accrcy, 1e-7);
    EXPECT_EQ(ifail, 3);
    // Compared exactly, without a tolerance: a failed search must give back the starting point
    // itself, not one rebuilt with rounding.
    EXPECT_EQ(x, (std::vector<double>{3.0, 2.0}));
    EXPECT_EQ(f, 8.0);
    // the start, one difference product, at most 20 trial points
    EXPECT_LE(fn.calls, 22);
}

TEST(TruncatedNewton, NoInnerIterationsStartsDownhill) {
    // With no inner iteration the first direction is steepest descent, which
    // on a sphere leads straight to the minimum.
    const auto sphere = [](int n, std::span<const double> x, double& f, std::span<double> g) {
        f = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            f += (x[i] - 1.0) * (x[i] - 1.0);
            // The gradient is twice the distance to the centre, so half a gradient step arrives
            // there: (3, -2, 0.5) - (4, -6, -1) / 2 = (1, 1, 1).
            g[i] = 2.0 * (x[i] - 1.0);
        }
    };
    std::vector<double> x{3.0, -2.0, 0.5}, g(3);
    double f = -1.0;
    int ifail = -9;
    sq3::out::capture cap;
    tnm::lmqn(ifail, 3, x, f, g, sphere, -3, 0, 300, 0.25, 10.0, accrcy, 1e-7);
    EXPECT_EQ(ifail, 0);
    EXPECT_LT(f, 1e-12);
    for (double xi : x)
        EXPECT_NEAR(xi, 1.0, 1e-6);
}

TEST(TruncatedNewton, BoundsHoldTheMinimumOnAFace) {
    const auto quad = [](int n, std::span<const double> x, double& f, std::span<double> g) {
        // The function separates by variable, so the bounded minimum is the centre clamped to the
        // box, component by component. For example, 5 with an upper bound of 4 gives 4.
        const double c[3] = {1.0, 5.0, -1.0};
        f = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            f += (x[i] - c[i]) * (x[i] - c[i]);
            g[i] = 2.0 * (x[i] - c[i]);
        }
    };
    struct row {
        const char* what;
        int n;
        std::vector<double> x0, low, up;
        std::vector<double> x;
        std::vector<int> pivot;
    };
    // The last column gives the expected pivot codes: -1 at the lower bound, 1 at the upper, 0
    // free and 2 where both bounds coincide. In "one free" the centre 1 lies below [2, 3], giving
    // x1 = 2 and code -1, while 5 lies inside [0, 10] and keeps code 0.
    const std::vector<row> rows = {
        {"one variable", 1, {2.5}, {2.0}, {3.0}, {2.0}, {-1}},
        {"start outside", 1, {7.0}, {2.0}, {3.0}, {2.0}, {-1}},
        {"one free", 2, {2.5, 0.0}, {2.0, 0.0}, {3.0, 10.0}, {2.0, 5.0}, {-1, 0}},
        {"upper bound", 2, {0.0, 0.0}, {-5.0, 0.0}, {5.0, 4.0}, {1.0, 4.0}, {0, 1}},
        {"equal bounds fix",
         3,
         {0.0, 0.0, 0.0},
         {-5.0, 0.5, -5.0},
         {5.0, 0.5, 5.0},
         {1.0, 0.5, -1.0},
         {0, 2, 0}},
    };
    for (const row& r : rows) {
        std::vector<double> x = r.x0, g(r.x0.size());
        // The value 9 is not one of the expected codes, so an entry the solver fails to set is
        // noticed.
        std::vector<int> pivot(r.x0.size(), 9);
        double f = -1.0;
        int ifail = -9;
        sq3::out::capture cap;
        tnm::lmqnbc(ifail, r.n, x, f, g, quad, r.low, r.up, pivot, 0, 5, 300, 0.25, 10.0, accrcy, 1e-7);
        EXPECT_EQ(ifail, 0) << r.what;
        EXPECT_EQ(pivot, r.pivot) << r.what;
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], r.x[i], 1e-6) << r.what << " x" << i + 1;
        EXPECT_EQ(cap.str(), "") << r.what;
    }
}

TEST(TruncatedNewton, HeldVariableWithWrongSignIsFreed) {
    // From (0.5, 0.25) held at x1 = 0.5 the first step lands exactly on the
    // point the quadratic model predicts, where the gradient along x1 is
    // still negative: x1 must leave its bound before the search may stop.
    // The minimum with x2 <= 0.5 lies on the upper bound of x2.
    std::vector<double> x{0.0, 0.0}, g(2), low{0.5, -1.0}, up{2.0, 0.5};
    std::vector<int> pivot(2);
    double f = -1.0;
    int ifail = -9;
    sq3::out::capture cap;
    // The start x1 = 0 lies below its bound 0.5, so the solver must first move it into the box. At
    // (0.5, 0.25) t2 is 0 and the slope along x1 is -2 (1 - 0.5) = -1: f falls as x1 grows, away
    // from the lower bound.
    tnm::lmqnbc(ifail, 2, x, f, g, rosenbrock, low, up, pivot, 0, 2, 600, 0.25, 10.0, accrcy, 1e-7);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(pivot, (std::vector<int>{0, 1}));
    EXPECT_EQ(x[1], 0.5);
    // d/dx [(1 - x)^2 + 100 (0.5 - x^2)^2] = 0 on the face x2 = 0.5
    const double x1 = x[0];
    // The root of this derivative on the face is near x1 = 0.709, slightly above sqrt(0.5),
    // because the term (1 - x)^2 still pulls towards 1.
    EXPECT_NEAR(-2.0 * (1.0 - x1) - 400.0 * x1 * (0.5 - x1 * x1), 0.0, 1e-5);
    EXPECT_GT(x1, 0.5);
}

TEST(TruncatedNewton, InfeasibleBoundsSetTheErrorCode) {
    counted fn(rosenbrock);
    // The second variable has lower bound 3 above upper bound 2. This must be found before the
    // callback is used, hence the zero call count.
    std::vector<double> x{0.0, 0.0}, g(2), low{0.0, 3.0}, up{1.0, 2.0};
    std::vector<int> pivot(2);
    double f = -1.0;
    // Preset to the success code, so the check fails if the error is only printed and not
    // returned.
    int ifail = 0;
    sq3::out::capture cap;
    tnm::lmqnbc(ifail, 2, x, f, g, fn.fn, low, up, pivot, 1, 1, 100, 0.25, 10.0, accrcy, 1e-7);
    EXPECT_EQ(ifail, tnm::tn_infeasible);
    EXPECT_EQ(fn.calls, 0);
    EXPECT_EQ(cap.str(), " THERE IS NO FEASIBLE POINT; TERMINATING ALGORITHM\n");
}

TEST(TruncatedNewton, DriversPrintTheSolution) {
    // Twelve variables exceed the ten the solution listing may show, so the checks below can
    // require component 10 and forbid component 11.
    const int n = 12;
    auto x = rosenbrock_start(n);
    std::vector<double> g(n);
    double f = -1.0;
    int ifail = -9;
    sq3::out::capture cap;
    tnm::tn(ifail, n, x, f, g, rosenbrock);
    EXPECT_EQ(ifail, 0);
    const std::string s = cap.str();
    EXPECT_NE(s.find("\n\n NIT   NF   CG         F                     GTG\n\n\n   0    1    0"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("\n\n OPTIMAL FUNCTION VALUE = "), std::string::npos);
    EXPECT_NE(
        s.find("\n          CURRENT SOLUTION IS (AT MOST 10 COMPONENTS)\n              I           X(I)\n"),
        std::string::npos);
    EXPECT_NE(s.find("\n             10  "), std::string::npos);
    EXPECT_EQ(s.find("\n             11  "), std::string::npos);
    EXPECT_EQ(s.find("ERROR CODE"), std::string::npos);

    std::vector<double> xb{0.0}, gb(1), low{2.0}, up{3.0};
    std::vector<int> pivot(1);
    // A second capture keeps the text of the bounded driver apart from that of the first run,
    // which is already copied into s.
    sq3::out::capture cap2;
    tnm::tnbc(
        ifail, 1, xb, f, gb,
        [](int, std::span<const double> v, double& fv, std::span<double> gv) {
            fv = (v[0] - 1.0) * (v[0] - 1.0);
            gv[0] = 2.0 * (v[0] - 1.0);
        },
        low, up, pivot);
    EXPECT_EQ(ifail, 0);
    // The free minimum 1 lies below the interval [2, 3], so x must end exactly on the bound, not
    // merely near it.
    EXPECT_EQ(xb[0], 2.0);
    EXPECT_EQ(pivot[0], -1);
    EXPECT_NE(cap2.str().find("  NIT   NF   CG         F                     GTG\n"), std::string::npos)
        << cap2.str();
}

TEST(TruncatedNewton, NormAvoidsOverflowAndUnderflow) {
    const double big = 1e200;
    const double tiny = 1e-200;
    struct row {
        const char* what;
        std::vector<double> x;
        int n, incx;
        double expected;
    };
    // Squaring 3e200 would overflow and squaring 3e-200 would underflow to 0, so a plain sum of
    // squares fails the large and small rows. The mixed rows require the scaling to adapt midway,
    // and the stride 2 row must skip the entries of 100. An empty vector or a zero stride gives 0.
    const std::vector<row> rows = {
        {"empty", {3.0}, 0, 1, 0.0},
        {"bad stride", {3.0}, 1, 0, 0.0},
        {"plain", {3.0, 4.0}, 2, 1, 5.0},
        {"leading zeros", {0.0, 0.0, -3.0, 4.0}, 4, 1, 5.0},
        {"stride 2", {3.0, 100.0, 4.0, 100.0}, 2, 2, 5.0},
        {"large", {3 * big, -4 * big}, 2, 1, 5 * big},
        {"small", {3 * tiny, 4 * tiny}, 2, 1, 5 * tiny},
        {"small then plain", {tiny, 3.0, 4.0}, 3, 1, 5.0},
        {"plain then large", {1.0, 3 * big, 4 * big}, 3, 1, 5 * big},
    };
    for (const row& r : rows) {
        const double got = tnm::dnrm2(r.n, r.x, r.incx);
        // Nonzero results are compared as a ratio, because an absolute tolerance means nothing at
        // 1e200 or 1e-200; zero needs its own branch to avoid dividing by it.
        if (r.expected == 0.0) {
            EXPECT_EQ(got, 0.0) << r.what;
        } else
            EXPECT_NEAR(got / r.expected, 1.0, 1e-15) << r.what;
    }
}

TEST(TruncatedNewton, InitialStep) {
    struct row {
        double f, gtp, smax, expected;
    };
    // The first row gives 2 * 3 / 12 = 0.5. In the second the same quotient is 6 and the step
    // stays at 1; in the third f equals the estimate 0 and the step is again 1. The last row
    // repeats the first with smax = 0.25, which cuts the step.
    for (const row r : {row{3.0, -12.0, 100.0, 0.5}, row{3.0, -1.0, 100.0, 1.0}, row{0.0, -5.0, 100.0, 1.0},
                        row{3.0, -12.0, 0.25, 0.25}}) {
        EXPECT_EQ(tnm::step1(r.f, 0.0, r.gtp, r.smax), r.expected) << r.f << " " << r.gtp;
    }
    EXPECT_EQ(tnm::mchpr1(), 2.220446049250313e-16);
}

} // namespace

// The line-search trace: its heading, then the state with the positions
// taken from the start of the search (the state keeps them from the best
// point, xmin = 0.5): the interval [0.5 - 0.25, 0.5 + 0.75], the step bound
// left 0.5 + 1.5 of the largest step 4, the next trial point 0.5 + 0.125 and
// the second-best point 0.5 - 0.5. Nothing in the minimisers calls it.
TEST(TruncatedNewton, LineSearchTraceGivesTheStateFromTheStartOfTheSearch) {
    tnm::ptc_state s;
    s.ientry = 2;
    s.tol = 0.0625;
    s.reltol = 1.5e-8;
    s.abstol = 2.5e-10;
    // This offset is added to a, b, scxbnd, u and xw when they are printed, so xw = -0.5 appears
    // as 0. The tolerances and xbnd are printed as stored.
    s.xmin = 0.5;
    s.a = -0.25;
    s.b = 0.75;
    s.scxbnd = 1.5;
    s.xbnd = 4.0;
    s.u = 0.125;
    s.fmin = -3.0;
    s.gmin = -0.75;
    s.xw = -0.5;
    s.fw = -2.0;
    s.gw = -1.25;
    s.oldf = -2.0;
    // Selects the closing sentence of the trace about the bracketed minimum.
    s.braktd = true;
    sq3::out::capture cap;
    tnm::lsout(1, s);
    const std::string expected = "\n\n OUTPUT FROM LINEAR SEARCH\n"
                                 "  ENTRY 2   RESULT 1\n"
                                 "  TOLERANCE, RELATIVE AND ABSOLUTE TOLERANCE\n"
                                 "    6.25000000000000E-02    1.50000000000000E-08    2.50000000000000E-10\n"
                                 "  INTERVAL OF UNCERTAINTY\n"
                                 "    2.50000000000000E-01    1.25000000000000E+00\n"
                                 "  STEP BOUND LEFT AND LARGEST STEP\n"
                                 "    2.00000000000000E+00    4.00000000000000E+00\n"
                                 "  NEXT TRIAL POINT\n"
                                 "    6.25000000000000E-01\n"
                                 "  BEST POINT: POSITION, VALUE, SLOPE\n"
                                 "    5.00000000000000E-01   -3.00000000000000E+00   -7.50000000000000E-01\n"
                                 "  SECOND-BEST POINT: POSITION, VALUE, SLOPE\n"
                                 "    0.00000000000000E+00   -2.00000000000000E+00   -1.25000000000000E+00\n"
                                 "  VALUE AT THE START\n"
                                 "   -2.00000000000000E+00\n"
                                 "  THE MINIMUM IS BRACKETED\n";
    // The whole text is compared, so a change in order, column width or number of digits fails
    // here.
    EXPECT_EQ(cap.str(), expected);
}
