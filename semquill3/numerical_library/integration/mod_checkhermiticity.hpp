// Guard of every Hermitian operator: a matrix that differs from its conjugate
// transpose by more than 1e-12 times its largest entry is reported element by
// element, with a map of the violations, and the run stops. The tolerance
// follows the matrix's scale, so that entries of any size may carry their
// rounding.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <string_view>

namespace sq3::mod_checkhermiticity {

// Both tolerances are relative to the largest modulus of an entry of the matrix.
inline constexpr double hermiticity_tolerance = 1e-12;
// Worst violations above this tier end the report with "ERROR", below it with "WARNING".
inline constexpr double second_tier_tolerance = 1e-9;

// Returns silently when every |H(i,j) - conj(H(j,i))| is at most 1e-12 times
// the largest |H(i,j)|; otherwise writes the report, ending with the label of
// the caller, and stops.
void checkhermiticity(matrix_view<const std::complex<double>> H, std::string_view label);

} // namespace sq3::mod_checkhermiticity
