// Material grid points on a line whose materials come from the shipped
// database, with the scaling constants read, unstrained
// ("zero-strain-amorphous") unless a strain field is imported.
#pragma once

#include "../input_parser/band_parameters/band_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "strain/strain_tensor_access.hpp"

#include "sq3_imported_strain.hpp"

#include <functional>
#include <vector>

class StrainedPointFixture : public BandFixture {
  protected:
    using tensor = sq3::strain_access::tensor;

    // Point p (from 1) holds material point_material[p - 1] of `materials`.
    void make_points(const std::vector<std::pair<int, std::string>>& materials,
                     const std::vector<int>& point_material) {
        load_database(materials);
        ASSERT_FALSE(test_support::run_captured([] { sq3::read_constants_and_scaling(); }).stopped());
        const int n = static_cast<int>(point_material.size());
        sq3::module_common_masks::domain_dimension = 1;
        sq3::module_common_grid_conversion::grid_size = {n};
        std::vector<double> planes;
        for (int p = 0; p <= n; ++p)
            planes.push_back(p);
        sq3::mod_grid_planes::grid_planes = {sq3::grid_type{planes}};
        sq3::define_geometry::n_material_points = n;
        // One region cluster per material.
        std::vector<int> clusters;
        for (int m : point_material)
            clusters.push_back(m);
        sq3::mod_belongs_to_cluster::belongs_to_cluster = clusters;
        std::vector<int> to_material;
        for (int m = 1; m <= static_cast<int>(materials.size()); ++m)
            to_material.push_back(m);
        sq3::module_cluster_to_material::cluster_to_material = to_material;
        sq3::gitter::num_materials = static_cast<int>(materials.size());
        sq3::control_numeric::varshniparametersonl = true;
        sq3::mod_global_parameters::lattice_temp = 300;
        sq3::flow_control::no_strain_l = true;
    }

    // Strain tensor of every point from `field`, imported onto the material grid.
    static void strain(const std::function<tensor(int)>& field) {
        test_support::import_strain(sq3::define_geometry::n_material_points, field);
    }
    static tensor biaxial(double par, double perp) { return {{{par, 0, 0}, {0, par, 0}, {0, 0, perp}}}; }
};
