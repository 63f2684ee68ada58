// Whole runs of the spin NEGF mode (flow-scheme 45) in-process, on one BLAS
// thread: the Rashba wire of the examples widened to 20 x 8 nodes (N = 320
// unknowns with spin, 1 nm cells), 50 energies, left and right leads; once
// ballistic and once with LA-phonon scattering for three passes. Prints the
// time of each run (the mode's own wall time line and the whole run) and
// the passes' convergence measures.
#include "numerical_library/parallel/mod_parallel.hpp"

#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using bench_support::replace;

std::string wire(bool scattering) {
    std::string s = bench_support::sq3_example("rashba_wire_2d.in");
    bool ok = replace(s, " x-coordinates    = 0d0 9d0", " x-coordinates    = 0d0 19d0") &&
              replace(s, "x-coordinates = 0d0 9d0", "x-coordinates = 0d0 19d0") &&
              replace(s, " x-grid-lines   = 0d0 9d0", " x-grid-lines   = 0d0 19d0") &&
              replace(s, " x-nodes        = 8", " x-nodes        = 18");
    if (scattering)
        ok = ok && replace(s, "include-scattering            = no", "include-scattering            = yes");
    return ok ? s : "";
}

// The value printed after "the program took the time:".
double mode_seconds(const std::string& out) {
    const std::string key = "the program took the time:";
    const auto at = out.rfind(key);
    if (at == std::string::npos) return -1.0;
    return std::stod(out.substr(at + key.size()));
}

void run(const char* what, bool scattering, double target) {
    double mode = -1.0;
    std::string passes;
    const auto r = bench_support::best_of_three(
        wire(scattering),
        [&](const std::string& out) {
            mode = mode_seconds(out);
            std::ifstream f("output/NEGF_spin/convergency.dat");
            std::stringstream text;
            text << f.rdbuf();
            passes = text.str();
        },
        1);
    if (!r.failure.empty()) {
        std::printf("%s: the run stopped: %s", what, r.failure.c_str());
        return;
    }
    std::printf("%s: mode %.3f s, whole run %.3f s (target < %.0f s); convergency per pass:\n%s", what, mode,
                r.seconds, target, passes.c_str());
    std::fflush(stdout);
}

} // namespace

int main() {
    sq3::mod_parallel::use_one_blas_thread();
    bench_support::enter_scratch_dir("sq3_bench_spin_negf_mode",
                                     {"keywords.in", "db_keys.in", "database.in"});
    run("20 x 8 wire, 50 energies, ballistic      ", false, 15.0);
    run("20 x 8 wire, 50 energies, 3 phonon passes", true, 45.0);
    return 0;
}
