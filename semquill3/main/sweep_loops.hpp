// The voltage-sweep loops of one outer step: up to four nested loops, one
// per voltage sweep (a doping, magnetic-field or electric-field sweep takes
// the place of the second), and at every pass of the innermost loop the step
// sequence: voltages and swept quantity, step head, voltage table, the
// simulation mode of the flow scheme and the step's output.
#pragma once

#include "common/result_stream.hpp"
#include "main/outer_sweep.hpp"

#include <optional>
#include <span>
#include <string>

namespace sq3::main_program {

// `outer_step`: the step of the outer sweep `s` (0 without an outer sweep).
void voltage_sweep_loops(outer_sweep_state& s, int outer_step);

// Appends one line per switched-on quantity to the integrated-density
// tables (and the filling factor of a magnetic sweep); `value` stands in
// for the step number in the first column when present.
void outputintegrateddensity(int sweep_step, std::optional<double> value, std::span<double> dens_outv);

// Opens a table file of the run, appended to or written anew; stops the run
// when the file cannot be opened.
result_stream open_table_file(const std::string& name, bool append = true);

} // namespace sq3::main_program
