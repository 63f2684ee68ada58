// The step at which a sweep's value first leaves the finite doubles, for the
// running sums of the temperature sweep and for the start + k x step of the
// inner and voltage sweeps; the voltage sweeps stopped at the first such step
// with a line that names it; and the highest step number the output of the
// sweep loops names.
#include "main/sweep_checks.hpp"

#include "common/run_state.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"

#include <gtest/gtest.h>

#include "cpu_time.hpp"
#include "sq3_test_helpers.hpp"

#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace sc = sq3::sweep_checks;

TEST(SweepChecks, FirstStepOutsideTheFiniteDoubles) {
    constexpr double most = std::numeric_limits<double>::max();
    using enum sc::stepping;
    struct row {
        double start, step;
        int steps;
        sc::stepping how;
        long long first_bad;
    };
    const row rows[] = {
        {1e3, 1e308, 1, running_sum, 0},
        {1e3, 1e308, 2, running_sum, 2},
        {-1e3, -1e308, 5, running_sum, 2},
        // Two halves of the largest double sum to it, a third leaves it.
        {0.0, most / 2, 2, running_sum, 0},
        {0.0, most / 2, 3, running_sum, 3},
        {most, 0.0, 1000, running_sum, 0},
        {1.0, 1.0, 0, running_sum, 0},
        {1.0, 1.0, -1, running_sum, 0},
        // A sum that comes near the largest double only at its last steps.
        {0.0, most / 2e6, 2000000, running_sum, 0},
        {0.0, most / 2e6, 2000001, running_sum, 2000001},
        // From the start: the same ends, and the step where k x step leaves.
        {1e3, 1e308, 1, from_start, 0},
        {1e3, 1e308, 2, from_start, 2},
        {-1e3, -1e308, 5, from_start, 2},
        {0.0, most / 2, 3, from_start, 3},
        {0.0, most / 1e9, 1000000000, from_start, 0},
        {0.0, most / 1e9, 1000000001, from_start, 1000000001},
        {-most, most, 1, from_start, 0},
        {1.0, 1.0, 0, from_start, 0},
        {1.0, 1.0, -1, from_start, 0},
    };
    for (const row& r : rows) {
        const sc::swept_value v{"sweep", "value", "[K]", r.start, r.step, r.steps, 1, "$k", "s", r.how};
        EXPECT_EQ(sc::first_bad_step(v), r.first_bad)
            << r.start << " + " << r.steps << " x " << r.step << (r.how == running_sum ? " (sum)" : "");
    }
}

TEST(SweepChecks, AnyCountIsCheckedAtOnce) {
    // The largest count of a sweep far from the largest double, and one that
    // leaves it from its start: no walk of two billion steps.
    const double began = test_support::process_cpu_seconds();
    for (sc::stepping how : {sc::stepping::running_sum, sc::stepping::from_start}) {
        const sc::swept_value small{"sweep", "value", "[K]", 300.0, 1.0, INT_MAX, 1, "$k", "s", how};
        EXPECT_EQ(sc::first_bad_step(small), 0);
    }
    const sc::swept_value big{"sweep", "value", "[K]", 0.0, 1e299,
                              INT_MAX, 1,       "$k",  "s", sc::stepping::from_start};
    EXPECT_EQ(sc::first_bad_step(big), 1797693135);
    EXPECT_LT(test_support::process_cpu_seconds() - began, 1.0);
}

