// The bound-state sets of one-dimensional quantum clusters, updated after
// every eigenstate calculation of the Schroedinger-Poisson iteration. The
// reader of "$quantum-bound-states" is not part of this build, so no set
// can exist and the update has nothing to do.
#pragma once

namespace sq3::get_bound_states_1d {

// Locates and refills every bound-state set; returns at once without sets.
void get_em_all();

} // namespace sq3::get_bound_states_1d
