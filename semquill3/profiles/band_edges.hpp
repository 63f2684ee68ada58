// Band-edge profiles including the electrostatic potential energy, and the
// combined 1D table of all selected edges with the quasi-Fermi levels.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::profiles {

// Writes the selected conduction and valence band edges (eV, minus the
// potential) into band_directory and, when switched on, the quasi-Fermi
// levels into fermi_directory.
void outputbandedgesfermilevels(std::string_view band_directory, std::string_view fermi_directory,
                                std::optional<int> sweep_index = {});

} // namespace sq3::profiles
