// Quantum-dot layers of one-dimensional devices: the map from quantum
// clusters to their layer and the Gaussian-broadened level density of a
// layer. The reader of the layers is not part of this build, so no cluster
// is mapped; special_density ends the run.
#pragma once

#include <string_view>
#include <vector>

namespace sq3::mod_special_densities1d {

struct dot_layer {
    int band = 1;                 // the band of the layer's levels
    bool use_bound_states = true; // false: the layer's own level density replaces the states
};

// Element q - 1: the dot layer of quantum cluster q, 0 for none; empty
// while no layer is defined.
extern std::vector<int> dotlayernum_to_quclusterv;
// Element l - 1: dot layer l.
extern std::vector<dot_layer> dotlayerv;

// The dot layer of cluster num_qc, 0 for none.
int dot_layer_of_cluster(int num_qc);

[[noreturn]] double special_density(std::string_view chargec, int layer, double e_band, double beta,
                                    double e_fermi, int deriv);

void reset();

} // namespace sq3::mod_special_densities1d
