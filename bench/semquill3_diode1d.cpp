// The current-voltage sweep of two Si pn diodes, each run whole and
// in-process: the 2 um diode of the examples (497 nodes, flow scheme 4,
// block-iterative current-Poisson iteration with direct integration,
// constant mobility and SRH recombination, p contact from 0 to 0.5 V in 20
// steps, with the current-voltage files), once by direct integration and
// once by the banded solve, and the 6.5 mm diode of si_diode_1d.in. Prints
// the time of the whole run (best of three), the current-Poisson iterations
// of every step and the current at 0.5 V.
#include "sq3_current_runs.hpp"
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench_support::replace;
using bench_support::sq3_example;

std::string diode_2um(bool banded) {
    std::string s = sq3_example("pn_junction_si_current_1d.in");
    const std::string method = banded ? " current-problem = solve-for-fermi-LAPACK\n" : "";
    if (!replace(s, "flow-scheme        = 0", "flow-scheme        = 4") ||
        !replace(s, " zero-potential       = yes\n",
                 " current-poisson-method = block-iterative\n" + method) ||
        !replace(s, "Auger-recombination = yes", "Auger-recombination = no") ||
        !replace(s, " mobility-out          = yes\n", " IV-curve-out          = yes\n"))
        return "";
    return s + "$voltage-sweep\n"
               " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.025d0\n"
               " number-of-steps = 20\n"
               "$end_voltage-sweep\n";
}

struct timed_run {
    double seconds = 1e300;      // best of three
    std::vector<int> iterations; // current-Poisson iterations of every step
    double current = 0.0;        // |total current| of the p contact at the last step, A/cm^2
    std::string failure;
};

timed_run run_three_times(const std::string& input) {
    timed_run t;
    const auto w = bench_support::best_of_three(input, [&t](const std::string& out) {
        t.iterations = bench_support::iterations_per_step(out);
        t.current = std::abs(bench_support::last_value("output/current/IV_characteristics1D.dat", 6)) * 1e-4;
    });
    t.seconds = w.seconds;
    t.failure = w.failure;
    return t;
}

void report(const char* what, const timed_run& t) {
    if (!t.failure.empty()) {
        std::printf("%s: the run stopped: %s", what, t.failure.c_str());
        return;
    }
    std::printf("%s: %.3f s for %zu steps, J(0.5 V) = %.4e A/cm^2, current-Poisson iterations per step:",
                what, t.seconds, t.iterations.size(), t.current);
    for (int i : t.iterations)
        std::printf(" %d", i);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("sq3_bench_diode1d", {"keywords.in", "db_keys.in", "database.in"});
    report("2 um diode, integration  ", run_three_times(diode_2um(false)));
    report("2 um diode, banded solve ", run_three_times(diode_2um(true)));
    report("6.5 mm diode (example)   ", run_three_times(sq3_example("si_diode_1d.in")));
    return 0;
}
