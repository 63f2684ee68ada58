// The voltage-sweep loops of one outer step with the step sequence and the
// simulation mode at every step. Not part of this build: reaching them
// stops the run.
#pragma once

#include <optional>

namespace sq3::main_program {

// `outer_step`: the outer-sweep step, present only with an outer sweep.
void voltage_sweep_loops(std::optional<int> outer_step);

} // namespace sq3::main_program
