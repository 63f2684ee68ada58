// Classical electron-plus-hole charge density and its derivative over 10^6
// unknowns with three conduction and three valence bands each (nonparabolic
// conduction bands), Fermi integrals by the default rational approximation.
// Prints the time of getelectronandholedensity_classic plus
// getderivelectronandholedensity_classic (best of five).
#include "common/run_state.hpp"
#include "densities/densities.hpp"
#include "densities/deriv_densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Fills the namespace-level state for one million unknowns, then times the density call and the
// derivative call in turn on the same potentials. Only the potential and result vectors are passed
// as arguments, so the bands, masks and Fermi levels must be set before the first call.
int main() {
    namespace pd = sq3::physical_data;
    const int len = 1000000;
    const double q = 1.602176634e-19;
    // Thermal energy in joules, 0.025852 eV or about 300 K; the band edges and Fermi levels below
    // carry the same factor q.
    const double kt = 0.025852 * q;
    // Runs before the assignments below so that it cannot undo them.
    sq3::run_state::reset_all();
    sq3::mod_physical_constants::electron_charge = -q;
    sq3::module_common_masks::domain_dimension = 3;
    sq3::gitter::lengvecv = len;
    pd::betav = 1.0 / kt;
    pd::beta_ev_v = q / kt;
    pd::max_cond = 3;
    pd::max_valence = 3;
    pd::num_cond_bandsv.allocate({len}, 3);
    pd::num_val_bandsv.allocate({len}, 3);
    pd::e_cm.allocate({3, len});
    pd::e_vm.allocate({3, len});
    pd::n_cm.allocate({3, len}, q * 4.4e23);
    pd::n_vm.allocate({3, len}, q * 3.0e24);
    pd::alpha_condm.allocate({3, len}, 0.05);
    pd::alpha_valm.allocate({3, len}, 0.0);
    for (int u = 1; u <= len; ++u)
        for (int b = 1; b <= 3; ++b) {
            // Band index first, both 1-based: conduction edges at 1.4, 1.6 and 1.8 eV, valence
            // edges at 0, -0.1 and -0.2 eV.
            pd::e_cm(b, u) = (1.4 + 0.2 * (b - 1)) * q;
            pd::e_vm(b, u) = -0.1 * (b - 1) * q;
        }
    // Midway between the 0 and 1.4 eV edges, so a 0.8 V potential shift carries the level 0.1 eV
    // past an edge.
    sq3::fermi_level::fermi_nv.allocate({len}, 0.7 * q);
    sq3::fermi_level::fermi_pv.allocate({len}, 0.7 * q);
    std::vector<double> phi(static_cast<std::size_t>(len)), rho(phi.size()), deriv(phi.size());
    // Potentials from -0.8 V to 0.8 V: degenerate and nondegenerate electrons and holes.
    for (std::size_t u = 0; u < phi.size(); ++u)
        phi[u] = -0.8 + 1.6 * static_cast<double>(u % 997) / 996.0;

    double best = 1e300, best_density = 0.0, best_deriv = 0.0, check = 0.0;
    for (int rep = 0; rep < 5; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        sq3::densities::getelectronandholedensity_classic(phi, rho);
        const auto t1 = std::chrono::steady_clock::now();
        sq3::deriv_densities::getderivelectronandholedensity_classic(phi, deriv);
        const auto t2 = std::chrono::steady_clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        // Both parts come from the same repetition, so the printed times add up to the printed
        // total.
        if (a + b < best) {
            best = a + b;
            best_density = a;
            best_deriv = b;
        }
        // Printing one element of each result keeps the timed work observable.
        check = rho[12345] + deriv[54321];
    }
    std::printf("classical densities, %d unknowns, 3+3 bands: density %.3f s + derivative %.3f s = %.3f s "
                "(best of 5; check %.6e)\n",
                len, best_density, best_deriv, best, check);
    return 0;
}
