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

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The flat chain of the tests, spacing 2 Angstrom, m = 0.067, leads at both
// ends, a weak scattering self-energy on every kept diagonal.
bool install(int nz, int nez, int ne, int nr, const std::string& dir) {
    sq3::run_state::reset_all();
    gv::greendirectoryc = dir;
    gv::greendirectorytestdebugc = dir;
    nc::nz = nz;
    nc::nez = nez;
    nc::ne = ne;
    nc::nr_dself = nr;
    nc::c_nz = 1;
    nc::delta = 2.0;
    const double t = 3.80998 / (0.067 * 4.0);
    bool ok = gv::greenrt4.allocate({nz, nz, nez, ne}) && gv::greenlt4.allocate({nz, nz, nez, ne}) &&
              gv::selfrt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}) &&
              gv::selflt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}) &&
              gv::selfbrt5.allocate({1, 1, nez, ne, 2}) && gv::selfblt5.allocate({1, 1, nez, ne, 2}) &&
              gv::g0_diagt3.allocate({nz, nez, ne}) && gv::g0_upt3.allocate({nz - 1, nez, ne}) &&
              gv::g0_downt3.allocate({nz - 1, nez, ne}) && gv::unitym.allocate({nz, nz}) &&
              gv::e_mappingv.allocate({ne}) && gv::ez_mappingv.allocate({nez}) &&
              gv::ez_spectrumm.allocate({nz, nez}) && gv::average_spectrum_ez_v.allocate({nez}) &&
              gv::non_par_massm.allocate({nz, ne}) && gv::int_massm.allocate({nez, ne});
    for (auto* p : {&gv::potentialv, &gv::ex_potentialv, &gv::massv, &gv::non_parabolv, &nc::x_coordv})
        ok = ok && p->allocate({nz});
    if (!ok) return false;
    gv::massv.fill(0.067);
    for (int k = 1; k <= nz; ++k) {
        gv::unitym(k, k) = 1.0;
        nc::x_coordv(k) = 0.2 * (k - 0.5);
    }
    for (int i = 1; i <= ne; ++i)
        gv::e_mappingv(i) = 0.31 + 0.2 * i / ne;
    for (int j = 1; j <= nez; ++j) {
        const double ez = 0.3 * (j - 0.5) / nez;
        gv::ez_mappingv(j) = ez;
        const double c = 1.0 - ez / (2.0 * t);
        const complex8 sigma = -t * complex8(c, std::sqrt(1.0 - c * c));
        for (int i = 1; i <= ne; ++i) {
            for (int k = 1; k <= nz; ++k)
                gv::g0_diagt3(k, j, i) = ez - 2.0 * t;
            for (int k = 1; k <= nz - 1; ++k)
                gv::g0_upt3(k, j, i) = gv::g0_downt3(k, j, i) = t;
            for (int side = 1; side <= 2; ++side) {
                gv::selfbrt5(1, 1, j, i, side) = sigma / 2.0;
                gv::selfblt5(1, 1, j, i, side) = -0.5 * (sigma - std::conj(sigma)) / 2.0;
            }
            for (int d = -nr; d <= nr; ++d)
                for (int k = 1; k <= nz - std::abs(d); ++k) {
                    gv::selfrt4(k, d, j, i) = complex8(0.0, -1e-3);
                    gv::selflt4(k, d, j, i) = complex8(0.0, 1e-3);
                }
        }
    }
    return true;
}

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
        if (!install(nz, nez, ne, nr, dir)) {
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
