// Two silicon pn diodes in 1D, the p contact swept from 0 to 0.5 V in 21 steps with the current-Poisson
// loop at every step: examples/semquill/diode.in (about 550 points) and a 2 um diode (1e16 cm^-3 on both
// sides, SRH, the default density floor) on a grid of 0.4 nm at the contacts falling to 0.1 nm at the
// junction, 9240 points. Prints for each the wall time of the whole run (best of three for the fine
// grid), the current-Poisson iterations of every step and the last row of the current table.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/file_names.hpp"
#include "driver/simulator.hpp"
#include "numerics/blas_threads.hpp"

using namespace semquill;

namespace {

const char* const fineDiode = R"(
global {
    simulate1D {}
    crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }
    temperature = 300
    substrate { name = "Si" }
}
run { solve_current_poisson { iterations = 200 residual = 1e-10 alpha_classical = 0.5 } }
output { directory = "output/diode" }
grid {
    xgrid { line { pos = 0 spacing = 0.4 } line { pos = 1000 spacing = 0.1 } line { pos = 2000 spacing = 0.4 } }
}
contacts {
    ohmic { name = p bias = [0, 0.5] steps = 20 }
    ohmic { name = n bias = 0 }
}
impurities {
    acceptor { name = B degeneracy = 4 energy = 0.045 }
    donor { name = P degeneracy = 2 energy = 0.045 }
}
structure {
    region { line { x = [0, 1000] } binary { name = "Si" } doping { constant { name = B conc = 1e16 } } }
    region { line { x = [1000, 2000] } binary { name = "Si" } doping { constant { name = P conc = 1e16 } } }
    region { line { x = [0, 0.4] } contact { name = p } }
    region { line { x = [1999.6, 2000] } contact { name = n } }
}
classical { Delta {} HH {} LH {} }
poisson {}
currents {
    mobility_model = constant
    recombination_model { SRH = yes }
}
)";

// Runs diode.in in dir `repeats` times; the best wall time and the report of the last run.
double measure(const char* label, const std::filesystem::path& dir, int repeats) {
    namespace fs = std::filesystem;
    const std::string install = Path((fs::path(SEMQUILL_DATA_DIR) / "semquill").string()).toString();

    // The run's lines go into a buffer; the bench reads its iteration counts from them.
    std::ostringstream captured;
    double seconds = 1e300;
    for (int r = 0; r < repeats; ++r) {
        captured.str("");
        std::streambuf* console = std::cout.rdbuf(captured.rdbuf());
        std::cout.precision(14);
        const auto start = std::chrono::steady_clock::now();
        {
            Simulator simulator(false, true);
            simulator.load((dir / "diode.in").string(), install);
            simulator.run(3);
        }
        seconds = std::min(seconds,
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::cout.rdbuf(console);
    }

    std::vector<int> iterations;
    std::istringstream lines(captured.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("*----  SOLVING CURRENT-POISSON EQUATIONS", 0) == 0) iterations.push_back(0);
        if (line.rfind("*----  CURRENT-POISSON:  its = ", 0) == 0 && !iterations.empty()) ++iterations.back();
    }
    std::string last;
    std::istringstream iv([&] {
        std::ifstream f(dir / "output" / "diode" / "iv_characteristics.dat");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }());
    for (std::string line; std::getline(iv, line);)
        last = line;

    std::printf("%s: %zu bias steps in %.3f s\n", label, iterations.size(), seconds);
    std::printf("current-Poisson iterations per step:");
    int total = 0;
    for (int n : iterations) {
        std::printf(" %d", n);
        total += n;
    }
    std::printf("\ntotal %d iterations; last line of iv_characteristics.dat: %s\n", total, last.c_str());
    std::fflush(stdout);
    return seconds;
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    useOneBlasThread();
    const fs::path dir = fs::temp_directory_path() / "semquill_bench_diode";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / ".." / "examples" / "semquill" / "diode.in",
                  dir / "diode.in");
    const double example = measure("diode.in, 550 points", dir, 1);
    const fs::path fine = fs::temp_directory_path() / "semquill_bench_diode_fine";
    fs::remove_all(fine);
    fs::create_directories(fine);
    std::ofstream(fine / "diode.in") << fineDiode;
    measure("2 um diode, 9240 points", fine, 3);
    fs::remove_all(dir);
    fs::remove_all(fine);
    return example < 20 ? 0 : 1;
}
