/*
 * Picks one k.p parameter set out of a material's record, and for a ternary blends three lists of
 * that set: binary(x), binary(1-x) and the bowing. The model kind decides which branch runs, and
 * the ternary branches pass through bowed, which checks the list lengths before it interpolates.
 * An unsupported kind prints a message and stops, so a caller never gets a result for it.
 */
#include "input_parser/band_parameters/kp_parameters.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"

#include <type_traits>

namespace sq3 {

namespace bp = band_parameters;

namespace {

// Never returns, which lets the functions and lambdas below end on this call without a return
// value.
[[noreturn]] void unknown_kind(const char* title) {
    bp::trouble_banner(title);
    out::print({"Can`t use material model - not implemented yet"});
    stop();
}

// x A + (1-x) B - x (1-x) C over the positions of A; a shorter B or C stops.
std::vector<double> bowed(const char* accessor, int n, double x, const std::vector<double>& a,
                          const std::vector<double>& b, const std::vector<double>& c) {
    // The length of A sets how many values are needed. A longer B or C passes this check; a
    // shorter one would leave positions of A without a partner.
    if (b.size() < a.size() || c.size() < a.size())
        bp::undefined_number(accessor, n, "k.p parameter", static_cast<int>(a.size()),
                             "binary(x) gives " + std::to_string(a.size()) + " values, binary(1-x) " +
                                 std::to_string(b.size()) + ", the bowing list " + std::to_string(c.size()));
    // With x = 0.25, A = 4, B = 8 and C = 1 a position gives 1 + 6 - 0.1875 = 6.8125.
    return materialinterpolation::interpolateinclbowingv(x, a, b, c);
}

} // namespace

std::vector<double> kp_luttinger_params(int material_number, const bp::alloy_content& alloyc) {
    const int kind = bp::model_kind(material_number);
    // Kinds 3 and 4 are the wurtzite models; they leave here before any zincblende record is
    // looked up.
    if (kind == 3 || kind == 4) return {0.0};
    // The cast holds only because kind 1 was tested first: the Luttinger list is read through the
    // zincblende binary type.
    if (kind == 1)
        return static_cast<const type_binary_zb_dflt&>(bp::binary_of(material_number)).luttinger_parameters;
    if (kind == 2) {
        const auto& t = bp::ternary_zb_of(material_number);
        return bowed("kp_Luttinger_params", material_number,
                     bp::alloy_x("kp_Luttinger_params", material_number, alloyc),
                     t.binary_x.luttinger_parameters, t.binary_1mx.luttinger_parameters,
                     t.bow_luttinger_params);
    }
    unknown_kind("kp_Luttinger_params.");
}

std::vector<double> kp_6x6_params(int material_number, const bp::alloy_content& alloyc) {
    // The binary lambda returns by value, so the caller owns a copy and cannot change the record
    // through it.
    return bp::by_kind(
        material_number, [](int, const binary_record& r) { return r.kp6x6_parameters; },
        [&](int, const auto& t) {
            return bowed("kp_6x6_params", material_number,
                         bp::alloy_x("kp_6x6_params", material_number, alloyc), t.binary_x.kp6x6_parameters,
                         t.binary_1mx.kp6x6_parameters, t.bow_kp_6x6_params);
        },
        [](int) -> std::vector<double> { unknown_kind("kp_6x6_params."); });
}

std::vector<double> kp_8x8_params(int material_number, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        material_number, [](int, const binary_record& r) { return r.kp8x8_parameters; },
        [&](int, const auto& t) {
            return bowed("kp_8x8_params", material_number,
                         bp::alloy_x("kp_8x8_params", material_number, alloyc), t.binary_x.kp8x8_parameters,
                         t.binary_1mx.kp8x8_parameters, t.bow_kp_8x8_params);
        },
        [](int) -> std::vector<double> { unknown_kind("kp_8x8_params."); });
}

} // namespace sq3
