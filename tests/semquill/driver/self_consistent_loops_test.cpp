// The current-Poisson and outer loops with test doubles for the solvers: what they call in which order,
// the relaxation, the residual lines, the subspace switching and the log file.
#include "driver/self_consistent_loops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <limits>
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
    double targetLevel = 1.0;         // what the current solve computes for both levels
    std::vector<double> targetLevels; // per current solve instead, when given (the last for the rest)
    std::vector<double> holeTargets;  // per current solve for the holes alone, when given
    std::size_t targetSolve = 0, holeSolve = 0;
    // The change of every level that the rounding of the continuity equations makes; negative: not known.
    double levelFloor = -1;
    std::vector<double> densityChanges; // added to n (and twice to p) by successive density solves
    std::size_t densitySolve = 0;
    std::string folder;
    // What the solves report, per call (the last entry stands for the calls after it; none: converged).
    std::vector<bool> poissonConverged;
    std::vector<ContinuityStatus> continuity;
    // The contact currents of successive iterations (the last entry for the iterations after it).
    std::vector<ContactCurrents> currents;
    std::size_t poissonSolve = 0, currentSolve = 0, currentsAsked = 0;
    // How far the linear solves leave the contact currents, and the allowance the loop asked with.
    LinearSolveDistance linear;
    double linearAllowance = -1;
    // The currents that the step writes, per call (none: those of the last contactCurrents), and the
    // number of calls.
    std::vector<ContactCurrents> written;
    std::size_t writtenAsked = 0;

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
    template <class T> static T nth(const std::vector<T>& v, std::size_t& call, T otherwise) {
        const std::size_t k = call++;
        return v.empty() ? otherwise : v[std::min(k, v.size() - 1)];
    }
    bool solvePoisson(bool quantum, bool) override {
        calls.push_back(quantum ? "poisson(q)" : "poisson");
        return nth(poissonConverged, poissonSolve, true);
    }
    void computeDensities(bool quantum, bool) override {
        calls.push_back(quantum ? "densities(q)" : "densities");
        const double change = densitySolve < densityChanges.size() ? densityChanges[densitySolve] : 0;
        ++densitySolve;
        n[0] += change; // the total change over the four entries is the change itself
        p[1] += 2 * change;
    }
    void updateQuantumDensities() override { calls.push_back("quantumDensities"); }
    ContinuityStatus solveCurrents() override {
        calls.push_back("currents");
        const double target = nth(targetLevels, targetSolve, targetLevel);
        const double hole = nth(holeTargets, holeSolve, target);
        for (int i = 0; i < 4; ++i) {
            ef[i] = target;
            hf[i] = hole;
        }
        return nth(continuity, currentSolve, ContinuityStatus{});
    }
    ContactCurrents contactCurrents() override { return nth(currents, currentsAsked, ContactCurrents{}); }
    LinearSolveDistance linearSolveDistance(double within) override {
        linearAllowance = within;
        return linear;
    }
    ContactCurrents writtenCurrents(bool, bool) override {
        if (!written.empty()) return nth(written, writtenAsked, ContactCurrents{});
        ++writtenAsked;
        if (currents.empty() || currentsAsked == 0) return ContactCurrents{};
        return currents[std::min(currentsAsked - 1, currents.size() - 1)];
    }
    void writeResumeFiles() override { calls.push_back("resume"); }
    void computeExchangeCorrelation() override { calls.push_back("xc"); }
    void solveQuantum(bool subspace) override {
        calls.push_back(subspace ? "quantum(subspace)" : "quantum(exact)");
    }
    std::string stepFolder() override { return folder; }
    bool levelChangesAtRoundingFloor(int, const Array<double>& previous, const Array<double>& now,
                                     double tolerance) override {
        if (levelFloor < 0) return false;
        for (int i = 0; i < now.size(); ++i)
            if (!(std::abs(now[i] - previous[i]) <= std::max(tolerance, levelFloor))) return false;
        return true;
    }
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

// The current-Poisson loop on f at switches s and relaxation alpha: its result and what it printed.
struct LoopRun {
    LoopResult result;
    test_support::stop_result printed;
};
LoopRun runLoop(Fake& f, const SolverSwitches& s, double alpha) {
    auto a = f.arrays(s);
    LoopRun run;
    run.printed =
        test_support::run_stopping([&] { run.result = solveCurrentPoisson(f, a, false, false, alpha); });
    return run;
}

} // namespace

// Nothing solved is nothing converged: the step is named in the closing report.
TEST(CurrentPoissonLoop, NoIterationsPrintsTheHeaderAndSolvesNothing) {
    Fake f;
    const SolverSwitches s = currentPoisson(0, 1e-5);
    auto a = f.arrays(s);
    bool converged = true;
    const auto r =
        test_support::run_stopping([&] { converged = solveCurrentPoisson(f, a, false, false, 1).converged; });
    EXPECT_EQ(r.out,
              "\n*----  SOLVING CURRENT-POISSON EQUATIONS *----\n*----  Termination at:   max_iter = 0    "
              "electron_residual = 1e-05    hole_residual = 1e-05\n");
    EXPECT_TRUE(f.calls.empty());
    EXPECT_FALSE(converged);
    EXPECT_EQ(f.ef[0], 0.0);
}

