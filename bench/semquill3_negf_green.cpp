// One Green's-function solve of the NEGF device: a flat chain of 60 points
// with 50 in-plane and 200 total energies (every pair below its total
// energy, G^R and G^< together 1.15 GB), with one and with two off-
// diagonals of the scattering self-energy (tridiagonal and band solve).
// Prints the time of the whole solve and, measured apart with the same calls
// on one pair's matrices, the time of the structured solves and of the two
// products over all pairs (target under 20 s each).
// Usage: bench_semquill3_negf_green [nz] [nez] [ne]
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "green/blocks.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "numerical_library/lapack_interface.hpp"

#include "negf_flat_chain.hpp"
#include "sq3_scratch_dir.hpp"

#include <cblas.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
using complex8 = std::complex<double>;

using bench_support::seconds_since;

// The structured solves and the two products of every pair, on the
// matrices of one pair, timed apart.
void split(int nz, int pairs, int nr, double& solves, double& products) {
    const std::size_t n2 = static_cast<std::size_t>(nz) * static_cast<std::size_t>(nz);
    std::vector<complex8> b(n2), a(n2, complex8(0.01, 0.0)), c(n2), d(n2);
    std::vector<complex8> dl(static_cast<std::size_t>(nz - 1)), dd(static_cast<std::size_t>(nz)),
        du(dl.size());
    const int ldab = 3 * nr + 1;
    std::vector<complex8> ab(static_cast<std::size_t>(ldab) * static_cast<std::size_t>(nz));
    std::vector<lapack_int> ipiv(static_cast<std::size_t>(nz));
    auto t0 = std::chrono::steady_clock::now();
    for (int p = 0; p < pairs; ++p) {
        std::fill(b.begin(), b.end(), complex8{});
        for (int k = 0; k < nz; ++k)
            b[static_cast<std::size_t>(k) * static_cast<std::size_t>(nz + 1)] = 1.0;
        if (nr <= 1) {
            std::fill(dd.begin(), dd.end(), complex8(-28.0, 0.1));
            std::fill(dl.begin(), dl.end(), complex8(14.0, 0.0));
            std::fill(du.begin(), du.end(), complex8(14.0, 0.0));
            LAPACKE_zgtsv_work(LAPACK_COL_MAJOR, nz, nz, dl.data(), dd.data(), du.data(), b.data(), nz);
        } else {
            std::fill(ab.begin(), ab.end(), complex8{});
            for (int col = 0; col < nz; ++col) {
                for (int r = std::max(0, col - nr); r <= std::min(nz - 1, col + nr); ++r)
                    ab[static_cast<std::size_t>(col * ldab + 2 * nr + r - col)] =
                        r == col ? complex8(-28.0, 0.1) : complex8(14.0 / (1 + std::abs(r - col)), 0.0);
            }
            LAPACKE_zgbsv_work(LAPACK_COL_MAJOR, nz, nr, nr, nz, ab.data(), ldab, ipiv.data(), b.data(), nz);
        }
    }
    solves = seconds_since(t0);
    const complex8 one(1.0, 0.0), zero(0.0, 0.0);
    t0 = std::chrono::steady_clock::now();
    for (int p = 0; p < pairs; ++p) {
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &one, b.data(), nz, a.data(), nz,
                    &zero, c.data(), nz);
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &one, c.data(), nz, a.data(), nz,
                    &zero, d.data(), nz);
    }
    products = seconds_since(t0);
}

} // namespace

int main(int argc, char** argv) {
    const int nz = argc > 1 ? std::atoi(argv[1]) : 60;
    const int nez = argc > 2 ? std::atoi(argv[2]) : 50;
    const int ne = argc > 3 ? std::atoi(argv[3]) : 200;
    const std::string dir = bench_support::enter_scratch_dir("bench_semquill3_negf_green", {}).string() + "/";
    const double gib = 2.0 * nz * nz * double(nez) * ne * 16.0 / 1e9;
    std::printf("get_green: nz = %d, nez = %d, ne = %d, G^R and G^< %.2f GB\n", nz, nez, ne, gib);
    for (const int nr : {1, 2}) {
        if (!bench_support::install_negf_chain(nz, nez, ne, nr, dir)) {
            std::printf("allocation refused\n");
            return 1;
        }
        std::ostringstream log;
        sq3::out::set_stream(&log);
        const auto t0 = std::chrono::steady_clock::now();
        sq3::blocks::get_green(0, nullptr);
        const double total = seconds_since(t0);
        sq3::out::set_stream(nullptr);
        double solves = 0.0, products = 0.0;
        split(nz, nez * ne, nr, solves, products);
        std::printf(
            "nr_dself = %d (%s): get_green %.2f s; apart: solves %.2f s, products %.2f s (target < 20 s)\n",
            nr, nr <= 1 ? "zgtsv" : "zgbsv", total, solves, products);
    }
    sq3::run_state::reset_all();
    return 0;
}
