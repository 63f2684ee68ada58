#include "numerical_library/newton/mod_newton.hpp"
#include "numerical_library/newton/mod_newton2.hpp"
#include "numerical_library/newton/mod_newton3.hpp"
#include "numerical_library/newton/mod_newton_cbr.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

using namespace sq3;
using newton_common::status;
using ends = mod_newton::floor_end;

namespace {

// F(x) = (x0^2 + x1^2 - 4, x0 x1 - 1): a small nonlinear system with the root
// near (1.9319, 0.5176). Counts the residual evaluations.
struct circle_hyperbola {
    int calls = 0;
    void residual(std::span<const double> x, std::span<double> f) {
        ++calls;
        f[0] = x[0] * x[0] + x[1] * x[1] - 4.0;
        f[1] = x[0] * x[1] - 1.0;
    }
    // J d = -F by Cramer's rule, J = [[2x0, 2x1], [x1, x0]].
    static void correction(std::span<double> d, std::span<const double> x, std::span<const double> f) {
        const double a = 2 * x[0], b = 2 * x[1], c = x[1], e = x[0];
        const double det = a * e - b * c;
        d[0] = (-f[0] * e + b * f[1]) / det;
        d[1] = (-a * f[1] + c * f[0]) / det;
    }
    static void gradient(std::span<const double> x, std::span<const double> f, std::span<double> g) {
        g[0] = 2 * x[0] * f[0] + x[1] * f[1];
        g[1] = 2 * x[1] * f[0] + x[0] * f[1];
    }
    newton_common::residual funcV() {
        return [this](std::span<const double> x, std::span<double> f) { residual(x, f); };
    }
};

const double root0 = std::sqrt(2.0 + std::sqrt(3.0)), root1 = 1.0 / root0;

status run_newton1(std::vector<double>& x, int& iter, bool& check, circle_hyperbola& p) {
    return mod_newton::newton(x, check, iter, 1e-12, 1e-14, 100.0, 1.0e-4, p.funcV(),
                              circle_hyperbola::correction, circle_hyperbola::gradient,
                              system_specific_module::debuglevel > 0, {}, ends::stall);
}

TEST(Newton1, InitialGuessIsRoot) {
    circle_hyperbola p;
    std::vector<double> x{root0, root1};
    int iter = 20;
    bool check = true;
    out::capture cap;
    EXPECT_EQ(run_newton1(x, iter, check, p), status::initial_root);
    EXPECT_EQ(iter, 0);
    EXPECT_FALSE(check);
    EXPECT_EQ(p.calls, 1);
    const std::string s = cap.str();
    EXPECT_NE(s.find(" tolf            = "), std::string::npos);
    EXPECT_NE(s.find(" MAXVAL(ABS(fV)) = "), std::string::npos);
    EXPECT_NE(s.find(" Message newton: Initial guess is root.\n"), std::string::npos);
    EXPECT_EQ(s.find("Newton-1 iteration"), std::string::npos);
}

TEST(Newton1, SolvesAndPrintsItsIterations) {
    circle_hyperbola p;
    std::vector<double> x{3.0, 1.5};
    int iter = 20;
    bool check = true;
    out::capture cap;
    EXPECT_EQ(run_newton1(x, iter, check, p), status::converged);
    EXPECT_GT(iter, 1);
    EXPECT_FALSE(check);
    EXPECT_NEAR(x[0], root0, 1e-12);
    EXPECT_NEAR(x[1], root1, 1e-12);
    const std::string s = cap.str();
    EXPECT_NE(s.find(" Newton-1 iteration            1  of           20\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" Residual = "), std::string::npos);
    EXPECT_EQ(s.find(" fmin     = "), std::string::npos); // only with debug output
    EXPECT_NE(s.find(" Message newton: residual < specified residual.\n"), std::string::npos);
}

TEST(Newton1, IterationLimitIsReportedByStatus) {
    circle_hyperbola p;
    std::vector<double> x{3.0, 1.5};
    int iter = 1;
    bool check = true;
    out::capture cap;
    const status st = run_newton1(x, iter, check, p);
    EXPECT_EQ(st, status::not_converged);
    EXPECT_FALSE(newton_common::converged(st));
    EXPECT_EQ(iter, 1);
    EXPECT_FALSE(check);
    EXPECT_NE(cap.str().find(" Error newton: maxits (max. no. of iterations) exceeded in NEWTON.\n"),
              std::string::npos);
}

// F(x) = a (x - c) + r_k, rows of terms near 4e9 whose last digits never
// settle: r_k alternates in sign from one evaluation to the next, so no
// Newton step brings |F| below 2 |r|. With a rounding floor above that noise
// the solve ends converged at its second step, the first where |F| stops
// falling; below it (a state that is not converged) or without floors it
// runs to its limit or stalls, never reported converged. With the floor
// ending only a stalled line search, the solve goes on past that step and
// ends where its search stalls at the floor.
TEST(Newton1, ResidualAtItsRoundingFloorConvergesButNotAboveIt) {
    struct row {
        double noise, floor;
        bool with_floors, converged;
        ends end = ends::stall_or_stagnation;
    };
    for (const row r :
         {row{2e-6, 1e-5, true, true}, row{1e-4, 1e-5, true, false}, row{2e-6, 1e-5, false, false},
          row{2e-6, 1e-7, true, false}, row{2e-6, 1e-5, true, true, ends::stall}}) {
        const double a = 4e9, c = 1.0 / 3.0;
        int calls = 0;
        std::vector<double> floorv(2, r.floor);
        std::vector<double> x{0.0, 0.0};
        int iter = 8;
        bool check = true;
        out::capture cap;
        const status st = mod_newton::newton(
            x, check, iter, 1e-6, 1e-8, 100.0, 1e-4,
            [&](std::span<const double> v, std::span<double> f) {
                const double noise = (++calls % 2 == 0 ? 1.0 : -1.0) * r.noise;
                for (std::size_t i = 0; i < 2; ++i)
                    f[i] = a * (v[i] - c) + noise;
            },
            [&](std::span<double> d, std::span<const double>, std::span<const double> f) {
                for (std::size_t i = 0; i < 2; ++i)
                    d[i] = -f[i] / a;
            },
            [&](std::span<const double>, std::span<const double> f, std::span<double> g) {
                for (std::size_t i = 0; i < 2; ++i)
                    g[i] = a * f[i];
            },
            false, r.with_floors ? std::span<const double>(floorv) : std::span<const double>(), r.end);
        const std::string printed = cap.str();
        EXPECT_EQ(newton_common::converged(st), r.converged) << r.noise << " " << r.floor << " " << printed;
        const bool floor_message =
            printed.find(" Message newton: residual at the rounding floor of its equations.\n") !=
            std::string::npos;
        const bool stall_message =
            printed.find(
                "residual at the rounding floor of its equations (the line search stalled there).") !=
            std::string::npos;
        EXPECT_EQ(floor_message, r.converged && r.end == ends::stall_or_stagnation) << printed;
        if (r.end == ends::stall) {
            EXPECT_TRUE(stall_message) << printed;
            EXPECT_GT(iter, 2);
            continue;
        }
        if (r.converged) {
            EXPECT_EQ(st, status::converged_at_floor);
            EXPECT_EQ(iter, 2);
            EXPECT_FALSE(check);
            EXPECT_NEAR(x[0], c, 1e-14);
        }
    }
}

// A start whose residual lies at its rounding floor, where every step comes
// out worse by noise of 1e-3: the line search stalls on its minimum step and
// ends back at the start, with the solver's own warning of a spurious
// convergence. Within the floor that start has converged (a line after the
// warning says so and keeps it); above the floor, or without floors, the
// stall stays the spurious convergence it was.
TEST(Newton1, StalledLineSearchAtItsRoundingFloorConvergesButNotAboveIt) {
    // noise: how much worse every trial comes out; tolmin: the gradient
    // test's bound; check: the solver's flag on return. The gradient test
    // takes f at the last trial (100 where the noise is 10), whether or not
    // the floors were then evaluated at the start (f 1e-10 there): 1e-5 /
    // 100 < 1e-6 is a local minimum.
    struct row {
        double floor;
        bool with_floors, converged;
        double noise = 1e-3, tolmin = 1e-8;
        bool check = false;
    };
    for (const row r : {row{1e-4, true, true}, row{1e-6, true, false}, row{1e-4, false, false},
                        row{1e-6, true, false, 10.0, 1e-6, true}}) {
        const double c = 1.0 / 3.0, start = c + 1e-5;
        std::vector<double> floorv(2, r.floor);
        std::vector<double> x{start, start};
        int iter = 5;
        bool check = false;
        out::capture cap;
        const status st = mod_newton::newton(
            x, check, iter, 1e-6, r.tolmin, 100.0, 1e-4,
            [&](std::span<const double> v, std::span<double> f) {
                const bool at_start = v[0] == start && v[1] == start;
                for (std::size_t i = 0; i < 2; ++i)
                    f[i] = v[i] - c + (at_start ? 0.0 : r.noise);
            },
            [&](std::span<double> d, std::span<const double>, std::span<const double> f) {
                for (std::size_t i = 0; i < 2; ++i)
                    d[i] = -f[i];
            },
            [&](std::span<const double>, std::span<const double> f, std::span<double> g) {
                for (std::size_t i = 0; i < 2; ++i)
                    g[i] = f[i];
            },
            false, r.with_floors ? std::span<const double>(floorv) : std::span<const double>(), ends::stall);
        const std::string printed = cap.str();
        EXPECT_EQ(newton_common::converged(st), r.converged) << r.floor << " " << printed;
        const std::size_t warned =
            printed.find("Warning newton: Spurious convergence (gradient of funcV zero).");
        EXPECT_NE(warned, std::string::npos) << printed;
        EXPECT_EQ(printed.find("residual at the rounding floor of its equations", warned) !=
                      std::string::npos,
                  r.converged)
            << printed;
        EXPECT_EQ(x[0], start) << "the search ends back at the start";
        if (r.converged) {
            EXPECT_FALSE(check);
            EXPECT_EQ(iter, 1);
        } else {
            EXPECT_EQ(st, status::line_search_stalled);
            EXPECT_EQ(check, r.check) << r.noise;
        }
    }
}

TEST(Newton1, ZeroCorrectionEndsInTheSpuriousConvergenceWarning) {
    circle_hyperbola p;
    std::vector<double> x{3.0, 1.5};
    int iter = 5;
    bool check = false;
    out::capture cap;
    const status st = mod_newton::newton(
        x, check, iter, 1e-12, 1e-14, 100.0, 1e-4, p.funcV(),
        [](std::span<double> d, std::span<const double>, std::span<const double>) { d[0] = d[1] = 0.0; },
        circle_hyperbola::gradient, true, {}, ends::stall);
    EXPECT_EQ(st, status::line_search_stalled);
    EXPECT_EQ(iter, 1);
    EXPECT_FALSE(check); // the gradient is far from zero
    EXPECT_EQ(x[0], 3.0);
    EXPECT_NE(cap.str().find(" fmin     = "), std::string::npos);
    EXPECT_NE(cap.str().find("Warning newton: Spurious convergence (gradient of funcV zero)."),
              std::string::npos);
}

// A trial point whose merit is that of the start, to every digit, is no
// decrease, however small the decrease the test of sufficient decrease asks
// for: where alf lambda slope lies below the last place of fold, the sum
// fold + alf lambda slope is fold itself. F_0 = K + e x_1 with K = 1e8 and
// e = 1e-9, below half a unit in the last place of K, stays K whatever x_1
// does, while the slope g.p = K e p_1 asks for a decrease along a
// correction that moves x_1 alone: the line search backtracks to its
// minimum step and the solve ends on its spurious-convergence warning in
// its first iteration, x as it started. Taken for a decrease, every full
// step moved x_1 by 1 and repeated the residual to the iteration limit.
TEST(Newton1, TrialThatLeavesTheMeritUnchangedIsNoDecrease) {
    const double k = 1e8, e = 1e-9;
    ASSERT_EQ(k + e, k);
    int calls = 0;
    std::vector<double> x{1.0, 0.0};
    int iter = 8;
    bool check = true;
    out::capture cap;
    const status st = mod_newton::newton(
        x, check, iter, 1e-6, 1e-8, 100.0, 1e-4,
        [&](std::span<const double> v, std::span<double> f) {
            ++calls;
            f[0] = k + e * v[1];
            f[1] = v[0] - 1.0;
        },
        [](std::span<double> d, std::span<const double>, std::span<const double>) {
            d[0] = 0.0;
            d[1] = -1.0;
        },
        [&](std::span<const double>, std::span<const double> f, std::span<double> g) {
            g[0] = f[1];
            g[1] = e * f[0];
        },
        false, {}, ends::stall);
    const std::string printed = cap.str();
    EXPECT_EQ(st, status::line_search_stalled) << printed;
    EXPECT_EQ(iter, 1);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_GT(calls, 2) << "the line search backtracks";
    EXPECT_NE(printed.find("Warning newton: Spurious convergence (gradient of funcV zero)."),
              std::string::npos);
    EXPECT_EQ(printed.find("maxits"), std::string::npos);
}

TEST(Newton1And3, DebugOutputFollowsTheRunsDebugLevel) {
    system_specific_module::debuglevel = 1;
    std::string s1, s3;
    {
        circle_hyperbola p;
        std::vector<double> x{3.0, 1.5};
        int iter = 20;
        bool check = false;
        out::capture cap;
        run_newton1(x, iter, check, p);
        s1 = cap.str();
    }
    {
        circle_hyperbola p;
        std::vector<double> x{3.0, 1.5};
        int iter = 20;
        bool check = false;
        out::capture cap;
        mod_newton3::newton3(x, check, iter, 20, 1e-13, p.funcV(), circle_hyperbola::correction);
        s3 = cap.str();
    }
    system_specific_module::reset();
    EXPECT_NE(s1.find(" fmin     = "), std::string::npos) << s1;
    EXPECT_NE(s3.find("   line search step: "), std::string::npos) << s3;
}

// A residual with a NaN component is never a root: neither solver may report it as converged.
TEST(Newton1And3, NaNResidualIsNeverConverged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto funcV = [nan](std::span<const double> x, std::span<double> f) {
        f[0] = x[0] - 1.0;
        f[1] = nan;
    };
    auto corr = [](std::span<double> d, std::span<const double> x, std::span<const double>) {
        d[0] = 1.0 - x[0];
        d[1] = 0.0;
    };
    {
        std::vector<double> x{1.0, 0.0};
        int iter = 3;
        bool check = false;
        out::capture cap;
        const status st = mod_newton::newton(
            x, check, iter, 1e-12, 1e-14, 100.0, 1e-4, funcV, corr,
            [](std::span<const double>, std::span<const double>, std::span<double> g) { g[0] = g[1] = 0.0; },
            false, {}, ends::stall);
        EXPECT_FALSE(newton_common::converged(st));
        EXPECT_EQ(cap.str().find("Initial guess is root."), std::string::npos) << cap.str();
    }
    {
        std::vector<double> x{0.0, 0.0};
        int iter = 3;
        bool check = false;
        out::capture cap;
        const status st = mod_newton3::newton3(x, check, iter, 2, 1e-12, funcV, corr);
        EXPECT_EQ(st, status::not_converged);
        EXPECT_TRUE(check);
        EXPECT_NE(cap.str().find(" Warning newton3: Newton-Raphson did NOT converge!\n"), std::string::npos);
    }
}

TEST(Newton1, IterationLimitBelowOneStops) {
    circle_hyperbola p;
    std::vector<double> x{3.0, 1.5};
    int iter = 0;
    bool check = false;
    out::capture cap;
    EXPECT_THROW(run_newton1(x, iter, check, p), stop_exception);
    EXPECT_EQ(cap.str(), " Error newton: iter must be > 0.\n");
}

TEST(Newton2, EvaluatesEveryTrialAndTheChosenPoint) {
    struct row {
        int maxls;
        int calls_per_iteration;
    };
    for (const row r : {row{20, 21}, row{3, 4}, row{0, 1}}) {
        circle_hyperbola p;
        std::vector<double> x{3.0, 1.5};
        int iter = 2;
        bool check = true;
        out::capture cap;
        const status st = mod_newton2::newton2(x, check, iter, r.maxls, 100.0, 1e-30, p.funcV(),
                                               circle_hyperbola::correction);
        EXPECT_EQ(st, status::not_converged) << r.maxls;
        EXPECT_EQ(iter, 2);
        EXPECT_FALSE(check);
        EXPECT_EQ(p.calls, 1 + 2 * r.calls_per_iteration) << r.maxls;
        EXPECT_NE(cap.str().find(" Error newton2: maxits (max. no. of iterations) exceeded in NEWTON.\n"),
                  std::string::npos);
    }
}

TEST(Newton2, ConvergesOnTheSumOfSquares) {
    circle_hyperbola p;
    std::vector<double> x{3.0, 1.5};
    int iter = 30;
    bool check = true;
    out::capture cap;
    EXPECT_EQ(mod_newton2::newton2(x, check, iter, 20, 100.0, 1e-20, p.funcV(), circle_hyperbola::correction),
              status::converged);
    EXPECT_LT(iter, 30);
    EXPECT_NEAR(x[0], root0, 1e-9);
    EXPECT_NE(cap.str().find(" linesearch2: newton-max-linesearch-steps =           20\n"),
              std::string::npos);
    EXPECT_NE(cap.str().find(" Message newton: residual < specified residual\n"), std::string::npos);
}

// Scalar F(x) = x - 1 with a correction scaled by a factor, to steer the line search.
struct scaled_linear {
    double factor;
    int calls = 0;
    newton_common::residual funcV() {
        return [this](std::span<const double> x, std::span<double> f) {
            ++calls;
            f[0] = x[0] - 1.0;
        };
    }
    newton_common::correction corr() const {
        return [f = factor](std::span<double> d, std::span<const double>, std::span<const double> fv) {
            d[0] = -f * fv[0];
        };
    }
};

TEST(Newton3, LineSearchExpandsOrContracts) {
    {
        // a far too short correction: every doubling is better, all 21 trials are taken
        scaled_linear p{1e-7};
        std::vector<double> x{0.0};
        bool check = false;
        int iter = 1;
        out::capture cap;
        EXPECT_EQ(mod_newton3::newton3(x, check, iter, 20, 1e-12, p.funcV(), p.corr()),
                  status::not_converged);
        EXPECT_DOUBLE_EQ(x[0], std::ldexp(1.0, 20) * 1e-7);
        EXPECT_EQ(p.calls, 1 + 21);
        EXPECT_EQ(iter, 2);
        EXPECT_TRUE(check);
        EXPECT_NE(cap.str().find(" Warning newton3: Newton-Raphson did NOT converge!\n"), std::string::npos);
    }
    {
        // a correction three times too long: 1 worse, 1/2 and 1/4 better, 1/8 worse
        scaled_linear p{3.0};
        std::vector<double> x{0.0};
        bool check = false;
        int iter = 1;
        out::capture cap;
        mod_newton3::newton3(x, check, iter, 20, 1e-12, p.funcV(), p.corr(), true);
        EXPECT_DOUBLE_EQ(x[0], 0.75);
        EXPECT_EQ(p.calls, 1 + 4);
        EXPECT_NE(cap.str().find("   line search step:   0.125000 current norm2 = "), std::string::npos)
            << cap.str();
    }
}

TEST(Newton3, ConvergesAndHandlesItsLimits) {
    {
        circle_hyperbola p;
        std::vector<double> x{3.0, 1.5};
        bool check = true;
        int iter = 30;
        out::capture cap;
        EXPECT_EQ(mod_newton3::newton3(x, check, iter, 20, 1e-13, p.funcV(), circle_hyperbola::correction),
                  status::converged);
        EXPECT_FALSE(check);
        EXPECT_LT(iter, 30);
        EXPECT_NEAR(x[1], root1, 1e-12);
        EXPECT_NE(cap.str().find(" Newton-3 iteration           1            norm2 = "), std::string::npos);
    }
    {
        // no iteration at all: iter comes back 1, check tells whether the start was good enough
        circle_hyperbola p;
        std::vector<double> x{3.0, 1.5};
        bool check = false;
        int iter = 0;
        out::capture cap;
        EXPECT_EQ(mod_newton3::newton3(x, check, iter, 20, 1e-13, p.funcV(), circle_hyperbola::correction),
                  status::not_converged);
        EXPECT_EQ(iter, 1);
        EXPECT_TRUE(check);
        EXPECT_EQ(p.calls, 1);
    }
    {
        circle_hyperbola p;
        std::vector<double> x{3.0, 1.5};
        bool check = false;
        int iter = 5;
        out::capture cap;
        EXPECT_THROW(mod_newton3::newton3(x, check, iter, -1, 1e-13, p.funcV(), circle_hyperbola::correction),
                     stop_exception);
        EXPECT_NE(cap.str().find("Error newton3: newton-max-linesearch-steps must not be negative:"),
                  std::string::npos);
        EXPECT_EQ(p.calls, 0);
    }
}

// The CBR form of the same system: the unknowns are start point xv0 plus deviation.
struct cbr_problem {
    circle_hyperbola p;
    mod_newton_cbr::residual_flagged funcV() {
        return [this](std::span<const double> x, std::span<double> f, int) { p.residual(x, f); };
    }
    newton_common::correction corr(std::vector<double>& xv0) {
        return [&xv0](std::span<double> d, std::span<const double> dev, std::span<const double>) {
            const double x[2] = {xv0[0] + dev[0], xv0[1] + dev[1]};
            double f[2];
            circle_hyperbola q;
            q.residual(x, f);
            circle_hyperbola::correction(d, x, f);
        };
    }
    mod_newton_cbr::trial_residual trial() {
        return [this](std::span<const double> dev, std::span<const double> d, std::span<const double> xv0,
                      std::span<double> f) {
            const double x[2] = {xv0[0] + dev[0] + d[0], xv0[1] + dev[1] + d[1]};
            p.residual(x, f);
        };
    }
};

TEST(NewtonCbr, InitialTestSolveAndLimit) {
    {
        cbr_problem c;
        std::vector<double> x{root0, root1}, xv0 = x;
        bool check = false, init = false;
        int iter = 20;
        out::capture cap;
        EXPECT_EQ(mod_newton_cbr::newton2_cbr(x, check, iter, 20, 0.0, 1e-20, c.funcV(), c.corr(xv0),
                                              c.trial(), init, 0),
                  status::initial_root);
        EXPECT_TRUE(init);
        EXPECT_EQ(iter, 20);
        EXPECT_EQ(c.p.calls, 1);
        EXPECT_NE(cap.str().find(" Absolute error "), std::string::npos);
    }
    {
        cbr_problem c;
        std::vector<double> x{3.0, 1.5}, xv0 = x;
        bool check = false, init = true;
        int iter = 20;
        out::capture cap;
        EXPECT_EQ(mod_newton_cbr::newton2_cbr(x, check, iter, 20, 0.0, 1e-20, c.funcV(), c.corr(xv0),
                                              c.trial(), init, 0),
                  status::converged);
        EXPECT_FALSE(init);
        EXPECT_TRUE(check);
        EXPECT_LT(iter, 20);
        EXPECT_NEAR(x[0], root0, 1e-3);
        EXPECT_NE(cap.str().find(" Message newton: residual < specified residual\n"), std::string::npos);
        EXPECT_NE(cap.str().find(" alamin"), std::string::npos);
    }
    {
        cbr_problem c;
        std::vector<double> x{3.0, 1.5}, xv0 = x;
        bool check = false, init = false;
        int iter = 1;
        out::capture cap;
        EXPECT_EQ(mod_newton_cbr::newton2_cbr(x, check, iter, 20, 0.0, 1e-20, c.funcV(), c.corr(xv0),
                                              c.trial(), init, 0),
                  status::not_converged);
        EXPECT_EQ(iter, 1);
        EXPECT_NE(x[0], 3.0); // start point plus the deviation of the only iteration
        EXPECT_NE(cap.str().find(" Error newton2: maxits (max. no. of iterations) exceeded in NEWTON.\n"),
                  std::string::npos);
    }
}

TEST(NewtonCbr, TooManyLineSearchStepsAreRejected) {
    cbr_problem c;
    std::vector<double> x{3.0, 1.5}, xv0 = x;
    bool check = false, init = false;
    int iter = 20;
    out::capture cap;
    EXPECT_THROW(mod_newton_cbr::newton2_cbr(x, check, iter, 101, 0.0, 1e-20, c.funcV(), c.corr(xv0),
                                             c.trial(), init, 0),
                 stop_exception);
    EXPECT_NE(cap.str().find("Error newton2_cbr: newton-max-linesearch-steps must not exceed"),
              std::string::npos);
    EXPECT_EQ(c.p.calls, 0);
}

} // namespace
