/*
 * Computes a Planck spectrum at the lattice temperature and writes it to the optics directory, and
 * evaluates solar-cell quantities from tables held in mod_solar. calculateblackbodyspectrum fills
 * the mod_blackbody arrays, maps them to an energy grid, writes three quantities from them and
 * frees them again. The look-ups come in two families: the lambdagrid functions take a 1-based
 * index into the solar wavelengths, the others search a table for a wavelength. Both families
 * chain reflectivity, flux and absorption into a generation rate that decays with depth.
 * solarcellfeatures prints figures already stored in mod_solar, so the sweeps have to come first.
 */
#include "electronic_structure/TightBinding/tight_binding/solar.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_optics.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/unit_conversions.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/integration/mod_numericalintegration.hpp"
#include "output/mod_solar.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::mod_blackbody {

int blackbodygridpoints = 0;
array1<double> blackbodywavelengthv;
array1<double> blackbodyenergyv;
array1<double> blackbodyspectrumv;
array1<double> blackbodyspectrum_ev_v;

// Clears the point count together with the arrays, so that no count of 1475 outlives the data it
// describes. calculateblackbodyspectrum calls it as its last step.
void reset() {
    blackbodygridpoints = 0;
    for (array1<double>* a :
         {&blackbodywavelengthv, &blackbodyenergyv, &blackbodyspectrumv, &blackbodyspectrum_ev_v})
        a->deallocate();
}

// Constructing this object during static initialisation hands reset to the run-state registrar;
// nothing else here uses it.
const run_state::registrar registered{reset};

} // namespace sq3::mod_blackbody

