// The 8x8 k.p Hamiltonian of GaAs (from the database, S rescaled to one,
// nodes 0.25 nm apart): times setup_kp_matrix as a sparse matrix ("iterat")
// of a 2D quantum cluster of n x n points (120 x 120 by default, 8 n^2 rows)
// by finite differences and by box integration, each with one pass (element
// list) and with two passes (count, then store), and of a 1D cluster of m
// points (10001 by default) by the 1D finite-difference scheme and by box
// integration. The cells along the grid's border stay outside the clusters.
// Report lines go to a discarded stream.
// Usage: bench_semquill3_kp_matrix [points per axis in 2D] [points in 1D]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include "sq3_one_material.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

// side^dim cells of 0.25 nm of material 1; the cells off the border form cluster 1.
void install(int dim, int side, std::vector<int>& clusters) {
    namespace mcm = sq3::module_common_masks;
    namespace dg = sq3::define_geometry;
    sq3::gitter::reset();
    mcm::domain_dimension = dim;
    mcm::mask_domain_to_xyz.clear();
    sq3::module_common_grid_conversion::grid_size.clear();
    sq3::mod_grid_planes::grid_planes.assign(static_cast<std::size_t>(dim), {});
    for (int d = 1; d <= dim; ++d) {
        mcm::mask_domain_to_xyz.push_back(d);
        sq3::module_common_grid_conversion::grid_size.push_back(side);
        for (int m = 0; m < side; ++m)
            sq3::mod_grid_planes::grid_planes[static_cast<std::size_t>(d - 1)].coordinates.push_back(
                0.25 * (m + 0.5));
    }
    sq3::mod_grid_planes::x_min = {};
    const int cells = dim == 1 ? side : side * side;
    dg::n_material_points = cells;
    dg::material_gridv.assign(static_cast<std::size_t>(cells), 1);
    clusters.assign(static_cast<std::size_t>(cells), 0);
    for (int j = dim == 1 ? 1 : 2; j <= (dim == 1 ? 1 : side - 1); ++j)
        for (int i = 2; i < side; ++i)
            clusters[static_cast<std::size_t>((j - 1) * side + i - 1)] = 1;
    dg::quantum_halvardv = &clusters;
    dg::iquantumregions = 1;
    sq3::mod_qm_cluster_grid_points::cluster_active = {true};
    sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(static_cast<std::size_t>(cells), 1);
    sq3::module_cluster_to_material::cluster_to_material = {1};
    sq3::gitter::num_materials = 1;
    sq3::mod_input_scaling::l0 = 1e-9;
    sq3::dimension::dimensionc = std::to_string(dim) + "D";
}

struct figure {
    int dim;
    std::string scheme;
    bool once;
    int rows;
    long long offdiag;
    double seconds; // wall clock
    double cpu;     // process CPU time
};

// Assembles the matrix of the installed cluster once and frees it.
figure time_assembly(int dim, const std::string& scheme, bool once) {
    namespace cn = sq3::control_numeric;
    (dim == 1 ? cn::schroedingerkpdiscrc1d : cn::schroedingerkpdiscrc2d) = scheme;
    cn::discretize_only_oncel = once;
    const std::vector<std::string> words(static_cast<std::size_t>(dim), "dir");
    sq3::farray<std::complex<double>, 2> m;
    std::vector<double> diag;
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    sq3::mod_setup_kp_mat::setup_kp_matrix(1, 1, 0.0, 0.0, 0.01, words, "iterat", false, m, diag);
    const std::clock_t c1 = std::clock();
    const auto t1 = std::chrono::steady_clock::now();
    const auto& s = sq3::sparse_matrix::sparsev(1);
    const long long offdiag = static_cast<long long>(s.ija.size()) - static_cast<long long>(diag.size()) - 1;
    sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
    return {dim,
            scheme,
            once,
            static_cast<int>(diag.size()),
            offdiag,
            std::chrono::duration<double>(t1 - t0).count(),
            static_cast<double>(c1 - c0) / CLOCKS_PER_SEC};
}

} // namespace

int main(int argc, char** argv) {
    const int n2 = argc > 1 ? std::atoi(argv[1]) : 120;
    const int n1 = argc > 2 ? std::atoi(argv[2]) : 10001;
    bench_support::enter_scratch_dir("bench_semquill3_kp_matrix", {"db_keys.in", "database.in"});
    std::ostringstream log;
    sq3::out::set_stream(&log);
    std::vector<figure> figures;
    try {
        bench_support::install_one_material("GaAs");
        sq3::control_numeric::varshniparametersonl = true;
        sq3::control_numeric::kp_8x8_rescale_s_to_one = true;
        sq3::mod_global_parameters::lattice_temp = 300;
        sq3::sparse_matrix::allocatesparse(1, 1);
        sq3::linkedlist_matrixelements::allocatelinkedlist(1, 1);
        std::vector<int> clusters;
        std::vector<double> phi;
        for (const int dim : {2, 1}) {
            install(dim, (dim == 2 ? n2 : n1) + 1, clusters);
            sq3::generate_mesh_module::generate_mesh();
            sq3::quantumregionsetup::build_quantum_cluster_maps();
            bench_support::install_eight_band_models();
            sq3::mod_setup_kp_parameters::setup_kp_parameters();
            phi.assign(static_cast<std::size_t>(sq3::gitter::lengvecv), 0.0);
            sq3::pass_over_mod::phi_kpv = phi;
            for (const char* scheme :
                 {dim == 2 ? "finite-differences" : "finitedifference1D", "box-integration"})
                for (const bool once : {true, false})
                    figures.push_back(time_assembly(dim, scheme, once));
        }
        sq3::out::set_stream(nullptr);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(),
                    log.str().substr(log.str().size() > 3000 ? log.str().size() - 3000 : 0).c_str());
        return 1;
    }
    for (const auto& f : figures)
        std::printf("setup_kp_matrix 8x8 iterat %dD %-18s %s: %7d rows, %9lld off-diagonal elements, %.3f s "
                    "(CPU %.3f s)\n",
                    f.dim, f.scheme.c_str(), f.once ? "one pass  " : "two passes", f.rows, f.offdiag,
                    f.seconds, f.cpu);
    return 0;
}
