// The step at which a sweep's value first leaves the finite doubles or falls
// below its lowest: the sums of the sweep loops, each step added to the value
// of the step before; and the voltage sweeps, whose step g takes start + g x
// step, stopped at the first such step with a line that names it.
#include "main/sweep_checks.hpp"

#include "common/run_state.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <limits>
#include <string>
#include <vector>

namespace sc = sq3::sweep_checks;

TEST(SweepChecks, FirstStepOutsideTheFiniteDoublesOrBelowTheLowest) {
    constexpr double most = std::numeric_limits<double>::max();
    struct row {
        double start, step;
        int steps;
        double lowest;
        const char* lowest_reason; // empty: no lowest value
        int first_bad;
    };
    const row rows[] = {
        {1e3, 1e308, 1, 0, "", 0},
        {1e3, 1e308, 2, 0, "", 2},
        {-1e3, -1e308, 5, 0, "", 2},
        // Two halves of the largest double sum to it, a third leaves it.
        {0.0, most / 2, 2, 0, "", 0},
        {0.0, most / 2, 3, 0, "", 3},
        {most, 0.0, 1000, 0, "", 0},
        {1.0, 1.0, 0, 0, "", 0},
        // The lowest value itself is taken.
        {300.0, -100.0, 2, 1.0, "lowest", 0},
        {300.0, -299.0, 1, 1.0, "lowest", 0},
        {300.0, -100.0, 3, 1.0, "lowest", 3},
        {300.0, -299.5, 1, 1.0, "lowest", 1},
        // Without a lowest value any finite value is taken.
        {300.0, -200.0, 3, 1.0, "", 0},
    };
    for (const row& r : rows) {
        const sc::swept_value v{"sweep", "value", "[K]", r.start,  r.step,         r.steps,
                                1,       "$k",    "s",   r.lowest, r.lowest_reason};
        EXPECT_EQ(sc::first_bad_step(v), r.first_bad) << r.start << " + " << r.steps << " x " << r.step;
    }
}

// A voltage sweep of two contacts (Poisson clusters 3 and 7), one start
// voltage and one step each: the run stops at the first step g whose
// start + g x step is not finite, at whichever contact, naming the step, the
// contact and the line of the step size, and only there; the last step is
// the one that decides, whatever the steps before it. An inactive sweep or
// one without a step size is not looked at.
TEST(SweepChecks, VoltageSweepStopsAtTheFirstStepWhoseVoltageIsNotFinite) {
    constexpr double most = std::numeric_limits<double>::max();
    struct row {
        const char* name;
        std::vector<double> start, step;
        int steps;
        int refused_step; // 0: the sweep runs
        int contact;      // the Poisson cluster named
        bool active = true, step_given = true;
    };
    const row rows[] = {
        {"finite to the last step", {0.0, 0.0}, {0.1, 1e308}, 1, 0, 0},
        {"the second step overflows", {0.0, 0.0}, {0.1, 1e308}, 2, 2, 7},
        {"the second of twenty steps overflows", {0.0, 0.0}, {0.1, 1e308}, 20, 2, 7},
        {"downwards, the first contact", {-1e3, 0.0}, {-1e308, 0.1}, 5, 2, 3},
        // Two halves of the largest double make it at step 2, a third leaves it.
        {"the largest double reached", {0.0, 0.5}, {most / 2, 0.1}, 2, 0, 0},
        {"the largest double left at the last step", {0.0, 0.5}, {most / 2, 0.1}, 3, 3, 3},
        {"the largest double left one step before the last", {0.0, 0.5}, {most / 2, 0.1}, 4, 3, 3},
        {"the largest double left half way", {0.0, 0.5}, {most / 2, 0.1}, 1000, 3, 3},
        {"a start at the largest double without a step", {most, 0.0}, {0.0, 0.1}, 1000, 0, 0},
        {"no steps", {0.0, 0.0}, {1e308, 1e308}, 0, 0, 0},
        {"inactive", {0.0, 0.0}, {0.1, 1e308}, 20, 0, 0, false},
        {"without a step size", {0.0, 0.0}, {0.1, 1e308}, 20, 0, 0, true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sq3::run_state::reset_all();
        sq3::type_of_voltagesweep s;
        s.sweepactivel = r.active;
        s.stepsizepresentl = r.step_given;
        s.stepsizev = r.step;
        s.stepsizeline = 85;
        s.numberofsteps = r.steps;
        s.poissonclusternumberv = {3.0, 7.0};
        sq3::voltage_sweep::voltagesweepv = {s};
        sq3::voltage_sweep::numberofvoltagesweeps = 1;
        const auto run = test_support::run_captured([&] { sc::check_voltage_sweep(1, r.start); });
        EXPECT_EQ(run.stopped(), r.refused_step != 0) << run.out;
        if (r.refused_step == 0) continue;
        const std::string first = " Error main: Step " + std::to_string(r.refused_step) + " of the " +
                                  std::to_string(r.steps) +
                                  " steps of the voltage sweep 1 would take the voltage of "
                                  "poisson-cluster-number " +
                                  std::to_string(r.contact) + " to ";
        EXPECT_EQ(test_support::printed_line(run.out, 1).rfind(first, 0), 0u) << run.out;
        EXPECT_TRUE(test_support::has_line(run.out, " Line:           85")) << run.out;
        EXPECT_TRUE(test_support::has_line(run.out, " Specifier: step-size")) << run.out;
    }
    sq3::run_state::reset_all();
}
