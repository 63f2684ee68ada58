// The Hartree iteration of the quantum-dot exciton example (a 6 nm GaAs
// cube in a 14 nm Al(0.3)Ga(0.7)As box, 1 nm cells: 3375 nodes, a quantum
// cluster of 1331 points), run whole and in-process: once as it stands and
// once without the iteration ("calculate-exciton = no"); the difference is
// the time of the loop. Each iteration solves two linear Poisson problems
// on the whole grid and two single-band eigenproblems. Prints both run times
// (best of three), the loop time, the iterations and solves counted in the
// output, and the exciton correction of the last iteration.
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The lines of the output that start with `start`.
std::size_t count_of(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    std::size_t n = 0;
    for (std::string l; std::getline(lines, l);)
        n += l.rfind(start, 0) == 0;
    return n;
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("bench_semquill3_dot_exciton",
                                     {"keywords.in", "db_keys.in", "database.in"});
    const std::string example = bench_support::sq3_example("dot_exciton_3d.in");
    std::string without = example;
    if (example.empty() ||
        !bench_support::replace(without, " calculate-exciton      = yes", " calculate-exciton      = no")) {
        std::printf("example not found\n");
        return 1;
    }
    std::size_t iterations = 0, poisson = 0, eigen = 0;
    double correction = 0.0;
    const auto with_loop = bench_support::best_of_three(example, [&](const std::string& out) {
        iterations = count_of(out, " exciton iteration = ");
        poisson = count_of(out, " cg info:");
        eigen = count_of(out, " Solving single-band Schroedinger equation");
        const auto p = out.rfind("correction due to exciton = ");
        if (p != std::string::npos) correction = std::atof(out.c_str() + p + 28);
    });
    std::size_t eigen_without = 0;
    const auto no_loop = bench_support::best_of_three(without, [&](const std::string& out) {
        eigen_without = count_of(out, " Solving single-band Schroedinger equation");
    });
    if (!with_loop.failure.empty() || !no_loop.failure.empty()) {
        std::printf("run stopped: %s%s\n", with_loop.failure.c_str(), no_loop.failure.c_str());
        return 1;
    }
    std::printf(
        "dot exciton example: run %.3f s, without the Hartree loop %.3f s, loop %.3f s (target < 30 s)\n",
        with_loop.seconds, no_loop.seconds, with_loop.seconds - no_loop.seconds);
    std::printf("  %zu iterations, %zu Poisson solves, %zu eigen solves in the loop, correction %.3f meV\n",
                iterations, poisson, eigen - eigen_without, correction);
    return 0;
}
