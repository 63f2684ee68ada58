// The silicon pn diode of examples/semquill/diode.in: 1D, about 550 points, the p contact swept from 0 to
// 0.5 V in 21 steps with the current-Poisson loop at every step. Prints the wall time of the whole run, the
// current-Poisson iterations of every step and the current density at the last step.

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

int main() {
    namespace fs = std::filesystem;
    useOneBlasThread();
    const fs::path dir = fs::temp_directory_path() / "semquill_bench_diode";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / ".." / "examples" / "semquill" / "diode.in",
                  dir / "diode.in");
    const std::string install = Path((fs::path(SEMQUILL_DATA_DIR) / "semquill").string()).toString();

    // The run's lines go into a buffer; the bench reads its iteration counts from them.
    std::ostringstream captured;
    std::streambuf* console = std::cout.rdbuf(captured.rdbuf());
    std::cout.precision(14);
    const auto start = std::chrono::steady_clock::now();
    {
        Simulator simulator(false, true);
        simulator.load((dir / "diode.in").string(), install);
        simulator.run(3);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout.rdbuf(console);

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

    std::printf("semquill_diode: %zu bias steps in %.3f s (limit 20 s)\n", iterations.size(), seconds);
    std::printf("current-Poisson iterations per step:");
    int total = 0;
    for (int n : iterations) {
        std::printf(" %d", n);
        total += n;
    }
    std::printf("\ntotal %d iterations; last line of iv_characteristics.dat: %s\n", total, last.c_str());
    fs::remove_all(dir);
    return seconds < 20 ? 0 : 1;
}
