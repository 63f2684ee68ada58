// The fully coupled current-Poisson Newton method on the 2 um Si diode of
// the examples, run whole and in-process (497 nodes, flow scheme 4, the
// default current-Poisson method of 1D: all three equations in one Newton
// step, constant mobility and SRH recombination, the p contact from 0 to
// 0.5 V in 20 steps). Prints the time of the run, the inner current-Poisson
// iterations of every step, the Newton iterations of every coupled step,
// the BiCGSTAB iterations (total and largest) and the current at 0.5 V.
// Then one bias step of the 2D extrusion on 200 x 100 nodes with the
// default method of 2D: its time, Newton and BiCGSTAB iterations. Then the
// 2D example itself (201 x 3 nodes, 0 to 0.3 V in 3 steps) with the coupled
// method and with its block iteration: the Newton iterations of every
// coupled step, the solves that ended at the BiCGSTAB limit, the steps that
// ended at the Newton limit, and the coupled currents at 0.2 and 0.3 V
// against the block iteration's. Whether a step of that diode converges
// turns on rounding (the hole levels of the n side take huge corrections
// and the step limit shrinks the whole step), so it is measured here and
// not asserted in the tests. Last, the four current blocks of the
// anisotropic 3D method on 40 x 40 x 40 nodes (the n-Si bar of the
// examples): the time of each block build.
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_poisson/current_poisson.hpp"
#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "grid_and_geometry/gitter.hpp"

#include "sq3_current_runs.hpp"
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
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

// One whole in-process run that keeps what it printed also when it ends
// with a stop, and its wall time; `prepare` runs after the reset of the run
// state, before the run.
std::pair<double, std::string> run_kept(const std::string& input, const std::function<void()>& prepare = {}) {
    std::ofstream("bench.in") << input;
    sq3::run_state::reset_all();
    if (prepare) prepare();
    sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "bench.in"});
    std::string out;
    const auto t0 = std::chrono::steady_clock::now();
    {
        sq3::out::capture cap;
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception&) {
        }
        out = cap.str();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sq3::run_state::reset_all();
    return {seconds, out};
}

// The 2D example diode with the coupled method against its block iteration.
void run_example_2d() {
    const std::string blockwise = sq3_example("pn_junction_si_current_2d.in");
    std::string coupled = blockwise;
    if (!replace(coupled, " current-poisson-method = block-iterative\n", "")) return;
    const auto [block_seconds, block_out] = timed(blockwise);
    const auto reference = bench_support::column_values("output/current/IV_characteristics2D.dat", 6);
    // A run with a step at the Newton limit ends with a stop.
    const auto [seconds, out] = run_kept(coupled);
    const auto j = bench_support::column_values("output/current/IV_characteristics2D.dat", 6);
    if (block_out.empty() || reference.size() != 4) return;
    const counts c = count(out);
    int at_limit = 0, unconverged = 0;
    std::istringstream s(out);
    for (std::string l; std::getline(s, l);) {
        if (l.rfind(" Info =            1 ", 0) == 0) ++at_limit;
        if (l == " Error newton: maxits (max. no. of iterations) exceeded in NEWTON.") ++unconverged;
    }
    std::printf("2D example diode (201 x 3 nodes), coupled Newton %.3f s, block iteration %.3f s\n", seconds,
                block_seconds);
    std::printf("  Newton iterations per coupled step:");
    for (int i : c.newton)
        std::printf(" %d", i);
    std::printf("\n  BiCGSTAB: %d solves, %d at the limit, %lld iterations; %d steps at the Newton limit\n",
                c.solves, at_limit, c.bicgstab_total, unconverged);
    for (std::size_t k : {2u, 3u})
        if (k < j.size())
            std::printf("  %.1f V: coupled %.6e A/m, block %.6e A/m, relative difference %.2e\n",
                        0.1 * static_cast<double>(k), j[k], reference[k],
                        std::abs(j[k] / reference[k] - 1.0));
    std::fflush(stdout);
}

// The 10 um n-Si bar with a 1 um x 1 um cross-section on 40 x 40 x 40
// nodes, the anisotropic 3D method.
std::string bar_40() {
    std::string s = sq3_example("resistor_si_current_3d.in");
    for (auto at = s.find("0d0 100d0"); at != std::string::npos; at = s.find("0d0 100d0", at + 10))
        s.replace(at, 9, "0d0 1000d0");
    if (!replace(s, " x-nodes        = 1 9 9 1", " x-nodes        = 1 16 17 1") ||
        !replace(s, " y-nodes        = 1", " y-nodes        = 38") ||
        !replace(s, " z-nodes        = 1", " z-nodes        = 38") ||
        !replace(s, " current-poisson-method = block-iterative\n",
                 " current-poisson-method = couple-all-true-aniso\n"))
        return "";
    return s;
}

// Seconds of each of the four block builds (and of the density cache each
// needs), taken where the run's first coupled step would start.
struct block_times {
    std::array<double, 4> build{}, cache{};
    int nodes = 0, addresses = 0;
    bool done = false;
};
block_times aniso_times;

void time_blocks(bool, bool, bool) {
    using clock_type = std::chrono::steady_clock;
    namespace an = sq3::setup_currentmatrix3d_aniso;
    namespace sc = sq3::shortcut_current;
    sq3::current_functions::define_current_clusters();
    static constexpr std::array<const char*, 4> caches{"deriv_d_n", "density_n", "deriv_d_p", "density_p"};
    for (int k = 1; k <= 4; ++k) {
        const auto t0 = clock_type::now();
        sc::define_shortcut(caches[static_cast<std::size_t>(k - 1)]);
        const auto t1 = clock_type::now();
        an::currentmatrix_for_coupled_aniso(k, k <= 2 ? "el" : "hl", k % 2 == 1 ? "diffEF" : "matrix");
        const auto t2 = clock_type::now();
        sc::deallocate_shortcut(k % 2 == 1 ? "deriv_d" : "density");
        sq3::mod_deallocate_current::deallocate_current_coupled(k);
        aniso_times.cache[static_cast<std::size_t>(k - 1)] = std::chrono::duration<double>(t1 - t0).count();
        aniso_times.build[static_cast<std::size_t>(k - 1)] = std::chrono::duration<double>(t2 - t1).count();
    }
    aniso_times.nodes = sq3::gitter::n_1 * sq3::gitter::n_2 * sq3::gitter::n_3;
    aniso_times.addresses = sq3::gitter::lengvecv;
    aniso_times.done = true;
    sq3::stop_normal();
}

// Runs the bar in-process up to its first coupled step, where the blocks are
// built and timed and the run ends.
void run_aniso_blocks() {
    const std::string out =
        run_kept(bar_40(), [] { sq3::mod_current_poisson::coupled_step = time_blocks; }).second;
    if (!aniso_times.done) {
        std::printf("the 40^3 bar stopped before its blocks: %s",
                    out.substr(out.rfind('\n', out.size() - 2) + 1).c_str());
        return;
    }
    std::printf("40 x 40 x 40 bar, anisotropic 3D blocks (%d nodes, %d addresses):\n", aniso_times.nodes,
                aniso_times.addresses);
    static constexpr std::array<const char*, 4> names{"1 el diffEF", "2 el matrix", "3 hl diffEF",
                                                      "4 hl matrix"};
    for (std::size_t k = 0; k < 4; ++k)
        std::printf("  block %s: build %.3f s, density cache %.3f s\n", names[k], aniso_times.build[k],
                    aniso_times.cache[k]);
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
    std::fflush(stdout);
    run_example_2d();
    run_aniso_blocks();
    return 0;
}
