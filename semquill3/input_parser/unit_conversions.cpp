/*
 * Looks up unit labels by name and converts temperatures and photon quantities, keeping no state
 * of its own. The label functions end the run on an argument they do not know, whereas the
 * conversions compute without checking their input. Both photon conversions share one constant,
 * and the grid conversion applies the wavelength one point by point.
 */
#include "input_parser/unit_conversions.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/text_util.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace sq3 {

std::string unitcurrent(int dim, std::string_view lengthc) {
    if (dim == 3) return "[A]";
    if (dim != 1 && dim != 2) {
        out::print({"Error UnitCurrent: dim ill-defined."});
        stop();
    }
    // Trailing blanks are ignored, so a padded "cm  " counts as "cm"; the comparison is
    // case-sensitive.
    const std::string_view length = input_parser::rtrim(lengthc);
    if (length != "cm" && length != "m") {
        out::print({"Error UnitCurrent: lengthC ill-defined. lengthC = ", lengthc});
        stop();
    }
    // The directions that are not simulated remain in the unit: two in 1D give "[A/cm^2]", one in
    // 2D gives "[A/cm]".
    return dim == 1 ? "[A/" + std::string(length) + "^2]" : "[A/" + std::string(length) + "]";
}

namespace {

// The size must follow the number of rows: surplus rows do not compile, and missing ones leave
// pairs with an empty name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> parameter_units{{
    {"6x6kp-parameters(1)", "hbar^2/2m"},
    {"6x6kp-parameters(2)", "hbar^2/2m"},
    {"6x6kp-parameters(3)", "hbar^2/2m"},
    {"6x6kp-parameters(4)", "eV"},
    {"8x8kp-parameters(1)", "hbar^2/2m"},
    {"8x8kp-parameters(2)", "hbar^2/2m"},
    {"8x8kp-parameters(3)", "hbar^2/2m"},
    {"8x8kp-parameters(4)", "hbar^2/2m"},
    {"8x8kp-parameters(5)", "eV"},
    {"8x8kp-parameters(6)", ""},
    {"LO-phonon-energy", "eV"},
    {"Luttinger-parameters", ""},
    {"absolute-deformation-potential-vb", "eV"},
    {"absolute-deformation-potentials-cbs", "eV"},
    {"band-shift", "eV"},
    {"conduction-band-energies", "eV"},
    {"valence-band-energies", "eV"},
    {"uniax-cb-deformation-potentials", "eV"},
    {"uniax-vb-deformation-potentials", "eV"},
    {"conduction-band-masses", "m0"},
    {"valence-band-masses", "m0"},
    {"conduction-band-nonparabolicities", "1/eV"},
    {"valence-band-nonparabolicities", "1/eV"},
    {"elastic-constants", "GPa"},
    {"lattice-constants", "nm"},
    {"lattice-constants-temp-coeff", "nm/K"},
    {"optical-dielectric-constant", ""},
    {"static-dielectric-constants", ""},
    {"piezo-electric-constants", "C/m^2"},
    {"pyro-polarization", "C/m^2"},
    {"varshni-parameters(1)", "eV/K"},
    {"varshni-parameters(2)", "K"},
}};

} // namespace

std::string unit(std::string_view material_parameterc, std::optional<std::string_view> bracketsc) {
    const std::string_view name = input_parser::rtrim(material_parameterc);
    const std::pair<std::string_view, std::string_view>* found = nullptr;
    if (!name.empty())
        for (const auto& p : parameter_units)
            if (p.first == name) found = &p;
    // A null pointer marks an unknown or blank name, which keeps it apart from a dimensionless
    // parameter, whose row exists with an empty label.
    if (!found) {
        out::print(
            {"Error Units: material_parameterC ill-defined. material_parameterC = ", material_parameterc});
        stop();
    }
    std::string label(found->second);
    if (!bracketsc) return label;
    if (*bracketsc != "()" && *bracketsc != "[]") {
        out::print({"Error Unit: bracketsC ill-defined. bracketsC = ", *bracketsc});
        stop();
    }
    // The check above guarantees exactly two characters here; "eV" with "[]" gives "[eV]".
    return std::string(1, (*bracketsc)[0]) + label + (*bracketsc)[1];
}

double kelvin2celsius(double t) {
    return t - 273.15;
}

double celsius2fahrenheit(double t) {
    return t * 9.0 / 5.0 + 32.0;
}

namespace {

// h c / e in eV micrometres.
double hc_over_e_micrometre() {
    namespace pc = mod_physical_constants;
    // h c / e comes out in volt metres, and 1e6 turns the metres into micrometres, giving about
    // 1.24. fabs makes the result independent of the sign stored for the charge. It is computed on
    // each call, so it follows the constants as they stand.
    return pc::planck_constant * pc::speed_of_light / std::fabs(pc::electron_charge) * 1e6;
}

} // namespace

double photonenergy2wavelength(double x) {
    return x == 0.0 ? 0.0 : hc_over_e_micrometre() / x;
}

// Energy times wavelength is constant, so the formula is the same in both directions: 1 micrometre
// gives about 1.24 eV.
double photonwavelength2energy(double x) {
    return x == 0.0 ? 0.0 : hc_over_e_micrometre() / x;
}

// The outputs must not overlap the inputs: with n = 3, step 0 writes element 2, which step 2 still
// has to read.
void convertwavelength_to_energygrid(int n, std::span<const double> wavelengths,
                                     std::span<const double> values, std::span<double> energies,
                                     std::span<double> energy_values) {
    for (int i = 0; i < n; ++i) {
        const auto src = static_cast<std::size_t>(i);
        const auto dst = static_cast<std::size_t>(n - 1 - i);
        // The factor 0.001 takes nm to the micrometres that the conversion expects, so 500 nm
        // enters as 0.5 and gives about 2.48 eV.
        energies[dst] = photonwavelength2energy(wavelengths[src] * 0.001);
        energy_values[dst] = values[src];
    }
}

} // namespace sq3