// With alpha 0.5 the levels move half-way to each computed value and the residual is half the raw change.
TEST(CurrentPoissonLoop, RelaxationMovesTheLevelsPartWay) {
    const struct {
        int iterations;
        double residual;
        bool converged;
        double level; // after the loop
    } cases[] = {{5, 0.3, true, 0.75},
                 {2, 0.01, false, 0.75},
                 // The first iteration has no previous contact currents to compare with.
                 {1, 0.6, false, 0.5},
                 {2, 0.6, true, 0.75}};
    for (const auto& c : cases) {
        Fake f;
        const SolverSwitches s = currentPoisson(c.iterations, c.residual);
        auto a = f.arrays(s);
        bool converged = false;
        const auto r = test_support::run_stopping(
            [&] { converged = solveCurrentPoisson(f, a, false, true, 0.5).converged; });
        EXPECT_EQ(converged, c.converged) << c.iterations << " " << c.residual;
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

// The loop converges only in an iteration whose solves all converged and whose contact currents settled;
// otherwise it runs to its limit and names the solves that failed in its last iteration (none when only the
// loop's own test was not met). The level residual 1 is met in every iteration here.
TEST(CurrentPoissonLoop, FailedSolvesAndUnsettledCurrentsKeepItIterating) {
    const auto currents = [](double electrons, double holes, double resolution = 0) {
        return ContactCurrents{
            {{electrons, -electrons}, resolution}, {{holes, -holes}, resolution}, {}, false};
    };
    const ContinuityStatus ok, electronsFailed{false, true}, holesFailed{true, false};
    const struct {
        const char* what;
        std::vector<bool> poisson;
        std::vector<ContinuityStatus> continuity;
        std::vector<ContactCurrents> currents;
        int iterations; // run when it converges
        std::vector<StepSolve> failed;
    } cases[] = {
        {"electron continuity at its limit", {}, {electronsFailed}, {}, 0, {StepSolve::ElectronContinuity}},
        {"hole continuity at its limit", {}, {holesFailed}, {}, 0, {StepSolve::HoleContinuity}},
        {"both and the Poisson solve",
         {false},
         {{false, false}},
         {},
         0,
         {StepSolve::Poisson, StepSolve::ElectronContinuity, StepSolve::HoleContinuity}},
        {"a failure in the first iteration only", {false, true}, {electronsFailed, ok}, {}, 2, {}},
        {"currents that keep growing by 1e-3",
         {},
         {},
         {currents(1, 2), currents(1.001, 2), currents(1.002, 2), currents(1.003, 2)},
         0,
         {}},
        {"a change of 1e-6 of the current", {}, {}, {currents(1, 2), currents(1, 2.000003)}, 2, {}},
        // Settled, but a change of a seventh of the current is still far from the solution; the next two
        // iterations change nothing.
        {"a change within the resolution", {}, {}, {currents(1, 2), currents(1, 2.5, 1)}, 4, {}},
        {"changes past the resolution",
         {},
         {},
         {currents(1, 2), currents(1, 3.5, 1), currents(1, 2, 1), currents(1, 3.5, 1)},
         0,
         {}},
    };
    for (const auto& c : cases) {
        Fake f;
        f.poissonConverged = c.poisson;
        f.continuity = c.continuity;
        f.currents = c.currents;
        const SolverSwitches s = currentPoisson(4, 1.0);
        auto a = f.arrays(s);
        LoopResult result;
        const auto r =
            test_support::run_stopping([&] { result = solveCurrentPoisson(f, a, false, false, 1); });
        EXPECT_EQ(result.converged, c.iterations > 0) << c.what;
        EXPECT_EQ(result.failedSolves, c.failed) << c.what;
        const int solved = int(f.currentSolve);
        EXPECT_EQ(solved, c.iterations > 0 ? c.iterations : 4) << c.what;
        EXPECT_EQ(has(r.out, "CURRENT-POISSON failed to converge!!"), c.iterations == 0) << c.what;
    }
}

// Level changes above the loop's limit that no longer shrink and lie within the rounding floor of the
// continuity equations end the loop as converged, and the log says so; changes above the floor, changes
// that still shrink, changes that grew past the first iteration's (a divergence) and an unknown floor run
// to the limit. Alpha 1: the change is the step of the target.
TEST(CurrentPoissonLoop, ChangesAtTheRoundingFloorEndIt) {
    const std::vector<double> stalling{1, 1.1, 1.0, 1.1, 1.0}, shrinking{1, 1.5, 1.25, 1.125, 1.0625};
    // Changes of 0.1, 0.05, 0.1 and 0.15 after the first of 1: noise that grows and shrinks at the floor.
    const std::vector<double> noisy{1, 1.1, 1.05, 1.15, 1.0};
    // Changes of 6.35, 41.5, 6.3e10 and 2.4e11: a divergence, whatever the floor of its equations.
    const std::vector<double> growing{6.35, 6.35 - 41.5, 6.3e10, 6.3e10 - 2.4e11, 1e12};
    const struct {
        const char* what;
        std::vector<double> targets;
        double floor;
        int iterations; // run when it converges
    } cases[] = {
        {"a stall within the floor", stalling, 0.2, 3},
        {"a stall above the floor", stalling, 0.05, 0},
        {"a stall with the floor unknown", stalling, -1, 0},
        {"changes that still shrink", shrinking, 10, 0},
        {"noise at the floor that grows", noisy, 0.2, 4},
        {"changes that grow past the first", growing, 1e13, 0},
    };
    for (const auto& c : cases) {
        Fake f;
        f.targetLevels = c.targets;
        f.levelFloor = c.floor;
        const SolverSwitches s = currentPoisson(5, 1e-3);
        auto a = f.arrays(s);
        LoopResult result;
        const auto r =
            test_support::run_stopping([&] { result = solveCurrentPoisson(f, a, false, false, 1); });
        EXPECT_EQ(result.converged, c.iterations > 0) << c.what << r.out;
        EXPECT_EQ(int(f.currentSolve), c.iterations > 0 ? c.iterations : 5) << c.what;
        EXPECT_EQ(has(r.out, "converged at the rounding floor of the continuity equations"), c.iterations > 0)
            << c.what;
    }
}

// Levels whose changes met their limit (or stalled at the rounding floor) with contact currents that settled
// but do not add up to zero have not converged: the loop ends there unconverged, says why and names the
// controls. A sum within 1e-3 of the largest current, or within the contacts' rounding, passes, and so do
// contacts at one bias, whose currents are noise. The two contacts' electron and hole currents here settle
// from the second iteration on.
TEST(CurrentPoissonLoop, ContactCurrentsThatDoNotAddUpLeaveTheStepUnconverged) {
    const auto two = [](double second, std::vector<double> rounding = {}, bool equal = false) {
        return ContactCurrents{{{1, -second}, 0}, {{2, -2}, 0}, std::move(rounding), equal};
    };
    const std::vector<double> stalling{1, 1.1, 1.0, 1.1, 1.0};
    const struct {
        const char* what;
        ContactCurrents currents;
        std::vector<double> targets; // none: every level change meets the limit
        bool converged;
        int iterations;
        const char* allowance = ""; // as the warning names it
    } cases[] = {
        {"currents that add up", two(1), {}, true, 2},
        {"a sum of 1e-4 of the largest", two(1.0003), {}, true, 2},
        {"a sum of a sixth of the largest",
         two(0.5),
         {},
         false,
         2,
         "their sum 0.5 exceeds 0.001 of the largest, 3, beyond their rounding, 0. CURRENT-POISSON"},
        {"a sum within the contacts' rounding", two(0.5, {0.3, 0.3}), {}, true, 2},
        {"a sum beyond the contacts' rounding, the larger share",
         two(0.5, {0.1, 0.1}),
         {},
         false,
         2,
         "their sum 0.5 exceeds their rounding, 0.2, which is more than 0.001 of the largest, 3. "
         "CURRENT-POISSON"},
        {"contacts at one bias", two(0.5, {}, true), {}, true, 2},
        {"a stall at the floor with currents that add up", two(1), stalling, true, 3},
        {"a stall at the floor with currents that do not", two(0.5), stalling, false, 3},
    };
    for (const auto& c : cases) {
        Fake f;
        f.currents = {c.currents};
        f.targetLevels = c.targets;
        f.levelFloor = 0.2;
        const SolverSwitches s = currentPoisson(5, c.targets.empty() ? 1.0 : 1e-3);
        auto a = f.arrays(s);
        LoopResult result;
        const auto r =
            test_support::run_stopping([&] { result = solveCurrentPoisson(f, a, false, false, 1); });
        EXPECT_EQ(result.converged, c.converged) << c.what << r.out;
        EXPECT_TRUE(result.failedSolves.empty()) << c.what;
        EXPECT_EQ(int(f.currentSolve), c.iterations) << c.what;
        EXPECT_EQ(has(r.out, "WARNING: The contact currents do not add up to zero: their sum "), !c.converged)
            << c.what;
        EXPECT_EQ(has(r.out,
                      "Lower 'abs_accuracy' or raise 'iterations' of 'linear_solver' in 'currents', or "
                      "lower 'residual' of 'solve_current_poisson' in 'run'."),
                  !c.converged)
            << c.what;
        EXPECT_EQ(has(r.out, "converged at the rounding floor"), c.converged && !c.targets.empty()) << c.what;
        EXPECT_TRUE(has(r.out, c.allowance)) << c.what << r.out;
    }
}

// Contact currents that add up can still lie far from those of the solution of their continuity equations
// where iterative linear solves stopped short of it: beyond 5e-4 of the largest current plus the contacts'
// rounding the step ends unconverged, naming the carrier, the allowance that acted and the control. A
// distance that is not a number is beyond; contacts at one bias without light carry noise and are not asked.
TEST(CurrentPoissonLoop, LinearSolvesShortOfTheirSolutionLeaveTheStepUnconverged) {
    const auto two = [](std::vector<double> rounding = {}, bool equal = false) {
        return ContactCurrents{{{1, -1}, 0}, {{2, -2}, 0}, std::move(rounding), equal};
    };
    const double nan = std::nan("");
    const struct {
        const char* what;
        ContactCurrents currents;
        LinearSolveDistance linear;
        bool converged;
        const char* warning;
    } cases[] = {
        {"within", two(), {1.4e-3, 1e-3}, true, ""},
        {"electrons beyond",
         two(),
         {1.6e-3, 1e-3},
         false,
         "WARNING: The linear solves of the continuity equations stopped short of their solution: the "
         "electron "
         "current of a contact lies 0.0016 from that of the solution, more than 0.0005 of the largest "
         "current, 3, "
         "beyond their rounding, 0. CURRENT-POISSON failed to converge!!\nLower 'abs_accuracy' or raise "
         "'iterations' of 'linear_solver' in 'currents'.\n"},
        {"holes beyond the rounding, the larger share",
         two({0.5, 0.5}),
         {0.2, 1.2},
         false,
         "the hole current of a contact lies 1.2 from that of the solution, more than their rounding, 1, "
         "which is "
         "more than 0.0005 of the largest current, 3."},
        {"holes not a number", two(), {0, nan}, false, "the hole current of a contact lies nan"},
        {"the electrons' correction solve short of its target",
         two(),
         {0, 0, true, false},
         false,
         "WARNING: The linear solves of the continuity equations stopped short of their solution: the "
         "electron level corrections that measure how far the contact currents lie from those of the "
         "solution stopped at their iteration limit, so that distance is not known. CURRENT-POISSON failed "
         "to converge!!\nLower 'abs_accuracy' or raise 'iterations' of 'linear_solver' in 'currents'.\n"},
        {"the holes' correction solve short of its target",
         two(),
         {0, 0, false, true},
         false,
         "the hole level corrections that measure"},
        {"contacts at one bias", two({}, true), {1, 1}, true, ""},
    };
    for (const auto& c : cases) {
        Fake f;
        f.currents = {c.currents};
        f.linear = c.linear;
        const SolverSwitches s = currentPoisson(5, 1.0);
        auto a = f.arrays(s);
        LoopResult result;
        const auto r =
            test_support::run_stopping([&] { result = solveCurrentPoisson(f, a, false, false, 1); });
        EXPECT_EQ(result.converged, c.converged) << c.what << r.out;
        EXPECT_EQ(int(f.currentSolve), 2) << c.what;
        EXPECT_TRUE(has(r.out, c.warning)) << c.what << r.out;
        EXPECT_EQ(has(r.out, "WARNING: The linear solves"), !c.converged) << c.what;
        if (!c.currents.equalBiases) {
            EXPECT_DOUBLE_EQ(f.linearAllowance, 5e-4 * 3 + (c.currents.rounding.empty() ? 0 : 1)) << c.what;
        }
    }
}

// Relaxed levels that are not finite numbers stay so, and so does everything computed from them: the loop
// ends unconverged in the iteration in which they appear, short of its limit, says what is not
// finite and names the relaxation; nothing of that iteration is judged. Electrons are named where both are
// not finite. Alpha 1 except where given: the levels are the targets.
TEST(CurrentPoissonLoop, LevelsThatAreNotFiniteEndTheLoopInTheirIteration) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<double> targets, holes; // holes: none, as the electrons
        double alpha;
        int iterations; // the iteration the loop ends in
        const char* lost;
    } cases[] = {
        {"electrons not a number in the first",
         {nan},
         {},
         1,
         1,
         "the electron quasi-Fermi levels are not a number after iteration 1"},
        {"holes not a number in the third",
         {1, 2, 3},
         {1, 2, nan},
         1,
         3,
         "the hole quasi-Fermi levels are not a number after iteration 3"},
        {"both not a number: the electrons named",
         {1, nan},
         {1, nan},
         1,
         2,
         "the electron quasi-Fermi levels are not a number after iteration 2"},
        {"holes relaxed to infinity",
         {1, 1},
         {1, inf},
         0.5,
         2,
         "the hole quasi-Fermi levels are infinite after iteration 2"},
        {"electrons that change by more than the largest double",
         {1.7e308, -1.7e308},
         {},
         1,
         2,
         "the electron quasi-Fermi levels changed by more than the largest number the program computes "
         "with after iteration 2"},
    };
    for (const auto& c : cases) {
        Fake f;
        f.targetLevels = c.targets;
        f.holeTargets = c.holes;
        SolverSwitches s = currentPoisson(10, 1e-30);
        s.currentAlphaLocation = "the relaxation's item";
        const auto [result, r] = runLoop(f, s, c.alpha);
        EXPECT_FALSE(result.converged) << c.what;
        EXPECT_FALSE(result.atLimit) << c.what;
        EXPECT_TRUE(result.failedSolves.empty()) << c.what;
        EXPECT_EQ(result.notFinite, c.lost) << c.what;
        EXPECT_EQ(int(f.currentSolve), c.iterations) << c.what;
        EXPECT_EQ(int(f.currentsAsked), c.iterations - 1) << c.what;
        EXPECT_TRUE(
            has(r.out, std::string("WARNING: The current-Poisson iteration diverged: ") + c.lost +
                           ". CURRENT-POISSON failed to converge!!\nThe relaxation is the relaxation's "
                           "item; a smaller one may keep the levels finite.\n"))
            << c.what << r.out;
    }

    // A solve that failed in that iteration is named with it.
    Fake f;
    f.targetLevel = nan;
    f.continuity = {ContinuityStatus{true, false}};
    const LoopResult result = runLoop(f, currentPoisson(10, 1.0), 1).result;
    EXPECT_EQ(result.failedSolves, std::vector<StepSolve>{StepSolve::HoleContinuity});
    EXPECT_FALSE(result.notFinite.empty());
}

