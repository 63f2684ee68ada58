// What a stored k.p eigenstate is made of: the probability of each of the
// eight band components, summed over the points of its quantum cluster.
//
// Slots (1-based, element s - 1 of the arrays): 1-2 conduction band with its
// two spins, 3 (J, m) = (3/2, 3/2), 4 (3/2, -3/2), 5 (3/2, 1/2),
// 6 (3/2, -1/2), 7 (1/2, 1/2), 8 (1/2, -1/2); the result of
// examine_kp_state holds their sum in slot 9. Heavy holes are slots 3 + 4,
// light holes 5 + 6, split-off holes 7 + 8.
//
// Under box integration the spinor is stored in the band basis and the
// weights are its squared component norms taken with the box measures;
// under finite differences it is stored in the orbital basis (X, Y, Z with
// both spins) and the weights are projections onto the angular-momentum
// states, which leaves the conduction-band slots at 0.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::mod_examine_kp_state {

using slot_weights = std::array<double, 8>;
using state_character = std::array<double, 9>; // slots 1-8 and their total

// State ev at k-parallel point kpar, superlattice K vector K and boundary
// variant dim_boundary of cluster num_qc, carrier charge 1 ("el") or 2
// ("hl"). All zeros for a cluster without k.p, an index outside its range
// (a K above 1 whenever only the first K vector's spinors are kept), and
// for electrons or the 4x4 model under finite differences. A boundary
// variant out of range stops the run.
state_character examine_kp_state(int num_qc, int charge, int ev, int kpar, int K, int dim_boundary);

// Band-basis weights in the stored order (conduction band up, down, then
// (3/2, 3/2), (3/2, 1/2), (3/2, -1/2), (3/2, -3/2), (1/2, 1/2), (1/2, -1/2)),
// the model kind_kp ("8x8", "6x6", "4x4", "1x1") filling its own band range.
slot_weights examine_kp_state_basishhlhso(int num_qc, int charge, std::string_view kind_kp, int ev, int kpar,
                                          int K, int dim_boundary);

// Orbital-basis projections in slot order ("6x6" or "8x8"). The angular
// momentum is quantized along the growth axis of a 1D zincblende cluster
// (calculation axis 1), which decides what is a heavy and what a light
// hole there; otherwise along the simulation z axis.
slot_weights examine_kp_state_basisxyz(int num_qc, int charge, std::string_view kind_kp, int ev, int kpar,
                                       int K, int dim_boundary);

// The projections of one point's valence components c1 .. c6 (X up, Y up,
// Z up, X down, Y down, Z down) for lattice "zb" or "wz", quantized along Z,
// in slot order and multiplied by weight; any other lattice gives zeros.
slot_weights orbital_projections(std::string_view lattice, std::span<const std::complex<double>, 6> c,
                                 double weight);

// Band-basis weights to slot order.
slot_weights band_order_to_slots(const slot_weights& w);

} // namespace sq3::mod_examine_kp_state
