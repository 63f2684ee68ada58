// H(k) and dH/dk of a 108-atom [001] zincblende superlattice (one atom per
// monolayer, 10 states per atom, spin) at 100 k vectors: with the stars
// searched once per run, and with a search in every call.
// Usage: bench_semquill3_cinchel_hamiltonian [k vectors]
#include "common/output.hpp"
#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"

#include "cinchel_layered_cell.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

int main(int argc, char** argv) {
    using namespace sq3;
    using namespace sq3::cinchel;
    using clock = std::chrono::steady_clock;
    const int nk = argc > 1 ? std::atoi(argv[1]) : 100;
    const int layers = 108;
    const double a = 5.45;
    const cinchel_model m = layered_cell(layers, a, "Ga   ", "P    ");
    std::ostringstream quiet;
    out::set_stream(&quiet);
    const search_range range = maxstar_lattice(m);
    farray<complex, 2> h;
    farray<complex, 3> d1;

    const auto t0 = clock::now();
    const tb_hamiltonian once(m, all_stars(m, range));
    const auto t1 = clock::now();
    double trace = 0.0;
    for (int k = 1; k <= nk; ++k) {
        once.build({0.01 * k, 0.005 * k, 0.002 * k}, true, h, &d1, nullptr);
        trace += h(1, 1).real();
    }
    const auto t2 = clock::now();
    for (int k = 1; k <= nk; ++k) {
        hamilton(m, range, {0.01 * k, 0.005 * k, 0.002 * k}, true, h, &d1, nullptr);
        trace += h(1, 1).real();
    }
    const auto t3 = clock::now();
    out::set_stream(nullptr);
    const auto sec = [](auto d) { return std::chrono::duration<double>(d).count(); };
    std::printf("cinchel H(k) + dH/dk, %d atoms, 10 states, spin (dimension %d), %d k vectors\n", layers,
                once.dimension(true), nk);
    std::printf("  stars and bonds once per run: %.3f s\n", sec(t1 - t0));
    std::printf("  %d builds with the stars of the run: %.3f s\n", nk, sec(t2 - t1));
    std::printf("  %d builds with a star search per call: %.3f s\n", nk, sec(t3 - t2));
    std::printf("  (check %.6f)\n", trace);
    return 0;
}
