// The one-dimensional single-band solver on a GaAs/Al0.3Ga0.7As quantum
// well: 50 nm, the GaAs well from 20 to 30 nm (m = 0.067, V = 0), barriers
// of Al0.3Ga0.7As (m = 0.0919, V = 0.25931 eV), Dirichlet ends, the 10
// lowest electron states, on 501 and 5001 nodes. The solver must scale
// about linearly with the number of nodes: it prints the best of nine
// solves per grid, the two lowest levels and the time ratio. A node on an
// interface takes the mean band edge of its two cells, as the cluster's
// potential does.
// Usage: bench_semquill3_sg1d_well [small nodes] [large nodes]
#include "common/output.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "sq3_gaas_algaas_well.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

struct figures {
    double seconds = 1e30;
    double e1 = 0, e2 = 0; // eV
};

figures run(int N, int num_ev) {
    using namespace sq3;
    const well_line w = gaas_algaas_well(N);
    const auto& [hv, massv, potential] = w;
    std::vector<double> eigenvalues(static_cast<std::size_t>(num_ev));
    farray<std::complex<double>, 2> psi({N, num_ev});
    figures f;
    std::ostringstream quiet;
    out::set_stream(&quiet);
    for (int repeat = 0; repeat < 9; ++repeat) {
        const auto t = clock_type::now();
        mod_sg_1d::sg_1d(0, N, hv, potential, massv, num_ev, "dir", "el", 0.0, false, "lapack", false,
                         eigenvalues, psi);
        f.seconds = std::min(f.seconds, std::chrono::duration<double>(clock_type::now() - t).count());
        quiet.str("");
    }
    out::set_stream(nullptr);
    f.e1 = eigenvalues[0];
    f.e2 = eigenvalues[1];
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int small = argc > 1 ? std::atoi(argv[1]) : 501;
    const int large = argc > 2 ? std::atoi(argv[2]) : 5001;
    sq3::derived_constants::h2b2m_evaa2 = 3.8099821;
    sq3::mod_parallel::use_one_blas_thread(); // as the programs run LAPACK
    const figures a = run(small, 10), b = run(large, 10);
    std::printf("sg_1d, 10 states, GaAs/Al0.3Ga0.7As well of 10 nm in 50 nm\n");
    std::printf("  %5d nodes: %9.5f s   E1 = %8.4f meV, E2 = %8.4f meV   (target < 0.05 s)\n", small,
                a.seconds, a.e1 * 1e3, a.e2 * 1e3);
    std::printf("  %5d nodes: %9.5f s   E1 = %8.4f meV, E2 = %8.4f meV   (target < 0.5 s)\n", large,
                b.seconds, b.e1 * 1e3, b.e2 * 1e3);
    std::printf("  time ratio %d/%d: %.2f (target <= 15)\n", large, small, b.seconds / a.seconds);
    return 0;
}
