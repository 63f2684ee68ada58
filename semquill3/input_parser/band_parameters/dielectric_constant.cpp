/*
 * Supplies static and optical dielectric constants and the LO-phonon energy of a material, and
 * combines constants into an averaged or a polar value. The per-material accessors go through
 * by_kind: binaries return the stored value, ternaries interpolate with bowing. aver_st_dielc
 * builds on st_dielc and takes the geometric mean of its three entries. epsilon_polar looks up no
 * material; it works on the two numbers it is given. Values that would give no usable mean or
 * polar constant end the run with a message.
 */
#include "input_parser/band_parameters/dielectric_constant.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"

#include <cmath>

namespace sq3 {

namespace bp = band_parameters;
namespace mi = materialinterpolation;

namespace {

// Expects the complete middle line of the banner, padding and closing mark included, because
// nothing is added to it here.
[[noreturn]] void unknown_kind(const char* title) {
    out::line("!--------------------------------------------------------------!");
    out::line(title);
    out::line("!--------------------------------------------------------------!");
    out::line("");
    out::print({"Can`t use material model - not implemented yet"});
    stop();
}

} // namespace

// A binary's list is returned at whatever length the record has; a caller that needs three entries
// must check, as aver_st_dielc does.
std::vector<double> st_dielc(int material_number, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        material_number, [](int, const binary_record& r) { return r.static_dielectric_constants; },
        [&](int, const auto& t) {
            const double x = bp::alloy_x("st_dielc", material_number, alloyc);
            const auto& a = t.binary_x.static_dielectric_constants;
            // Both lists must reach the length of binary(x)'s list before the element-by-element
            // interpolation. The message reports that length as the value number.
            if (t.binary_1mx.static_dielectric_constants.size() < a.size() ||
                t.bow_st_dielc.size() < a.size())
                bp::undefined_number("st_dielc", material_number, "static dielectric constant",
                                     static_cast<int>(a.size()),
                                     "binary(1-x) or the bowing list holds fewer values than binary(x)");
            return mi::interpolateinclbowingv(x, a, t.binary_1mx.static_dielectric_constants, t.bow_st_dielc);
        },
        [](int) -> std::vector<double> {
            unknown_kind("! Got troubles in FUNCTION st_dielc.                           !");
        });
}

double aver_st_dielc(int material_number, const bp::alloy_content& alloyc) {
    const auto e = st_dielc(material_number, alloyc);
    // The size test has to come before the product, which reads entries 0 to 2 unchecked.
    if (e.size() != 3) {
        out::print({"SIZE(dielc_local) = ", static_cast<int>(e.size())});
        out::print({"Error mod_aver_st_dielc: Expected size should be equal to 3."});
        stop();
    }
    const double product = e[0] * e[1] * e[2];
    // A NaN compares false with everything, so product < 0 alone would let it through. A product
    // of exactly 0 passes and gives a mean of 0.
    if (product < 0 || std::isnan(product)) {
        // A negative product has no real mean; a NaN would spread through every
        // Poisson coefficient of the material.
        out::print({"Error aver_st_dielc: the product of the static dielectric constants of material " +
                        bp::material_name(material_number) + " is negative.",
                    product});
        out::line(" The static dielectric constants of material " + std::to_string(material_number) + " '" +
                  bp::material_name(material_number) + "' stand at:");
        // Both keywords are handed over because a ternary's constants depend on the bowing entry
        // as well as on the plain one.
        bp::place_record_value(material_number, "static-dielectric-constants",
                               "bow-static-dielectric-constants");
        stop();
    }
    // Geometric mean, not arithmetic: entries 4, 4 and 32 have the product 512 and give about 8,
    // where the arithmetic mean would be 13.33.
    return std::pow(product, 0.3333333333333333);
}

// alloy_x stops a ternary that comes without an alloy content; for a binary, alloyc may be empty.
double op_dielc(int material_number, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        material_number, [](int, const binary_record& r) { return r.optical_dielectric_constant; },
        [&](int, const auto& t) {
            return mi::interpolateinclbowing(bp::alloy_x("op_dielc", material_number, alloyc),
                                             t.binary_x.optical_dielectric_constant,
                                             t.binary_1mx.optical_dielectric_constant, t.bow_op_dielc);
        },
        [](int) -> double {
            unknown_kind("! Got troubles in FUNCTION op_dielc.                           !");
        });
}

// No unit conversion takes place, so the end binaries and the bowing value must share one unit for
// the mixture to make sense.
double lo_phonon_energy(int material_number, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        material_number, [](int, const binary_record& r) { return r.lo_phonon_energy_value; },
        [&](int, const auto& t) {
            return mi::interpolateinclbowing(bp::alloy_x("lo_phonon_energy", material_number, alloyc),
                                             t.binary_x.lo_phonon_energy_value,
                                             t.binary_1mx.lo_phonon_energy_value, t.bow_lo_phonon_energy);
        },
        [](int) -> double {
            unknown_kind("! Got troubles in FUNCTION LO_Phonon_Energy.                   !");
        });
}

double epsilon_polar(double eps_static, double eps_optical, const std::function<void()>& place) {
    // For static 12 and optical 10 this is 1 / (0.1 - 0.08333) = 60. Swapping the two gives -60,
    // and equal constants divide by zero and give infinity, which is why the test below also looks
    // for an infinite result.
    const double eps_polar = 1.0 / (1.0 / eps_optical - 1.0 / eps_static);
    if (eps_polar <= 0 || std::isinf(eps_polar)) {
        // A polar constant that is not positive and finite (static below or
        // equal to optical) would make every polar-optical rate negative or
        // zero: the run ends instead of going on with it.
        out::print({"Error epsilon_polar: eps_polar <= 0."});
        out::print({"                     eps_polar   = ", eps_polar});
        out::print({"                     eps_static  = ", eps_static});
        out::print({"                     eps_optical = ", eps_optical});
        out::print({" The static dielectric constant must be larger than the optical dielectric constant."});
        // place is empty by default, and calling an empty std::function throws, hence the test. It
        // must run before stop(), which ends the run.
        if (place) place();
        stop();
    }
    return eps_polar;
}

} // namespace sq3
