// Update of the bound-state sets after a quantum solve: a cluster of 5001
// points 0.1 nm apart, one equation with 100 states, three sets (two
// intervals of 1000 points and the whole cluster). The states are sine
// standing waves, so every set keeps some of them.
// Usage: bench_semquill3_bound_states [repeats]
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "densities/special_densities/bound_states_1d.hpp"
#include "densities/special_densities/get_bound_states_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    namespace bs = sq3::bound_states_1d;
    namespace gi = sq3::gitter;
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 10;
    const int n = 5001, num_ev = 100;
    sq3::run_state::reset_all();
    gi::num_qr_regions = 1;
    gi::dim_qrv.allocate({1}, n);
    gi::inv_quantumreg_numm.allocate({1, n, 3}, 1);
    for (int i = 1; i <= n; ++i)
        gi::inv_quantumreg_numm(1, i, 1) = i;
    gi::h_1v.allocate({n - 1}, 1e-10);
    sq3::quantum_models::def_quantum_modelsm.assign(1, {});
    auto& eqs = sq3::quantum_models::def_quantum_modelsm[0].sg_chargeV[0];
    eqs.num_sg = 1;
    eqs.sg.assign(1, {});
    eqs.sg[0].num_deg = 1;
    eqs.sg[0].scalev.allocate({1}, 1.0);
    auto& s = sq3::quantum_solutions::sgchargev[0].qcv.emplace_back().sgv.emplace_back();
    s.num_ev = num_ev;
    s.num_deg = 1;
    s.eigenvaluesv.allocate({num_ev, 1, 1}, 0.0);
    s.psi_realm.allocate({n, num_ev, 1, 1}, 0.0);
    const double norm = std::sqrt(2.0 / (n - 1)); // per Angstrom, spacing 1 Angstrom
    for (int j = 1; j <= num_ev; ++j) {
        s.eigenvaluesv(j, 1, 1) = 1e-3 * j * j;
        for (int i = 1; i <= n; ++i)
            s.psi_realm(i, j, 1, 1) = norm * std::sin(3.141592653589793 * j * (i - 1) / (n - 1));
    }
    const auto set = [](int left, int right, double threshold) {
        bs::set_of_states b;
        b.quantum_region = 1, b.num_sg = 1, b.chargec = "el", b.threshold = threshold;
        b.i_left = left, b.i_right = right;
        return b;
    };
    bs::bound_states = {set(1, 1000, 0.1), set(2001, 3000, 0.19), set(1, n, 0.5)};
    bs::num_of_sets = 3;

    std::ostringstream sink;
    sq3::out::set_stream(&sink); // the per-state lines of the update
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
        sq3::get_bound_states_1d::get_em_all();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
    sq3::out::set_stream(nullptr);
    sq3::out::print({"bound-state update: 5001 points, 100 states, 3 sets"});
    sq3::out::write("(1x,A,F10.4,A)", {"time per update: ", t, " s"});
    sq3::out::print({"states kept per set:", bs::bound_states[0].num_bound_states(1),
                     bs::bound_states[1].num_bound_states(1), bs::bound_states[2].num_bound_states(1)});
    return 0;
}
