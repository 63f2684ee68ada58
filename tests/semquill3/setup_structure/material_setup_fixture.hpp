// A meshed device whose materials come from the shipped database: the
// material grid of grid_test, one region cluster per material, the physical
// constants and scaling of the database, 300 K with the temperature laws on,
// and the strain-split band structure built (unstrained, "zero-strain-
// amorphous", unless a test imports a strain field first).
#pragma once

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../input_parser/band_parameters/band_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"

#include <string>
#include <utility>
#include <vector>

class MaterialSetupFixture : public BandFixture {
  protected:
    static constexpr double q = 1.602176634e-19;

    // Meshes `grid` (its materials number the entries of `materials`) and
    // builds the band structure.
    void device(const std::vector<std::pair<int, std::string>>& materials,
                const grid_test::material_grid& grid, bool band_structure = true) {
        load_database(materials);
        ASSERT_FALSE(test_support::run_captured([] { sq3::read_constants_and_scaling(); }).stopped());
        grid_test::mesh(grid);
        sq3::mod_belongs_to_cluster::belongs_to_cluster = sq3::define_geometry::material_gridv;
        std::vector<int> to_material;
        for (int m = 1; m <= static_cast<int>(materials.size()); ++m)
            to_material.push_back(m);
        sq3::module_cluster_to_material::cluster_to_material = to_material;
        sq3::gitter::num_materials = static_cast<int>(materials.size());
        sq3::control_numeric::varshniparametersonl = true;
        sq3::mod_global_parameters::lattice_temp = 300;
        sq3::flow_control::no_strain_l = true; // unstrained unless a test imports a strain
        if (band_structure) build_bands();
    }
    static void build_bands() {
        const auto c = test_support::run_captured([] { sq3::mod_new_band_struc::gen_new_band_struc(); });
        ASSERT_FALSE(c.stopped()) << c.out;
    }
    static sq3::type_binary_zb_dflt& zb_record(int r) { return sq3::material_models::binary_zb_dflt[r - 1]; }
};
