// The single-band model store of one quantum cluster over a line of silicon
// material grid points (10^5 by default), with a single-band model of the X
// band (its six valleys) quantized along the line: times the whole build
// (allocate_quantum_states_sg: models, equation counts, grouping of the
// minima, masses on the cluster grid, state arrays). Its report lines go to
// a discarded stream. The database lists the six valleys as six minima of
// their own, so that the grouping compares all 36 pairs at every point; a
// second build takes them as three minima (one per axis, the two opposite
// valleys of an axis in one minimum of twice the degeneracy).
// Usage: bench_semquill3_sg_store [points]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "interface_to_input_parser/sg_equations.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"

#include "sq3_one_material.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    bench_support::enter_scratch_dir("bench_semquill3_sg_store", {"db_keys.in", "database.in"});
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        bench_support::install_one_material("Si");
        sq3::module_common_masks::domain_dimension = 1;
        sq3::module_common_masks::mask_domain_to_xyz = {1};
        sq3::module_common_grid_conversion::grid_size = {n};
        sq3::grid_type line;
        for (int p = 0; p < n; ++p)
            line.coordinates.push_back(0.1 * p + 0.05);
        sq3::mod_grid_planes::grid_planes = {line};
        sq3::mod_grid_planes::x_min = {};
        sq3::define_geometry::n_material_points = n;
        sq3::define_geometry::material_gridv.assign(static_cast<std::size_t>(n), 1);
        static std::vector<int> membership(static_cast<std::size_t>(n), 1);
        sq3::define_geometry::quantum_halvardv = &membership;
        sq3::define_geometry::iquantumregions = 1;
        sq3::mod_qm_cluster_grid_points::cluster_active = {true};
        sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(static_cast<std::size_t>(n), 1);
        sq3::module_cluster_to_material::cluster_to_material = {1};
        sq3::gitter::num_materials = 1;
        sq3::mod_global_parameters::lattice_temp = 300;
        sq3::dimension::dimensionc = "1D";
        sq3::generate_mesh_module::generate_mesh();
        sq3::quantumregionsetup::build_quantum_cluster_maps();
        sq3::mod_new_band_struc::gen_new_band_struc();
        // The X band: the last conduction band of the database entry, whose
        // six valleys are listed as six minima.
        const auto& bands = sq3::mod_new_band_struc::old_mat_band_struc->material.at(0);
        const int x_band = bands.num_old_bands;
        const int minima = bands.old_band.at(static_cast<std::size_t>(x_band - 1)).num_minima;
        sq3::type_qm_model model;
        model.cluster_number = 1;
        model.carrier = 1;
        model.model_type = 1;
        model.bands = {x_band};
        model.num_bands = 1;
        model.dirs = {1, 0, 0};
        model.bcon = {1, 1, 1};
        model.eigv = 4;
        sq3::mod_qm_models::qm_models = {model};

        const auto t0 = clock::now();
        sq3::allocate_quantum_states::allocate_quantum_states_sg();
        const auto t1 = clock::now();
        const auto& eq1 = sq3::quantum_models::def_quantum_modelsm.at(0).sg_chargeV[0];
        int entries = 0;
        for (const auto& e : eq1.sg)
            entries += e.num_deg;
        const int num_sg = eq1.num_sg;
        // The same cluster with the six valleys as three minima, one per axis
        // (masses 0.916 along the axis, 0.19 across it).
        auto three = bands;
        auto& xb = three.old_band.at(static_cast<std::size_t>(x_band - 1));
        xb.num_minima = 3;
        xb.minima.assign(3, {xb.minima.front().new_band_no, 0});
        for (int k = 0; k < 3; ++k)
            xb.minima[static_cast<std::size_t>(k)].new_min_no = k + 1;
        xb.spin_degeneracy = 4;
        auto& access = sq3::sg_equations::band_access();
        access.band_structure = [&three](int) -> const sq3::mod_new_band_struc::old_band_struc& {
            return three;
        };
        access.cb_imxyz = [](int, int, int s, double) {
            sq3::matrix3x3 w{};
            for (int a = 0; a < 3; ++a)
                w[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] =
                    a == s - 1 ? 1 / 0.916 : 1 / 0.19;
            return w;
        };
        const auto t2 = clock::now();
        sq3::allocate_quantum_states::allocate_quantum_states_sg();
        const auto t3 = clock::now();
        int entries3 = 0;
        for (const auto& e : sq3::quantum_models::def_quantum_modelsm.at(0).sg_chargeV[0].sg)
            entries3 += e.num_deg;
        sq3::out::set_stream(nullptr);
        const double a = std::chrono::duration<double>(t1 - t0).count();
        std::printf("material points             : %d\n", n);
        std::printf("X band minima (six valleys) : %d\n", minima);
        std::printf("equations, degeneracy entries: %d, %d\n", num_sg, entries);
        std::printf("allocate_quantum_states_sg  : %.3f s (%.3f us per point)\n", a, 1e6 * a / n);
        const double b = std::chrono::duration<double>(t3 - t2).count();
        std::printf("three minima, entries       : %d\n", entries3);
        std::printf("allocate_quantum_states_sg  : %.3f s (%.3f us per point)\n", b, 1e6 * b / n);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().substr(0, 4000).c_str());
        return 1;
    }
    return 0;
}
