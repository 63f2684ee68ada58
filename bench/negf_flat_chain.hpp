// The flat NEGF chain of the Green's-function benchmarks, in the run-wide
// NEGF state: nz points of 2 Angstrom, m = 0.067, nez in-plane energies
// 0.3 (j - 0.5) / nez eV and ne total energies 0.31 + 0.2 i / ne eV (every
// pair below its total energy), leads at both ends, and a weak scattering
// self-energy on the nr kept off-diagonals.
#pragma once

#include "common/run_state.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

namespace bench_support {

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
using complex8 = std::complex<double>;

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Installs the chain in a fresh run-wide state, `dir` its output directory;
// false when an allocation is refused.
inline bool install_negf_chain(int nz, int nez, int ne, int nr, const std::string& dir) {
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

} // namespace bench_support
