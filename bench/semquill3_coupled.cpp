// The fully coupled current-Poisson Newton method on the 2 um Si diode of
// the examples, run whole and in-process (497 nodes, flow scheme 4, the
// default current-Poisson method of 1D: all three equations in one Newton
// step, constant mobility and SRH recombination, the p contact from 0 to
// 0.5 V in 20 steps). Prints the time of the run, the inner current-Poisson
// iterations of every step, the Newton iterations of every coupled step,
// the BiCGSTAB iterations (total and largest) and the current at 0.5 V.
#include "sq3_current_runs.hpp"
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench_support::replace;
using bench_support::sq3_example;

std::string diode_2um() {
    std::string s = sq3_example("pn_junction_si_current_1d.in");
    if (!replace(s, "flow-scheme        = 0", "flow-scheme        = 4") ||
        !replace(s, " zero-potential       = yes\n", "") ||
        !replace(s, "Auger-recombination = yes", "Auger-recombination = no") ||
        !replace(s, " mobility-out          = yes\n", " IV-curve-out          = yes\n"))
        return "";
    return s + "$voltage-sweep\n"
               " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.025d0\n"
               " number-of-steps = 20\n"
               "$end_voltage-sweep\n";
}

// The Newton iterations of every coupled step, and the BiCGSTAB iterations.
struct counts {
    std::vector<int> newton;
    long long bicgstab_total = 0;
    int bicgstab_max = 0, solves = 0;
};

counts count(const std::string& out) {
    counts c;
    std::istringstream s(out);
    for (std::string l; std::getline(s, l);) {
        if (l == " Solving coupled current-Poisson equation with Newton method...") c.newton.push_back(0);
        if (l.rfind(" Newton-1 iteration ", 0) == 0 && !c.newton.empty()) ++c.newton.back();
        const std::string key = " BICGSTAB (no. of iterations): ";
        if (l.rfind(key, 0) == 0) {
            const int n = std::stoi(l.substr(key.size()));
            c.bicgstab_total += n;
            c.bicgstab_max = std::max(c.bicgstab_max, n);
            ++c.solves;
        }
    }
    return c;
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("sq3_bench_coupled", {"keywords.in", "db_keys.in", "database.in"});
    std::string out;
    double seconds = 0.0;
    bool stopped = false;
    {
        using clock_type = std::chrono::steady_clock;
        std::ofstream("bench.in") << diode_2um();
        sq3::run_state::reset_all();
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "bench.in"});
        sq3::out::capture cap;
        const auto t0 = clock_type::now();
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception&) {
            stopped = true;
        }
        seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
        out = cap.str();
    }
    if (stopped) {
        std::printf("2 um diode, coupled Newton: the run stopped: %s\n",
                    out.substr(out.rfind('\n', out.size() - 2) + 1).c_str());
        return 0;
    }
    const auto steps = bench_support::iterations_per_step(out);
    const counts c = count(out);
    const double j = std::abs(bench_support::last_value("output/current/IV_characteristics1D.dat", 6)) * 1e-4;
    std::printf("2 um diode, coupled Newton: %.3f s for %zu steps, J(0.5 V) = %.4e A/cm^2\n", seconds,
                steps.size(), j);
    std::printf("  inner current-Poisson iterations per step:");
    for (int i : steps)
        std::printf(" %d", i);
    std::printf("\n  Newton iterations per coupled step:");
    for (int i : c.newton)
        std::printf(" %d", i);
    std::printf("\n  BiCGSTAB: %d solves, %lld iterations in all, at most %d in one solve\n", c.solves,
                c.bicgstab_total, c.bicgstab_max);
    return 0;
}
