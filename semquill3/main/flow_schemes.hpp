// The simulation mode chosen by "flow-scheme", run at every step of the
// voltage-sweep loops.
#pragma once

#include <optional>
#include <span>

namespace sq3::main_program {

enum class mode_outcome {
    continue_step, // the step's output follows
    skip_step,     // the rest of the step and of the innermost loop is skipped
};

// Runs the mode of flow_control::control_scheme. Modes that end the run
// stop it here; `first_loop_steps` is the last index of the outermost loop
// and `first_loop_index` the present one; `dens_outv` is the
// integrated-density store of the outer step.
mode_outcome run_flow_scheme(int& sweep_step, std::optional<int> outer_step, int first_loop_steps,
                             int first_loop_index, std::span<double> dens_outv = {});

// At the first step of the run and at every step of a doping sweep the
// built-in potential becomes the present potential, and the intrinsic
// density follows it.
void refresh_built_in(int sweep_step);

// True when a current cluster is defined and at least one is active.
bool active_current_test();

} // namespace sq3::main_program
