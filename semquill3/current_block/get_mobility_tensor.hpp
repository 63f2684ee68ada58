// The mobility of a carrier in a material grid cell as the transport model
// of its current cluster gives it. The mobility models are not part of this
// build: a cell of a current cluster asks for them and stops as not
// available, unless a stand-in model is set, so that the mobility services
// and the mobility output can be exercised before the models exist. A cell
// outside every current cluster has no mobility.
//
// Units: field in V/cm, densities and dopings in cm^-3, mobility in cm^2/Vs.
#pragma once

#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "numerical_library/matrix_view.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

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

// A stand-in for the mobility model of every cell of a current cluster: the
// isotropic mobility from the cell, carrier, field, doping and the further
// inputs.
struct model_stand_in {
    std::function<double(int cell, std::string_view chargeC, double field, double doping,
                         const mobility_inputs& inputs)>
        mobility;
};
void set_model_stand_in(model_stand_in model);
void reset();

} // namespace sq3::get_mobility
