/*
 * Reads deformation potentials from a material's record and, for ternaries, mixes the two end
 * binaries with a bowing term. The three list accessors share one dispatch, list_value, and differ
 * only in the member pointers and message texts they hand over. The valence-band absolute
 * potential is a single number, so it calls by_kind directly and needs no length check. An alloy
 * content is read only on the ternary path; a binary ignores it.
 */
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"

namespace sq3 {

namespace bp = band_parameters;
namespace mi = materialinterpolation;

namespace band_parameters {

// The length of a, the list of binary(x), sets how many values are needed. If a holds 2 values and
// b holds 1, the run stops and names value 2; longer b or c lists pass the test. With x = 0.5, A =
// 2, B = 4 and C = 1 an element becomes 1 + 2 - 0.25 = 2.75.
std::vector<double> bowed_list(std::string_view accessor, int n, double x, const std::vector<double>& a,
                               const std::vector<double>& b, const std::vector<double>& c) {
    if (b.size() < a.size() || c.size() < a.size())
        undefined_number(accessor, n, "value", static_cast<int>(a.size()),
                         "binary(1-x) or the bowing list holds fewer values than binary(x)");
    return mi::interpolateinclbowingv(x, a, b, c);
}

// Must not return: the fallback lambdas below have a return type but no return statement and rely
// on the stop.
void unknown_model(std::string_view tag, std::string_view message) {
    trouble_banner(tag);
    out::print({message});
    stop();
}

} // namespace band_parameters

namespace {

using list_member = std::vector<double> binary_record::*;
template <class T> using bow_member = std::vector<double> T::*;

// The shared dispatch of the list accessors: the binary's list, or the
// bowed interpolation of the end binaries' lists.
template <class BowZb, class BowWz>
std::vector<double> list_value(std::string_view accessor, std::string_view tag, std::string_view message,
                               int n, const bp::alloy_content& alloyc, list_member value, BowZb bow_zb,
                               BowWz bow_wz) {
    // The lambdas return by value, so the caller owns a copy and can change it without touching
    // the record. All three must yield the same type because by_kind deduces one return type,
    // hence the explicit type on the last one, which never returns.
    return bp::by_kind(
        n, [&](int, const binary_record& r) { return r.*value; },
        [&](int kind, const auto& t) {
            const double x = bp::alloy_x(accessor, n, alloyc);
            const std::vector<double>* bow = nullptr;
            // The generic lambda is compiled once for each ternary type, and a member pointer of
            // one type cannot be applied to the other. The compile-time branch drops the
            // mismatched line; a plain if would not compile.
            if constexpr (std::is_same_v<std::decay_t<decltype(t)>, type_ternary_zb_dflt>)
                bow = &(t.*bow_zb);
            else
                bow = &(t.*bow_wz);
            (void)kind;
            return bp::bowed_list(accessor, n, x, t.binary_x.*value, t.binary_1mx.*value, *bow);
        },
        [&](int) -> std::vector<double> { bp::unknown_model(tag, message); });
}

constexpr const char* not_yet_dot = "Can`t use material model - not implemented yet.";
constexpr const char* not_yet = "Can`t use material model - not implemented yet";

} // namespace

std::vector<double> abs_defpot_cbs(int n, const bp::alloy_content& alloyc) {
    return list_value("abs_defpot_cbs", "abs_defpot_cbs.", not_yet_dot, n, alloyc,
                      &binary_record::absolute_deformation_potentials_cbs,
                      &type_ternary_zb_dflt::bow_abs_defpot_cbs, &type_ternary_wz_dflt::bow_abs_defpot_cbs);
}

std::vector<double> uniax_cb_defpots(int n, const bp::alloy_content& alloyc) {
    return list_value("uniax_cb_defpots", "uniax_cb_defpots", not_yet, n, alloyc,
                      &binary_record::uniax_cb_deformation_potentials,
                      &type_ternary_zb_dflt::bow_uniax_cb_defpots,
                      &type_ternary_wz_dflt::bow_uniax_cb_defpots);
}

std::vector<double> uniax_vb_defpots(int n, const bp::alloy_content& alloyc) {
    return list_value("uniax_vb_defpots", "uniax_vb_defpots", not_yet, n, alloyc,
                      &binary_record::uniax_vb_deformation_potentials,
                      &type_ternary_zb_dflt::bow_uniax_vb_defpots,
                      &type_ternary_wz_dflt::bow_uniax_vb_defpots);
}

// Same formula as the lists, applied once to the scalar values of binary(x) and binary(1-x) with
// the ternary's own bowing.
double abs_defpot_vb(int n, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        n, [](int, const binary_record& r) { return r.absolute_deformation_potential_vb; },
        [&](int, const auto& t) {
            return mi::interpolateinclbowing(
                bp::alloy_x("abs_defpot_vb", n, alloyc), t.binary_x.absolute_deformation_potential_vb,
                t.binary_1mx.absolute_deformation_potential_vb, t.bow_abs_defpot_vb);
        },
        [](int) -> double { bp::unknown_model("abs_defpot_vb.", not_yet_dot); });
}

} // namespace sq3
