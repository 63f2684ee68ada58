// The intraband output of a hard-wall GaAs well of 10 nm on 5001 nodes
// with 20 electron states: dipole, momentum and overlap elements of all 400
// pairs, and for the dipole and momentum kinds the polar LO-phonon times
// (form factor of every pair), run by the built program in a scratch
// directory. Prints the wall time of the run with the output and of the
// same run without it; their difference is the time of the intraband output.
// Usage: bench_semquill3_intraband
#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read(const std::string& path) {
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool replace(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

// Wall time of the best of three runs, seconds; negative when a run failed.
double run(const std::string& name, const std::string& input) {
    std::ofstream(name + ".in") << input;
    const std::string command =
        std::string("\"") + SEMQUILL3_EXE + "\" -inputfile " + name + ".in > " + name + ".out 2>&1";
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const auto t = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return -1.0;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    return best;
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("bench_semquill3_intraband",
                                     {"keywords.in", "db_keys.in", "database.in"});
    std::string with = read(SEMQUILL_EXAMPLES_DIR "/semquill3/qw_intersubband_hardwall_1d.in");
    const bool edited =
        replace(with, " x-nodes        = 199  99  199", " x-nodes        = 19  5001  19") &&
        replace(with, "x-coordinates = 20.1d0 29.9d0", "x-coordinates = 20.001d0 29.999d0") &&
        replace(with, " number-of-eigenvalues-per-band = 10", " number-of-eigenvalues-per-band = 20") &&
        replace(with, " cb-max-ev               = 10", " cb-max-ev               = 20") &&
        replace(with, " intraband-matrix-elements = yes\n",
                " intraband-matrix-elements = yes\n intraband-lifetime = yes\n");
    if (!edited) {
        std::printf("example changed: cannot derive the 5001-node case\n");
        return 1;
    }
    std::string without = with;
    replace(without, " intraband-matrix-elements = yes\n intraband-lifetime = yes\n", "");
    const double a = run("intraband_5001", with), b = run("plain_5001", without);
    if (a < 0 || b < 0) {
        std::printf("a run failed (see intraband_5001.out, plain_5001.out)\n");
        return 1;
    }
    std::printf("intraband output, 5001 nodes, 20 states, kinds z, p (with LO-phonon times) and o\n");
    std::printf("  run with the output %.3f s, without %.3f s: output %.3f s (target < 2 s)\n", a, b, a - b);
    return 0;
}
