// Quantum-dot layers of one-dimensional devices. A layer spreads a sheet
// density of dots over a width; each dot has electron and hole levels
// relative to the local band edge, Gaussian-broadened, with a degeneracy.
// Where a layer is active in a quantum cluster, the carrier densities at the
// cluster's points come from the occupied dot levels instead of band edges
// or quantum states. Layers are numbered from 1 (element l - 1 of dotlayerv);
// energies are in J, the sheet density in m^-2, the width in m.
//
// Per outer sweep step: get_special_densities_input reads the layers,
// init_dens_to_quantreg maps the clusters to them, deallocatedotlayer frees
// both at the end of the step.
#pragma once

#include "common/one_based.hpp"

#include <string_view>
#include <vector>

namespace sq3::mod_special_densities1d {

struct dot_layer {
    int quantum_region = 0;
    double sheet_dens = 0.0;  // m^-2
    double sheet_width = 0.0; // m
    bool model_active = false;
    bool use_sg_states = false; // true: the cluster keeps its ordinary density
    int cb_set_number = 0;      // electron bound-state set, also the conduction band of the levels
    int cb_num_eigenvalues = 0;
    std::vector<double> cb_eigenvaluesv; // J, relative to the conduction-band edge
    std::vector<double> cb_widthv;       // J, Gaussian standard deviation
    std::vector<int> cb_degeneracyv;
    std::vector<int> cb_occupyv; // -1, 0, 1; validated and kept, not used by the density
    int vb_set_number = 0;       // hole bound-state set, also the valence band of the levels
    int vb_num_eigenvalues = 0;
    std::vector<double> vb_eigenvaluesv, vb_widthv;
    std::vector<int> vb_degeneracyv, vb_occupyv;
};

extern int num_dot_layer_dens;
extern std::vector<dot_layer> dotlayerv;
// Element q - 1: the active layer of quantum cluster q, 0 for none; empty
// while no cluster is mapped.
extern std::vector<int> dotlayernum_to_quclusterv;

// The active layer of cluster num_qc, 0 for none. Inline: every density
// request inside a cluster asks.
inline int dot_layer_of_cluster(int num_qc) {
    if (num_qc < 1 || num_qc > static_cast<int>(dotlayernum_to_quclusterv.size())) return 0;
    return at1(dotlayernum_to_quclusterv, num_qc);
}

void reset();

} // namespace sq3::mod_special_densities1d

namespace sq3::mod_get_special_densities {

// Reads "$quantum-dot-layer-density"; the layers must name bound-state sets
// of "$quantum-bound-states" of the right carrier.
void get_special_densities_input();

} // namespace sq3::mod_get_special_densities

namespace sq3::mod_calc_special_dens1d {

// The first active layer of each quantum cluster.
void init_dens_to_quantreg();
// |q| times the density of carrier "el"/"hl" of layer `layer` at a point with
// band edge e_c (J), 1/(k_B T) beta and Fermi level e_fermi (J); deriv 1
// gives q^2 times the derivative with respect to the potential.
double special_density(std::string_view chargec, int layer, double e_c, double beta, double e_fermi,
                       int deriv);
void deallocatedotlayer();

} // namespace sq3::mod_calc_special_dens1d
