// Quasi-Fermi-level profiles and the local Debye screening length.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <vector>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::profiles {

// "_ind" and the index in three digits, or nothing without an index.
std::string index_suffix(std::optional<int> sweep_index);

// Writes the electron ("el"), hole ("hl") or both ("all") quasi-Fermi levels
// in eV into directory; fills levelsm (2 rows by unknowns) when given.
void outputfermilevels(std::string_view selector, std::string_view directory,
                       std::optional<int> sweep_index = {}, matrix<double>* levelsm = nullptr);

// Debye length sqrt(eps0 eps_r kT / (q^2 n)) in nm at every unknown (0 where
// n is exactly 0); n in m^-3.
std::vector<double> debye_screening_length(std::span<const double> n);

// Writes that length as a 1D column file under the complete name filename.
void output_debyescreeninglength(std::span<const double> n, std::string_view filename);

} // namespace sq3::profiles
