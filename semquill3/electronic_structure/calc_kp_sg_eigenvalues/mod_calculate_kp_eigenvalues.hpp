// Eigenvalue listings of one solve on standard output, shared by the k.p and
// single-band eigenvalue drivers and their callers. The header line names
// the boundary conditions of the solve, one word per simulation direction
// ("dir", "neu", "per"), written at their full length and joined by blanks:
// " Eigenvalues (dir per):". Eigenvalues in eV.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace sq3::mod_calculate_kp_eigenvalues {

// The first min(num_ev, 100) values in index order or, with reverse, the
// last ones from num_ev down (at most 100), so that a descending list reads
// ascending.
void printeigenvaluestoscreen(std::span<const std::string> names, int num_ev,
                              std::span<const double> eigenvaluesV,
                              std::optional<bool> reverse = std::nullopt);

// All values in index order, (1000(" ", EN22.12)).
void printeigenvaluestoscreen2(std::span<const std::string> names, std::span<const double> eigenvaluesV);

} // namespace sq3::mod_calculate_kp_eigenvalues
