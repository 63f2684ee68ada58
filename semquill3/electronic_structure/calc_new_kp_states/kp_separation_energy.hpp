// The energy that separates the k.p states of one carrier of a quantum
// cluster from those of the other carrier, found from the band-edge profile
// of the cluster at the current potential before any k.p state is solved,
// and the potential-energy shift of 4x4 and 6x6 models under box
// integration. Energies in eV, potential in V; carrier "el" or "hl".
//
// Two procedures. Procedure A (8x8 models, and 4x4 and 6x6 models under any
// other discretization than box integration) places E_separate a fraction f
// (the separation-energy shift of the dimension) into the gap between the
// lowest conduction edge E_c and the highest valence edge E_v of the
// cluster, and handles a conduction band below the valence band (broken
// gap). Procedure B (4x4 and 6x6 under box integration) takes the highest
// valence edge and shifts the potential so that the lowest considered
// valence edge lies at 0.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string_view>

namespace sq3::kp_separation_energy {

// Fills, per octant (row, 2^dim of them) and cluster point (column), the
// conduction edge pot_condm and the highest considered valence edge
// pot_valm as potential energies, returns E_separate and sets
// discretize_kp_box::e_pot_shift (procedure B). Both tables are allocated
// here. An 8x8 model with a broken gap stops the run unless broken-gap is set.
double separation_energy(int num_qc, std::string_view chargeC, std::string_view kind_kpC,
                         std::string_view discretization, std::span<const double> phiv,
                         array2<double>& pot_condm, array2<double>& pot_valm);

// Steps of procedure A from the two extremes E_c (lowest conduction edge)
// and E_v (highest valence edge) with the factor f: the gap, the broken gap,
// full-band density and the separation-energy override of the numerical
// controls. Prints the broken-gap lines.
double separation_from_extremes(double E_c, double E_v, double f, std::string_view chargeC,
                                std::string_view kind_kpC);

} // namespace sq3::kp_separation_energy
