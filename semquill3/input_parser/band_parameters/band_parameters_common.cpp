/*
 * Turns a material number into the typed record that holds its parameters, and ends the run with a
 * located message when that fails. The path has two steps: info() finds the material's entry in
 * the input's list, and record() uses the entry's nth_model to pick an element of the
 * default-record list for its kind. Both numbers count from 1 and are range-checked before the
 * subtraction to a vector index. The accessors reach these records through by_kind and call
 * check_band before they read a band's value.
 */
#include "input_parser/band_parameters/band_parameters_common.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

namespace sq3::band_parameters {

namespace mm = material_models;

namespace {

// The reference points into the global material list, so it holds only while that list is not
// resized.
const type_material_info& info(int n) {
    const auto& all = module_type_material_info::material_info;
    if (n < 1 || static_cast<std::size_t>(n) > all.size()) {
        out::print({"Error material parameters: material number", n,
                    " is not a material of the input; there are", static_cast<int>(all.size()),
                    " materials."});
        stop();
    }
    return all[static_cast<std::size_t>(n - 1)];
}

// v must be the list that belongs to the material's kind, because nth_model counts within one
// kind: index 2 is a different record in each list.
template <class R> const R& record(const std::vector<R>& v, int n) {
    const int i = info(n).nth_model;
    if (i < 1 || static_cast<std::size_t>(i) > v.size()) {
        out::print(
            {"Error material parameters: material " + material_name(n) + " has no parameter record (record",
             i, " of", static_cast<int>(v.size()), ")."});
        stop();
    }
    return v[static_cast<std::size_t>(i - 1)];
}

} // namespace

int model_kind(int n) {
    return info(n).material_model_number;
}

int record_index(int n) {
    return info(n).nth_model;
}

std::string material_name(int n) {
    return info(n).material_name;
}

double alloy_x(std::string_view accessor, int n, const alloy_content& alloyc) {
    if (alloyc.empty()) {
        out::print({"Error " + std::string(accessor) + ": no alloy content given for the alloy " +
                    material_name(n) + "."});
        stop();
    }
    return alloyc.front();
}

const binary_record& binary_of(int n) {
    // Only kind 3 selects the wurtzite list; any other kind falls through to zincblende, so
    // callers settle the kind first, as by_kind does.
    if (model_kind(n) == 3) return record(mm::binary_wz_dflt, n);
    return record(mm::binary_zb_dflt, n);
}

const type_ternary_zb_dflt& ternary_zb_of(int n) {
    return record(mm::ternary_zb_dflt, n);
}

const type_ternary_wz_dflt& ternary_wz_of(int n) {
    return record(mm::ternary_wz_dflt, n);
}

void trouble_banner(std::string_view name) {
    const std::string border = "!--------------------------------------------------------------!";
    std::string title = "! Got troubles in FUNCTION " + std::string(name);
    // Pads to 63 characters so that the closing mark lands in column 64; a longer title is not cut
    // and pushes the mark outward.
    if (title.size() < 63) title.resize(63, ' ');
    title += '!';
    out::line(border);
    out::line(title);
    out::line(border);
    out::line("");
}

void undefined_number(std::string_view accessor, int n, std::string_view what, int number,
                      std::string_view counts) {
    out::print({"Error " + std::string(accessor) + ": " + std::string(what), number,
                "of material " + material_name(n) + " is undefined; " + std::string(counts) + "."});
    stop();
}

std::string count_text(const binary_record* bx, const binary_record* b1mx, int count_x, int count_1mx) {
    // bx is dereferenced only when b1mx is given, so the two must come together for a ternary.
    if (!b1mx) return "the material has " + std::to_string(count_x);
    return "binary(x) " + bx->binary_type + " has " + std::to_string(count_x) + ", binary(1-x) " +
           b1mx->binary_type + " has " + std::to_string(count_1mx);
}

void check_band(std::string_view accessor, int n, side s, int b, const binary_record* bx,
                const binary_record* b1mx, bool check_x) {
    const int cx = band_count(*bx, s);
    const int c1 = b1mx ? band_count(*b1mx, s) : cx;
    // With counts 3 for binary(x) and 2 for binary(1-x), b = 3 stops here in either mode. b = 4
    // stops only if check_x is set; otherwise the function returns and the caller must test b
    // against the count of binary(x) itself.
    if (b < 1 || (check_x && b > cx) || (b1mx && b > c1 && (check_x || b <= cx)))
        undefined_number(accessor, n, s == side::cb ? "conduction band" : "valence band", b,
                         count_text(bx, b1mx, cx, c1) +
                             (s == side::cb ? " conduction bands" : " valence bands"));
}

} // namespace sq3::band_parameters