// The currents that the step writes come from the densities of the relaxed levels: a step whose checks
// passed ends only where those currents lie within 4e-4 of the largest current (3 here) plus the contacts'
// rounding from the checked ones, and add up; otherwise the loop says so and goes on, to its limit where
// they stay off. Contacts at one bias without light carry noise and are not asked.
TEST(CurrentPoissonLoop, WrittenCurrentsFarFromTheCheckedOnesKeepItIterating) {
    const auto two = [](double e1, double e2, double h1 = 2, double h2 = -2, bool equal = false) {
        return ContactCurrents{{{e1, e2}, 0}, {{h1, h2}, 0}, {}, equal};
    };
    const ContactCurrents checked = two(1, -1);
    const struct {
        const char* what;
        ContactCurrents checked;
        std::vector<ContactCurrents> written; // per ask, the last for the rest
        int iterations;                       // run; 5: the limit
        bool converged;
        int goesOn; // lines that say the iteration goes on
    } cases[] = {
        {"the checked currents", checked, {checked}, 2, true, 0},
        {"0.9e-3 off an electron current: within 1.2e-3", checked, {two(1.0009, -1.0009)}, 2, true, 0},
        {"1.5e-3 off, then within", checked, {two(1.0015, -1.0015), checked}, 3, true, 1},
        {"1.35e-3 off, past 1.2e-3 but short of 1.5e-3, then within",
         checked,
         {two(1.00135, -1.00135), checked},
         3,
         true,
         1},
        {"1.5e-3 off twice, then within",
         checked,
         {two(1.0015, -1.0015), two(1, -1.0015), checked},
         4,
         true,
         2},
        {"always 1.5e-3 off a hole current", checked, {two(1, -1, 2.0015, -2)}, 5, false, 4},
        {"near, but totals that do not add up",
         checked,
         {two(1.0011, -0.9989, 2.0011, -1.9989), checked},
         3,
         true,
         1},
        {"contacts at one bias", two(1, -1, 2, -2, true), {two(5, 5, 5, 5, true)}, 2, true, 0},
    };
    for (const auto& c : cases) {
        Fake f;
        f.currents = {c.checked};
        f.written = c.written;
        const auto [result, r] = runLoop(f, currentPoisson(5, 1.0), 1);
        EXPECT_EQ(result.converged, c.converged) << c.what << r.out;
        EXPECT_EQ(result.atLimit, !c.converged) << c.what;
        EXPECT_EQ(int(f.currentSolve), c.iterations) << c.what;
        std::size_t lines = 0;
        for (const std::string& line : test_support::lines_of(r.out))
            if (line.find("the iteration goes on") != std::string::npos) ++lines;
        EXPECT_EQ(int(lines), c.goesOn) << c.what << r.out;
        EXPECT_EQ(int(f.writtenAsked), c.checked.equalBiases ? 0 : c.goesOn + (c.converged ? 1 : 0))
            << c.what;
    }

    // The line gives how far off they are and the allowance that acted.
    Fake f;
    f.currents = {checked};
    f.written = {two(1.0015, -1.0015), checked};
    const auto r = runLoop(f, currentPoisson(5, 1.0), 1).printed;
    EXPECT_TRUE(has(r.out,
                    "*----  CURRENT-POISSON:  the contact currents that the step writes, at the "
                    "densities of the relaxed levels, lie 0.0015 from those of the last solve, more than "
                    "0.0004 of the largest, 3, beyond their rounding, 0: the iteration goes on\n"))
        << r.out;
}

