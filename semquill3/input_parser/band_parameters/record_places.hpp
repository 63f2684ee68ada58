// Where the values of a material's parameter record stand, for the lines
// that a stop adds after its own when a value of the records leads to it (a
// Gamma mass that gives a negative Kane energy, a static dielectric constant
// below the optical one, elastic constants of no stable crystal, a lattice
// constant that gives a supercell the run cannot hold).
//
// A binary takes each value from the first input entry of its type in
// "$binary-zb-default" ("$binary-wz-default") when that entry applies to the
// material and gives the specifier (the input's overrides replace the
// database's values), else from the database's first entry of its type. A
// ternary takes its values from its two end binaries, found the same way,
// and from its bowing, which the first input entry of its type in
// "$ternary-zb-default" ("$ternary-wz-default") or the database's gives.
// Each place is printed on one line: the specifier, the type, the file, its
// line and the keyword.
#pragma once

#include <span>
#include <string_view>

namespace sq3::band_parameters {

// Whether a specifier holds a list of reals or one real.
enum class value_kind { list, single };

// The places of `specifier` (and for a ternary of `bowing`) for material
// `material_number` (from 1).
void place_record_value(int material_number, std::string_view specifier, std::string_view bowing,
                        value_kind kind = value_kind::list);

// One value of a record and its bowing; a ternary takes no bowing where `bowing` is empty.
struct record_item {
    std::string_view specifier;
    std::string_view bowing;
    value_kind kind = value_kind::list;
};

// The places of several values of one material: for a ternary, the line that
// names its binaries and its bowing once, then each value's places.
void place_record_values(int material_number, std::span<const record_item> items);

// Whether the input's override entries come before the database's (the
// material records), or the database alone gives the value (the substrate
// lattice).
enum class overrides { taken, ignored };

// The place of `specifier` of the binary type `type` ("$binary-zb-default",
// or "$binary-wz-default" when `wurtzite`): the first input entry of the
// type that applies to material `material_number` and gives it, else the
// database's.
void place_binary_value(bool wurtzite, std::string_view type, int material_number, std::string_view specifier,
                        value_kind kind = value_kind::list, overrides input = overrides::taken);

// The same for the bowing `specifier` of the ternary type `type`.
void place_ternary_value(bool wurtzite, std::string_view type, int material_number,
                         std::string_view specifier, value_kind kind = value_kind::list,
                         overrides input = overrides::taken);

} // namespace sq3::band_parameters
