// Column files of one-dimensional runs about the lowest bound electron and
// hole state of the bound-state sets of each quantum cluster: the Stark
// file (transition energy against the electric field) and the interband
// matrix-element file (squared overlap). Each call adds one row; step 0
// starts a file anew with its header. The field of a row in kV/cm is
// voltage_offset / (lever_arm l0) x 1e-5.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sq3::out_routines1d {

// Entry 1 the title, then "el" i "-hl" j for i = 1..p, j = p..q, each entry
// padded or cut to 12 characters.
std::vector<std::string> generate_header(std::string_view title, int p, int q);

void stark_effect_out(const std::string& directory, double voltage_offset, double lever_arm, int step);

// kind "o": squared overlap; "p", "V": not computed (value 0, with a
// message); any other kind stops the run.
void matrixelementsout1d(const std::string& directory, double voltage_offset, double lever_arm, int step,
                         char kind);

} // namespace sq3::out_routines1d
