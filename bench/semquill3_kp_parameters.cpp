// k.p parameter sets and bulk k.p bands of GaAs on a 2D quantum cluster of
// n x n cells of 0.25 nm (300 x 300 by default), treated with the 8-band
// model for electrons and holes: times the store of the sets of every point
// ("8x8_zb", setup_kp_parameters) and the bulk dispersion on the cubic k grid
// of m points per half-axis ((2m - 1)^3 k vectors, m = 20 by default) at
// the centre of the cluster, with its column file and eight fields.
// Usage: bench_semquill3_kp_parameters [cells per axis] [grid points]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "profiles/out_bulk_dispersion.hpp"
#include "store_data/potentials/potentials.hpp"

#include "sq3_one_material.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// n x n cells of material 1, all in quantum cluster 1.
void install_square(int n, std::vector<int>& clusters) {
    namespace mcm = sq3::module_common_masks;
    namespace gc = sq3::module_common_grid_conversion;
    namespace gp = sq3::mod_grid_planes;
    namespace dg = sq3::define_geometry;
    sq3::gitter::reset();
    mcm::domain_dimension = 2;
    mcm::mask_domain_to_xyz = {1, 2};
    gc::grid_size = {n, n};
    gp::grid_planes.assign(2, {});
    for (auto& axis : gp::grid_planes)
        for (int m = 0; m < n; ++m)
            axis.coordinates.push_back(0.25 * (m + 0.5));
    gp::x_min = {0.0, 0.0, 0.0};
    const auto points = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    dg::n_material_points = n * n;
    dg::material_gridv.assign(points, 1);
    clusters.assign(points, 1);
    dg::quantum_halvardv = &clusters;
    dg::iquantumregions = 1;
    sq3::mod_qm_cluster_grid_points::cluster_active = {true};
    sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(points, 1);
    sq3::module_cluster_to_material::cluster_to_material = {1};
    sq3::gitter::num_materials = 1;
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::dimension::dimensionc = "2D";
}

} // namespace

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 300;
    const int m = argc > 2 ? std::atoi(argv[2]) : 20;
    const auto dir =
        bench_support::enter_scratch_dir("bench_semquill3_kp_parameters", {"db_keys.in", "database.in"});
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        bench_support::install_one_material("GaAs");
        sq3::control_numeric::varshniparametersonl = true;
        sq3::mod_global_parameters::lattice_temp = 300;
        std::vector<int> clusters;
        install_square(n, clusters);
        sq3::generate_mesh_module::generate_mesh();
        sq3::quantumregionsetup::build_quantum_cluster_maps();
        bench_support::install_eight_band_models();
        sq3::potentials::phiv.allocate({sq3::gitter::lengvecv}, 0.0);

        const auto t0 = clock::now();
        sq3::mod_setup_kp_parameters::setup_kp_parameters();
        const auto t1 = clock::now();
        const std::vector<double> centre = {0.125 * n, 0.125 * n};
        sq3::mod_out_bulk_dispersion::out_bulk_dispersion(centre, 0.05, 0, 0, m, (dir / "").string(), false,
                                                          false, true);
        const auto t2 = clock::now();
        sq3::out::set_stream(nullptr);

        const auto& c = sq3::kp_parameters::kp_parametersv(1);
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        const long k_vectors = static_cast<long>(2 * m - 1) * (2 * m - 1) * (2 * m - 1);
        std::printf("k.p store             : %d sets of kind %s in %.3f s (%.3f us per point)\n",
                    c.number_of_sets, c.kind_kpc.c_str(), a, 1e6 * a / c.number_of_sets);
        std::printf("bulk dispersion grid  : %ld k vectors in %.3f s (%.3f us per k vector)\n", k_vectors, b,
                    1e6 * b / static_cast<double>(k_vectors));
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().c_str());
        return 1;
    }
    return 0;
}