TEST(SweepChecks, HighestStepTheOutputNames) {
    struct row {
        const char* what;
        sc::loop_counts c;
        long long highest;
    };
    const auto counts = [](int l0, int l1, int l2, int l3) {
        sc::loop_counts c;
        c.loops[0] = l0;
        c.loops[1] = l1;
        c.loops[2] = l2;
        c.loops[3] = l3;
        return c;
    };
    const auto voltage = [&](int steps, int every) {
        sc::loop_counts c = counts(steps, 0, 0, 0);
        c.every[0] = every;
        return c;
    };
    const auto with = [](sc::loop_counts c, auto change) {
        change(c);
        return c;
    };
    const row rows[] = {
        {"no sweep", counts(0, 0, 0, 0), -1},
        {"999 voltage steps", voltage(999, 1), 999},
        {"1000 voltage steps", voltage(1000, 1), 1000},
        {"1000 steps, output every 2nd", voltage(1000, 2), 1000},
        {"1000 steps, output every 3rd", voltage(1000, 3), 999},
        {"1000 steps, output at step 0 only", voltage(1000, 2000), 0},
        {"two sweeps of 40", with(voltage(40, 1), [](auto& c) { c.loops[1] = 40, c.every[1] = 1; }), 1640},
        // Sweep 2 names its indices in the first pass of sweep 1 only.
        {"sweep 2 of 40 every 40th beside sweep 1 of 3 every 4th",
         with(voltage(3, 4), [](auto& c) { c.loops[1] = 40, c.every[1] = 40; }), 40},
        {"an inner sweep of 499 beside a voltage sweep of 1",
         with(voltage(1, 1), [](auto& c) { c.loops[1] = 499, c.every_step_named = true; }), 999},
        {"an inner sweep of 500 beside a voltage sweep of 1",
         with(voltage(1, 1), [](auto& c) { c.loops[1] = 500, c.every_step_named = true; }), 1001},
        {"a temperature sweep of 1000",
         with(counts(0, 0, 0, 0),
              [](auto& c) { c.outer_sweep = true, c.outer = 1000, c.every_step_named = true; }),
         1000},
        {"a temperature sweep of 9 beside 99 voltage steps",
         with(voltage(99, 1), [](auto& c) { c.outer_sweep = true, c.outer = 9, c.every_step_named = true; }),
         999},
        {"a temperature sweep of -1",
         with(counts(0, 0, 0, 0), [](auto& c) { c.outer_sweep = true, c.outer = -1; }), -1},
        {"a temperature sweep of 1000 beside an inner sweep of -1",
         with(counts(0, -1, 0, 0),
              [](auto& c) { c.outer_sweep = true, c.outer = 1000, c.every_step_named = true; }),
         1000},
        {"an inner sweep of -1", with(counts(0, -1, 0, 0), [](auto& c) { c.every_step_named = true; }), -1},
        {"NEGF: its first loop of 1000 in one step",
         with(voltage(1000, 1), [](auto& c) { c.negf_first_loop = true, c.every_step_named = true; }), 0},
        {"NEGF: sweep 2 of 1000 beside it",
         with(voltage(3, 1), [](auto& c) { c.loops[1] = 1000, c.negf_first_loop = true; }), 1000},
        {"counts that no 64 bits hold",
         with(counts(INT_MAX, INT_MAX, INT_MAX, INT_MAX),
              [](auto& c) { c.outer_sweep = true, c.outer = INT_MAX, c.every_step_named = true; }),
         1LL << 62},
    };
    for (const row& r : rows)
        EXPECT_EQ(sc::highest_named_step(r.c), r.highest) << r.what;
}

// A voltage sweep of two contacts (Poisson clusters 3 and 7), one start
// voltage and one step each: the run stops at the first step g whose
// start + g x step is not finite, at whichever contact, naming the step, the
// contact and the line of the step size, and only there; the last step is
// the one that decides, whatever the steps before it. The steps are those of
// the loop that steps the sweep: an inner sweep of more steps than the sweep's
// own count takes it on to its own last index. An inactive sweep or one
// without a step size is not looked at.
TEST(SweepChecks, VoltageSweepStopsAtTheFirstStepWhoseVoltageIsNotFinite) {
    constexpr double most = std::numeric_limits<double>::max();
    struct row {
        const char* name;
        std::vector<double> start, step;
        int steps;        // the last index of the sweep's loop
        int refused_step; // 0: the sweep runs
        int contact;      // the Poisson cluster named
        bool active = true, step_given = true;
        int own_steps = -1; // the sweep's number-of-steps; -1: the loop's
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
        // Four quarters of the largest double make it, a fifth leaves it: after the sweep's own 3 steps.
        {"an inner sweep's loop past the sweep's own count",
         {0.0, 0.0},
         {0.1, most / 4},
         6,
         5,
         7,
         true,
         true,
         3},
        {"the sweep's own count past its loop's", {0.0, 0.0}, {0.1, most / 4}, 3, 0, 0, true, true, 6},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sq3::run_state::reset_all();
        sq3::type_of_voltagesweep s;
        s.sweepactivel = r.active;
        s.stepsizepresentl = r.step_given;
        s.stepsizev = r.step;
        s.stepsizeline = 85;
        s.numberofsteps = r.own_steps < 0 ? r.steps : r.own_steps;
        s.poissonclusternumberv = {3.0, 7.0};
        sq3::voltage_sweep::voltagesweepv = {s};
        sq3::voltage_sweep::numberofvoltagesweeps = 1;
        const auto run = test_support::run_captured([&] { sc::check_voltage_sweep(1, r.start, r.steps); });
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
