/*
 * Adds the inelastic electron-electron part to the lesser and retarded self-energies. For each
 * state (n, t) it sums over partner states (n2, m) the product of a tabulated coupling and the
 * partner's Green's function, keeping only the diagonals up to nr_dself. The coupling table must
 * already be filled for the current grids. Results are accumulated, so a second call without
 * clearing the self-energies would count the contribution twice.
 */
#include "green/electron_electron_self_energy.hpp"

#include "common/output.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/matrix_view.hpp"

#include <cmath>
#include <complex>

namespace sq3::self_energies {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;

void electron_electron_debye3() {
    const int nz = nc::nz, nr = nc::nr_dself, nez = nc::nez, ne = nc::ne, f = gv::sc_boost_factor;
    out::print({});
    out::write("(A,I10)", {" number of nondiagonal (z,z')-bands of the self-energies: Nr_dself = ", nr});
    out::print({});
    const double kt = mod_physical_constants::boltzmann_constant * physical_constants::temperature /
                      physical_constants::elementary_charge;
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const auto& theta = gv::theta_wl_debyet5;
    const double dd = nc::delta * nc::delta;
    const auto block = [nz](const negf_array<complex8, 4>& g, int iez, int ie) {
        // Views nz * nz consecutive entries from g(1, 1, iez, ie), which relies on the two grid
        // indices being the fastest ones in memory.
        return matrix_view<const complex8>(&g(1, 1, iez, ie), nz, nz);
    };
    for (int n = 1; n <= ne - 1; ++n) {
        out::print({100 * n / (ne - 1), "%"});
        for (int t = 1; t <= nez - 1; ++t) {
            if (!(e(n) > ez(t))) continue;
            for (int n2 = 1; n2 <= ne - 1; ++n2) {
                const double transfer = std::fabs(e(n) - e(n2)) / kt;
                // The same cut-off as in the table filling, where pairs at or beyond it hold
                // zeros.
                if (!(transfer < gv::max_ee_transfer)) continue;
                // Point 1 has no lower neighbour and takes a one-sided width. Energies 0, 10 and
                // 30 meV give 10 meV for n2 = 1 and 30 meV for n2 = 2.
                const double width = n2 >= 2 ? e(n2 + 1) - e(n2 - 1) : e(2) - e(1);
                // (2 pi)^-3 / 4, the energy width and the thermal factor,
                // the half of the trapezoid rule and the hopping energy of
                // the scattering energy.
                const double weight = 0.004031441804149937 * 0.25 * width * std::exp(-transfer) * 0.5 /
                                      (gv::kineticm(1, n2) * dd);
                for (int m = 1; m <= nez - 1; ++m) {
                    // Only the lower end of the interval must lie below the energy. If the upper
                    // end does not, its table entry is zero and w1 drops out.
                    if (!(e(n2) > ez(m))) continue;
                    // For f = 4 the intervals m = 1, 5, 9, ... remain. Writing 1 % f keeps every
                    // interval when f = 1.
                    if (gv::boostl && m % f != 1 % f) continue;
                    const double c = weight * (ez(m + 1) - ez(m));
                    const auto gr0 = block(gv::greenrt4, m, n2), gr1 = block(gv::greenrt4, m + 1, n2);
                    const auto gl0 = block(gv::greenlt4, m, n2), gl1 = block(gv::greenlt4, m + 1, n2);
                    for (int d = -nr; d <= nr; ++d) {
                        const int l = d < 0 ? -d : d;
                        const double w0 = c * theta(l, m, n2, t, n), w1 = c * theta(l, m + 1, n2, t, n);
                        for (int z = 1; z <= nz - l; ++z) {
                            // The band index z is the smaller of row and column: z = 5 maps to (7,
                            // 5) for d = 2 and to (5, 7) for d = -2. Ending at nz - l keeps the
                            // larger index on the grid.
                            const int zr = d >= 0 ? z + d : z, zc = d >= 0 ? z : z + l;
                            gv::selflt4(z, d, t, n) += w0 * gl0(zr, zc) + w1 * gl1(zr, zc);
                            gv::selfrt4(z, d, t, n) += w0 * gr0(zr, zc) + w1 * gr1(zr, zc);
                        }
                    }
                }
            }
        }
    }
}

} // namespace sq3::self_energies
