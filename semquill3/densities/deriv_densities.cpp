/*
 * Computes the derivative of the carrier charge density with respect to the potential, at one
 * address or over the whole grid, by passing requests with derivative order 1 to density_dispatch.
 * The single-address functions treat one carrier, the grid functions sum electrons and holes. Each
 * call leaves the Fermi settings it used in the two namespace variables, so these reflect the
 * latest call.
 */
#include "densities/deriv_densities.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "densities/density_dispatch.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <string>

namespace sq3::deriv_densities {

double fermifunctionprecision = 1e-6;
char fermifunctionmode = '4';

namespace {

// Repeats the initializers above; the two must stay equal for a reset to restore the starting
// state.
void reset() {
    fermifunctionprecision = 1e-6;
    fermifunctionmode = '4';
}
const run_state::registrar registered{reset};

} // namespace

double deriv_density(int adr, double phi, double delta, std::string_view chargec,
                     std::optional<std::string_view> optionc) {
    using namespace density_dispatch;
    density_dispatch::check_address(adr);
    request r;
    r.adr = adr;
    r.phi = phi;
    r.delta = delta;
    r.electron = electron_carrier(chargec);
    r.chargec = chargec;
    // The false makes "fb_bg" stop as ill-defined here; an absent option is passed as null.
    r.opt = translate_option(optionc ? &*optionc : nullptr, false);
    r.deriv = 1;
    fermi_settings fs;
    const double d = point_density(r, fs);
    fermifunctionprecision = fs.precision;
    fermifunctionmode = fs.mode;
    // The dispatch returns a magnitude: 2.0 becomes -2.0 for "el" and stays 2.0 for "hl".
    return r.electron ? -d : d;
}

double classical_deriv_density(int adr, double phi, std::string_view chargec) {
    return density_dispatch::classical_point_density(adr, phi, chargec, 1, fermifunctionprecision,
                                                     fermifunctionmode);
}

void getderivelectronandholedensity(std::span<const double> phiv, std::span<const double> deltav,
                                    std::span<double> derivv) {
    density_dispatch::check_size("getderivelectronandholedensity", "phiV", phiv.size());
    density_dispatch::check_size("getderivelectronandholedensity", "deltaV", deltav.size());
    density_dispatch::check_size("getderivelectronandholedensity", "derivV", derivv.size());
    // Starts from the current values because carrier_charge leaves fs unchanged when there are no
    // addresses; the write-back below then changes nothing.
    density_dispatch::fermi_settings fs{fermifunctionmode, fermifunctionprecision};
    density_dispatch::carrier_charge(phiv, deltav, 1, derivv, fs);
    fermifunctionprecision = fs.precision;
    fermifunctionmode = fs.mode;
}

void getderivelectronandholedensity_classic(std::span<const double> phiv, std::span<double> derivv) {
    density_dispatch::check_size("getderivelectronandholedensity_classic", "phiV", phiv.size());
    density_dispatch::check_size("getderivelectronandholedensity_classic", "derivV", derivv.size());
    // Seeded for the same empty-grid case; the initializer order is mode, then precision.
    density_dispatch::fermi_settings fs{fermifunctionmode, fermifunctionprecision};
    density_dispatch::classical_charge(phiv, 1, derivv, fs);
    fermifunctionprecision = fs.precision;
    fermifunctionmode = fs.mode;
}

} // namespace sq3::deriv_densities
