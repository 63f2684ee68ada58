// The resonance search of a one-dimensional cluster over a window of 1000
// cluster points: a GaAs double barrier of 40 nm on 1001 nodes 0.04 nm
// apart (barriers of 0.3 eV and m = 0.0919 from 10.5 to 13.5 nm and from
// 18.5 to 21.5 nm, m = 0.067 elsewhere), the search started at 0.08 eV.
// The call resamples the window, writes its check files and runs the Newton
// steps on the determinant; prints the best of five calls (target 0.1 s),
// the resonance energy and its width beside the transmission peak of the
// same continuous double barrier (BenDaniel-Duke transfer matrices):
// 81.455 meV, full width at half maximum 2.362 meV.
// Usage: bench_semquill3_resonance_window [cells] [start energy, eV]
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "profiles/resonance_1d.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include "sq3_cluster_grid.hpp"
#include "sq3_scratch_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr double spacing = 0.04; // nm

bool in_barrier(double x) {
    return (x > 10.5 && x < 13.5) || (x > 18.5 && x < 21.5);
}

// One electron equation of band 1 on the cluster, its band edge per node
// (J) and its quantized mass per cell.
void install(int cells) {
    bench_support::install_cluster_grid(1, cells, spacing);
    namespace gi = sq3::gitter;
    const double e = std::abs(sq3::mod_physical_constants::electron_charge);
    sq3::physical_data::e_cm.allocate({1, gi::lengvecv}, 0.0);
    for (int a = 1; a <= gi::lengvecv; ++a)
        sq3::physical_data::e_cm(1, a) = in_barrier(gi::xgridv(a) * 1e9) ? 0.3 * e : 0.0;
    sq3::potentials::phiv = sq3::array1<double>({gi::lengvecv}, 0.0);
    auto& models = sq3::quantum_models::def_quantum_modelsm;
    models.assign(1, {});
    auto& m = models[0];
    m.num_mat_qc = 1;
    auto& eqs = m.sg_chargeV[0];
    eqs.num_sg = 1;
    eqs.sg.assign(1, {});
    auto& sg = eqs.sg[0];
    sg.num_deg = 1;
    sg.bandnumv.allocate({1}, 1);
    sg.degeneracy.allocate({1, 1}, 2.0);
    sg.mass_quantizedm.allocate({1, cells}, 0.067);
    for (int c = 1; c <= cells; ++c)
        sg.mass_quantizedm(1, c) = in_barrier(spacing * (c - 0.5)) ? 0.0919 : 0.067;
}

} // namespace

int main(int argc, char** argv) {
    const int cells = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double e_start = argc > 2 ? std::atof(argv[2]) : 0.08;
    bench_support::enter_scratch_dir("bench_semquill3_resonance_window", {});
    sq3::run_state::reset_all();
    sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
    sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
    std::ostringstream log;
    sq3::out::set_stream(&log);
    install(cells);
    double best = 1e30;
    sq3::mod_calc_resonance_1d::resonance_result r;
    for (int repeat = 0; repeat < 5; ++repeat) {
        const auto t = std::chrono::steady_clock::now();
        r = sq3::mod_calc_resonance_1d::calc_resonance_1d(1, 1, 1, 1, "el", e_start, 0.03, 1, cells);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    sq3::out::set_stream(nullptr);
    std::printf("resonance search, window of %d cluster points: %.4f s (target 0.1 s)\n", cells, best);
    std::printf("  found %d, converged %d: E = %.3f meV, width = %.3f meV (transmission peak 81.455 meV, "
                "FWHM 2.362 meV)\n",
                r.found ? 1 : 0, r.converged ? 1 : 0, r.e_res.real() * 1e3, -2.0 * r.e_res.imag() * 1e3);
    return r.converged ? 0 : 1;
}
