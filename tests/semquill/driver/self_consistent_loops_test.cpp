// The current-Poisson and outer loops with test doubles for the solvers: what they call in which order,
// the relaxation, the residual lines, the subspace switching and the log file.
#include "driver/self_consistent_loops.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/output.hpp"
#include "physics/global.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using namespace semquill;

namespace {

struct Fake : LoopSteps {
    Array<double> ef, hf, n, p, pef, phf, pn, pp;
    std::vector<std::string> calls;
    double targetLevel = 1.0;           // what the current solve computes for both levels
    std::vector<double> densityChanges; // added to n (and twice to p) by successive density solves
    std::size_t densitySolve = 0;
    std::string folder;

    Fake() {
        for (Array<double>* a : {&ef, &hf, &n, &p, &pef, &phf, &pn, &pp}) {
            a->allocate(1, 4);
            for (int i = 0; i < 4; ++i)
                (*a)[i] = 0;
        }
    }
    ~Fake() noexcept(false) override {
        for (Array<double>* a : {&ef, &hf, &n, &p, &pef, &phf, &pn, &pp})
            a->undefine();
    }
    LoopArrays arrays(const SolverSwitches& s, int nDim = 3) {
        return {s, nDim, true, ef, hf, n, p, pef, phf, pn, pp};
    }
    void solvePoisson(bool quantum, bool) override { calls.push_back(quantum ? "poisson(q)" : "poisson"); }
    void computeDensities(bool quantum, bool) override {
        calls.push_back(quantum ? "densities(q)" : "densities");
        const double change = densitySolve < densityChanges.size() ? densityChanges[densitySolve] : 0;
        ++densitySolve;
        n[0] += change; // the total change over the four entries is the change itself
        p[1] += 2 * change;
    }
    void updateQuantumDensities() override { calls.push_back("quantumDensities"); }
    void solveCurrents() override {
        calls.push_back("currents");
        for (int i = 0; i < 4; ++i)
            ef[i] = hf[i] = targetLevel;
    }
    void writeResumeFiles() override { calls.push_back("resume"); }
    void computeExchangeCorrelation() override { calls.push_back("xc"); }
    void solveQuantum(bool subspace) override {
        calls.push_back(subspace ? "quantum(subspace)" : "quantum(exact)");
    }
    std::string stepFolder() override { return folder; }
};

SolverSwitches currentPoisson(int iterations, double residual) {
    SolverSwitches s;
    s.poisson = s.currentPoisson = true;
    s.currentIterations = iterations;
    s.currentResidualElectrons = s.currentResidualHoles = residual;
    return s;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(CurrentPoissonLoop, NoIterationsPrintsTheHeaderAndSolvesNothing) {
    Fake f;
    const SolverSwitches s = currentPoisson(0, 1e-5);
    auto a = f.arrays(s);
    bool converged = false;
    const auto r =
        test_support::run_stopping([&] { converged = solveCurrentPoisson(f, a, false, false, 1); });
    EXPECT_EQ(r.out,
              "\n*----  SOLVING CURRENT-POISSON EQUATIONS *----\n*----  Termination at:   max_iter = 0    "
              "electron_residual = 1e-05    hole_residual = 1e-05\n");
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(converged);
    EXPECT_EQ(f.ef[0], 0.0);
}

// With alpha 0.5 the levels move half-way to each computed value and the residual is half the raw change.
TEST(CurrentPoissonLoop, RelaxationMovesTheLevelsPartWay) {
    const struct {
        int iterations;
        double residual;
        bool converged;
        double level; // after the loop
    } cases[] = {{5, 0.3, true, 0.75}, {2, 0.01, false, 0.75}, {1, 0.6, true, 0.5}};
    for (const auto& c : cases) {
        Fake f;
        const SolverSwitches s = currentPoisson(c.iterations, c.residual);
        auto a = f.arrays(s);
        bool converged = false;
        const auto r =
            test_support::run_stopping([&] { converged = solveCurrentPoisson(f, a, false, true, 0.5); });
        EXPECT_EQ(converged, c.converged) << c.residual;
        EXPECT_DOUBLE_EQ(f.ef[2], c.level) << c.residual;
        EXPECT_DOUBLE_EQ(f.hf[2], c.level) << c.residual;
        EXPECT_TRUE(has(r.out, "\n*----  CURRENT-POISSON:  its = 1    resElect. = 0.5    resHole = 0.5\n"))
            << r.out;
        EXPECT_EQ(has(r.out, "WARNING: Maximum number of iterations exceeded! CURRENT-POISSON failed to "
                             "converge!!\n"),
                  !c.converged)
            << r.out;
        ASSERT_GE(f.calls.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(f.calls.begin(), f.calls.begin() + 3),
                  (std::vector<std::string>{"poisson", "densities", "currents"}));
    }
}

// Without subspace solves every iteration is exact and exactIts counts 1, 2, 3; without currents the level
// columns stay 0. With subspace solves the switch to an exact solve comes when the density change falls to
// residual_factor times the residual, and convergence is only declared after it.
TEST(OuterLoop, SubspaceSwitchingAndTheLog) {
    const auto dir = test_support::fresh_dir("outer_loop");
    const struct {
        bool subspace;
        std::vector<double> changes;
        std::vector<std::string> log;
        std::vector<std::string> quantum;
        bool converged;
    } cases[] = {
        {false,
         {10, 5, 2},
         {"1 1 1.000000e+01 2.000000e+01 0.000000e+00 0.000000e+00",
          "2 2 5.000000e+00 1.000000e+01 0.000000e+00 0.000000e+00",
          "3 3 2.000000e+00 4.000000e+00 0.000000e+00 0.000000e+00"},
         {"quantum(exact)", "quantum(exact)", "quantum(exact)"},
         false},
        {true,
         {50, 2, 0.25},
         {"1 1 5.000000e+01 1.000000e+02 0.000000e+00 0.000000e+00",
          "2 1 2.000000e+00 4.000000e+00 0.000000e+00 0.000000e+00",
          "3 2 2.500000e-01 5.000000e-01 0.000000e+00 0.000000e+00"},
         {"quantum(subspace)", "quantum(subspace)", "quantum(exact)"},
         true},
    };
    for (const auto& c : cases) {
        Fake f;
        f.folder = dir.string() + "/";
        // Each density solve changes n by the change and p by twice the change.
        for (double change : c.changes)
            f.densityChanges.push_back(change);
        SolverSwitches s;
        s.poisson = s.quantum = s.outerIteration = true;
        s.outerIterations = 3;
        s.outerResidual = 2;
        s.outerResidualFactor = 10;
        s.outerSubspace = c.subspace;
        s.outerOutputLog = true;
        auto a = f.arrays(s);
        bool converged = false;
        const auto r = test_support::run_stopping([&] { converged = outerIteration(f, a, 1); });
        ASSERT_FALSE(r.stopped) << r.text;
        EXPECT_EQ(converged, c.converged);
        auto lines = test_support::lines_of(test_support::read_file(dir / "outer_iteration.dat"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "its exactIts resElectDen. resHoleDen. resElectFermi resHoleFermi");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.log);
        std::vector<std::string> quantum;
        for (const std::string& call : f.calls)
            if (call.rfind("quantum(", 0) == 0) quantum.push_back(call);
        EXPECT_EQ(quantum, c.quantum);
        EXPECT_TRUE(has(r.out, "\n******  SOLVING QUANTUM-POISSON EQUATIONS ******\n****  Termination at:   "
                               "max_iter = 3    residual = 2\n"))
            << r.out;
        EXPECT_EQ(has(r.out, "OUTER-ITERATION failed to converge!!"), !c.converged) << r.out;
    }
}

// With currents every iteration first solves the currents with relaxed levels and the Fermi columns carry
// their residuals; no iterations leave only the headers. A log that cannot be created stops naming it.
TEST(OuterLoop, CurrentsNoIterationsAndAnUnwritableLog) {
    const auto dir = test_support::fresh_dir("outer_loop_currents");
    Fake f;
    f.folder = dir.string() + "/";
    f.densityChanges = {1, 1};
    SolverSwitches s = currentPoisson(10, 0.3);
    s.quantum = s.outerIteration = s.outerOutputLog = true;
    s.outerSubspace = false;
    s.outerIterations = 2;
    s.outerResidual = 5;
    auto a = f.arrays(s, 1);
    bool converged = false;
    const auto precision = out::stream().precision(14); // as the program sets it
    const auto r = test_support::run_stopping([&] { converged = outerIteration(f, a, 0.5); });
    out::stream().precision(precision);
    ASSERT_FALSE(r.stopped) << r.text;
    EXPECT_EQ(std::vector<std::string>(f.calls.begin(), f.calls.begin() + 7),
              (std::vector<std::string>{"currents", "poisson(q)", "resume", "xc", "quantum(exact)",
                                        "densities(q)", "quantumDensities"}));
    EXPECT_TRUE(converged); // the second iteration moves the levels by 0.25
    EXPECT_TRUE(has(r.out, "\n******  SOLVING QUANTUM-CURRENT-POISSON EQUATIONS ******\n")) << r.out;
    // 1D: density residuals per cm^2; the first line carries the level change 0.5 of alpha 0.5.
    const auto lines = test_support::lines_of(test_support::read_file(dir / "outer_iteration.dat"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "1 1 1.000000e+14 2.000000e+14 5.000000e-01 5.000000e-01");
    EXPECT_EQ(lines[2], "2 2 1.000000e+14 2.000000e+14 2.500000e-01 2.500000e-01");
    EXPECT_TRUE(has(r.out, "   resElectFermi = 5.00000000000000e-01   resHoleFermi = 5.00000000000000e-01\n"))
        << r.out;

    Fake none;
    none.folder = dir.string() + "/none/";
    std::filesystem::create_directories(none.folder);
    s.outerIterations = 0;
    auto b = none.arrays(s);
    const auto empty = test_support::run_stopping([&] { outerIteration(none, b, 1); });
    EXPECT_TRUE(none.calls.empty());
    EXPECT_EQ(test_support::lines_of(test_support::read_file(none.folder + "outer_iteration.dat")),
              (std::vector<std::string>{"its exactIts resElectDen. resHoleDen. resElectFermi resHoleFermi"}));

    Fake lost;
    lost.folder = dir.string() + "/missing/";
    s.outerIterations = 1;
    auto c = lost.arrays(s);
    const auto stop = test_support::run_stopping([&] { outerIteration(lost, c, 1); });
    EXPECT_TRUE(stop.stopped);
    EXPECT_EQ(stop.text, "\nERROR: Could not open file '" + lost.folder + "outer_iteration.dat'!\n");
    EXPECT_TRUE(lost.calls.empty());
}
