// Sorting of the quantum models into index lists by band and model type, and
// for every conduction-band effective-mass model of an active quantum cluster
// the classes of equivalent minima of its band over the whole cluster.
//
// The model list, the cluster data and the material look-ups come in as
// arguments, so that the sort runs on whatever the caller has read.
#pragma once

#include "input_parser/quantum_cluster/mod_equivalent_cb_valleys.hpp"

#include <functional>
#include <span>
#include <vector>

namespace sq3::mod_sort_quantum_models {

// What the sort reads of one quantum-model record.
struct quantum_model {
    int model_number = 0;
    int cluster_number = 0;
    int band_kind = 0; // 1 conduction band, 2 valence band
    int model_type =
        0; // cb: 1 effective mass, 2 8-band k.p; vb: 1 effective mass, 2 8-band, 3 6-band, 4 4-band k.p
    std::vector<int> bands; // the bands to quantize; the first is used
};

// One class of equivalent minima: its minimum numbers in ascending order.
struct equiv_minima_group {
    std::vector<int> minimav;
};

// What the sort writes into one quantum-model record (all empty for models
// that get no classes).
struct equivalent_minima {
    int n_inequiv_minima = 0;
    std::vector<int> n_equiv_minimav;
    std::vector<equiv_minima_group> equiv_minima_groupv;
};

// The quantum-cluster data and material look-ups the sort uses.
struct quantum_cluster_data {
    std::function<bool(int cluster)> cluster_active;
    // The material grid points of a cluster (qm_cluster_grid_points).
    std::function<std::vector<int>(int cluster)> qm_cluster_grid_points;
    // The material at a grid point: cluster_to_material(belongs_to_cluster(p)).
    std::function<int(int point)> material_of_point;
    // The material's alloy content at the coordinates of a grid point.
    std::function<double(int point, int material)> alloy_content;
    std::function<int(int material, int band)> cb_degeneracy;
    mod_equivalent_cb_valleys::cb_valley_data valleys;
};

// Fills the index lists of mod_qmods_sorted and returns, per model in the
// order of qm_models, its classes of equivalent minima. Reports the
// equivalence matrix and the classes of every model that gets them. An
// unknown band kind or model type, a degeneracy that varies across a
// cluster, and a minimum that falls into no class stop the run.
std::vector<equivalent_minima> sort_quantum_models(std::span<const quantum_model> qm_models,
                                                   const quantum_cluster_data& data);

// The classes of equivalent minima from an equivalence matrix: minimum i
// opens a class when none of the minima it is equivalent to has a class yet,
// and takes every minimum it is equivalent to. A minimum left without a class
// (equivalence that is not transitive) stops the run.
equivalent_minima classes_of_equivalent_minima(const mod_equivalent_cb_valleys::logical_matrix& e);

} // namespace sq3::mod_sort_quantum_models
