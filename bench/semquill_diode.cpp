// Two silicon pn diodes in 1D, the p contact swept from 0 to 0.5 V in 21 steps with the current-Poisson
// loop at every step: examples/semquill/diode.in (about 550 points) and a 2 um diode (1e16 cm^-3 on both
// sides, SRH, the default density floor) on a grid of 0.4 nm at the contacts falling to 0.1 nm at the
// junction, 9240 points. Prints for each the wall time of the whole run (best of three for the fine
// grid), the current-Poisson iterations of every step and the last row of the current table.
//
// With the path of another semquill program as its argument (an earlier build, say), the fine grid is
// also run by that program, "-o" and the same input, its runs alternating with this build's: the bench
// prints both best times, their ratio and the largest relative difference of the two current tables.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/file_names.hpp"
#include "driver/simulator.hpp"
#include "driver/spawn.hpp"
#include "numerics/blas_threads.hpp"
#include "semquill_si_diode.hpp"
#include "unique_scratch_dir.hpp"

using namespace semquill;

namespace {

// The 2 um diode of the diode tests on the fine grid, its contacts on the first and the last cell of 0.4 nm.
std::string fineDiode() {
    test_support::SiDiode2um d;
    d.xgrid =
        "line { pos = 0 spacing = 0.4 } line { pos = 1000 spacing = 0.1 } line { pos = 2000 spacing = 0.4 }";
    d.pContact = "[0, 0.4]";
    d.nContact = "[1999.6, 2000]";
    return d.text();
}

std::string readFile(const std::filesystem::path& name) {
    std::ifstream f(name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The numbers of a table file, row after row.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end && *end == '\0') values.push_back(v);
    }
    return values;
}

// The current-Poisson iterations of every bias step in a run's report.
std::vector<int> iterationCounts(const std::string& report) {
    std::vector<int> iterations;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("*----  SOLVING CURRENT-POISSON EQUATIONS", 0) == 0) iterations.push_back(0);
        if (line.rfind("*----  CURRENT-POISSON:  its = ", 0) == 0 && !iterations.empty()) ++iterations.back();
    }
    return iterations;
}

// One run of the other program on diode.in in dir, its output into diode.log; the wall time, or a
// negative value when it did not end normally.
double runProgram(const char* program, const std::filesystem::path& dir) {
    const std::string input = (dir / "diode.in").string();
    char option[] = "-o";
    std::vector<char> file(input.begin(), input.end());
    file.push_back('\0');
    std::vector<char> name(program, program + std::char_traits<char>::length(program) + 1);
    char* const argv[] = {name.data(), option, file.data(), nullptr};
    // The program's banner lines go to /dev/null; the rest of its output goes into its log file.
    std::fflush(stdout);
    const int saved = dup(1), quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, 1);
    const auto start = std::chrono::steady_clock::now();
    const int status = spawnWait(program, argv);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    }
    if (quiet >= 0) close(quiet);
    return status == 0 ? seconds : -1;
}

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

    const std::vector<int> iterations = iterationCounts(captured.str());
    std::string last;
    std::istringstream iv(readFile(dir / "output" / "diode" / "iv_characteristics.dat"));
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

// This build and the other program on the fine diode, alternating, three runs each.
void sideBySide(const char* program, const std::filesystem::path& fine) {
    namespace fs = std::filesystem;
    const fs::path other = bench_support::unique_scratch_dir("semquill_bench_diode_other");
    fs::copy_file(fine / "diode.in", other / "diode.in");
    // The other program finds its data through the environment.
    setenv("SEMQUILL", Path((fs::path(SEMQUILL_DATA_DIR) / "semquill").string()).toString().c_str(), 0);
    double best = 1e300, bestOther = 1e300;
    std::vector<int> counts;
    for (int r = 0; r < 3; ++r) {
        best = std::min(best, measure("this build, 2 um diode", fine, 1));
        const double t = runProgram(program, other);
        if (t < 0) {
            std::printf("the other program (%s) did not end normally\n", program);
            return;
        }
        bestOther = std::min(bestOther, t);
        std::printf("the other program: %.3f s\n", t);
        std::fflush(stdout);
        counts = iterationCounts(readFile(other / "diode.log"));
    }
    std::printf("the other program's current-Poisson iterations per step:");
    int total = 0;
    for (int n : counts) {
        std::printf(" %d", n);
        total += n;
    }
    std::printf("\ntotal %d iterations\n", total);
    const std::vector<double> a = numbers(readFile(fine / "output" / "diode" / "iv_characteristics.dat"));
    const std::vector<double> b = numbers(readFile(other / "output" / "diode" / "iv_characteristics.dat"));
    double worst = a.size() == b.size() && !a.empty() ? 0 : 1e300;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            worst = std::max(worst, std::abs(a[i] - b[i]) / std::max(std::abs(a[i]), std::abs(b[i])));
    std::printf("side by side, best of three: this build %.3f s, the other program %.3f s, ratio %.2f\n",
                best, bestOther, bestOther / best);
    std::printf("iv_characteristics.dat: %zu numbers, largest relative difference %.3g\n", a.size(), worst);
    fs::remove_all(other);
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    useOneBlasThread();
    const fs::path dir = bench_support::unique_scratch_dir("semquill_bench_diode");
    fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / ".." / "examples" / "semquill" / "diode.in",
                  dir / "diode.in");
    const double example = measure("diode.in, 550 points", dir, 1);
    const fs::path fine = bench_support::unique_scratch_dir("semquill_bench_diode_fine");
    std::ofstream(fine / "diode.in") << fineDiode();
    measure("2 um diode, 9240 points", fine, 3);
    if (argc > 1) sideBySide(argv[1], fine);
    fs::remove_all(dir);
    fs::remove_all(fine);
    return example < 20 ? 0 : 1;
}
