// The local density of states of one single-band equation of a 1D cluster:
// 1000 states on 5001 grid points binned onto 301 energies (300 steps),
// field and column file written; prints the best of three calls (target
// under 2 s).
// Usage: bench_semquill3_local_dos [states] [points] [steps]
#include "common/output.hpp"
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
#include "profiles/densities_of_states.hpp"

#include "sq3_cluster_grid.hpp"
#include "sq3_scratch_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// A line of `cells` cells of 0.01 nm, all in quantum cluster 1, with one
// electron equation of degeneracy 2.
void install(int cells) {
    bench_support::install_cluster_grid(1, cells, 0.01);
    auto& models = sq3::quantum_models::def_quantum_modelsm;
    models.assign(1, {});
    auto& m = models[0];
    m.num_mat_qc = 1;
    m.sg_chargeV[0].num_sg = 1;
    m.sg_chargeV[0].sg.resize(1);
    m.sg_chargeV[0].sg[0].num_deg = 1;
    m.sg_chargeV[0].sg[0].degeneracy.allocate({1, 1}, 2.0);
}

// Standing waves with energies spread over the window.
void states(int count) {
    namespace qs = sq3::quantum_solutions;
    const int G = sq3::gitter::dim_qrv(1);
    qs::sg_solution st;
    st.num_ev = count;
    st.num_deg = 1;
    st.eigenvaluesv.allocate({count, 1, 1}, 0.0);
    st.psi_realm.allocate({G, count, 1, 1}, 0.0);
    for (int n = 1; n <= count; ++n) {
        st.eigenvaluesv(n, 1, 1) = 0.6 + 0.3 * (n - 0.5) / count;
        for (int i = 1; i <= G; ++i)
            st.psi_realm(i, n, 1, 1) = std::sin(n * 3.14159265358979 * (i - 1) / (G - 1));
    }
    qs::sgchargev[0].qcv.assign(1, {});
    qs::sgchargev[0].qcv[0].sgv = {st};
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int points = argc > 2 ? std::atoi(argv[2]) : 5001;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 300;
    bench_support::enter_scratch_dir("bench_semquill3_local_dos", {});
    std::ostringstream log;
    sq3::out::set_stream(&log);
    install(points - 1);
    states(count);
    namespace co = sq3::control_output;
    co::dos_energyminimum = 0.6;
    co::dos_energymaximum = 0.9;
    co::dos_points = steps + 1;
    double best = 1e30;
    for (int repeat = 0; repeat < 3; ++repeat) {
        const auto t = std::chrono::steady_clock::now();
        sq3::out_routines::outputlocaldos("el", 1, 1, 1, "LocalDOS_bench", "");
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    sq3::out::set_stream(nullptr);
    std::printf("local density of states, %d states on %d points, %d energies: %.3f s (target < 2 s)\n",
                count, sq3::gitter::dim_qrv(1), steps + 1, best);
    return 0;
}
