// Profiles of the device itself: quantum clusters, doping, alloy content and
// electrolyte; and the k-point suffixes of state file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sq3::profiles {

// Quantum-cluster number of every grid node; nothing without quantum regions.
void quantum_grid_out(std::string_view directory = {});
// Total doping of every material grid cell in 1e18 cm^-3; nothing without
// doping functions.
void doping_profile_out(std::string_view directory = {}, std::optional<int> sweep_index = {});
// Alloy content of every material grid cell; nothing without alloys.
void alloy_profile_out(std::string_view directory = {}, std::optional<int> sweep_index = {});
// The electrolyte and each ion species over the unknowns; nothing without
// an unknown in the electrolyte.
void electrolyte_profile_out(std::string_view directory = {});

// "_kSL" + k in 4 to 7 digits, blank-padded to 11 characters; 11 blanks
// outside a superlattice.
std::string get_k_superlatticec(int k);
// "_kpar" + k in 4 digits; 9 blanks in 3D.
std::string get_k_parallelc(int k);

} // namespace sq3::profiles
