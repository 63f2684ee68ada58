// Fixed constants of the k range and the k-parallel sampling of k.p states
// (no input sets them). The one- and two-dimensional domains have their own
// named copies; their values are equal. k in 1/Angstrom, energies in eV.
#pragma once

namespace sq3::parameters_for_kpar_max {

// The bracket search of the k range.
inline constexpr double k_beg_min1d = 0.0, k_beg_min2d = 0.0;         // first lower end
inline constexpr double k_beg_max1d = 1.0, k_beg_max2d = 1.0;         // first upper end
inline constexpr int maxit1d = 100, maxit2d = 100;                    // bracket steps at most
inline constexpr double max_diff_k1d = 1e-4, max_diff_k2d = 1e-4;     // bracket width at the end
inline constexpr double range_k_min1d = 0.001, range_k_min2d = 0.001; // smallest range returned
inline constexpr double range_k_max1d = 0.5, range_k_max2d = 0.5;     // largest range returned
// Margin beyond the occupation limit, and the Fermi occupation at that limit.
inline constexpr double delta_energy1d = 0.001;
inline constexpr double bnd_fermi1d = 1e-6;

// Margin above (electrons) or below (holes) the separation edge within which
// the number of computed eigenvalues is kept.
inline constexpr double delta_energy_for_separate1d = 0.01, delta_energy_for_separate2d = 0.01;

// Margin of the energy window of the density-of-states integration.
inline constexpr double delta_energy_window_gendos1d = 0.001;

} // namespace sq3::parameters_for_kpar_max
