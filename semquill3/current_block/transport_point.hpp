// What the mobility models and the recombination terms read of one material
// grid point: its current cluster with the cluster's transport model and
// simple-drift model, its material name, and the row of a per-material
// parameter matrix for its material, interpolated with bowing for an alloy.
// The look-ups keep no state and allocate nothing (the alloy content of an
// alloy point excepted), so the inner loops of the current equations call
// them for every point.
//
// Points count from 1 (1 .. define_geometry::n_material_points).
#pragma once

#include "input_parser/current_cluster/mod_transport_models.hpp"

#include <span>
#include <string>
#include <string_view>

namespace sq3::transport_point {

// The current cluster of a point and its models.
struct point_model {
    int cluster = 0;                                 // 0: no current clusters, or the point has none
    const current_model_type* model = nullptr;       // set when cluster > 0
    const simple_drift_type* simple_drift = nullptr; // set when the model is "simple-drift-model"
};

point_model model_of(int point);

// The material name of the point (material_info of its region cluster's
// material), as the material records hold it.
const std::string& material_name(int point);

// The row of the point's material in the record's material list; 0 when the
// list does not hold it.
int material_row_of(const simple_drift_type& record, int point);

// Positions first .. first + out.size() - 1 of row `row` of `values`: for a
// binary the stored values, for an alloy x P(first end) + (1 - x) P(second
// end) - x (1 - x) P(row), x the alloy content of the point.
void parameter_row(const simple_drift_type& record, const array2<double>& values, int row, int point,
                   std::span<double> out, int first = 1);

} // namespace sq3::transport_point
