// The four-band k.p CBR mode on its built-in T-shaped devices, run by the
// built program in a scratch directory at one thread:
//   "Tshaped21" (flow-scheme 92): two leads, all 1764 closed-device states,
//     density on, 50 energies from 2.5 to 100.5 meV (below the Fermi level
//     of 0.15 eV);
//   "Tshaped41" (flow-scheme 93): two leads, all 6724 states, density off,
//     2 energies: the memory report and the time of the diagonalisation.
// Prints the wall time of each run, the program's CPU time of the
// diagonalisation and of the energy loop, its memory report lines and the
// peak resident size of the runs so far.
// Usage: bench_semquill3_cbr_kp_devices [21|41]   (default: both)
#include "sq3_kp_tshaped_input.hpp"
#include "sq3_scratch_dir.hpp"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct figures {
    double wall = 0, peak_mib = 0;
    std::vector<double> cpu;        // the program's timer blocks, in order
    std::vector<std::string> notes; // grid, size and memory report lines
    bool finished = false;
};

figures run(const std::string& name, const sq3_kp_tshaped::run_setup& setup) {
    std::ofstream(name + ".in") << sq3_kp_tshaped::input(setup);
    const std::string command =
        std::string("\"") + SEMQUILL3_EXE + "\" -inputfile " + name + ".in > " + name + ".out 2>&1";
    const auto t = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    figures f;
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    f.peak_mib = static_cast<double>(u.ru_maxrss) / 1024.0;
    std::ifstream out(name + ".out");
    for (std::string l; std::getline(out, l);) {
        if (l.rfind(" CPU time:", 0) == 0 && l.find("total time") != std::string::npos)
            f.cpu.push_back(std::atof(l.c_str() + 10));
        if (l.rfind(" Memory needed", 0) == 0 || l.rfind(" total number of grid points", 0) == 0 ||
            l.rfind(" size of Hamiltonian", 0) == 0)
            f.notes.push_back(l);
        if (l == " Calculation of transmission T(E) finished.") f.finished = true;
    }
    f.finished = f.finished && status == 0;
    return f;
}

void print(const char* what, const figures& f, const char* target) {
    std::printf("%s%s\n", what, f.finished ? "" : "  [run did not finish]");
    for (const auto& l : f.notes)
        std::printf("   %s\n", l.c_str());
    std::printf("  run %.2f s wall (%s)", f.wall, target);
    if (f.cpu.size() >= 2)
        std::printf("; diagonalisation %.1f s CPU, energy loop %.1f s CPU", f.cpu[0], f.cpu[1]);
    std::printf("; peak resident size of the runs so far %.0f MiB\n", f.peak_mib);
}

} // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "both";
    // One directory per choice, so that the two cases can run side by side.
    const std::string dir = "bench_semquill3_cbr_kp_devices_" + which;
    bench_support::enter_scratch_dir(dir.c_str(), {"keywords.in", "db_keys.in", "database.in"});
    std::printf("k.p CBR, built-in T-shaped devices, LAPACK zheev at one thread\n");
    if (which != "41") {
        sq3_kp_tshaped::run_setup s;
        s.flow_scheme = 92;
        s.states = 1764;
        print("Tshaped21: 2 leads, 1764 states, density on, 50 energies", run("tshaped21", s),
              "target < 60 s");
    }
    if (which != "21") {
        sq3_kp_tshaped::run_setup s;
        s.flow_scheme = 93;
        s.states = 6724;
        s.e_min = 0.0505;
        s.e_max = 0.1005;
        s.steps = 1;
        s.density = false;
        print("Tshaped41: 2 leads, 6724 states, 2 energies", run("tshaped41", s), "figures only");
    }
    return 0;
}
