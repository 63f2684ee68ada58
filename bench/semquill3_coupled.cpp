// The fully coupled current-Poisson Newton method on the 2 um Si diode of
// the examples, run whole and in-process (497 nodes, flow scheme 4, the
// default current-Poisson method of 1D: all three equations in one Newton
// step, constant mobility and SRH recombination, the p contact from 0 to
// 0.5 V in 20 steps). Prints the time of the run, the inner current-Poisson
// iterations of every step, the Newton iterations of every coupled step,
// the BiCGSTAB iterations (total and largest) and the current at 0.5 V.
// Then one bias step of the 2D extrusion on 200 x 100 nodes with the
// default method of 2D: its time, Newton and BiCGSTAB iterations.
#include "sq3_current_runs.hpp"
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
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

// The 2 um diode extruded 1 um along y on 200 x 100 nodes with the default
// method of 2D (coupled), its p contact at 0.25 V and `steps` steps of
// 0.05 V beyond.
std::string diode_2d(int steps) {
    std::string s = sq3_example("pn_junction_si_current_2d.in");
    for (auto at = s.find("0d0 100d0"); at != std::string::npos; at = s.find("0d0 100d0", at + 10))
        s.replace(at, 9, "0d0 1000d0");
    if (!replace(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 97 96 1") ||
        !replace(s, " y-nodes        = 3", " y-nodes        = 98") ||
        !replace(s, "applied-voltage = 0d0", "applied-voltage = 0.25d0") ||
        !replace(s, " current-poisson-method = block-iterative\n", "") ||
        !replace(s, "step-size = 0.1d0\n number-of-steps = 3",
                 "step-size = 0.05d0\n number-of-steps = " + std::to_string(steps)))
        return "";
    return s;
}

// One whole in-process run: its wall time and what it printed; empty
// output when it stopped.
std::pair<double, std::string> timed(const std::string& input) {
    std::string out;
    const auto run = bench_support::best_of_three(
        input, [&](const std::string& o) { out = o; }, 1);
    if (!run.failure.empty()) std::printf("the run stopped: %s", run.failure.c_str());
    return {run.seconds, out};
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
    const auto [seconds, out] = timed(diode_2um());
    if (out.empty()) return 0;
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
    std::fflush(stdout);

    // One bias step of the 2D extrusion: the run to 0.3 V less the run that ends at 0.25 V.
    const auto [before, out0] = timed(diode_2d(0));
    const auto [after, out1] = timed(diode_2d(1));
    if (out0.empty() || out1.empty()) return 0;
    const counts c0 = count(out0), c1 = count(out1);
    std::printf(
        "200 x 100 2D diode, coupled Newton: one bias step (0.25 -> 0.3 V) %.3f s (runs %.3f s and %.3f s)\n",
        after - before, before, after);
    std::printf("  Newton iterations of the step's coupled solves:");
    for (std::size_t i = c0.newton.size(); i < c1.newton.size(); ++i)
        std::printf(" %d", c1.newton[i]);
    std::printf("\n  BiCGSTAB in the step: %d solves, %lld iterations, at most %d in one solve\n",
                c1.solves - c0.solves, c1.bicgstab_total - c0.bicgstab_total, c1.bicgstab_max);
    return 0;
}
