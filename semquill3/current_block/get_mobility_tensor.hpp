// The current regions and the mobility of a carrier in a material grid cell
// as its transport model gives it. The reader of the current regions and the
// mobility models are not part of this build: no input defines a current
// cluster, so belongs_to_current_cluster stays empty and no cell has a
// mobility. A stand-in model can be set, so that the mobility services and
// the mobility output can be exercised before the models exist.
//
// Units: field in V/cm, densities and dopings in cm^-3, mobility in cm^2/Vs.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace sq3::mod_belongs_to_current_cluster {

// Current cluster of every material grid point (0: none); empty while no
// current clusters are defined.
extern std::vector<int> belongs_to_current_cluster;
void reset();

} // namespace sq3::mod_belongs_to_current_cluster

namespace sq3::mod_current_cluster_grid_points {

extern int n_current_clusters_defined;
// Element c - 1: current cluster c takes part in the current calculation.
extern std::vector<bool> cluster_active;
void reset();

} // namespace sq3::mod_current_cluster_grid_points

namespace sq3::get_mobility {

// The further inputs of the field- and density-dependent models (2D).
struct mobility_inputs {
    std::optional<double> field_perp, density, density_total, acceptors, donors;
};

// The mobility tensor of a cell for "el" or "hl"; false (and a zero tensor)
// when the cell belongs to no current cluster with a mobility model.
bool get_mobility_tensor(int cell, std::string_view chargeC, double field, double doping, matrix3& tensor,
                         const mobility_inputs& inputs = {});

// |density| * mobility.
double calculateconductivity(double density, double mobility);

// Floor of the carrier density (m^-3) of the active transport model.
double getminimumdensity(std::string_view chargeC);

// A stand-in for the mobility model of every cell of a current cluster: the
// isotropic mobility from the cell, carrier, field, doping and the further
// inputs; and the minimum densities (m^-3) of electrons and holes.
struct model_stand_in {
    std::function<double(int cell, std::string_view chargeC, double field, double doping,
                         const mobility_inputs& inputs)>
        mobility;
    double minimum_density_el = 0, minimum_density_hl = 0;
};
void set_model_stand_in(model_stand_in model);
void reset();

} // namespace sq3::get_mobility
