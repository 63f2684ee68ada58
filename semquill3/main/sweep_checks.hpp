// The values the sweeps of a run step through, checked before any step is
// taken: the temperature of the outer sweep, the doping, magnetic-field or
// electric-field strength of the inner sweep, and the voltages of the
// voltage sweeps. A sweep whose steps would take its value past the largest
// double stops the run with a message that names the sweep's step and its
// line. So does a run whose output would name a step by more digits than
// its file names hold, and one whose inner sweep would take voltage sweep 2
// past the end of its table of voltages, before the first step.
#pragma once

#include <span>
#include <string_view>

namespace sq3::sweep_checks {

// How a sweep takes its value at step k: the outer temperature sweep adds
// the step to the value of the step before; the inner and the voltage
// sweeps take start + k x step.
enum class stepping { running_sum, from_start };

// One swept value: it starts at `start` and takes `step` `steps` times.
struct swept_value {
    std::string_view sweep;    // the sweep's name in a message, e.g. "magnetic-field sweep"
    std::string_view quantity; // the item the sweep steps, e.g. "magnetic-field-strength"
    std::string_view unit;     // e.g. "[T]"
    double start = 0.0;
    double step = 0.0;
    int steps = 0;
    // Where the step stands in the input.
    int step_line = 0;
    std::string_view keyword, step_specifier;
    stepping how = stepping::from_start;
};

// The value of a sweep that takes start + k x step at its step k.
double swept_at(double start, double step, long long k);

// The step (1 .. steps) at which the value first leaves the finite doubles,
// 0 when every step keeps it. Ends for any count: a running sum is walked
// only where its end can come near the largest double.
long long first_bad_step(const swept_value& v);

// Stops the run, naming the step and where it stands, when a step of the
// sweep takes the value where first_bad_step finds it.
void check(const swept_value& v);

// The sweeps of the run, after the input is read: the inner sweep that the
// sweep loops take (a doping sweep, else a magnetic-field sweep, else an
// electric-field sweep) against the table of voltage sweep 2, which steps
// along with it; the steps the output names against the digits of its file
// names; then the values of the outer temperature sweep and the inner sweep.
void check_run_sweeps();

// The voltage sweep `sweep` (from 1): each swept contact's voltage, from its
// start in `start_voltages` (one per swept contact) in steps of the sweep's
// step size, to the last index `steps` of the loop that steps it (the count
// of an inner sweep where one takes over the second loop).
void check_voltage_sweep(int sweep, std::span<const double> start_voltages, int steps);

// The loops of a run, as the sweep loops run them, and the highest step
// number (the run's step counter, from 0) under which the output names its
// files; -1 when no step is numbered.
struct loop_counts {
    bool outer_sweep = false;      // a temperature or alloy sweep runs the outer steps
    int outer = 0;                 // its count: the outer steps run from 0 to it
    int loops[4] = {0, 0, 0, 0};   // the last index of each loop (loop 2 holds the inner sweep)
    int every[4] = {0, 0, 0, 0};   // the data-out interval of voltage sweep k; 0 when inactive
    bool every_step_named = false; // an outer or inner sweep: every step writes its output
    bool negf_first_loop = false;  // the NEGF modes run the first loop themselves
};
long long highest_named_step(const loop_counts& c);

} // namespace sq3::sweep_checks
