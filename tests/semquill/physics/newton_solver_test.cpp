#include "physics/newton_solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "driver/output.hpp"
#include "semquill_stop.hpp"

using namespace semquill;

namespace {

// F_i(x) = x_i^2 - 2; with flip the direction points the wrong way.
struct Square : NewtonFunction {
    bool flip = false;
    int directions = 0;
    void residual(const Array<double>& x, Array<double>& F) override {
        for (int i = 0; i < x.size(); ++i)
            F[i] = x[i] * x[i] - 2;
    }
    void newtonDirection(const Array<double>& x, const Array<double>& F, Array<double>& dx) override {
        ++directions;
        for (int i = 0; i < x.size(); ++i)
            dx[i] = (flip ? -1 : 1) * F[i] / (2 * x[i]);
    }
};

// One unknown whose residual norms are given in order, whatever x is; the direction is 1. A rounding
// floor of at least 0 is reported as the residual's floor.
struct Scripted : NewtonFunction {
    std::vector<double> norms;
    std::size_t next = 0;
    double floor = -1;
    void residual(const Array<double>&, Array<double>& F) override { F[0] = norms.at(next++); }
    void newtonDirection(const Array<double>&, const Array<double>&, Array<double>& dx) override {
        dx[0] = 1;
    }
    bool roundingFloor(const Array<double>&, const Array<double>&, Array<double>& f) override {
        if (floor < 0) return false;
        f[0] = floor;
        return true;
    }
};

struct Captured {
    std::ostringstream text;
    std::streambuf* old;
    Captured() : old(out::stream().rdbuf(text.rdbuf())) {}
    ~Captured() { out::stream().rdbuf(old); }
};

struct SolveResult {
    int status = 0;
    std::vector<double> x;
    std::string out;
};

SolveResult solve(NewtonFunction& f, std::vector<double> start, int maxIterations, int searchSteps,
                  double tolerance, bool l1 = false, bool expand = false, int debug = 0) {
    SolveResult run;
    Array<double> x(1, int(start.size()));
    for (std::size_t i = 0; i < start.size(); ++i)
        x[int(i)] = start[i];
    {
        Captured c;
        NewtonSolver solver(&f);
        solver.solutionVector_.pointsTo(x);
        run.status = solver.solve(maxIterations, searchSteps, tolerance, l1, debug, expand);
        solver.releaseArrays();
        run.out = c.text.str();
    }
    for (int i = 0; i < x.size(); ++i)
        run.x.push_back(x[i]);
    x.undefine();
    return run;
}

} // namespace

