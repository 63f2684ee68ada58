/*
 * Keeps the table of dot layers with its cluster map, and turns one layer into a carrier density
 * by integrating broadened levels against their occupation. The map holds layer numbers, not
 * copies, so init_dens_to_quantreg has to run again whenever the table or the clusters change.
 * special_density reads the table alone and takes its layer number from the caller.
 */
#include "densities/special_densities/mod_special_densities1d.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/mod_numericalintegration.hpp"

#include <cmath>

namespace sq3::mod_special_densities1d {

int num_dot_layer_dens = 0;
std::vector<dot_layer> dotlayerv;
std::vector<int> dotlayernum_to_quclusterv;

void reset() {
    num_dot_layer_dens = 0;
    dotlayernum_to_quclusterv.clear();
    dotlayerv.clear();
}

namespace {
// Constructed during static initialisation, so reset is handed to run_state before any layer is
// read.
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::mod_special_densities1d

namespace sq3::mod_calc_special_dens1d {

namespace sd = mod_special_densities1d;

void init_dens_to_quantreg() {
    // Cleared before the early return, so that without clusters dot_layer_of_cluster finds an
    // empty map and answers 0.
    sd::dotlayernum_to_quclusterv.clear();
    if (gitter::num_qr_regions < 1) return;
    sd::dotlayernum_to_quclusterv.assign(static_cast<std::size_t>(gitter::num_qr_regions), 0);
    for (int c = 1; c <= gitter::num_qr_regions; ++c)
        for (int l = 1; l <= sd::num_dot_layer_dens; ++l) {
            const sd::dot_layer& d = at1(sd::dotlayerv, l);
            // The lowest layer number wins: if layers 2 and 3 are both active in cluster 1, its
            // entry becomes 2. An inactive layer never hides a later active one.
            if (d.quantum_region == c && d.model_active) {
                at1(sd::dotlayernum_to_quclusterv, c) = l;
                break;
            }
        }
}

double special_density(std::string_view chargec, int layer, double e_c, double beta, double e_fermi,
                       int deriv) {
    const sd::dot_layer& d = at1(sd::dotlayerv, layer);
    // Any text other than "el" selects the hole levels.
    const bool el = chargec == "el";
    const int n = el ? d.cb_num_eigenvalues : d.vb_num_eigenvalues;
    const auto& energies = el ? d.cb_eigenvaluesv : d.vb_eigenvaluesv;
    const auto& widths = el ? d.cb_widthv : d.vb_widthv;
    const auto& degeneracies = el ? d.cb_degeneracyv : d.vb_degeneracyv;
    constexpr double sqrt_two_pi = 2.5066282746310002;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        // Must not be zero, since the exponent and the normalisation both divide by it.
        const double sigma = at1(widths, i);
        const double mu = e_c + at1(energies, i);
        // Gaussian level times the Fermi-Dirac occupation of the carrier
        // (electrons occupy states below F, holes above); the derivative
        // integrand follows the level as the potential moves it.
        const auto integrand = [&](double e) {
            const double g = std::exp(-(e - mu) * (e - mu) / (2.0 * sigma * sigma));
            const double occupation = 1.0 / (std::exp((el ? e - e_fermi : e_fermi - e) * beta) + 1.0);
            return deriv != 0 ? -g * (e - mu) / (sigma * sigma) * occupation : g * occupation;
        };
        // Six widths to either side suffice: the Gaussian has fallen to exp(-18), about 1.5e-8, at
        // the ends.
        double integral = 0.0;
        // Non-convergence is reported by the integrator; its last estimate serves.
        (void)mod_numericalintegration::qsimp(integrand, mu - 6.0 * sigma, mu + 6.0 * sigma, integral);
        // The division normalises the Gaussian, so a fully occupied level of degeneracy 2 adds 2
        // to the sum.
        sum += at1(degeneracies, i) / (sigma * sqrt_two_pi) * integral;
    }
    const double q = mod_physical_constants::electron_charge;
    // Sheet density over width gives dots per volume: 1e14 m^-2 over 1e-8 m is 1e22 m^-3.
    return sum * d.sheet_dens / d.sheet_width * (deriv != 0 ? q * q : std::abs(q));
}

void deallocatedotlayer() {
    sd::num_dot_layer_dens = 0;
    sd::dotlayernum_to_quclusterv.clear();
    sd::dotlayerv.clear();
}

} // namespace sq3::mod_calc_special_dens1d
