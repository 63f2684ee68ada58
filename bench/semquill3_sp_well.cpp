// The self-consistent Schroedinger-Poisson solution of the doped
// GaAs/Al(0.3)Ga(0.7)As well example (ten single-band electron states,
// predictor-corrector iteration) on its 501 nodes and refined to 5001 and
// 50001 nodes, each run whole and in-process. The time of one Schroedinger solve is that
// of the same input with flow-scheme 3 (one eigenstate calculation at the
// built-in potential) less that of flow-scheme 0 (the set-up alone). Prints
// the Schroedinger-Poisson iterations, the time per Schroedinger solve, the
// time of the whole run (best of three each) and the lowest three
// eigenvalues of the last solve.
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

using bench_support::replace;

int count_lines(const std::string& text, const std::string& start) {
    int n = 0;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        n += l.rfind(start, 0) == 0;
    return n;
}

// The first three numbers of the line after the last eigenvalue header.
std::string lowest_three(const std::string& text) {
    const std::string header = " Eigenvalues (dir):\n";
    const auto at = text.rfind(header);
    if (at == std::string::npos) return "none";
    const auto from = at + header.size();
    std::istringstream line(text.substr(from, text.find('\n', from) - from));
    std::string e1, e2, e3;
    line >> e1 >> e2 >> e3;
    return e1 + " " + e2 + " " + e3;
}

struct timed_run {
    double seconds = 1e300; // best of three
    int iterations = 0;
    std::string lowest;  // E1 to E3 of the last solve, eV
    std::string failure; // the last line of a run that stopped
};

timed_run run_three_times(const std::string& input) {
    timed_run t;
    const auto w = bench_support::best_of_three(input, [&t](const std::string& out) {
        t.iterations = count_lines(out, " Schroedinger-Poisson iteration ");
        t.lowest = lowest_three(out);
    });
    t.seconds = w.seconds;
    t.failure = w.failure;
    return t;
}

void measure(int nodes, const char* x_nodes) {
    std::string input = bench_support::sq3_example("qw_gaas_algaas_sp_1d.in");
    if (!replace(input, " x-nodes        = 199  99  199", std::string(" x-nodes        = ") + x_nodes))
        return;
    // The state files are not part of what is measured.
    const auto from = input.find("$output-1-band-schroedinger");
    const std::string end = "$end_output-1-band-schroedinger\n";
    if (from != std::string::npos) input.erase(from, input.find(end) + end.size() - from);
    std::string eigenstates = input, setup = input;
    if (!replace(eigenstates, "flow-scheme        = 2", "flow-scheme        = 3")) return;
    if (!replace(setup, "flow-scheme        = 2", "flow-scheme        = 0")) return;

    const timed_run sp = run_three_times(input);
    const timed_run one = run_three_times(eigenstates);
    const timed_run none = run_three_times(setup);
    for (const timed_run* t : {&sp, &one, &none})
        if (!t->failure.empty()) {
            std::printf("%6d nodes: the run stopped: %s", nodes, t->failure.c_str());
            std::fflush(stdout);
            return;
        }
    std::printf(
        "%6d nodes: %2d Schroedinger-Poisson iterations, %.3f s per Schroedinger solve, %.3f s in all, "
        "E1 E2 E3 = %s eV\n",
        nodes, sp.iterations, std::max(0.0, one.seconds - none.seconds), sp.seconds, sp.lowest.c_str());
    std::fflush(stdout);
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("sq3_bench_sp_well", {"keywords.in", "db_keys.in", "database.in"});
    measure(501, "199  99  199");
    measure(5001, "1999  999  1999");
    measure(50001, "19999  9999  19999");
    return 0;
}