TEST(NewtonSolver, ConvergesQuadraticallyAndAlwaysTakesTheFirstStep) {
    Square f;
    SolveResult r = solve(f, {1.0, 3.0}, 20, 20, 1e-12);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(r.x[0], std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(r.x[1], std::sqrt(2.0), 1e-12);
    EXPECT_LT(f.directions, 10);

    Square g;
    r = solve(g, {std::sqrt(2.0) + 1e-9}, 20, 20, 1e-6, true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(g.directions, 1) << "a start below tolerance still takes one step";
    EXPECT_NEAR(r.x[0], std::sqrt(2.0), 1e-15);
}

TEST(NewtonSolver, RisingNormWithoutSearchFailsAndResetsTheIterate) {
    Square f;
    f.flip = true;
    const SolveResult r = solve(f, {1.0}, 20, 0, 1e-12);
    EXPECT_EQ(r.status, -1);
    EXPECT_DOUBLE_EQ(r.x[0], 1.0);
    EXPECT_NE(
        r.out.find("    WARNING. Line search FAILED to decrease residual!\n  Achieved/Desired residual: "),
        std::string::npos)
        << r.out;
}

TEST(NewtonSolver, LineSearchKeepsTheBestTrialOnceItIsNoWorse) {
    struct Case {
        std::vector<double> norms; // start, then the trials, then whatever the next step sees
        int maxIterations, searchSteps;
        bool expand;
        int status;
        double x; // x starts at 0, the direction is 1: x = -(sum of accepted factors)
    };
    const std::vector<Case> cases = {
        // 10, 8 stay worse than 7: halving goes on; 9 rises but 8 > 7, so it is taken; 6 ends below 7.
        {{7, 10, 8, 9, 6}, 1, 3, false, -1, -0.125},
        // 10, then 5 (better than 7), then 6 rises: the search ends with 5 at factor 0.5.
        {{7, 10, 5, 6}, 1, 5, false, -1, -0.5},
        // The full step does not increase the norm: accepted after one evaluation.
        {{7, 7}, 1, 5, false, -1, -1},
        // Expansion doubles while the norm keeps falling: 1, 2, 4, then 4 rises at 8.
        {{7, 6, 5, 4, 4.5}, 1, 5, true, -1, -4},
        // Trials run out still worse than the start: failure, x reset.
        {{7, 10, 9, 8}, 3, 2, false, -1, 0},
        // No step at all: the start decides.
        {{7}, 0, 5, false, -1, 0},
        {{1e-9}, 0, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        Scripted f;
        f.norms = c.norms;
        const SolveResult r = solve(f, {0.0}, c.maxIterations, c.searchSteps, 1e-6, true, c.expand);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_DOUBLE_EQ(r.x[0], c.x) << c.norms.size() << r.out;
        EXPECT_EQ(f.next, c.norms.size()) << "every scripted norm evaluated once";
    }
}

// Every failed search and the iteration limit print the solver's own warning. A start within tolerance
// whose first step cannot decrease the norm is then kept as converged; a stall (failed search or iteration
// limit) above tolerance converges when its norm is at most the rounding floor, and a line after the warning
// says so; it fails above the floor or without one.
TEST(NewtonSolver, StartWithinToleranceAndStallsAtTheRoundingFloor) {
    const std::string search = "    WARNING. Line search FAILED to decrease residual!\n",
                      limit = "  WARNING: Newton-Raphson Iteration did NOT converge!!\n";
    const struct {
        const char* what;
        std::vector<double> norms;
        int maxIterations, searchSteps;
        double floor;
        int status;
        double x;
        const std::string& warning;
        const char* note;
    } cases[] = {
        {"start within tolerance, rising step",
         {1e-9, 2e-9},
         5,
         0,
         -1,
         0,
         0,
         search,
         "start within the tolerance"},
        {"start within tolerance, rising search",
         {1e-9, 2e-9, 3e-9},
         5,
         1,
         -1,
         0,
         0,
         search,
         "start within the tolerance"},
        {"failed step at the floor", {7, 10}, 5, 0, 8, 0, 0, search, "rounding floor of its equations"},
        {"failed step above the floor", {7, 10}, 5, 0, 5, -1, 0, search, nullptr},
        {"failed step, no floor", {7, 10}, 5, 0, -1, -1, 0, search, nullptr},
        {"iteration limit at the floor", {7, 6}, 1, 0, 6.5, 0, -1, limit, "rounding floor of its equations"},
        {"iteration limit above the floor", {7, 6}, 1, 0, 1, -1, -1, limit, nullptr},
    };
    for (const auto& c : cases) {
        Scripted f;
        f.norms = c.norms;
        f.floor = c.floor;
        const SolveResult r = solve(f, {0.0}, c.maxIterations, c.searchSteps, 1e-6, true);
        EXPECT_EQ(r.status, c.status) << c.what << r.out;
        EXPECT_DOUBLE_EQ(r.x[0], c.x) << c.what;
        const std::size_t warned = r.out.find(c.warning + "  Achieved/Desired residual: ");
        EXPECT_NE(warned, std::string::npos) << c.what << r.out;
        for (const char* note : {"start within the tolerance", "rounding floor of its equations"}) {
            const std::size_t at = r.out.find(note);
            const bool expected = c.note && std::string(c.note) == note;
            EXPECT_EQ(at != std::string::npos, expected) << c.what << r.out;
            if (expected) {
                EXPECT_GT(at, warned) << c.what << ": the note follows the warning\n" << r.out;
                EXPECT_NE(r.out.find("the solve has converged", at), std::string::npos) << c.what << r.out;
            }
        }
    }
}

TEST(NewtonSolver, DebugLinesAndTheMissingSolutionStop) {
    Square f;
    SolveResult r = solve(f, {1.0}, 1, 2, 0, false, false, 2);
    EXPECT_NE(r.out.find("  Newton step: 1\t1\n    line search step: \t1 \t0.25\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  WARNING: Newton-Raphson Iteration did NOT converge!!\n"), std::string::npos)
        << r.out;

    NewtonSolver solver(&f);
    const auto stop = test_support::run_stopping([&] { solver.solve(1, 1, 0, false, 0, false); });
    EXPECT_TRUE(stop.stopped);
    EXPECT_NE(stop.out.find("NewtonSolver: solutionVector_ not initalized !!"), std::string::npos);
}
