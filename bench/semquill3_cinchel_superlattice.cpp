// The k loop of the cinchel superlattice driver on a 52-atom [001]
// zincblende superlattice cell (13 + 13 bilayers of a GaAs/AlAs-like
// sequence, one atom per monolayer, 10 states per atom, spin: dimension
// 1040) at 10 k vectors, eigenvalues only: H(k) build and dense solve per
// k vector, with ZHEEV (all bands) and with ZHEEVX (the 27-band window).
// The couplings are synthetic: the figures measure cost, not physics.
// Usage: bench_semquill3_cinchel_superlattice [k vectors]
#include "common/output.hpp"
#include "electronic_structure/TightBinding/Cinchel/superlattice_run.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"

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
    mod_parallel::use_one_blas_thread();
    const int nk = argc > 1 ? std::atoi(argv[1]) : 10;
    const int layers = 52;
    const double a = 5.65;
    cinchel_model m = layered_cell(layers, a, "Ga   ", "As   ");
    // Cations of the second half: Al.
    for (int t = layers / 2 + 1; t <= layers; t += 2)
        at1(m.basis_names, t) = "Al   ";
    for (int t = 1; t <= layers; ++t)
        for (int s = 1; s <= 10; ++s)
            m.onsite(t, s) =
                (s == 1 ? -5.0 : (s <= 4 ? 1.0 : 10.0)) + (t % 2 ? 0.0 : 2.0) + (t > layers / 2) * 0.3;
    m.lambda_p.assign(layers, 0.1);
    m.lambda_d.assign(layers, 0.0);
    std::ostringstream quiet;
    out::set_stream(&quiet);
    const tb_hamiltonian ham(m, all_stars(m, maxstar_lattice(m)));
    const int n = ham.dimension(true);
    const int nfermi = 4 * layers, lower = nfermi - 15, upper = std::min(nfermi + 11, n);
    farray<complex, 2> h({n, n});
    std::vector<double> e(static_cast<std::size_t>(n));
    const auto sec = [](auto d) { return std::chrono::duration<double>(d).count(); };
    double loop[2] = {0, 0}, build[2] = {0, 0}, check = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        eigen_solver solver(n);
        const auto t0 = clock::now();
        for (int k = 1; k <= nk; ++k) {
            const auto b0 = clock::now();
            ham.build({0.01 * k, 0.005 * k, 0.002 * k}, true, h, nullptr, nullptr);
            build[pass] += sec(clock::now() - b0);
            if (pass == 0)
                solver.zheev('N', h, e);
            else
                solver.zheevx('N', lower, upper, h, e);
            check += e[static_cast<std::size_t>(nfermi - 1)];
        }
        loop[pass] = sec(clock::now() - t0);
    }
    out::set_stream(nullptr);
    std::printf("cinchel superlattice k loop, %d atoms, dimension %d, %d k vectors, eigenvalues only\n",
                layers, n, nk);
    const char* name[2] = {"ZHEEV (all bands)", "ZHEEVX (bands %d..%d)"};
    for (int pass = 0; pass < 2; ++pass) {
        std::printf("  ");
        std::printf(name[pass], lower, upper);
        std::printf(": loop %.3f s, H(k) builds %.3f s (%.1f %% of the loop)\n", loop[pass], build[pass],
                    100.0 * build[pass] / loop[pass]);
    }
    std::printf("  (check %.6f)\n", check);
    return 0;
}
