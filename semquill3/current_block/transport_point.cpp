/*
 * Follows one-based index tables from a material grid point to its current cluster, transport
 * models and material name, and fills a span with that material's parameters. A row found by
 * material_row_of feeds parameter_row, so a result of 0 has to be caught between the two calls.
 */
#include "current_block/transport_point.hpp"

#include "common/one_based.hpp"
#include "densities/mod_get_alloy_concentration.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/text_util.hpp"

namespace sq3::transport_point {

point_model model_of(int point) {
    point_model m;
    const auto& clusters = mod_belongs_to_current_cluster::belongs_to_current_cluster;
    // An empty table has size 0, so each point then returns the defaults: cluster 0 and null
    // pointers.
    if (point < 1 || static_cast<std::size_t>(point) > clusters.size()) return m;
    m.cluster = at1(clusters, point);
    const auto& models = mod_current_model::current_model;
    if (m.cluster < 1 || static_cast<std::size_t>(m.cluster) > models.size()) {
        // Clearing the number keeps the rule that a cluster above 0 comes with a non-null model.
        m.cluster = 0;
        return m;
    }
    // Points into the global table, so the result must not outlive a resize of it.
    m.model = &at1(models, m.cluster);
    if (input_parser::rtrim(m.model->transport_modelc) == "simple-drift-model")
        m.simple_drift = &at1(mod_transport_models::simple_drift, m.model->simple_drift_number);
    return m;
}

const std::string& material_name(int point) {
    const int cluster = at1(mod_belongs_to_cluster::belongs_to_cluster, point);
    const int material = at1(module_cluster_to_material::cluster_to_material, cluster);
    return at1(module_type_material_info::material_info, material).material_name;
}

int material_row_of(const simple_drift_type& record, int point) {
    return mod_transport_models::material_row(record, material_name(point));
}

void parameter_row(const simple_drift_type& record, const array2<double>& values, int row, int point,
                   std::span<double> out, int first) {
    const int n = static_cast<int>(out.size());
    if (!at1(record.is_alloyv, row)) {
        // With first = 3 and two outputs, columns 3 and 4 land in positions 1 and 2.
        for (int j = 1; j <= n; ++j)
            at1(out, j) = values(row, first + j - 1);
        return;
    }
    const auto& ends = at1(record.end_binariesv, row);
    const double x = mod_get_alloy_concentration::getalloyconcentration(point);
    for (int j = 1; j <= n; ++j) {
        const int c = first + j - 1;
        // For x = 0.25, ends 8 and 4 and bowing 2: 2 + 3 - 0.375 = 4.625.
        at1(out, j) = materialinterpolation::interpolateinclbowing(x, values(ends[0], c), values(ends[1], c),
                                                                   values(row, c));
    }
}

} // namespace sq3::transport_point
