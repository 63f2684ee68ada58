// The Hooke's atom of the many-body dot: two electrons of opposite spin in
// the harmonic dot of 19^3 nodes (5 nm spacing, a 17^3 cluster, hbar w =
// Ha*/2 from a ball of background charge), the whole self-consistent
// local-spin-density run with damping 0.5 to "exciton-residual" 1e-7.
// Prints the time of the device set-up, of the run and of one pass, the
// passes, and the total energy above the band edge at the centre (Ha*).
// Report lines go to a discarded stream.
// Usage: bench_semquill3_hooke_atom [repeats]
#include "DFT/mod_many_body_quantum_dot3d.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/potentials/potentials.hpp"

#include "quantum_dot_input.hpp"
#include "sq3_scratch_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int repeats = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 3;
    bench_support::enter_scratch_dir("bench_semquill3_hooke_atom",
                                     {"keywords.in", "db_keys.in", "database.in"});
    std::ofstream("dot.in") << dot_test::harmonic_dot_input();
    double best_setup = 1e300, best_run = 1e300, e_above = 0.0;
    int passes = 0;
    for (int r = 0; r < repeats; ++r) {
        sq3::run_state::reset_all();
        std::ostringstream log;
        sq3::out::set_stream(&log);
        sq3::mod_many_body_quantum_dot3d::many_body_result res;
        const auto t0 = clock::now();
        auto t1 = t0;
        try {
            dot_test::set_up_dot("dot.in");
            dot_test::harmonic_background_ball();
            sq3::control_numeric::excitoniterations = 40;
            sq3::control_numeric::excitonresidual = 1e-7;
            t1 = clock::now();
            res = sq3::mod_many_body_quantum_dot3d::calc_many_body_state_lsd(1, 1, 1, 0, 0, {0.0, 0.0, 0.0},
                                                                             true, 0.5);
        } catch (const sq3::stop_exception&) {
            sq3::out::set_stream(nullptr);
            const std::string out = log.str();
            std::printf("the run stopped: %s\n",
                        out.substr(out.size() > 2000 ? out.size() - 2000 : 0).c_str());
            return 1;
        }
        const auto t2 = clock::now();
        sq3::out::set_stream(nullptr);
        best_setup = std::min(best_setup, std::chrono::duration<double>(t1 - t0).count());
        best_run = std::min(best_run, std::chrono::duration<double>(t2 - t1).count());
        passes = res.passes;
        namespace g = sq3::gitter;
        const int c = dot_test::harmonic_centre();
        const int a = g::addressm(c, c, c);
        const double q = std::abs(sq3::mod_physical_constants::electron_charge);
        const double e_c = sq3::physical_data::e_cm(1, a) / q - sq3::potentials::phiv(a);
        e_above = (res.e_total - 2.0 * e_c) / dot_test::harmonic::hartree_star;
        if (!res.converged) std::printf("the loop did not converge\n");
    }
    sq3::run_state::reset_all();
    std::printf("Hooke's atom, 19^3 nodes, 17^3 cluster, best of %d:\n", repeats);
    std::printf("  device set-up          %8.2f s\n", best_setup);
    std::printf("  self-consistent run    %8.2f s  (%d passes + the start, %.2f s per pass)\n", best_run,
                passes, best_run / (passes + 1));
    std::printf("  set-up and run         %8.2f s  (target 20 s)\n", best_setup + best_run);
    std::printf("  E_total - 2 E_c(centre) = %.5f Ha* (LSDA radial 2.0270, exact 2)\n", e_above);
    return 0;
}
