// The interband transitions of every quantum cluster after a sweep step:
// for each pair of a hole and an electron state the transition energy and
// the spatial overlap |<psi_hl_i|psi_el_j>|^2, in a per-step text file with
// one row per pair, a two-dimensional table of the overlaps and, in a
// sweep, a file that gains the ground-state pair at each step.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::out_routines3d {

// Pairs hole states min_ev_hl .. max_ev_hl of valence band num_vb with
// electron states min_ev_el .. max_ev_el of conduction band num_cb, both
// ranges cut at the computed states. Clusters treated classically, or by a
// mix of models that has no interband element, are skipped. A first state
// number below 1 stops the run. sweep_step: the index of the step when the
// step belongs to a sweep (0 starts the sweep files anew). kindMEC "o" is
// the overlap; "p" and "V" compute nothing.
void intermatrixelementsout(std::string_view directoryc, int num_cb, int num_vb, int min_ev_el, int max_ev_el,
                            int min_ev_hl, int max_ev_hl, std::optional<int> sweep_step,
                            std::string_view kindMEC);

} // namespace sq3::out_routines3d
