/*
 * Answers requests for carrier charge at a single unknown or over the whole grid by checking them
 * and handing them to density_dispatch. The single-point calls meet in densities_through or
 * density_parts, which fill a request, receive a magnitude and give electrons their negative sign.
 * The grid calls write charge that is already net of both carriers, and gettotalchargedensity adds
 * dopant and polarization charge to it. The Fermi-integral precision and mode are shared namespace
 * variables, overwritten with the settings of the latest evaluation.
 */
#include "densities/densities.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "densities/density_dispatch.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/polarizations.hpp"
#include "store_data/potentials/potentials.hpp"

#include <string>
#include <vector>

namespace sq3::densities {

double fermifunctionprecision = 1e-6;
char fermifunctionmode = '4';

namespace {

// Restores the same values as the initialisers above, so the two places must be changed together.
void reset() {
    fermifunctionprecision = 1e-6;
    fermifunctionmode = '4';
}
const run_state::registrar registered{reset};

} // namespace

namespace {

// Evaluates one band selector and option for several state selectors, with results[j] belonging to
// num_evs[j]. A null memo means that nothing is kept between calls.
void densities_through(density_dispatch::node_memo* memo, int adr, double phi, double delta,
                       std::string_view chargec, int band, std::span<const int> num_evs,
                       std::string_view spinc, std::optional<std::string_view> optionc,
                       std::span<double> results) {
    using namespace density_dispatch;
    request r;
    r.adr = adr;
    r.phi = phi;
    r.delta = delta;
    r.band = band;
    // Holds the first selector only; the states evaluated come from num_evs, which is passed on
    // separately.
    r.num_ev = num_evs.empty() ? 0 : num_evs.front();
    r.spinc = spinc;
    // The address and selectors are tested before the carrier and option texts, so a request with
    // several faults reports the address first. A negative band is caught later, in
    // point_densities.
    density_dispatch::check_address(adr);
    for (const int num_ev : num_evs)
        if (num_ev < 0) {
            out::print({"Error density: Eigenvalue must be >= 0."});
            stop();
        }
    r.electron = electron_carrier(chargec);
    r.chargec = chargec;
    r.opt = translate_option(optionc ? &*optionc : nullptr, true);
    // Filled by point_densities from the domain dimension, then copied to the shared variables
    // below.
    fermi_settings fs;
    point_densities(r, fs, memo, num_evs, results);
    fermifunctionprecision = fs.precision;
    fermifunctionmode = fs.mode;
    // The dispatcher returns electron density as a magnitude, so 3.0 becomes -3.0 here, while hole
    // values keep their sign.
    if (r.electron)
        for (double& n : results)
            n = -n;
}

double density_through(density_dispatch::node_memo* memo, int adr, double phi, double delta,
                       std::string_view chargec, int band, int num_ev, std::string_view spinc,
                       std::optional<std::string_view> optionc) {
    double n = 0.0;
    // Wraps the selector and the result as spans of length one; both live on this stack frame
    // until the call returns.
    densities_through(memo, adr, phi, delta, chargec, band, std::span<const int>(&num_ev, 1), spinc, optionc,
                      std::span<double>(&n, 1));
    return n;
}

} // namespace

double density(int adr, double phi, double delta, std::string_view chargec, int band, int num_ev,
               std::string_view spinc, std::optional<std::string_view> optionc) {
    return density_through(nullptr, adr, phi, delta, chargec, band, num_ev, spinc, optionc);
}

double classical_density(int adr, double phi, std::string_view chargec) {
    // The shared settings go in by reference and are overwritten there. The electron sign is also
    // applied there, so negating again here would make electrons positive. The 0 asks for the
    // density, not its derivative.
    return density_dispatch::classical_point_density(adr, phi, chargec, 0, fermifunctionprecision,
                                                     fermifunctionmode);
}

double density(density_dispatch::node_memo& memo, int adr, double phi, double delta, std::string_view chargec,
               int band, int num_ev, std::string_view spinc, std::optional<std::string_view> optionc) {
    return density_through(&memo, adr, phi, delta, chargec, band, num_ev, spinc, optionc);
}

void density_of_states(density_dispatch::node_memo& memo, int adr, double phi, double delta,
                       std::string_view chargec, int band, std::span<const int> num_evs,
                       std::string_view spinc, std::optional<std::string_view> optionc,
                       std::span<double> results) {
    densities_through(&memo, adr, phi, delta, chargec, band, num_evs, spinc, optionc, results);
}

void density_parts(density_dispatch::node_memo& memo, int adr, double phi, double delta,
                   std::string_view chargec, int num_ev, std::string_view spinc,
                   std::span<const density_part> parts, std::span<double> results) {
    using namespace density_dispatch;
    // No parts means no checks at all, and the shared settings stay as they were.
    if (parts.empty()) return;
    check_address(adr);
    if (num_ev < 0) {
        out::print({"Error density: Eigenvalue must be >= 0."});
        stop();
    }
    request r;
    r.adr = adr;
    r.phi = phi;
    r.delta = delta;
    r.num_ev = num_ev;
    r.spinc = spinc;
    r.electron = electron_carrier(chargec);
    r.chargec = chargec;
    fermi_settings fs;
    const int dim = module_common_masks::domain_dimension;
    // node_densities takes the settings as given, unlike point_densities, so they must be filled
    // before the loop.
    fs.precision = sg_densities::getfermifunctionprecision(dim);
    fs.mode = sg_densities::getfermifunctionmode(dim);
    const std::span<const int> states(&num_ev, 1);
    for (std::size_t j = 0; j < parts.size(); ++j) {
        const density_part& part = parts[j];
        // Only the band and option change between parts; address, potential, shift and carrier
        // stay fixed, which lets the memo's entries serve the later parts.
        r.band = part.band;
        r.opt = translate_option(part.optionc ? &*part.optionc : nullptr, true);
        // Rejects only negative bands; the upper limit is tested during evaluation, where the band
        // count is known.
        check_band(r);
        double n = 0.0;
        node_densities(r, fs, &memo, states, std::span<double>(&n, 1));
        fermifunctionprecision = fs.precision;
        fermifunctionmode = fs.mode;
        results[j] = r.electron ? -n : n;
    }
}

void getelectronandholedensity(std::span<const double> phiv, std::span<const double> deltav,
                               std::span<double> densv) {
    density_dispatch::check_size("getelectronandholedensity", "phiV", phiv.size());
    density_dispatch::check_size("getelectronandholedensity", "deltaV", deltav.size());
    density_dispatch::check_size("getelectronandholedensity", "densV", densv.size());
    // Seeded with the stored values because carrier_charge returns without setting them when the
    // grid has no unknowns; the copy back then changes nothing.
    density_dispatch::fermi_settings fs{fermifunctionmode, fermifunctionprecision};
    // Writes holes minus electrons: magnitudes 5 and 2 give 3, so no sign change follows.
    density_dispatch::carrier_charge(phiv, deltav, 0, densv, fs);
    fermifunctionprecision = fs.precision;
    fermifunctionmode = fs.mode;
}

void getelectronandholedensity_classic(std::span<const double> phiv, std::span<double> densv) {
    density_dispatch::check_size("getelectronandholedensity_classic", "phiV", phiv.size());
    density_dispatch::check_size("getelectronandholedensity_classic", "densV", densv.size());
    density_dispatch::fermi_settings fs{fermifunctionmode, fermifunctionprecision};
    density_dispatch::classical_charge(phiv, 0, densv, fs);
    fermifunctionprecision = fs.precision;
    fermifunctionmode = fs.mode;
}

double getdensity_for_multiple_grid(int adr, std::string_view chargec) {
    // Must precede the potential look-up, which uses adr as its index.
    density_dispatch::check_address(adr);
    const double phi = potentials::phiv(adr);
    if (poisson_control::classl) return classical_density(adr, phi, chargec);
    return density(adr, phi, 0.0, chargec, 0, 0, "BothSpin");
}

double getdensity_for_multiple_grid(density_dispatch::node_memo& memo, int adr, std::string_view chargec) {
    density_dispatch::check_address(adr);
    const double phi = potentials::phiv(adr);
    // Asks for the classical density through the option text, since classical_density takes no
    // memo.
    if (poisson_control::classl) return density(memo, adr, phi, 0.0, chargec, 0, 0, "BothSpin", "class");
    return density(memo, adr, phi, 0.0, chargec, 0, 0, "BothSpin");
}

double getdensity_for_materialgridpoint(int ijk, std::string_view chargec) {
    const int dim = module_common_masks::domain_dimension;
    const auto table = structure_functions::convertmaterialgrid_to_physgrid(ijk);
    // Two corners in one dimension, four in two, eight in three.
    const int corners = 1 << dim;
    double sum = 0.0;
    // Column dim of each table row, counted from 0, is passed as the address of that corner.
    // Corner densities 1, 2, 3 and 6 in two dimensions average to 12 / 4 = 3.
    for (int c = 0; c < corners; ++c)
        sum += getdensity_for_multiple_grid(table[static_cast<std::size_t>(c)][static_cast<std::size_t>(dim)],
                                            chargec);
    return sum / corners;
}

double fullbandbackgrounddensity_multiple(int adr, int num_ev) {
    density_dispatch::check_address(adr);
    const double phi = potentials::phiv(adr);
    const double n = density(adr, phi, 0.0, "el", 0, num_ev, "BothSpin", "fb_bg");
    // The electron part is already negative, so the sum is the net background. A state number
    // beyond those one carrier holds contributes zero for that carrier.
    return n + density(adr, phi, 0.0, "hl", 0, num_ev, "BothSpin", "fb_bg");
}

void gettotalchargedensity(std::span<const double> phiv, std::span<double> totalv) {
    density_dispatch::check_size("gettotalchargedensity", "phiV", phiv.size());
    density_dispatch::check_size("gettotalchargedensity", "total_chargeV", totalv.size());
    const auto n = static_cast<std::size_t>(gitter::lengvecv);
    std::vector<double> zero(n, 0.0), dopants(n, 0.0), piezo(n, 0.0), pyro(n, 0.0);
    // Overwrites totalv, so it has to run before anything is added.
    getelectronandholedensity(phiv, zero, totalv);
    mod_dopant_density::dopant_density(phiv, dopants);
    if (module_common_masks::domain_dimension == 1) {
        get_piezo_pyro_charge(piezo, pyro);
    } else {
        // Outside one dimension the background goes straight into totalv; piezo and pyro stay
        // zero, and the final loop adds nothing from them.
        for (int adr = 1; adr <= gitter::lengvecv; ++adr)
            at1(totalv, adr) += polarizations::background_piezov(adr) + polarizations::background_pyrov(adr);
    }
    for (std::size_t u = 0; u < n; ++u)
        totalv[u] += dopants[u] + piezo[u] + pyro[u];
}

void get_piezo_pyro_charge(std::span<double> piezov, std::span<double> pyrov) {
    namespace pol = polarizations;
    density_dispatch::check_size("get_piezo_pyro_charge", "piezoV", piezov.size());
    density_dispatch::check_size("get_piezo_pyro_charge", "pyroV", pyrov.size());
    const int n = gitter::lengvecv;
    // Assigns every element first, discarding what the caller passed in, so that the next loop can
    // add to it.
    for (int adr = 1; adr <= n; ++adr) {
        at1(piezov, adr) = pol::background_piezov(adr);
        at1(pyrov, adr) = pol::background_pyrov(adr);
    }
    for (int adr = 1; adr <= n; ++adr) {
        const auto [i, j, k] = structure_functions::getphysicalgridpointfrom_adr(adr);
        const double v = structure_functions::volumeelement(i, j, k);
        const int interface = gitter::pointinfom(i, j, k);
        // Zero marks a point without an interface; any other value is the index of its charge.
        // Dividing by the box volume spreads that charge over the box: 0.01 with v = 2e-10 adds
        // 5e7.
        if (interface != 0) {
            at1(piezov, adr) += pol::interface_piezov(1, interface) / v;
            at1(pyrov, adr) += pol::interface_pyrov(1, interface) / v;
        }
        // End charges go to the fixed elements 1 and n, which relies on one dimension, where a
        // single point has i == 1. With more dimensions, every point on that face would add to the
        // same element.
        if (i == 1) {
            at1(piezov, 1) += pol::boundary_piezo1dv(1) / v;
            at1(pyrov, 1) += pol::boundary_pyro1dv(1) / v;
        } else if (i == gitter::n_1) {
            at1(piezov, n) += pol::boundary_piezo1dv(2) / v;
            at1(pyrov, n) += pol::boundary_pyro1dv(2) / v;
        }
    }
}

} // namespace sq3::densities
