// The coupling-integral tables of the scattering self-energies for the grids
// of one set-up pass: charged impurities (elastic, one half of each
// symmetric set evaluated and mirrored), the LO-phonon pairs (both
// directions of each pair) and inelastic electron-electron scattering (pairs
// within max_ee_transfer kT/q, the half i2 <= i evaluated and mirrored).
// States without in-plane kinetic energy (E <= Ez) get zero rows.
//
// With the scattering boost only every f-th Ez column is evaluated; the
// self-energies integrate over the intervals k with k mod f = 1 and read the
// couplings at both ends k and k + 1, so both ends of each such interval are
// filled (columns left out otherwise would hold zero or an old value).
//
// The energy loops run on the threads of the run, energies (LO phonons: the
// in-plane points of one pair) handed out one at a time, as their cost grows
// with the energy. Every iteration writes only the entries of its own
// energy (in-plane point), so the tables do not depend on the number of
// threads.
#include "common/output.hpp"
#include "green/coupling_integrals.hpp"
#include "green/global_variables.hpp"
#include "green/initialisation.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/parallel/scheduled_loops.hpp"

#include <cmath>

namespace sq3::subroutines {

namespace gv = global_variables;
namespace nc = numerical_constants;

namespace {

// Whether Ez column k is evaluated under the scattering boost.
bool evaluated(int k) {
    if (!gv::boostl) return true;
    const int f = gv::sc_boost_factor;
    return k % f == 1 % f || (k - 1) % f == 1 % f;
}

void charged_impurities() {
    out::write("(A)", {"   ... charged impurity scattering"});
    auto& t = gv::theta_integral6t4;
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const int nr = nc::nr_dself, nez = nc::nez;
    const auto zero = [&](int k, int j, int i) {
        for (int l = 0; l <= nr; ++l)
            t(l, k, j, i) = 0.0;
    };
    thread_region::dynamic_loop(1, nc::ne, [&](int i) {
        for (int j = 1; j <= nez; ++j) {
            if (ez(j) >= e(i)) {
                for (int k = 1; k <= nez; ++k)
                    zero(k, j, i);
                continue;
            }
            // The half k >= j. Under the boost an entry is needed where its
            // column k is evaluated, or its row j: the mirrored entry (j, k)
            // is then an evaluated column of the state at Ez(k).
            for (int k = j; k <= nez; ++k) {
                if (!evaluated(k) && !evaluated(j)) continue;
                if (e(i) <= ez(k)) {
                    zero(k, j, i);
                    continue;
                }
                for (int l = 0; l <= nr; ++l)
                    t(l, k, j, i) =
                        functions::theta_integral6(e(i) - ez(j), e(i) - ez(k), l * nc::delta, e(i));
            }
        }
        for (int j = 1; j <= nez; ++j)
            for (int k = 1; k < j; ++k) {
                // A state without kinetic energy stays zero even where the
                // mirrored column was left out by the boost.
                if (e(i) <= ez(k) || e(i) <= ez(j)) {
                    zero(k, j, i);
                    continue;
                }
                for (int l = 0; l <= nr; ++l)
                    t(l, k, j, i) = t(l, j, k, i);
            }
    });
}

void lo_phonons() {
    out::write("(A)", {"   ... polar LO phonon scattering"});
    auto& t = gv::lo_theta_intt5;
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const int nr = nc::nr_dself, nez = nc::nez;
    for (int p = 1; p <= gv::number_of_lopairs; ++p)
        thread_region::dynamic_loop(1, nez, [&](int j) {
            for (int s = 1; s <= 2; ++s) {
                // The receiving state at E(x), the partner at E(y).
                const int x = s == 1 ? gv::lo_pairsv(p).first : gv::lo_pairsv(p).second;
                const int y = s == 1 ? gv::lo_pairsv(p).second : gv::lo_pairsv(p).first;
                for (int k = 1; k <= nez; ++k) {
                    const bool empty = e(x) <= ez(j);
                    if (!empty && !evaluated(k)) continue;
                    if (empty || e(y) <= ez(k)) {
                        for (int l = 0; l <= nr; ++l)
                            t(l, k, j, p, s) = 0.0;
                        continue;
                    }
                    for (int l = 0; l <= nr; ++l)
                        t(l, k, j, p, s) =
                            functions::theta_integral5(e(x) - ez(j), e(y) - ez(k), l * nc::delta, x, y);
                }
            }
        });
}

void electron_electron() {
    out::write("(A)", {"   ... inelastic electron-electron scattering"});
    const double kt = mod_physical_constants::boltzmann_constant * physical_constants::temperature /
                      physical_constants::elementary_charge;
    auto& t = gv::theta_wl_debyet5;
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const int nr = nc::nr_dself, nez = nc::nez, ne = nc::ne;
    const auto zero = [&](int k, int i2, int j, int i) {
        for (int l = 0; l <= nr; ++l)
            t(l, k, i2, j, i) = 0.0;
    };
    // The first pass evaluates i2 <= i, the second mirrors i2 > i from the
    // exchanged pair of states: it reads only entries of the first pass
    // (partner below the state), which no iteration of the second writes.
    for (int pass = 1; pass <= 2; ++pass)
        thread_region::dynamic_loop(1, ne, [&](int i) {
            for (int j = 1; j <= nez; ++j) {
                if (e(i) <= ez(j)) {
                    for (int i2 = 1; i2 <= ne; ++i2)
                        for (int k = 1; k <= nez; ++k)
                            zero(k, i2, j, i);
                    continue;
                }
                const int from = pass == 1 ? 1 : i + 1, to = pass == 1 ? i : ne;
                for (int i2 = from; i2 <= to; ++i2) {
                    const bool far = std::fabs(e(i) - e(i2)) / kt >= gv::max_ee_transfer;
                    for (int k = 1; k <= nez; ++k) {
                        if (!far && !evaluated(k)) continue;
                        if (far || e(i2) <= ez(k)) {
                            zero(k, i2, j, i);
                            continue;
                        }
                        for (int l = 0; l <= nr; ++l)
                            t(l, k, i2, j, i) =
                                pass == 1 ? functions::theta_wl_debye(l, k, i2, j, i) : t(l, j, i, k, i2);
                    }
                }
            }
        });
}

} // namespace

void fill_theta_integrals2() {
    if (gv::ballisticl || !(gv::charged_impl || gv::pop_phononl || gv::electron_electronl)) return;
    out::write("(A)",
               {" Calculate the coupling integrals (theta-integrals) for the scattering with LO-phonons and "
                "charged impurities."});
    if (gv::charged_impl) charged_impurities();
    if (gv::pop_phononl) lo_phonons();
    if (gv::electron_electronl) electron_electron();
}

} // namespace sq3::subroutines
