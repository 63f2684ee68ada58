// The threaded k-point and energy loops of semquill3_x64 on one and on four
// threads, side by side:
// (a) the 8x8 k.p update of the electrons of the 10 nm GaAs/Al(0.3)Ga(0.7)As
//     well of the examples on 0.5 nm cells (101 points, N = 808), 64
//     k-parallel points, dense interior-window LAPACK (LAPACK-ZHEEVX): the
//     time of its k loop (from the thread-count line before it to the line
//     after it) in whole in-process runs;
// (b) the CBR energy loop of bench_semquill3_cbr_energy_loop (2D device of
//     100 x 50 nodes, two leads of 10 modes, 300 states, 500 energies, LDOS
//     on), `parallelcbr` on the prepared device.
// The timings on one thread and on four alternate, and each figure is the
// best of its rounds: on a shared machine the best time is the one least
// disturbed by other work. Prints the load average beside the figures.
// Usage: bench_semquill3_x64_kp_cbr_loops [rounds]
#include "CBR/cbr_routine.hpp"
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "main/main_program.hpp"

#include "sq3_cbr_energy_device.hpp"
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

namespace cm = sq3::cbr_mod;
namespace ssm = sq3::system_specific_module;

double seconds(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best times on one and on four threads, the two alternating.
struct pair_of_times {
    double one = 1e300, four = 1e300;
};
pair_of_times alternate(int rounds, const std::function<void()>& work) {
    pair_of_times t;
    for (int r = 0; r < rounds; ++r)
        for (const int threads : {1, 4}) {
            ssm::numberofthreads = threads;
            const double s = seconds(work);
            (threads == 1 ? t.one : t.four) = std::min(threads == 1 ? t.one : t.four, s);
        }
    return t;
}

std::string load_average() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The log of a whole run, which notes when the k.p update sets its thread
// count (right before its k loop) and when it prints that the loop is done.
struct loop_clock : std::streambuf {
    using clock_type = std::chrono::steady_clock;
    std::string line;
    clock_type::time_point start{}, done{};
    bool solved = false;
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return c;
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            return c;
        }
        if (line.find("Setting number of parallel threads") != std::string::npos) start = clock_type::now();
        if (line == " DONE calculating (k_parallel,k_SL) points.") done = clock_type::now();
        if (line.find("k_parallel =     64 of     64") != std::string::npos) solved = true;
        line.clear();
        return c;
    }
};

// One whole run of the input; the seconds of its k loop, or -1 when it stopped.
double kp_loop_seconds(const std::string& input) {
    std::ofstream("bench.in") << input;
    sq3::run_state::reset_all();
    sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "bench.in"});
    loop_clock clock;
    std::ostream log(&clock);
    sq3::out::set_stream(&log);
    bool stopped = false;
    try {
        sq3::main_program::run();
    } catch (const sq3::stop_exception&) {
        stopped = true;
    }
    sq3::out::set_stream(nullptr);
    sq3::run_state::reset_all();
    if (stopped || !clock.solved) return -1;
    return std::chrono::duration<double>(clock.done - clock.start).count();
}

// (a) The well, electrons only, on 0.5 nm cells with 64 points of the line;
// the time of the k loop (63 solves on the threads) within whole runs.
bool kp_update(int rounds) {
    std::string input = bench_support::sq3_example("qw_gaas_algaas_kp_1d.in");
    if (!bench_support::replace(input, " x-nodes        = 79  39  79", " x-nodes        = 39  19  39") ||
        !bench_support::replace(input, " num-kp-parallel                      = 25",
                                " num-kp-parallel                      = 16129"))
        return false;
    const auto holes = input.find("$quantum-model-holes");
    if (holes == std::string::npos) return false;
    input.erase(holes);
    input += "\n$output-kp-data\n destination-directory = kp/\n$end_output-kp-data\n";
    pair_of_times t;
    for (int r = 0; r < rounds; ++r)
        for (const int threads : {1, 4}) {
            std::string in = input;
            bench_support::replace(in, "number-of-parallel-threads = 1",
                                   "number-of-parallel-threads = " + std::to_string(threads));
            const double s = kp_loop_seconds(in);
            if (s < 0) {
                std::printf("k.p well: the run did not solve the 64 points\n");
                return false;
            }
            (threads == 1 ? t.one : t.four) = std::min(threads == 1 ? t.one : t.four, s);
        }
    std::printf("8x8 k.p update, 10 nm well, 0.5 nm cells (N = 808), 64 k-parallel points, LAPACK-ZHEEVX,\n"
                "k loop of 63 solves: 1 thread %.3f s, 4 threads %.3f s, ratio %.2f\n",
                t.one, t.four, t.one / t.four);
    return true;
}

// (b) The device of the CBR energy-loop benchmark.
void cbr_loop(int rounds) {
    constexpr int states = 300, energies = 500;
    sq3::run_state::reset_all();
    bench_support::cbr_device::install(states, energies);
    pair_of_times t;
    {
        sq3::out::capture quiet;
        t = alternate(rounds, [] { sq3::mod_parallelcbr::parallelcbr(1); });
    }
    std::printf("CBR energy loop with LDOS (%d x %d nodes, 2 leads x %d modes, %d states, %d energies):\n"
                "  1 thread %.3f s, 4 threads %.3f s, ratio %.2f; T(E_last) = %.4f\n",
                bench_support::cbr_device::nx, bench_support::cbr_device::ny,
                bench_support::cbr_device::modes, states, energies, t.one, t.four, t.one / t.four,
                cm::transmissionm(1, 1, 2, energies));
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    bench_support::enter_scratch_dir("bench_semquill3_x64_kp_cbr_loops",
                                     {"keywords.in", "db_keys.in", "database.in"});
    std::printf("load average before: %s (15 cores)\n", load_average().c_str());
    const bool kp = kp_update(rounds);
    cbr_loop(rounds);
    std::printf("load average after: %s\n", load_average().c_str());
    return kp ? 0 : 1;
}
