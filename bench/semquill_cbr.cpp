// Contact block reduction runs: the 1D barrier example (301 states, 206 energies) and a 2D GaAs waveguide of
// 100 x 40 nodes with two 1D leads, 200 states, ILDOS and 200 energies. Prints the CBR time of each run
// (the "CBR Time: " of the log) and the whole run's wall time; both are the examples with larger settings.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "semquill_quantum_run.hpp"

namespace {

// An example with its output folder "out" and the given "$name = value" lines replaced.
std::string readExample(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& set = {}) {
    std::ifstream in(SEMQUILL_DATA_DIR "/../examples/semquill/" + name + ".in");
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = s.find(from);
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    replace("directory = \"output/" + name + "\"", "directory = \"out\"");
    for (const auto& [from, to] : set)
        replace(from, to);
    return s;
}

void report(const char* what, const bench_support::QuantumRun& run) {
    std::printf("%-52s CBR %.3f s   whole run %.3f s\n", what, run.logged("CBR Time: "), run.seconds);
}

} // namespace

int main() {
    report("1D barrier, 301 states, 206 energies",
           bench_support::runQuantum("bench_cbr_1d", readExample("cbr_barrier_1d")));
    report("2D 100 x 40, two leads, 200 states, ILDOS, 200 energies",
           bench_support::runQuantum(
               "bench_cbr_2d",
               readExample(
                   "cbr_waveguide_2d",
                   {{"$length = 10", "$length = 49.5"},
                    {"$width = 4", "$width = 19.5"},
                    {"$states = 40", "$states = 200"},
                    {"$modes = 3", "$modes = 10"},
                    {"delta_energy = 0.01",
                     "abs_min_energy = 0.7 abs_max_energy = 1.1 delta_energy = 0.002005 ildos = yes"}})));
    return 0;
}
