// Two eigensolvers of the single-band states.
// 1. "Jacobi-Davidson": eigensolver_davidson on the sparse five-point
//    matrix of a 2D cluster of 200 x 200 nodes (GaAs mass 0.067, 0.5 nm
//    spacing, Dirichlet ends, flat band edge at 0 eV), the 10 states nearest
//    the target 0.5 eV below the edge, as the single-band driver asks; the
//    values are checked against the closed form
//    t (4 - 2 cos(a pi / 201) - 2 cos(b pi / 201)), t = hbar^2 / (2 m h^2).
// 2. "FEASTd": sg_1d on the 501-node GaAs/Al0.3Ga0.7As well (50 nm, well
//    from 20 to 30 nm) in the window from the well's edge up by 0.2 eV,
//    against the default solver's E1, E2.
// Prints the time of one Jacobi-Davidson solve and the best of three FEASTd
// solves, the errors and the targets.
// Usage: bench_semquill3_davidson_feast [nodes per side] [well nodes]
#include "common/output.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "sq3_gaas_algaas_well.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
using cplx = std::complex<double>;
constexpr double h2b2m = 3.8099821; // hbar^2 / (2 m0) [eV A^2]

double seconds_since(clock_type::time_point t) {
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

struct davidson_figures {
    double seconds = 1e30, max_error = 0;
    int nconv = 0;
};

davidson_figures davidson_2d(int side) {
    using namespace sq3;
    const double t = h2b2m / (0.067 * 5.0 * 5.0);
    const int n = side * side, nev = 10;
    const auto index = [&](int i, int j) { return (j - 1) * side + i; };
    std::vector<double> exact;
    for (int a = 1; a <= 12; ++a)
        for (int b = 1; b <= 12; ++b)
            exact.push_back(t * (4 - 2 * std::cos(a * std::numbers::pi / (side + 1)) -
                                 2 * std::cos(b * std::numbers::pi / (side + 1))));
    std::sort(exact.begin(), exact.end());
    davidson_figures f;
    std::ostringstream quiet;
    out::set_stream(&quiet);
    {
        sparse_matrix::allocatesparse(1, 1);
        sparse_matrix_rout::setup_sparse_matrix(n, 2 * n, 1);
        for (int j = 1; j <= side; ++j)
            for (int i = 1; i <= side; ++i) {
                const int r = index(i, j);
                sparse_matrix_rout::add_element_sparse(r, r, 4 * t, true, 1);
                if (i < side) sparse_matrix_rout::add_element_sparse(r, index(i + 1, j), -t, true, 1);
                if (j < side) sparse_matrix_rout::add_element_sparse(r, index(i, j + 1), -t, true, 1);
            }
        const cplx target(-0.5, 0);
        std::vector<double> ones(static_cast<std::size_t>(n), 1.0), ev(nev);
        farray<cplx, 2> vectors({n, nev}, cplx(0));
        const auto start = clock_type::now();
        mod_precond_ilu_davidson::transform_sparse_to_ilu(ones, 1);
        mod_precond_ilu_davidson::setup_david_precond_jac_c(target, 1);
        mod_eigensolver_davidson::eigensolver_davidson(1, n, nev, ev, vectors, target, false, f.nconv, 5000,
                                                       1e-8);
        mod_precond_ilu_davidson::dealloc_david_precond_jac();
        f.seconds = std::min(f.seconds, seconds_since(start));
        f.max_error = 0;
        for (int i = 1; i <= nev; ++i) // descending: entry i is state nev + 1 - i
            f.max_error = std::max(f.max_error, std::abs(ev[static_cast<std::size_t>(i - 1)] -
                                                         exact[static_cast<std::size_t>(nev - i)]));
        sparse_matrix::deallocatesparse();
        quiet.str("");
    }
    out::set_stream(nullptr);
    return f;
}

struct well_figures {
    double seconds = 1e30;
    double e1 = 0, e2 = 0, ref1 = 0, ref2 = 0;
};

well_figures feast_well(int N) {
    using namespace sq3;
    const well_line w = gaas_algaas_well(N);
    const auto& [hv, massv, potential] = w;
    control_numeric::schroedingerchearnelcutoff = 0.2;
    std::vector<double> eigenvalues(2);
    farray<std::complex<double>, 2> psi({N, 2});
    well_figures f;
    std::ostringstream quiet;
    out::set_stream(&quiet);
    mod_sg_1d::sg_1d(0, N, hv, potential, massv, 2, "dir", "el", 0.0, false, "lapack", false, eigenvalues,
                     psi);
    f.ref1 = eigenvalues[0];
    f.ref2 = eigenvalues[1];
    for (int repeat = 0; repeat < 3; ++repeat) {
        const auto start = clock_type::now();
        mod_sg_1d::sg_1d(0, N, hv, potential, massv, 2, "dir", "el", 0.0, false, "FEASTd", false, eigenvalues,
                         psi);
        f.seconds = std::min(f.seconds, seconds_since(start));
        quiet.str("");
    }
    out::set_stream(nullptr);
    f.e1 = eigenvalues[0];
    f.e2 = eigenvalues[1];
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 200;
    const int well = argc > 2 ? std::atoi(argv[2]) : 501;
    sq3::derived_constants::h2b2m_evaa2 = h2b2m;
    sq3::mod_parallel::use_one_blas_thread(); // as the programs run LAPACK
    const davidson_figures d = davidson_2d(side);
    std::printf("eigensolver_davidson, 2D cluster %d x %d (n = %d), 10 states nearest E_edge - 0.5 eV\n",
                side, side, side * side);
    std::printf("  %9.3f s   converged %d of 10, max |E - closed form| = %.2e eV   (target < 20 s)\n",
                d.seconds, d.nconv, d.max_error);
    const well_figures w = feast_well(well);
    std::printf("FEASTd, sg_1d on the %d-node GaAs/Al0.3Ga0.7As well, window [E_edge, E_edge + 0.2 eV]\n",
                well);
    std::printf("  %9.3f s   E1 = %.9f eV, E2 = %.9f eV, |dE| to the default solver %.1e, %.1e eV   "
                "(target < 2 s)\n",
                w.seconds, w.e1, w.e2, std::abs(w.e1 - w.ref1), std::abs(w.e2 - w.ref2));
    return 0;
}
