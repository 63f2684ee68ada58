// The one entry through which the solvers recompute the quantum states of
// the device for a given electrostatic potential: every quantum cluster in
// turn and, within a cluster, electrons before holes; a carrier that the
// cluster treats with k.p gets the k.p update first, then always the
// single-band update. The states land in the quantum-state store.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::mod_calculate_eigenstates {

// phiv: potential in V, one value per address (gitter::lengvecv of them).
// chargec: "el", "hl", "bo" (both) or absent (both); anything else stops.
void calculate_eigenstates(std::span<const double> phiv,
                           std::optional<std::string_view> chargec = std::nullopt);
// The single-band updates alone, both carriers: a run that reads its k.p
// states back from a raw file keeps them as read, and solves the
// single-band states, which no raw file holds.
void calculate_single_band_states(std::span<const double> phiv);
// The states of a step: all of them, or where the run reads its k.p states
// back ("raw-kp-eigenstates-in") the single-band ones alone.
void calculate_states_of_the_step(std::span<const double> phiv);

} // namespace sq3::mod_calculate_eigenstates
