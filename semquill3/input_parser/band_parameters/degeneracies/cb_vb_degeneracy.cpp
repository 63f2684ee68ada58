/*
 * Answers how many conduction or valence bands a material has and how degenerate a given band is.
 * Four thin public functions feed two shared routines, num_bands and degeneracy, with a constant
 * table that fixes the band side and the message texts. A binary answers from its own record,
 * while a ternary compares its two end binaries and stops on a mismatch, since these integers are
 * not interpolated. The alloy content therefore plays no part here.
 */
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <string>

namespace sq3 {

using band_parameters::side;
namespace bp = band_parameters;

namespace {

// Side and message texts of one count function, so that num_bands needs no separate conduction and
// valence versions.
struct count_texts {
    side s;
    const char* name;
    const char* ternary_lines[2]; // kinds 2 and 4
    const char* padded_name;
    const char* unknown_line;
};

const count_texts cb_count{side::cb,
                           "num_cbands",
                           {"ERROR found in num_cbands_zb_ternary_sph_def(...) called by   ",
                            "ERROR found in num_cbands_wz_ternary_sph_def(...) called by   "},
                           "num_cbands(...).                                          ",
                           "ERROR in FUNCTION num_cbands(material_number)"};
const count_texts vb_count{side::vb,
                           "num_vbands",
                           {"ERROR found in num_vbands_zb_ternary_sph_def(...) called by   ",
                            "ERROR found in num_vbands_wz_ternary_sph_def(...) called by   "},
                           "num_vbands(...).                                          ",
                           "ERROR in FUNCTION num_vbands(material_number)"};

// Gives the band count of material n on the side f.s. Values come straight from the record's count
// field, not from the length of its energy or degeneracy lists.
int num_bands(const count_texts& f, int n) {
    return bp::by_kind(
        n, [&](int, const binary_record& r) { return bp::band_count(r, f.s); },
        [&](int kind, const auto& t) {
            const int a = bp::band_count(t.binary_x, f.s);
            const int b = bp::band_count(t.binary_1mx, f.s);
            // End binaries with 3 and 2 bands stop here, whatever the alloy content is; with 3 and
            // 3 the common value 3 is returned.
            if (a != b) {
                // The alloy has no common band count: every caller would go
                // on with 0 bands, so the run ends here.
                out::print({"Different number of bands for binaries which are alloyed. "});
                // This lambda runs only for kinds 2 and 4, which map to entries 0 and 1 of the
                // two-line table.
                out::print({f.ternary_lines[kind == 2 ? 0 : 1]});
                out::print({f.padded_name});
                out::print({"Error " + std::string(f.name) + ": the end binaries of material " +
                            bp::material_name(n) + " have different band counts; " +
                            bp::count_text(&t.binary_x, &t.binary_1mx, a, b) +
                            (f.s == side::cb ? " conduction bands." : " valence bands.")});
                stop();
            }
            return a;
        },
        [&](int) -> int {
            out::print({f.unknown_line});
            out::print({"Can`t use material model - not implemented yet"});
            bp::trouble_banner(f.name);
            stop();
        });
}

// Side and message texts of one degeneracy function. kind_lines is indexed with kind - 1, so its
// order must stay zincblende binary, zincblende ternary, wurtzite binary, wurtzite ternary.
struct degeneracy_texts {
    side s;
    const char* name;
    const char* kind_lines[4];
    const char* call_line;
    const char* bound_text;
};

const degeneracy_texts cb_deg{side::cb,
                              "cb_degeneracy",
                              {"ERROR in FUNCTION cb_degeneracy_zb_binary_dflt(...) called by ",
                               "ERROR in FUNCTION cb_degeneracy_zb_ternary_dflt(...) called by ",
                               "ERROR in FUNCTION cb_degeneracy_wz_binary_dflt(...) called by ",
                               "ERROR in FUNCTION cb_degeneracy_wz_ternary_dflt(...) called by "},
                              "FUNCTION cb_degeneracy(material_number,band_number,alloyc).",
                              "Can`t use cb_degeneracy - requested val. band "};
const degeneracy_texts vb_deg{side::vb,
                              "vb_degeneracy",
                              {"ERROR in FUNCTION vb_degeneracy_zb_binary_dflt(...) called by ",
                               "ERROR in FUNCTION vb_degeneracy_zb_ternary_dflt(...) called by ",
                               "ERROR in FUNCTION vb_degeneracy_wz_binary_dflt(...) called by ",
                               "ERROR in FUNCTION vb_degeneracy_wz_ternary_dflt(...) called by "},
                              "FUNCTION vb_degeneracy(material_number,band_number,alloyc).",
                              "Can`t use vb_degeneracy - requested val. band "};

// Returns a reference into the record, which list_value then indexes without copying the list.
const std::vector<int>& degeneracies(const binary_record& r, side s) {
    return s == side::cb ? r.conduction_band_degeneracies : r.valence_band_degeneracies;
}

// A band above the count has no degeneracy: after the three lines the run
// ends rather than hand the caller an undefined value.
[[noreturn]] void bound_stop(const degeneracy_texts& f, int kind, int b) {
    // kind must lie in 1 to 4, which holds because the callers sit in the binary and ternary
    // branches of by_kind.
    out::print({f.kind_lines[kind - 1]});
    out::print({f.call_line});
    out::print({f.bound_text, b, " undefined!"});
    stop();
}

// Gives the degeneracy of band b, counted from 1. Three tests come before the value is used:
// check_band for numbers below 1 or beyond binary(1-x), bound_stop for numbers beyond the binary
// or binary(x), and list_value for a degeneracy list shorter than the band count.
int degeneracy(const degeneracy_texts& f, int n, int b) {
    return bp::by_kind(
        n,
        [&](int kind, const binary_record& r) {
            // Without a second binary and with check_x false, this stops only for b below 1; the
            // upper limit is left to the next line, which prints its own message.
            bp::check_band(f.name, n, f.s, b, &r, nullptr, false);
            if (b > bp::band_count(r, f.s)) bound_stop(f, kind, b);
            return bp::list_value(f.name, n, "degeneracy of band", degeneracies(r, f.s), b);
        },
        [&](int kind, const auto& t) {
            // With 3 bands in binary(x) and 2 in binary(1-x), b = 2 goes on, b = 3 stops here and
            // b = 4 stops at the next test. Unlike num_bands, unequal counts alone do not end the
            // run, as long as b exists in both.
            bp::check_band(f.name, n, f.s, b, &t.binary_x, &t.binary_1mx, false);
            if (b > bp::band_count(t.binary_x, f.s)) bound_stop(f, kind, b);
            const int a = bp::list_value(f.name, n, "degeneracy of band", degeneracies(t.binary_x, f.s), b);
            const int c = bp::list_value(f.name, n, "degeneracy of band", degeneracies(t.binary_1mx, f.s), b);
            // Degeneracies of 1 and 3 have no meaningful mixture, so the alloy is refused instead
            // of averaged; equal values pass through unchanged.
            if (a != c) {
                out::print({f.kind_lines[kind - 1]});
                out::print({f.call_line});
                out::print({"Can`t alloy binaries with different band degeneracies. "});
                stop();
            }
            return a;
        },
        [&](int) -> int {
            // Reached for a kind outside 1 to 4. The stop also stands in for the int that the
            // lambda's return type promises.
            bp::trouble_banner(f.name);
            out::print({"Can`t use material model - not implemented yet"});
            stop();
        });
}

} // namespace

int num_cbands(int material_number) {
    return num_bands(cb_count, material_number);
}
int num_vbands(int material_number) {
    return num_bands(vb_count, material_number);
}
int cb_degeneracy(int material_number, int band_number) {
    return degeneracy(cb_deg, material_number, band_number);
}
int vb_degeneracy(int material_number, int band_number) {
    return degeneracy(vb_deg, material_number, band_number);
}

} // namespace sq3
