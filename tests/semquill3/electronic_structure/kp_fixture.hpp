// A small device for the tests of the k.p parameter sets, their look-up and
// the bulk k.p Hamiltonian: materials of the shipped database, a grid given
// as cells with their material and quantum cluster, and per cluster the
// quantum-model words of each material's bands. Every material forms its own
// region cluster. 300 K with the Varshni law, as a run of the examples.
#pragma once

#include "../input_parser/band_parameters/band_fixture.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "kp_models.hpp"

#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/out_in.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

class KpDevice : public BandFixture {
  protected:
    // The band models of one material of a cluster: conduction, valence bands.
    using bands = kp_test::material_bands;
    static bands eight_band() { return {{"kp_8b"}, {"kp_8b", "kp_8b", "kp_8b"}}; }
    static bands single_band() { return {{"sg_1b"}, {"sg_1b", "sg_1b", "sg_1b"}}; }

    // Database materials (kind, name), then the grid: planes per axis (nm),
    // per cell its material (from 1) and its quantum cluster (0 for none).
    void device(const std::vector<std::pair<int, std::string>>& materials,
                const std::vector<std::vector<double>>& planes, const std::vector<int>& cell_materials,
                const std::vector<int>& cell_clusters) {
        load_database(materials);
        ASSERT_FALSE(test_support::run_captured([] { sq3::read_constants_and_scaling(); }).stopped());
        grid_test::mesh({planes, cell_materials, cell_clusters});
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        sq3::mod_belongs_to_cluster::belongs_to_cluster = cell_materials;
        sq3::module_cluster_to_material::cluster_to_material.clear();
        for (std::size_t m = 1; m <= materials.size(); ++m)
            sq3::module_cluster_to_material::cluster_to_material.push_back(static_cast<int>(m));
        sq3::control_numeric::varshniparametersonl = true;
        sq3::mod_global_parameters::lattice_temp = 300;
        sq3::flow_control::no_strain_l = true; // unstrained unless a test imports a strain
        sq3::mod_materialparameters::materialdirectory_out_c = (dir / "").string();
    }

    // The models of cluster q, one entry per material of the cluster in its local order.
    static void models(int q, const std::vector<bands>& per_material) {
        kp_test::set_cluster_models(q, per_material);
    }

    // setup_kp_parameters with its output captured; fails the test when it stops.
    static std::string build_store() {
        const auto r =
            test_support::run_captured([] { sq3::mod_setup_kp_parameters::setup_kp_parameters(); });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        return r.out;
    }

    static double h() { return sq3::derived_constants::h2b2m_evaa2; }

    // The rotation about the axis (1, 2, 3) by 0.7 rad, a crystal-to-simulation
    // matrix without symmetry.
    static sq3::matrix3 general_rotation() {
        const double n = std::sqrt(14.0), a[3] = {1 / n, 2 / n, 3 / n}, t = 0.7;
        sq3::matrix3 r{};
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y) {
                r[x][y] = (x == y ? std::cos(t) : 0.0) + (1 - std::cos(t)) * a[x] * a[y];
                if (x != y) r[x][y] += ((x + 1) % 3 == y ? -1.0 : 1.0) * std::sin(t) * a[3 - x - y];
            }
        return r;
    }
};
