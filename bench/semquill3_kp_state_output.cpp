// The k.p state output of one cluster of 8-band electrons: in 1D the state
// files of 100 states at 3 k-parallel points on 2001 grid points (the
// density and component file of every state, the k-parallel list and the
// tables of all states), in 2D the density fields of 100 states on 200 x
// 200 nodes; prints the time of each.
// Usage: bench_semquill3_kp_state_output [states] [points1d] [nodes2d]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "output/control_output.hpp"
#include "profiles/kp_state_files1d.hpp"
#include "profiles/state_fields.hpp"

#include "sq3_cluster_grid.hpp"
#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

// A line (1D) or square (2D) of `cells` cells of 0.1 nm per axis, all in
// quantum cluster 1, whose electrons take the 8-band model.
void install(int dim, int cells) {
    bench_support::install_cluster_grid(dim, cells, 0.1);

    auto& models = sq3::quantum_models::def_quantum_modelsm;
    models.assign(1, {});
    auto& m = models[0];
    m.num_mat_qc = 1;
    m.num_condv.allocate({1}, 1);
    m.num_valv.allocate({1}, 3);
    m.treat_elc.allocate({1, 1}, "kp_8b");
    m.treat_hlc.allocate({1, 3}, "none");
}

// States of the electrons at kpar k-parallel points: a smooth spinor per
// point, energies rising with the state number.
void states(int count, int kpar) {
    namespace qs = sq3::quantum_solutions;
    const int G = sq3::gitter::dim_qrv(1);
    auto& qcv = qs::kpchargev[0].qcv;
    qcv.assign(1, {});
    auto& s = qcv[0];
    s.num_max_ev = count;
    s.num_bc_sets = 1;
    s.num_kpar = kpar;
    s.num_k_sl_points = 1;
    s.kind_kpc = "8x8";
    s.boundarycv = {"dir", "dir", "dir"};
    s.k_xv = sq3::array1<double>({1}, 0.0);
    s.k_yv = sq3::array1<double>({kpar}, 0.0);
    s.k_zv = sq3::array1<double>({kpar}, 0.0);
    s.eigenvaluesv.allocate({count, 1, 1, kpar}, 0.0);
    s.spinorm.allocate({8, G, count, 1, 1, kpar});
    const double norm = 1.0 / std::sqrt(8.0 * G);
    for (int p = 1; p <= kpar; ++p) {
        s.k_yv(p) = 0.01 * (p - 1);
        for (int n = 1; n <= count; ++n) {
            s.eigenvaluesv(n, 1, 1, p) = 0.6 + 1e-3 * n + 1e-4 * p;
            for (int i = 1; i <= G; ++i)
                for (int b = 1; b <= 8; ++b)
                    s.spinorm(b, i, n, 1, 1, p) = std::polar(norm, 0.01 * (i + b + n));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int count = argc > 1 ? std::atoi(argv[1]) : 100;
    const int points1d = argc > 2 ? std::atoi(argv[2]) : 2001;
    const int nodes2d = argc > 3 ? std::atoi(argv[3]) : 200;
    const auto dir = bench_support::enter_scratch_dir("bench_semquill3_kp_state_output", {});
    std::filesystem::create_directories(dir / "kp");
    std::ostringstream log;
    sq3::out::set_stream(&log);
    namespace co = sq3::control_output;
    try {
        co::kp_spinors_outl = true;
        co::kp_complex_wavefunctions_outl = false;
        co::sg_wavefunctions_lengvec_outl = false;

        install(1, points1d - 1);
        states(count, 3);
        const int g1 = sq3::gitter::dim_qrv(1);
        auto t0 = clock::now();
        sq3::out_routines::multi_kp_out1d("el", {1, count, 1, 3, 1, 1}, "kp/", 1.0, true);
        const double one = std::chrono::duration<double>(clock::now() - t0).count();
        int files1 = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "kp"))
            ++files1;
        std::filesystem::remove_all(dir / "kp");
        std::filesystem::create_directories(dir / "kp");

        install(2, nodes2d - 1);
        co::kp_spinors_outl = false;
        states(count, 1);
        const int g2 = sq3::gitter::dim_qrv(1);
        t0 = clock::now();
        sq3::out_routines::eigenfunctions_kp("el", 1, count, 1, 1, 1, 1, "kp/", 1.0, false, true);
        const double two = std::chrono::duration<double>(clock::now() - t0).count();
        int files2 = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "kp"))
            ++files2;
        sq3::out::set_stream(nullptr);
        std::printf("1D: %d states, 3 k-parallel points, %d grid points: %.3f s (%d files)\n", count, g1, one,
                    files1);
        std::printf("2D: %d states, %d nodes: %.3f s (%d files)\n", count, g2, two, files2);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().substr(0, 4000).c_str());
        return 1;
    }
    std::filesystem::current_path(dir.parent_path());
    std::filesystem::remove_all(dir);
    return 0;
}