TEST(CurrentPoissonLoop, ContactCurrentsSettled) {
    const auto two = [](double e1, double e2, double h1, double h2, double re = 0, double rh = 0) {
        return ContactCurrents{{{e1, e2}, re}, {{h1, h2}, rh}, {}, false};
    };
    const ContactCurrents base = two(1e-10, -2e-12, 3e-12, -1.01e-10);
    // Both contacts at one bias: currents of rounding that move by 2e-5 of themselves, far beyond their
    // resolution, as a diode's do at 0 V; with a generation the currents are judged again.
    const auto unbiased = [&](double e1, double h2, bool generates = false) {
        ContactCurrents c = two(e1, -e1, -h2, h2, 1e-42, 1e-42);
        c.equalBiases = true;
        c.generates = generates;
        return c;
    };
    const struct {
        const char* what;
        ContactCurrents previous, now;
        bool settled;
    } cases[] = {
        {"unchanged", base, base, true},
        // The scale is the largest contact current, electrons and holes together: 1.03e-10.
        {"a hole current moved by 1e-6 of it", base, two(1e-10, -2e-12, 3e-12, -1.01e-10 + 1e-16), true},
        {"an electron current moved by 1e-4 of it", base, two(1e-10 + 1e-14, -2e-12, 3e-12, -1.01e-10),
         false},
        {"the move within the hole resolution", base, two(1e-10, -2e-12, 3e-12, -1.02e-10, 0, 2e-12), true},
        {"the hole resolution does not cover electrons", base,
         two(1.01e-10, -2e-12, 3e-12, -1.01e-10, 0, 2e-12), false},
        {"no current at all", two(0, 0, 0, 0), two(0, 0, 0, 0), true},
        {"another set of contacts", ContactCurrents{}, base, false},
        {"a hole current that is not a number", base, two(1e-10, -2e-12, 3e-12, std::nan("")), false},
        {"an electron current that is not a number", base, two(std::nan(""), -2e-12, 3e-12, -1.01e-10),
         false},
        {"one bias: noise in the currents", unbiased(1e-33, -2.0381e-33), unbiased(1e-33, -2.038e-33), true},
        {"one bias: a hole current that is not a number", unbiased(1e-33, -2.0381e-33),
         unbiased(1e-33, std::nan("")), false},
        {"one bias: an electron current that is not a number", unbiased(1e-33, -2.0381e-33),
         unbiased(std::nan(""), -2.038e-33), false},
        {"one bias under a generation", unbiased(1e-33, -2.0381e-33, true), unbiased(1e-33, -2.038e-33, true),
         false},
        {"one bias: another set of contacts", ContactCurrents{}, unbiased(1e-33, -2.038e-33), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(currentsSettled(c.previous, c.now, 1e-5), c.settled) << c.what;
}

// The total currents of the contacts add up to zero within 1e-3 of the largest (electrons and holes
// together) plus the contacts' roundings: sums of 0.5e-3 and 2e-3 of it, with two and three contacts, with
// a contact whose carriers flow against each other (the largest is that of the totals, not of either
// carrier), and the cases where the test does not apply.
TEST(CurrentPoissonLoop, ContactCurrentsAgree) {
    const auto contacts = [](std::vector<double> e, std::vector<double> h, std::vector<double> rounding = {},
                             bool equal = false) {
        return ContactCurrents{{std::move(e), 0}, {std::move(h), 0}, std::move(rounding), equal};
    };
    const double nan = std::nan("");
    const struct {
        const char* what;
        ContactCurrents currents;
        bool agree;
        double sum, largest;
    } cases[] = {
        {"a sum of 0.5e-3 of the largest", contacts({0.6, -0.6}, {0.4, -0.3995}), true, 0.5e-3, 1.0},
        {"a sum of 2e-3 of the largest", contacts({0.6, -0.6}, {0.4, -0.398}), false, 2e-3, 1.0},
        {"2e-3 within 1e-3 and the roundings", contacts({0.6, -0.6}, {0.4, -0.398}, {0.6e-3, 0.6e-3}), true,
         2e-3, 1.0},
        {"three contacts, 0.5e-3", contacts({1, -0.4, -0.5995}, {0, 0, 0}), true, 0.5e-3, 1.0},
        {"three contacts, 2e-3", contacts({1, -0.4, -0.598}, {0, 0, 0}), false, 2e-3, 1.0},
        {"carriers against each other at a contact, 2e-3 of the totals", contacts({3, -1.5}, {-2, 0.502}),
         false, 2e-3, 1.0},
        {"carriers against each other at a contact, 0.5e-3 of the totals", contacts({3, -1.5}, {-2, 0.5005}),
         true, 0.5e-3, 1.0},
        {"every contact at one bias", contacts({0.6, -0.6}, {0.4, -0.3}, {}, true), true, 0.0, 0.0},
        {"one contact", contacts({0.6}, {0.4}), true, 0.0, 0.0},
        {"a current that is not a number", contacts({0.6, nan}, {0.4, -0.4}), false, nan, 1.0},
    };
    for (const auto& c : cases) {
        const ContactAgreement a = contactCurrentsAgree(c.currents, contactAgreementTolerance);
        EXPECT_EQ(a.agree, c.agree) << c.what;
        if (!std::isnan(c.sum)) {
            EXPECT_NEAR(std::abs(a.sum), c.sum, 1e-12) << c.what;
        }
        if (c.largest != 0) {
            EXPECT_NEAR(a.largest, c.largest, 1e-12) << c.what;
        }
    }
}

// Under a generation each carrier's contact currents add up to what the light puts into its continuity
// equations: the electrons to the generation less the recombination, the holes to minus it, within 1e-3 of
// the largest current of either carrier plus the roundings. That holds at every set of biases, one shared
// bias (a short-circuited cell) included, and the totals adding up to zero does not stand in for it.
TEST(CurrentPoissonLoop, ContactCurrentsAddUpToTheNetGenerationUnderLight) {
    const auto lit = [](std::vector<double> e, std::vector<double> h, double net, bool equal,
                        std::vector<double> rounding = {}) {
        ContactCurrents c{{std::move(e), 0}, {std::move(h), 0}, std::move(rounding), equal};
        c.generates = true;
        c.netGeneration = net;
        return c;
    };
    const struct {
        const char* what;
        ContactCurrents currents;
        bool agree;
        int carrier;    // the one reported: 0 electrons, 1 holes
        double sum;     // its sum
        double largest; // the scale
    } cases[] = {
        {"one bias, both carriers add up", lit({1, 2}, {-2.5, -0.5}, 3, true), true, 0, 3, 3},
        {"one bias, electrons 0.5e-3 of the largest short", lit({1, 1.9985}, {-2.5, -0.5}, 3, true), true, 0,
         2.9985, 3},
        {"one bias, electrons 2e-3 of the largest short", lit({1, 1.994}, {-2.5, -0.5}, 3, true), false, 0,
         2.994, 3},
        {"one bias, holes 2e-3 of the largest short", lit({1, 2}, {-2.5, -0.494}, 3, true), false, 1, -2.994,
         3},
        {"2e-3 short within the roundings", lit({1, 1.994}, {-2.5, -0.5}, 3, true, {2e-3, 2e-3}), true, 0,
         2.994, 3},
        {"two biases, totals that add up but carriers that do not", lit({1, 1}, {-1, -1}, 3, false), false, 0,
         2, 3},
        {"a diverged step: both hole currents of one sign",
         lit({-1.1e13, -19}, {-2.88e38, -2.92e38}, -2.6e-4, true), false, 1, -5.8e38, 2.92e38},
        {"a current that is not a number", lit({1, std::nan("")}, {-2.5, -0.5}, 3, true), false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ContactAgreement a = contactCurrentsAgree(c.currents, contactAgreementTolerance);
        EXPECT_EQ(a.agree, c.agree) << c.what;
        if (c.largest == 0) continue;
        EXPECT_EQ(a.carrier, c.carrier) << c.what;
        EXPECT_NEAR(a.sum, c.sum, 1e-12 * std::abs(c.sum)) << c.what;
        EXPECT_NEAR(a.expected, c.carrier == 0 ? c.currents.netGeneration : -c.currents.netGeneration, 1e-12)
            << c.what;
        EXPECT_NEAR(a.largest, c.largest, 1e-12 * c.largest) << c.what;
    }

    // A loop whose levels met their limits with such currents ends unconverged and says which carrier.
    Fake f;
    f.currents = {lit({1, 1.994}, {-2.5, -0.5}, 3, true)};
    const SolverSwitches s = currentPoisson(5, 1.0);
    auto a = f.arrays(s);
    LoopResult result;
    const auto r = test_support::run_stopping([&] { result = solveCurrentPoisson(f, a, false, false, 1); });
    EXPECT_FALSE(result.converged);
    EXPECT_EQ(f.currentSolve, 2u);
    EXPECT_TRUE(has(r.out, "WARNING: The electron currents of the contacts do not add up to the generation "
                           "less the recombination of the device, 3: their sum 2.994 differs from it by more "
                           "than 0.001 of the largest current, 3, beyond their rounding, 0. CURRENT-POISSON "
                           "failed to converge!!\n"))
        << r.out;
}

// A relaxed iteration moves the levels alpha of the way to the next solve, so its change understates how far
// they still are from their solution: with alpha 0.1 the change is a ninth of what is left. The loop bounds
// what is left, for the levels by the relaxation and for the contact currents by the rate at which their
// changes shrink (at least the relaxation's), and stops once both lie within their bounds; with alpha 0.5
// the bound is the change itself, as without the relaxation. Here the current solve lands on levels of 1
// at once and the currents approach 2 and -2 by the rate given.
TEST(CurrentPoissonLoop, SmallRelaxationEndsOnlyNearTheSolution) {
    const struct {
        const char* what;
        double alpha;
        double residual;
        double rate;      // of the currents' approach; 0: constant currents
        int iterations;   // run
        double levelsOff; // at most, from 1
    } cases[] = {
        {"alpha 0.5: the change itself bounds the levels", 0.5, 1e-3, 0, 10, 1e-3},
        {"alpha 0.1: the levels' change is a ninth of what is left", 0.1, 1e-3, 0, 66, 1e-3},
        {"alpha 0.05", 0.05, 1e-3, 0, 135, 1e-3},
        {"currents slower than the relaxation", 0.1, 1.0, 0.95, 186, 1.0},
        {"currents faster than the relaxation", 0.1, 1.0, 0.5, 23, 1.0},
    };
    for (const auto& c : cases) {
        Fake f;
        f.targetLevel = 1;
        if (c.rate > 0) {
            // The currents of iteration k: 2 (1 - rate^k) out of one contact and into the other.
            double left = 2;
            for (int k = 1; k <= 400; ++k) {
                left *= c.rate;
                const double I = 2 - left;
                f.currents.push_back(ContactCurrents{{{I, -I}, 0}, {{0, 0}, 0}, {}, false});
            }
        }
        const SolverSwitches s = currentPoisson(400, c.residual);
        auto a = f.arrays(s);
        LoopResult result;
        test_support::run_stopping([&] { result = solveCurrentPoisson(f, a, false, false, c.alpha); });
        EXPECT_TRUE(result.converged) << c.what;
        EXPECT_EQ(int(f.currentSolve), c.iterations) << c.what;
        EXPECT_LE(std::abs(1 - f.ef[0]), c.levelsOff) << c.what;
        if (c.rate > 0) {
            const double I = f.currents[f.currentSolve - 1].electrons.currents[0];
            EXPECT_LE(std::abs(2 - I), contactCurrentDistance * 2) << c.what;
        }
    }

    // With alpha 0.1 the level changes fall below 1e-3 in iteration 45, 8.7e-3 from the solution: a limit of
    // 50 iterations leaves the step unconverged, and the warning names the relaxation beside the limit.
    for (const double alpha : {0.1, 0.5}) {
        Fake f;
        SolverSwitches s = currentPoisson(alpha == 0.1 ? 50 : 8, 1e-3);
        s.currentIterationsLocation = "the limit's item";
        s.currentAlphaLocation = "the relaxation's item";
        auto a = f.arrays(s);
        LoopResult result;
        const auto r =
            test_support::run_stopping([&] { result = solveCurrentPoisson(f, a, false, false, alpha); });
        EXPECT_FALSE(result.converged) << alpha;
        EXPECT_TRUE(result.atLimit) << alpha;
        EXPECT_EQ(has(r.out,
                      "The limit is the limit's item.\nWith the relaxation's item each iteration moves "
                      "the levels 0.1 of the way to the next solve, so a step converges once 9 times "
                      "its level changes lie within the residual: raise 'iterations', or "
                      "'alpha_classical' where the loop stays stable.\n"),
                  alpha == 0.1)
            << r.out;
    }
}

// How far the contact currents may still be from their solution: over the iterations in which the relaxation
// halves a change (at least two), the largest change times r / (1 - r), r the mean rate at which the changes
// shrink there or at least 1 - alpha; changes that do not shrink count at 1 - alpha; at least the change
// itself. Noise of contacts at one bias without light is near by definition.
TEST(CurrentPoissonLoop, ContactCurrentsNearTheirSolution) {
    const auto two = [](double I, bool equal = false, bool lit = false) {
        ContactCurrents c{{{I, -I}, 0}, {{0, 0}, 0}, {}, equal};
        c.generates = lit;
        return c;
    };
    const double nan = std::nan("");
    // Changes shrinking by rate from first, count of them.
    const auto shrinking = [](double first, double rate, int count) {
        std::vector<double> v;
        for (int k = 0; k < count; ++k, first *= rate)
            v.push_back(first);
        return v;
    };
    const struct {
        const char* what;
        ContactCurrents now;
        std::vector<double> changes;
        double alpha;
        bool near;
    } cases[] = {
        {"alpha 1, changes of 0.9e-4 of the current", two(1), {1e-2, 0.9e-4, 0.85e-5}, 1, true},
        {"alpha 1, a change of 0.9e-4 after one of 1e-2", two(1), {1e-2, 0.9e-4}, 1, false},
        {"alpha 1, a change of 1.1e-4", two(1), {1e-2, 0.9e-4, 1.1e-4}, 1, false},
        {"alpha 0.1: the largest of the last changes, 1.1e-5, times 9", two(1), shrinking(1.1e-5, 0.9, 3),
         0.1, true},
        {"alpha 0.1: 1.2e-5 times 9", two(1), shrinking(1.2e-5, 0.9, 3), 0.1, false},
        {"alpha 0.1: over the seven iterations that halve the changes",
         two(1),
         {1e-3, 1.2e-5, 1.1e-5, 0.9e-5, 0.8e-5, 0.7e-5, 0.6e-5, 0.6e-5},
         0.1,
         false},
        {"alpha 1, shrinking by 0.99: the larger of the last two changes, 0.9e-6, times 99", two(1),
         shrinking(0.9e-6, 0.99, 2), 1, true},
        {"alpha 1, shrinking by 0.99: 1.1e-6 times 99", two(1), shrinking(1.1e-6, 0.99, 2), 1, false},
        {"alpha 0.15, changes that shrink by turns by 0.5 and 0.99 count at their mean",
         two(1),
         {8e-6, 4e-6, 3.96e-6, 1.98e-6, 1.96e-6},
         0.15,
         true},
        {"alpha 0.1, changes that grow count at 0.9", two(1), {0.5e-5, 1.1e-5}, 0.1, true},
        // The 2 um diode at alpha 0.15: its currents (1.79e-7 in the program's units) had passed a turning
        // point, 5.7e-10 from their solution; the last change alone put them within 1e-4.
        {"alpha 0.15, a turning point", two(1.79e-7), {3.95e-10, 2.24e-10, 9.17e-11, 7.1e-14}, 0.15, false},
        {"alpha 0.15, past the turning point's five iterations",
         two(1.79e-7),
         {3.95e-10, 2.24e-10, 9.17e-11, 7.1e-14, 2e-12, 1.7e-12, 1.4e-12, 1.2e-12, 1e-12},
         0.15,
         true},
        {"contacts at one bias: noise", two(1, true), {1.0, 1.0}, 1, true},
        {"contacts at one bias under light", two(1, true, true), {1.0, 1e-3}, 1, false},
        {"a change that is not a number", two(1), {1.0, nan}, 1, false},
        {"no change yet", two(1), {}, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contactCurrentsNearSolution(c.now, c.changes, c.alpha, 1e-4), c.near) << c.what;
    EXPECT_EQ(contactCurrentChange(two(1), two(1.5)), 0.5);
    EXPECT_TRUE(std::isnan(contactCurrentChange(two(1), two(nan))));
    EXPECT_TRUE(std::isnan(contactCurrentChange(ContactCurrents{}, two(1))));
    EXPECT_EQ(remainingChangeFactor(0.5), 1.0);
    EXPECT_NEAR(remainingChangeFactor(0.9), 9.0, 1e-12);
    EXPECT_EQ(remainingChangeFactor(1.0), std::numeric_limits<double>::infinity());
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
        const auto r = test_support::run_stopping([&] { converged = outerIteration(f, a, 1).converged; });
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
    const auto r = test_support::run_stopping([&] { converged = outerIteration(f, a, 0.5).converged; });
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
    bool emptyConverged = true;
    const auto empty =
        test_support::run_stopping([&] { emptyConverged = outerIteration(none, b, 1).converged; });
    EXPECT_TRUE(none.calls.empty());
    EXPECT_FALSE(emptyConverged);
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
