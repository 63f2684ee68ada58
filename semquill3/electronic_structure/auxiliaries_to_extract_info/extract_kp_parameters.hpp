// The k.p parameters that a discretization needs at a node of the physical
// grid, from the sets that setup_kp_parameters stored per material grid point
// (cell): one uniform parameter vector per octant, their average at the node,
// averages on the faces of the node's box, and the band edges shifted by the
// electrostatic potential. Cells outside every k.p cluster get a set computed
// directly, of the kind of a neighbouring k.p cell.
//
// The uniform parameter vector parV (positions 1..21, at1): every kind is laid
// out like the 8-band wurtzite set; zincblende values are repeated where
// wurtzite distinguishes two or three, the zincblende Delta_so enters as
// Delta_so/3 at positions 20 and 21, and a position without meaning is 0:
//   1 L1, 2 L2, 3 M1, 4 M2, 5 M3, 6 N1+, 7 N2+, 8 N1-, 9 N2-, 10-12 B1-B3,
//   13 P1, 14 P2, 15 S1, 16 S2, 17 E_c (strained), 18 E_v, 19 Delta_1,
//   20 Delta_2, 21 Delta_3.
// Units as stored: k^2 parameters in eV Angstrom^2, P in eV Angstrom, the
// rest in eV. Octants follow the grid store (gitter.hpp): o = 1 + b1 + 2 b2 + 4 b3.
//
// No state of its own: the functions read the run-wide store, grid and
// potential only, so that threaded assembly loops may call them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace sq3::extract_kp_parameters {

using par_vector = std::array<double, 21>;

// par_octM: one row per octant, n = 2^dim rows in use.
struct octant_parameters {
    int n = 0;
    std::array<par_vector, 8> rows{};
    par_vector& row(int o);
    const par_vector& row(int o) const;
};

// A stored set of kind kind_kpc laid out as parV; another kind stops the run.
par_vector map_kp_parameters_on_parv(std::string_view kind_kpc, std::span<const double> set);
// parV of material grid point i from the store; false (and all zero) when
// the point lies in no k.p cluster.
bool get_kp_parameters(int i, par_vector& parv);
// parV of material grid point i computed directly with the kind.
par_vector get_kp_paramsforextramatpoint(std::string_view kind_kpc, int i);
// parV of point i with the kind of the first k.p point among the octant
// points (0 entries skipped); none stops the run.
par_vector get_kp_parameters2(int i, std::span<const int> octant_points);

// The electrostatic potential (V) at node (i, j, k) from the potential handed
// to the Hamiltonian set-up (pass_over_mod::phi_kpv): at a node with copies
// the mean of the copies.
double getelectrostaticpotential(int i, int j, int k);
// Column means of the 2^dim rows.
par_vector averageparametersoveroctants(const octant_parameters& par_octm);

// Finite differences: parV at node (i, j, k), band edges shifted by the
// potential, and the octant rows (band edges unshifted); octants outside the
// k.p clusters take the mean of those inside.
struct node_parameters {
    par_vector parv{};
    octant_parameters octants;
};
node_parameters get_kp_materialparameters(int i, int j, int k);
// Means of the octant rows touching each face of the node's box, in the
// order low x, high x, low y, high y, low z, high z (0 where the dimension
// has no such face).
std::array<par_vector, 6> get_kp_materialparameters_between(const octant_parameters& par_octm);
// Box integration: the octant rows around node (i, j, k) with the band edges
// shifted by the mean potential of each cell's corners (unless no_potential),
// 0 rows for octants outside the cluster being discretized; crystal gets "zb"
// or "wz" from the k.p octants (unchanged when none is k.p).
octant_parameters get_kp_material_parameters(int i, int j, int k, bool no_potential, std::string& crystal);

} // namespace sq3::extract_kp_parameters
