// What every accessor of the per-material band-structure parameters shares:
// the look-up of a material's record by its model kind (1 zincblende binary,
// 2 zincblende ternary, 3 wurtzite binary, 4 wurtzite ternary), the trouble
// banner of the stop messages and the located stops on band or minimum
// numbers that the records do not hold. Material numbers, band numbers and
// minimum numbers count from 1; the alloy content is a vector whose first
// element x weights binary(x).
#pragma once

#include "input_parser/material_models/material_records.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::band_parameters {

using alloy_content = std::vector<double>;

// Material n's model kind (material_model_number) and record index (nth_model).
int model_kind(int n);
int record_index(int n);
// The input's name of material n, for messages.
std::string material_name(int n);
// x = alloyc(1); a ternary called without an alloy content stops.
double alloy_x(std::string_view accessor, int n, const alloy_content& alloyc);

const binary_record& binary_of(int n);            // kinds 1 and 3
const type_ternary_zb_dflt& ternary_zb_of(int n); // kind 2
const type_ternary_wz_dflt& ternary_wz_of(int n); // kind 4

// Calls binary(kind, record) for kinds 1 and 3, ternary(kind, record) for
// kinds 2 and 4 (with the zincblende or wurtzite ternary record) and other(kind)
// for any other kind.
template <class Binary, class Ternary, class Other>
decltype(auto) by_kind(int n, Binary&& binary, Ternary&& ternary, Other&& other) {
    const int kind = model_kind(n);
    switch (kind) {
    case 1:
    case 3:
        return binary(kind, binary_of(n));
    case 2:
        return ternary(kind, ternary_zb_of(n));
    case 4:
        return ternary(kind, ternary_wz_of(n));
    default:
        return other(kind);
    }
}

// The three framed lines "! Got troubles in FUNCTION <name> !" and an empty line.
void trouble_banner(std::string_view name);

// Stops with "Error <accessor>: <what> <number> of material <name> is
// undefined; <counts>." for a band or minimum that no record holds.
[[noreturn]] void undefined_number(std::string_view accessor, int n, std::string_view what, int number,
                                   std::string_view counts);
// "binary(x) InAs has 3, binary(1-x) GaAs has 2" or "the material has 3".
std::string count_text(const binary_record* bx, const binary_record* b1mx, int count_x, int count_1mx);

// Value b of a list, stopping with a located message when the list is too short.
template <class T>
const T& list_value(std::string_view accessor, int n, std::string_view list, const std::vector<T>& v, int b) {
    if (b < 1 || static_cast<std::size_t>(b) > v.size())
        undefined_number(accessor, n, list, b, "the list holds " + std::to_string(v.size()) + " values");
    return v[static_cast<std::size_t>(b - 1)];
}

// The two sides of a band family: conduction (cb) and valence (vb) bands.
enum class side { cb, vb };

inline int band_count(const binary_record& r, side s) {
    return s == side::cb ? r.conduction_bands : r.valence_bands;
}

// Stops with the located message when band b is below 1, or above the count of
// either end binary of a ternary (b above the count of binary(x) is left to
// the caller's own message; `check_x` asks this helper to cover it too).
void check_band(std::string_view accessor, int n, side s, int b, const binary_record* bx,
                const binary_record* b1mx, bool check_x);

} // namespace sq3::band_parameters
