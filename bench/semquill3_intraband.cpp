// The intraband output of a hard-wall GaAs well of 10 nm on 5001 nodes
// with 20 electron states: dipole, momentum and overlap elements of all 400
// pairs, and for the dipole and momentum kinds the polar LO-phonon times
// (form factor of every pair). Whole in-process runs of the derived
// example, best of three, with the output and without it; their difference
// is the time of the intraband output.
// Usage: bench_semquill3_intraband
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <cstdio>
#include <string>

int main() {
    bench_support::enter_scratch_dir("bench_semquill3_intraband",
                                     {"keywords.in", "db_keys.in", "database.in"});
    std::string with = bench_support::sq3_example("qw_intersubband_hardwall_1d.in");
    const std::string flags = " intraband-matrix-elements = yes\n";
    const bool edited =
        bench_support::replace(with, " x-nodes        = 199  99  199", " x-nodes        = 19  5001  19") &&
        bench_support::replace(with, "x-coordinates = 20.1d0 29.9d0", "x-coordinates = 20.001d0 29.999d0") &&
        bench_support::replace(with, " number-of-eigenvalues-per-band = 10",
                               " number-of-eigenvalues-per-band = 20") &&
        bench_support::replace(with, " cb-max-ev               = 10", " cb-max-ev               = 20") &&
        bench_support::replace(with, flags, flags + " intraband-lifetime = yes\n");
    if (!edited) return 1;
    std::string without = with;
    bench_support::replace(without, flags + " intraband-lifetime = yes\n", "");
    const auto ignore = [](const std::string&) {};
    const auto a = bench_support::best_of_three(with, ignore);
    const auto b = bench_support::best_of_three(without, ignore);
    if (!a.failure.empty() || !b.failure.empty()) {
        std::printf("a run stopped: %s%s\n", a.failure.c_str(), b.failure.c_str());
        return 1;
    }
    std::printf("intraband output, 5001 nodes, 20 states, kinds z, p (with LO-phonon times) and o\n");
    std::printf("  run with the output %.3f s, without %.3f s: output %.3f s (target < 2 s)\n", a.seconds,
                b.seconds, a.seconds - b.seconds);
    return 0;
}
