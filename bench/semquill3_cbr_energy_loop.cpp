// The CBR energy loop with the LDOS on, for a 2D device of 100 x 50 nodes
// (0.5 nm, mass 0.067) and two leads of 50 contact points with 10 modes
// each: 300 closed-device states (the lowest standing waves of the box,
// Neumann along x, hard walls along y) and 500 energies, the states and
// their projections onto the lead modes prepared beforehand. Prints the best
// of three loops (target under 60 s).
// Usage: bench_semquill3_cbr_energy_loop [states] [energies]
#include "CBR/cbr_routine.hpp"
#include "common/output.hpp"

#include "sq3_cbr_energy_device.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace cm = sq3::cbr_mod;
using bench_support::cbr_device::install;
using bench_support::cbr_device::modes;
using bench_support::cbr_device::nx;
using bench_support::cbr_device::ny;

int main(int argc, char** argv) {
    const int states = argc > 1 ? std::atoi(argv[1]) : 300;
    const int energies = argc > 2 ? std::atoi(argv[2]) : 500;
    std::ostringstream log;
    sq3::out::set_stream(&log);
    install(states, energies);
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        sq3::mod_parallelcbr::parallelcbr(1);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        log.str("");
    }
    sq3::out::set_stream(nullptr);
    // A check that the loop did its work: the last energy's transmission.
    const double t_last = cm::transmissionm(1, 1, 2, energies);
    std::printf("CBR energy loop with LDOS (%d x %d nodes, 2 leads x %d modes, %d states, %d energies): "
                "best of 3 = %.3f s (target < 60 s); T(E_last) = %.4f\n",
                nx, ny, modes, states, energies, best, t_last);
    return 0;
}
