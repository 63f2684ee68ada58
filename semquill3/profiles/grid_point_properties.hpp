// A running table of the local state of the device at one position:
// GridPointProperties.dat gains one line per output step with the sweep
// variable, every band edge, the potential, both densities, both
// quasi-Fermi levels, the position and the octant.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::out_routines3d {

// position: one value per simulation axis (nm), reported at the nearest
// node as seen from octant. Step 0 starts the file with a header of at
// least 20 name fields, a later step appends one line; without a step the
// file is rewritten with the used names only.
void output_properties_at_position(std::span<const double> position, int octant, std::string_view directory,
                                   std::optional<int> step);

// The file part: a header of the names (at least 20 fields with a step 0,
// the names only without a step) unless a later step appends, then the line
// of values.
void grid_point_line(const std::string& file, std::span<const std::string> names,
                     std::span<const double> values, std::optional<int> step);

} // namespace sq3::out_routines3d
