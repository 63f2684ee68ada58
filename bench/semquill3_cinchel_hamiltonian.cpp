// H(k) and dH/dk of a 108-atom [001] zincblende superlattice (one atom per
// monolayer, 10 states per atom, spin) at 100 k vectors: with the stars
// searched once per run, and with a search in every call.
// Usage: bench_semquill3_cinchel_hamiltonian [k vectors]
#include "common/output.hpp"
#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"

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
    cinchel_model m;
    m.lattice.eps = std::numeric_limits<double>::epsilon();
    m.lattice.prim1 = {a / 2, a / 2, 0};
    m.lattice.prim2 = {a / 2, -a / 2, 0};
    m.lattice.prim3 = {0, 0, layers * a / 4};
    m.nbasis = layers;
    m.nstates = 10;
    m.ncoup = 21;
    m.relativistic = true;
    m.no_d = 0;
    for (int t = 1; t <= layers; ++t) {
        const int l = t - 1;
        // Cations on even layers, anions a/4 (1, 1) further; every second
        // pair of layers shifted by (a/2, 0).
        const double shift = (l % 4 >= 2) ? a / 2 : 0.0;
        const double x = shift + (l % 2 ? a / 4 : 0.0);
        m.lattice.basis.push_back({x, l % 2 ? a / 4 : 0.0, l * a / 4});
        m.basis_names.push_back(l % 2 ? "P    " : "Ga   ");
    }
    for (int s = 1; s <= 10; ++s)
        m.state_index.push_back(s);
    for (int k = 1; k <= 21; ++k)
        m.coup_index.push_back(k);
    m.onsite.allocate({layers, 10}, 1.0);
    m.lambda_p.assign(layers, 0.05);
    m.lambda_d.assign(layers, 0.01);
    const int npairs = pair_index(layers, layers);
    m.stars.assign(static_cast<std::size_t>(npairs), 0);
    m.tb_coup.allocate({npairs, 3, 21}, 0.0);
    // Nearest neighbours: adjacent monolayers (the last and the first too).
    for (int i = 1; i <= layers; ++i) {
        const int j = i == 1 ? layers : i - 1;
        const int p = pair_index(std::max(i, j), std::min(i, j));
        at1(m.stars, p) = 1;
        for (int k = 1; k <= 21; ++k)
            m.tb_coup(p, 1, k) = 0.1 * k - 1.0;
    }
    comp_prim_rec_lat(m.lattice, 0);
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
