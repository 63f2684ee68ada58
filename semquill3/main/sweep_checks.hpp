// The values the sweeps of a run step through, checked before any step is
// taken: the temperature of the outer sweep, the doping, magnetic-field or
// electric-field strength of the inner sweep, and the voltages of the
// voltage sweeps. A sweep whose steps would take its value past the largest
// double (or, for the temperature, below the lowest the program accepts)
// stops the run with a message that names the sweep's step and its line.
#pragma once

#include <span>
#include <string_view>

namespace sq3::sweep_checks {

// One swept value: it starts at `start` and takes `step` `steps` times, each
// step added to the value of the step before.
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
    // The lowest value the item takes, with the text that says why (none when empty).
    double lowest = 0.0;
    std::string_view lowest_reason;
};

// The step (1 .. steps) at which the value first leaves the finite doubles
// or falls below its lowest, 0 when every step keeps it.
int first_bad_step(const swept_value& v);

// Stops the run, naming the step and where it stands, when a step of the
// sweep takes the value where first_bad_step finds it.
void check(const swept_value& v);

// The sweeps of the run, after the input is read: the outer temperature
// sweep and the inner sweep that the sweep loops take (a doping sweep, else
// a magnetic-field sweep, else an electric-field sweep).
void check_run_sweeps();

// The voltage sweep `sweep` (from 1): each swept contact's voltage, from its
// start in `start_voltages` (one per swept contact) in steps of the sweep's
// step size.
void check_voltage_sweep(int sweep, std::span<const double> start_voltages);

} // namespace sq3::sweep_checks
