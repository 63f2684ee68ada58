// The k.p state update of the 8-band GaAs/Al(0.3)Ga(0.7)As well example,
// run by the built program in a scratch directory: (a) the example as it
// stands (201 points, N = 1608, electrons and holes, three k-parallel
// points each, dense interior-window LAPACK at one thread) and (b) one
// zone-centre electron solve on 401 points (N = 3208). Prints the wall time
// of each run and the time of every solve as the program lists it. The run
// ends at the writer of the k.p state files, which this build lacks.
// Usage: bench_semquill3_kp_update
#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

struct figures {
    double wall = 0;
    std::vector<double> solves; // seconds per solve, as listed
    bool done = false;          // every k point was solved
};

figures run(const std::string& name, const std::string& input) {
    std::ofstream(name + ".in") << input;
    const std::string command =
        std::string("\"") + SEMQUILL3_EXE + "\" -inputfile " + name + ".in > " + name + ".out 2>&1";
    const auto t = std::chrono::steady_clock::now();
    (void)std::system(command.c_str());
    figures f;
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    std::istringstream out(read(name + ".out"));
    for (std::string l; std::getline(out, l);) {
        if (l.rfind(" CPU time:", 0) == 0 && l.find("total time") != std::string::npos)
            f.solves.push_back(std::atof(l.c_str() + 10));
        if (l == " DONE calculating (k_parallel,k_SL) points.") f.done = true;
    }
    return f;
}

void print(const char* what, const figures& f, double target) {
    double sum = 0;
    for (double s : f.solves)
        sum += s;
    std::printf("%s: run %.2f s, %zu solves, %.1f s in the solves (target < %.0f s)%s\n", what, f.wall,
                f.solves.size(), sum, target, f.done ? "" : "  [k points not all solved]");
    std::printf("  per solve:");
    for (double s : f.solves)
        std::printf(" %.1f", s);
    std::printf(" s\n");
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("bench_semquill3_kp_update",
                                     {"keywords.in", "db_keys.in", "database.in"});
    const std::string example = read(SEMQUILL_EXAMPLES_DIR "/semquill3/qw_gaas_algaas_kp_1d.in");
    if (example.empty()) {
        std::printf("example not found\n");
        return 1;
    }
    const figures a = run("update_201", example);

    std::string large = example;
    const bool edited = replace(large, " x-nodes        = 79  39  79", " x-nodes        = 159  79  159") &&
                        replace(large, " num-kp-parallel                      = 25",
                                " num-kp-parallel                      = 1");
    const auto holes = large.find("$quantum-model-holes");
    if (!edited || holes == std::string::npos) {
        std::printf("example changed: cannot derive the 401-point case\n");
        return 1;
    }
    large.erase(holes);
    const figures b = run("zone_centre_401", large);

    std::printf("k.p update, 8x8 GaAs/Al0.3Ga0.7As well, LAPACK-ZHEEVX at one thread\n");
    print("  201 points (N = 1608), el + hl, 3 k points", a, 20);
    print("  401 points (N = 3208), one zone-centre el solve", b, 25);
    return 0;
}