namespace sq3::solar {

namespace {

namespace pc = mod_physical_constants;

// 1475 points make 1474 intervals, so the spacing is 5900 nm / 1474, about 4.003 nm.
constexpr int grid_points = 1475;
constexpr double shortest_nm = 100.0, longest_nm = 6000.0;

} // namespace

double blackbodyspectralenergydensity(double lambda, double temperature) {
    if (lambda <= 0.0) {
        out::print({"lambda is smaller or equal than zero. lambda = ", lambda});
        stop();
    }
    const double h = pc::planck_constant, c = pc::speed_of_light, k = pc::boltzmann_constant;
    // expm1 stays accurate for a small exponent, where exp(x) - 1 would lose digits by
    // cancellation. A large exponent overflows to infinity and the quotient becomes 0: 100 nm at
    // 200 K gives about 719, beyond the limit near 709 for a double.
    return 8.0 * pc::pi * h * c / std::pow(lambda, 5) / std::expm1(h * c / (lambda * k * temperature));
}

// The two kinds differ by a constant factor, the irradiance being pi times the radiance. No
// wavelength or energy enters, so the same function serves densities per nm and per eV.
double convertspectralenergydensity(std::string_view kindc, double u) {
    // Blanks around the kind do not matter here, but its case does.
    const std::string_view kind = fortran_text::trim(kindc);
    if (kind == "irradiance") return pc::speed_of_light * u / 4.0;
    if (kind == "radiance") return pc::speed_of_light * u / (4.0 * pc::pi);
    out::print({"Error ConvertSpectralEnergyDensity: kindC ill-defined. kindC = ", kindc});
    stop();
}

// The arrays change unit as the routine advances, so the order of the steps matters: wavelengths
// go from m to nm, and the wavelength density from J/(m^3 m) through kJ/(m^3 m) to J/(m^3 nm). The
// energy-grid density is rescaled once and then stays in J/(m^3 eV).
void calculateblackbodyspectrum() {
    namespace bb = mod_blackbody;
    const int n = grid_points;
    bb::blackbodygridpoints = n;
    for (array1<double>* a : {&bb::blackbodywavelengthv, &bb::blackbodyenergyv, &bb::blackbodyspectrumv,
                              &bb::blackbodyspectrum_ev_v})
        a->allocate({n}, 0.0);
    array1<double> wavelengthdeltav({n}, 0.0), energydeltav({n}, 0.0);
    // Scratch for the converted densities: the irradiance is overwritten by the radiance, so each
    // kind has to be integrated and written before the next conversion.
    array1<double> temp_spectrumv({n}, 0.0), temp_spectrum_ev_v({n}, 0.0);
    auto& lambda = bb::blackbodywavelengthv;
    auto& energy = bb::blackbodyenergyv;
    auto& spectrum = bb::blackbodyspectrumv;
    auto& spectrum_ev = bb::blackbodyspectrum_ev_v;

    const double t = mod_global_parameters::lattice_temp;
    // Dividing by n - 1 puts both ends on the grid: i = 1 gives 100 nm and i = 1475 gives 6000 nm,
    // here in m.
    const double step = (longest_nm - shortest_nm) / (n - 1) * 1e-9;
    for (int i = 1; i <= n; ++i) {
        lambda(i) = shortest_nm * 1e-9 + (i - 1) * step;
        spectrum(i) = blackbodyspectralenergydensity(lambda(i), t);
    }
    // This has to follow the loop above, because Planck's formula takes metres while the output
    // headers and the integration below use nm.
    for (double& l : lambda)
        l *= 1e9;
    convertwavelength_to_energygrid(n, lambda.flat(), spectrum.flat(), energy.flat(), spectrum_ev.flat());
    generalmath::determinegridvolumes(lambda.flat(), wavelengthdeltav.flat());
    generalmath::determinegridvolumes(energy.flat(), energydeltav.flat());
    // Per energy instead of per wavelength, so that sums over either grid agree.
    for (int i = 1; i <= n; ++i) {
        // The photon energy falls as the wavelength grows, so the ascending energy grid runs the
        // other way: i = 1 (100 nm, about 12.4 eV) belongs to j = 1475, and i = 1475 (6000 nm,
        // about 0.21 eV) to j = 1.
        const int j = n + 1 - i;
        // Keeps the energy content of each cell: density per m times cell width in m, divided by
        // the width in eV. The factor 1e-9 is there because the wavelength widths were taken on
        // the grid in nm.
        spectrum_ev(j) = spectrum_ev(j) * wavelengthdeltav(i) * 1e-9 / energydeltav(j);
    }

    // Each quantity is written per wavelength under its name and per photon
    // energy under the name with "_eV".
    const auto write_both = [&](std::string_view name, std::string_view header_nm, std::string_view header_ev,
                                const array1<double>& per_nm, const array1<double>& per_ev) {
        const std::string& directory = control_optics::opticsdirectoryc;
        out_avs::write1dvector_ijk(lambda.flat(), per_nm.flat(), header_nm, name, directory);
        out_avs::write1dvector_ijk(energy.flat(), per_ev.flat(), header_ev, std::string(name) + "_eV",
                                   directory);
    };
    // Irradiance or radiance of both densities.
    const auto convert = [&](std::string_view kind) {
        for (int i = 1; i <= n; ++i) {
            temp_spectrumv(i) = convertspectralenergydensity(kind, spectrum(i));
            temp_spectrum_ev_v(i) = convertspectralenergydensity(kind, spectrum_ev(i));
        }
    };

    // Only the wavelength density is scaled to kJ for this file; the energy-grid density stays in
    // J, as the two headers say.
    for (double& u : spectrum)
        u *= 0.001; // kJ/(m^3 m)
    write_both("BlackBodySpectralEnergyDensity", "PhotonWavelength[nm] SpectralEnergyDensity[kJ/m^3*m^-1]",
               "PhotonEnergy[eV] SpectralEnergyDensity[J/m^3*eV^-1]", spectrum, spectrum_ev);
    // Undoes the factor 0.001 and changes per m to per nm. The integral below runs over nm, so its
    // result is in W/m^2 only after this step.
    for (double& u : spectrum)
        u = u * 1000.0 * 1e-9; // J/(m^3 nm)

    convert("irradiance");
    // The integral covers 100 nm to 6000 nm only, not the full sigma T^4. At 300 K the spectrum
    // peaks near 9.7 micrometres, outside the grid, so the printed value is then a small part of
    // the total.
    const double per_wavelength =
        mod_numericalintegration::integratearray(lambda.flat(), temp_spectrumv.flat());
    out::write("(A,EN18.6,A)", {" intensity of black body calculated from wavelength    spectrum = ",
                                per_wavelength, " [W/m^2]"});
    const double per_energy =
        mod_numericalintegration::integratearray(energy.flat(), temp_spectrum_ev_v.flat());
    out::write("(A,EN18.6,A)", {" intensity of black body calculated from photon energy spectrum = ",
                                per_energy, " [W/m^2]"});
    write_both("BlackBodySpectralIrradiance", "PhotonWavelength[nm] SpectralIrradiance[W/m^2*nm^-1]",
               "PhotonEnergy[eV] SpectralIrradiance[W/m^2*eV^-1]", temp_spectrumv, temp_spectrum_ev_v);

    convert("radiance");
    write_both("BlackBodySpectralRadiance", "PhotonWavelength[nm] SpectralRadiance[W/m^2*nm^-1*sr^-1]",
               "PhotonEnergy[eV] SpectralRadiance[W/m^2*eV^-1*sr^-1]", temp_spectrumv, temp_spectrum_ev_v);
    // The local references above name these same arrays, so nothing may read them after this call.
    bb::reset();
}

// Reads column 1 of the tables at a 1-based index. Reflection and transmission fall back to 0 when
// not imported, so their tables are not touched then; absorption has no such fallback and its
// table must be filled.
double getforlambdagrid(std::string_view typec, int i) {
    namespace ms = mod_solar;
    if (typec == "absorption") return ms::absorptioncoefficientm(i, 1);
    if (typec == "reflection")
        return ms::importreflectivityspectruml ? ms::reflectivitycoefficientm(i, 1) : 0.0;
    if (typec == "transmission")
        return ms::importtransmissionspectruml ? ms::transmissioncoefficientm(i, 1) : 0.0;
    out::print({"Error GetForLambdaGrid: typeC ill-defined. kindC = ", typec});
    stop();
}

// With R = 0.3 and T = 0.1 a flux of 100 becomes 60; with neither table imported the flux passes
// unchanged.
double getrealphotonfluxforlambdagrid(int i, double photonflux) {
    return (1.0 - getforlambdagrid("reflection", i) - getforlambdagrid("transmission", i)) * photonflux;
}

double getgenerationrateforlambdagrid(int i, double z) {
    const double alpha = getforlambdagrid("absorption", i);
    const double flux = getrealphotonfluxforlambdagrid(i, mod_solar::photonfluxv(i));
    // Beer-Lambert decay: at a depth of 1 / alpha the rate has dropped to about 37 % of its
    // surface value. Dividing by |e| turns a flux expressed as charge into a number of carriers.
    return alpha * flux / std::fabs(mod_physical_constants::electron_charge) * std::exp(-alpha * z);
}

// The two grids use different factors, |e| for the wavelength pair and 1 / 1e4 for the energy
// pair, so the fluxes are expected in different units and the pairs cannot be swapped. The length
// of photonflux_lambda sets the loop, so the other spans must be at least that long.
void calculatequantumefficiency(std::span<const double> photonflux_lambda,
                                std::span<const double> photonflux_ev,
                                std::span<const double> generation_lambda,
                                std::span<const double> generation_ev, std::span<double> qe_lambda,
                                std::span<double> qe_ev) {
    std::fill(qe_lambda.begin(), qe_lambda.end(), 0.0);
    std::fill(qe_ev.begin(), qe_ev.end(), 0.0);
    const double e = std::fabs(mod_physical_constants::electron_charge);
    for (int i = 1; i <= static_cast<int>(photonflux_lambda.size()); ++i) {
        // Entries with zero flux keep the 0 filled in above instead of dividing by zero.
        if (at1(photonflux_lambda, i) != 0.0)
            at1(qe_lambda, i) = e * at1(generation_lambda, i) / at1(photonflux_lambda, i);
        if (at1(photonflux_ev, i) != 0.0)
            at1(qe_ev, i) = at1(generation_ev, i) / (1e4 * at1(photonflux_ev, i));
    }
}

double getspectralresponse(double lambda, double qe) {
    namespace pc = mod_physical_constants;
    // For 500 nm (5e-7 m) and an efficiency of 1 this gives about 0.403 A/W.
    return std::fabs(pc::electron_charge) * lambda * qe / (pc::planck_constant * pc::speed_of_light);
}

double getrelevantphotonflux(double photonflux, double r, double t) {
    return (1.0 - r - t) * photonflux;
}

double getphotonfluxforlambdagrid(int i) {
    return mod_solar::photonfluxv(i);
}

namespace {

// The first k with lambda <= table(k) + slack, or 0 when lambda lies above
// the whole table.
int first_at_or_above(const array1<double>& table, int n, double lambda, double slack) {
    // Limits the search to the entries that exist, whatever count is passed; an unallocated table
    // gives m = 0 and the result 0. The linear scan relies on ascending wavelengths to find the
    // nearest entry from above.
    const int m = std::min(n, table.allocated() ? table.extent(1) : 0);
    for (int k = 1; k <= m; ++k)
        if (lambda <= table(k) + slack) return k;
    return 0;
}

} // namespace

double getphotonfluxforlambda(double lambda) {
    namespace ms = mod_solar;
    const int n = ms::photonfluxv.allocated() ? ms::photonfluxv.extent(1) : 0;
    if (n == 0) return 0.0;
    // The slack lets a wavelength that rounding has put just above an entry still match that
    // entry.
    const int k = first_at_or_above(ms::spectrumwavelengthv, n, lambda, 1e-12);
    // No interpolation takes place: with wavelengths 300, 310 and 320, a lambda of 305 takes the
    // flux at 310, and 330 takes the last flux.
    return ms::photonfluxv(k == 0 ? n : k);
}

double gettransmissionforlambda() {
    return 0.0;
}

double getreflectivityforlambda(double lambda) {
    namespace ms = mod_solar;
    if (!ms::importreflectivityspectruml) return 0.0;
    // The two ends differ: below the first wavelength the search returns k = 1 and the first value
    // applies, while above the last one the result is 0.
    const int k = first_at_or_above(ms::reflectivitywavelengthv, ms::reflectivitygridpoints, lambda, 0.0);
    return k == 0 ? 0.0 : ms::reflectivitycoefficientv(k);
}

// Has no transmission term, in line with gettransmissionforlambda returning 0; the lambdagrid
// variant does subtract one.
double getrealphotonfluxforlambda(double lambda, double photonflux) {
    return (1.0 - getreflectivityforlambda(lambda)) * photonflux;
}

double getabsorptionforlambda(double lambda) {
    namespace ms = mod_solar;
    const int k = first_at_or_above(ms::absorptionwavelengthv, ms::absorptiongridpoints, lambda, 0.0);
    return k == 0 ? 0.0 : ms::absorptioncoefficientv(k);
}

// Above the absorption table alpha is 0, so the rate is 0 there even though the flux look-up still
// returns its last value.
double getgenerationrateforlambda(double lambda, double z) {
    const double alpha = getabsorptionforlambda(lambda);
    const double flux = getrealphotonfluxforlambda(lambda, getphotonfluxforlambda(lambda));
    return alpha * flux / std::fabs(mod_physical_constants::electron_charge) * std::exp(-alpha * z);
}

double getfillfactor(double i_max, double u_max, double i_sc, double u_oc) {
    if (i_sc == 0.0) {
        out::print({"I_ShortCircuit = ", i_sc, " = 0.  ==> Division by zero!!!"});
        return 0.0;
    }
    if (u_oc == 0.0) {
        out::print({" V_OpenCircuit = ", u_oc, " = 0.  ==> Division by zero!!!"});
        return 0.0;
    }
    // Currents of the same sign cancel: I_max = -300, U_max = 0.5, I_sc = -350 and U_oc = 0.6 give
    // -150 / -210, about 0.714.
    return i_max * u_max / (i_sc * u_oc);
}

namespace {

// Names the figures of the table that were taken from bias steps the run
// lists as not converged: the list itself comes at the end of the run, long
// after the table.
void name_figures_of_unconverged_steps() {
    namespace ms = mod_solar;
    const ms::figure_step &earlier = ms::opencircuit_earlier_step, &later = ms::opencircuit_later_step;
    // The open-circuit voltage rests on the two steps around the sign change of the current, so
    // one listed step is enough to mark it.
    const bool short_circuit = ms::shortcircuit_step.listed, open_circuit = earlier.listed || later.listed,
               maximum = ms::maximumpower_step.listed;
    if (!short_circuit && !open_circuit && !maximum) return;
    const auto number = [](const ms::figure_step& f) { return std::to_string(f.step); };
    out::line(" Warning SolarCellFeatures: figures of this table come from bias steps whose current-Poisson "
              "iteration did NOT converge:");
    // Collects the affected inputs of the fill factor in print order, for the sentence at the end.
    std::vector<std::string> inputs;
    if (short_circuit) {
        out::line("   I_sc: bias step " + number(ms::shortcircuit_step));
        inputs.emplace_back("I_sc");
    }
    if (open_circuit) {
        const std::string listed =
            earlier.listed && later.listed
                ? "neither converged"
                : "step " + number(earlier.listed ? earlier : later) + " did not converge";
        out::line("   U_oc: the current changes sign between bias steps " + number(earlier) + " and " +
                  number(later) + "; " + listed);
        inputs.emplace_back("U_oc");
    }
    if (maximum) {
        out::line("   I_max, U_max, P_max, P_solar and eta: bias step " + number(ms::maximumpower_step));
        inputs.insert(inputs.end(), {"I_max", "U_max"});
    }
    // FF is computed from the figures named above.
    std::string from;
    // Joins the names as a sentence: one name stands alone, and all four give "I_sc, U_oc, I_max
    // and U_max". Comparing with the last element works because the names are distinct.
    for (const std::string& name : inputs)
        from += (from.empty() ? "" : name == inputs.back() ? " and " : ", ") + name;
    out::line("   FF: from " + from + " above");
    out::line(" These figures are not converged; the end of the run lists those steps.");
}

} // namespace

void solarcellfeatures() {
    namespace ms = mod_solar;
    if (!ms::calculatesolarcelll) return;
    const double ff =
        getfillfactor(ms::i_maximumpower, ms::u_maximumpower, ms::i_shortcircuit, ms::v_opencircuit);
    // Without incident power there is no efficiency: it is shown as 0.
    const double eta = ms::power_solarintensity != 0.0 ? ms::p_maximumpower / ms::power_solarintensity : 0.0;
    const std::string stars = " " + std::string(88, '*');
    out::line(stars);
    out::line(" Solar cell results");
    out::line(stars);
    const auto value = [](const char* a, double v, const char* b) { out::write("(A,F16.6,A)", {a, v, b}); };
    value(" short-circuit current:     I_sc  = ", ms::i_shortcircuit,
          " [A/m^2]  (photo current: It increases with smaller band gap.)");
    value("  open-circuit voltage:     U_oc  = ", ms::v_opencircuit,
          " [V]      (U_oc <= built-in potential ~ band gap)");
    value(" current at maximum power:  I_max = ", ms::i_maximumpower, " [A/m^2]");
    value(" voltage at maximum power:  U_max = ", ms::u_maximumpower, " [V]");
    // The product is formed here from the stored voltage and current, whereas the next line and
    // eta use the separately stored p_maximumpower.
    value(" maximum power output:      P_max = U_max * I_max = ", ms::u_maximumpower * ms::i_maximumpower,
          " [W] (condition for maximum power output: dP/dV = 0)");
    value(" maximum extracted power:   P_solar = - P_max     = ", ms::p_maximumpower, " [W]");
    value(" incident power:            P_in  =                 ", ms::power_solarintensity, " [W]");
    value(" ideal conversion efficiency: eta = P_max / P_in = ", 100.0 * eta, " %");
    out::write("(A,F16.6)", {" fill factor:               FF    = ", ff});
    out::line(" In practice, a good fill factor is around 0.8.");
    out::line(" All these results are approximations.");
    out::line(" They are only correct if a lot of voltage steps have been used (i.e. a high resolution).");
    out::line(stars);
    // Comes after the closing line of stars, so the table keeps its layout whether or not a
    // warning follows.
    name_figures_of_unconverged_steps();
    // The figures come from the current-voltage characteristic of a
    // two-contact device in one dimension whose current equations are
    // integrated: without one, the table holds zeros, and the note says why.
    if (ms::iv_points == 0 && !ms::unevaluated_current_problem.empty()) {
        out::line(
            " Note: these figures are evaluated on the current-voltage characteristic of the integrated "
            "current equations ('current-problem = integrate-current' in 1D);");
        out::line(" this run solved them with 'current-problem = " + ms::unevaluated_current_problem +
                  "', so these figures are not the cell's.");
    } else if (ms::iv_points == 0) {
        out::line(" Note: this run computed no current-voltage characteristic, so these figures are not the "
                  "cell's.");
        out::line(" The characteristic needs a two-contact device in one dimension with its current "
                  "equations solved.");
    }
}

} // namespace sq3::solar
