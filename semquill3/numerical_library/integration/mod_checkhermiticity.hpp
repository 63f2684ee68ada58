// Guard of every Hermitian operator: a matrix that differs from its conjugate
// transpose by more than 1e-12 is reported element by element, with a map of
// the violations, and the run stops.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <string_view>

namespace sq3::mod_checkhermiticity {

inline constexpr double hermiticity_tolerance = 1e-12;
// Worst violations above this tier end the report with "ERROR", below it with "WARNING".
inline constexpr double second_tier_tolerance = 1e-9;

// Returns silently when H equals its conjugate transpose within 1e-12;
// otherwise writes the report, ending with the label of the caller, and stops.
void checkhermiticity(matrix_view<const std::complex<double>> H, std::string_view label);

} // namespace sq3::mod_checkhermiticity
