/*
 * Looks up one band's masses or its nonparabolicity through two shared routines, masses and
 * nonpar, which the public functions call with a constant table of texts. The side in that table
 * selects the conduction or valence lists of the record, and its strings form the error lines.
 * Both routines check the band number before they read a list. A ternary then takes the same
 * positions from binary(x), binary(1-x) and the bowing list and interpolates them. A failed check
 * prints its lines and stops instead of returning a substitute value.
 */
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"

namespace sq3 {

using band_parameters::side;
namespace bp = band_parameters;

namespace {

// What distinguishes one accessor from another: the side chooses the data, the rest is only
// printed.
struct family_texts {
    side s;
    const char* name;
    // Indexed by model kind minus 1, so the order is fixed: zincblende binary, zincblende ternary,
    // wurtzite binary, wurtzite ternary.
    const char* kind_lines[4];
    const char* call_line;
    // The band number is printed right after this text, so it ends in a blank.
    const char* bound_text;
};

const family_texts cb_masses_texts{side::cb,
                                   "cb_masses",
                                   {"ERROR in FUNCTION cb_masses_binary_zb_dflt(nm,bn) called by",
                                    "ERROR in FUNCTION cb_masses_ternary_zb_dflt(nm,bn) called by",
                                    "ERROR in FUNCTION cb_masses_binary_wz_dflt(nm,bn) called by",
                                    "ERROR in FUNCTION cb_masses_ternary_wz_dflt(nm,bn) called by"},
                                   "FUNCTION cb_masses(material_number,band_number,alloyc).",
                                   "Can't display cb_masses - requested conduction band "};
const family_texts vb_masses_texts{side::vb,
                                   "vb_masses",
                                   {"ERROR in FUNCTION vb_masses_binary_zb_dflt(nm,bn) called by ",
                                    "ERROR in FUNCTION vb_masses_ternary_zb_dflt(nm,bn) called by ",
                                    "ERROR in FUNCTION vb_masses_binary_wz_dflt(nm,bn) called by ",
                                    "ERROR in FUNCTION vb_masses_ternary_wz_dflt(nm,bn) called by "},
                                   "FUNCTION vb_masses(material_number,band_number,alloyc).",
                                   "Can`t display vb_masses - requested val. band "};
const family_texts cb_nonpar_texts{side::cb,
                                   "cb_nonpar",
                                   {"ERROR in FUNCTION cb_nonpar_zb_binary_dflt(nm,bn,x) called by ",
                                    "ERROR in FUNCTION cb_nonpar_zb_ternary_dflt(nm,bn,x) called by ",
                                    "ERROR in FUNCTION cb_nonpar_wz_binary_dflt(nm,bn,x) called by ",
                                    "ERROR in FUNCTION cb_nonpar_wz_ternary_dflt(nm,bn,x) called by "},
                                   "FUNCTION cb_nonpar(material_number,band_number,alloyc).",
                                   "Can`t display cb_nonpar - requested val. band "};
const family_texts vb_nonpar_texts{side::vb,
                                   "vb_nonpar",
                                   {"ERROR in FUNCTION vb_nonpar_zb_binary_dflt(nm,bn,x) called by ",
                                    "ERROR in FUNCTION vb_nonpar_zb_ternary_dflt(nm,bn,x) called by ",
                                    "ERROR in FUNCTION vb_nonpar_wz_binary_dflt(nm,bn,x) called by ",
                                    "ERROR in FUNCTION vb_nonpar_wz_ternary_dflt(nm,bn,x) called by "},
                                   "FUNCTION vb_nonpar(material_number,band_number,alloyc).",
                                   "Can`t display vb_nonpar - requested val. band "};

[[noreturn]] void bound_stop(const family_texts& f, int kind, int b) {
    // kind must be 1 to 4, the range of the table. The callers pass the kind that by_kind gave to
    // a binary or ternary branch.
    out::print({f.kind_lines[kind - 1]});
    out::print({f.call_line});
    out::print({f.bound_text, b, " undefined!"});
    stop();
}

// The accessor's own error procedure: banner, the lines of its flag, stop.
[[noreturn]] void masses_error(const family_texts& f, int flag) {
    bp::trouble_banner(f.name);
    const bool cb = f.s == side::cb;
    // Flag 0 means an unsupported material model, 1 a binary and 2 a ternary whose mass list does
    // not divide evenly among its bands.
    if (flag == 0) {
        out::print({"Can`t use material model - not implemented yet"});
    } else {
        out::print({cb ? "The total number of values for masses in the conduction bands is"
                       : "The total number of values for masses in the valence bands is"});
        if (flag == 1 || cb)
            out::print({cb ? "not an integer multiple of the number of conduction bands."
                           : "not an integer multiple of the number of valence bands."});
        else
            out::print({"not an integer  multiple of the number of valence bands."});
        out::print({flag == 1 ? "Change your input (or database) to a consistent parameter set "
                              : "Change your input (or database) to a consistent parameter set."});
        out::print({flag == 1 ? "for the binary I was looking for." : "for the ternary I was looking for."});
    }
    stop();
}

// Returns a reference into the record, so the result is valid only as long as the record is.
const std::vector<double>& mass_list(const binary_record& r, side s) {
    return s == side::cb ? r.conduction_band_masses : r.valence_band_masses;
}

// Values (b-1) n + 1 .. b n of a list, stopping when the list is shorter.
std::vector<double> band_slice(const family_texts& f, int n, const std::vector<double>& v, int b,
                               std::size_t per, const std::string& list) {
    // b counts from 1 and must be at least 1: b = 0 would turn into a huge unsigned offset. Band 2
    // with 3 masses per band starts at index 3.
    const std::size_t first = static_cast<std::size_t>(b - 1) * per;
    // For band 2 with 3 masses per band the list must hold 6 values. This is the only length check
    // for the binary(1-x) and bowing lists, as masses tests the divisibility of the first list
    // alone.
    if (first + per > v.size())
        bp::undefined_number(f.name, n, "masses of band", b,
                             list + " holds " + std::to_string(v.size()) + " values, " +
                                 std::to_string(first + per) + " needed");
    // The end iterator is exclusive: indices 3, 4 and 5 are copied for band 2 of 3 masses each.
    return {v.begin() + static_cast<long>(first), v.begin() + static_cast<long>(first + per)};
}

// The number of masses per band is not stored anywhere; it follows from the list length and the
// band count, so the two must agree in the record.
std::vector<double> masses(const family_texts& f, int n, int b, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        n,
        [&](int kind, const binary_record& r) {
            bp::check_band(f.name, n, f.s, b, &r, nullptr, false);
            const int count = bp::band_count(r, f.s);
            // With b at least 1, passing this test also means that count is at least 1, so the
            // division below never has a zero divisor.
            if (b > count) bound_stop(f, kind, b);
            const auto& list = mass_list(r, f.s);
            const std::size_t per = list.size() / static_cast<std::size_t>(count);
            // The division drops any remainder, and multiplying back reveals it: 7 values for 3
            // bands give per = 2 and 6 is not 7, so this stops. With 6 values band 3 gets the
            // fifth and sixth. An empty list passes with per = 0 and gives an empty result.
            if (per * static_cast<std::size_t>(count) != list.size()) masses_error(f, 1);
            return band_slice(f, n, list, b, per, "the mass list");
        },
        [&](int kind, const auto& t) {
            // A ternary hands both end binaries to the band check, while the count used below
            // comes from binary(x).
            bp::check_band(f.name, n, f.s, b, &t.binary_x, &t.binary_1mx, false);
            const int count = bp::band_count(t.binary_x, f.s);
            if (b > count) bound_stop(f, kind, b);
            const auto& list = mass_list(t.binary_x, f.s);
            // The share per band is worked out from binary(x) and then applied to all three lists,
            // so that equal positions refer to the same mass of the same band.
            const std::size_t per = list.size() / static_cast<std::size_t>(count);
            if (per * static_cast<std::size_t>(count) != list.size()) masses_error(f, 2);
            const double x = bp::alloy_x(f.name, n, alloyc);
            // C++ leaves the order in which these arguments are evaluated open, so when several
            // lists are too short, which of them is reported is not fixed.
            return materialinterpolation::interpolateinclbowingv(
                x, band_slice(f, n, list, b, per, "the mass list of " + t.binary_x.binary_type),
                band_slice(f, n, mass_list(t.binary_1mx, f.s), b, per,
                           "the mass list of " + t.binary_1mx.binary_type),
                band_slice(f, n, f.s == side::cb ? t.bow_cb_masses : t.bow_vb_masses, b, per,
                           "the bowing list of the masses"));
        },
        [&](int) -> std::vector<double> { masses_error(f, 0); });
}

// Unlike the masses there is one value per band, so the band number itself is the position in the
// list and no share has to be computed.
double nonpar(const family_texts& f, int n, int b, const bp::alloy_content& alloyc) {
    // The reference in the return type matters: a deduced type would copy the whole list on each
    // call.
    auto list = [&](const binary_record& r) -> const std::vector<double>& {
        return f.s == side::cb ? r.conduction_band_nonparabolicities : r.valence_band_nonparabolicities;
    };
    return bp::by_kind(
        n,
        [&](int kind, const binary_record& r) {
            bp::check_band(f.name, n, f.s, b, &r, nullptr, false);
            // Checked against the band count first, so a band the material does not have gets the
            // accessor's own message and not one about a missing list value.
            if (b > bp::band_count(r, f.s)) bound_stop(f, kind, b);
            return bp::list_value(f.name, n, "nonparabolicity of band", list(r), b);
        },
        [&](int kind, const auto& t) {
            bp::check_band(f.name, n, f.s, b, &t.binary_x, &t.binary_1mx, false);
            if (b > bp::band_count(t.binary_x, f.s)) bound_stop(f, kind, b);
            const double x = bp::alloy_x(f.name, n, alloyc);
            // All three values are taken at position b, and list_value receives the accessor's
            // name and the material number to identify them.
            return materialinterpolation::interpolateinclbowing(
                x, bp::list_value(f.name, n, "nonparabolicity of band", list(t.binary_x), b),
                bp::list_value(f.name, n, "nonparabolicity of band", list(t.binary_1mx), b),
                bp::list_value(f.name, n, "nonparabolicity bowing of band",
                               f.s == side::cb ? t.bow_cb_nonpar : t.bow_vb_nonpar, b));
        },
        [&](int) -> double { masses_error(f, 0); });
}

} // namespace

// The table passed here must match the function: it decides both which lists are read and which
// name appears in the messages.
std::vector<double> cb_masses(int material_number, int band_number, const bp::alloy_content& alloyc) {
    return masses(cb_masses_texts, material_number, band_number, alloyc);
}
std::vector<double> vb_masses(int material_number, int band_number, const bp::alloy_content& alloyc) {
    return masses(vb_masses_texts, material_number, band_number, alloyc);
}
// Returns a single number, where the mass accessors return one value for each mass of the band.
double cb_nonpar(int material_number, int band_number, const bp::alloy_content& alloyc) {
    return nonpar(cb_nonpar_texts, material_number, band_number, alloyc);
}
double vb_nonpar(int material_number, int band_number, const bp::alloy_content& alloyc) {
    return nonpar(vb_nonpar_texts, material_number, band_number, alloyc);
}

} // namespace sq3
