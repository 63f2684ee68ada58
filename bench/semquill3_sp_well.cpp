// The self-consistent Schroedinger-Poisson solution of the doped
// GaAs/Al(0.3)Ga(0.7)As well example (ten single-band electron states,
// predictor-corrector iteration) on its 501 nodes and refined to 5001 nodes:
// the whole run in-process, then the eigenstate calculation alone at the
// converged potential. Prints the Schroedinger-Poisson iterations, the time
// of the run and the time per Schroedinger solve (best of three).
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "main/main_program.hpp"
#include "store_data/potentials/potentials.hpp"

#include "sq3_scratch_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using clock_type = std::chrono::steady_clock;

std::string example() {
    // The examples sit beside the data directory.
    std::ifstream f(std::string(SEMQUILL_DATA_DIR) + "/../examples/semquill3/qw_gaas_algaas_sp_1d.in");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int count_lines(const std::string& text, const std::string& start) {
    int n = 0;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        n += l.rfind(start, 0) == 0;
    return n;
}

void measure(int nodes, const char* x_nodes) {
    std::string input = example();
    const std::string key = " x-nodes        = 199  99  199";
    const auto at = input.find(key);
    if (at == std::string::npos) {
        std::printf("the example has no line '%s'\n", key.c_str());
        return;
    }
    input.replace(at, key.size(), std::string(" x-nodes        = ") + x_nodes);
    std::ofstream("sp.in") << input;

    double run_seconds = 1e300, solve_seconds = 1e300;
    int iterations = 0;
    std::string failure;
    for (int repeat = 0; repeat < 3 && failure.empty(); ++repeat) {
        sq3::run_state::reset_all();
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "sp.in"});
        sq3::out::capture cap;
        const auto t0 = clock_type::now();
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception& e) {
            const std::string out = cap.str();
            failure = out.substr(out.rfind('\n', out.size() - 2) + 1);
            break;
        }
        const auto t1 = clock_type::now();
        run_seconds = std::min(run_seconds, std::chrono::duration<double>(t1 - t0).count());
        iterations = count_lines(cap.str(), " Schroedinger-Poisson iteration ");
        const auto t2 = clock_type::now();
        sq3::mod_calculate_eigenstates::calculate_eigenstates(sq3::potentials::phiv.flat());
        solve_seconds =
            std::min(solve_seconds, std::chrono::duration<double>(clock_type::now() - t2).count());
    }
    sq3::run_state::reset_all();
    if (!failure.empty()) {
        std::printf("%5d nodes: the run stopped: %s", nodes, failure.c_str());
        return;
    }
    std::printf(
        "%5d nodes: %2d Schroedinger-Poisson iterations, %.3f s per Schroedinger solve, %.3f s in all\n",
        nodes, iterations, solve_seconds, run_seconds);
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("sq3_bench_sp_well", {"keywords.in", "db_keys.in", "database.in"});
    measure(501, "199  99  199");
    measure(5001, "1999  999  1999");
    return 0;
}
