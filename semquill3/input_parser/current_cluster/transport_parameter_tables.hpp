// The parameter tables of the ten transport models: for every model the
// ordered specifier names under which its per-material parameters stand in
// the material database and the input file, and which of them must be
// positive. They are the contract between the readers that fill the
// parameter matrices of simple_drift (get_current_models) and the
// evaluators that read them by position (the mobility models and the
// recombination terms).
//
// Positions count from 1. The electron parameters come first (1 .. n/2),
// then the hole parameters of the same quantities in the same order; the
// hole name is the electron name with its leading "n-" made "p-". A binary
// material's value stands under the plain name, an alloy's bowing value
// under the bowing name, which has "bow-" after the leading "n-" or "p-"
// ("n-C" -> "n-bow-C"; direct recombination: "C-opt" -> "bow-C-opt").
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::transport_parameter_tables {

// The ten models, in the order the tables are built.
enum class transport_table { srh, auger, direct, simba, lom, dar, constant, arora, masetti, minimos };
inline constexpr int number_of_tables = 10;

struct parameter_table {
    std::string_view keyword;        // the section, "$SRH-recombination"
    std::vector<std::string> plain;  // element r - 1: the name of position r for binaries
    std::vector<std::string> bowing; // the same for alloys
    std::vector<int> control;        // 1: the binary value must be positive (> 0)
    int rows() const { return static_cast<int>(plain.size()); }
    // The specifier of position r for a binary or an alloy.
    const std::string& name(int r, bool alloy) const;
};

// The table of a model; built once, never changed.
const parameter_table& table(transport_table t);

// The position (1 .. rows) of a plain name in the table; 0 when it has none.
int position(const parameter_table& t, std::string_view plain_name);

// The seven mobility-model families: their database keyword without "$"
// and their table.
struct mobility_family {
    std::string_view name; // "mobility-model-arora"
    transport_table parameters;
    bool input_lists_materials; // input blocks add materials to the family's list
};
inline constexpr std::array<mobility_family, 7> mobility_families = {{
    {"mobility-model-simba", transport_table::simba, true},
    {"mobility-model-lom", transport_table::lom, false},
    {"mobility-model-dar", transport_table::dar, false},
    {"mobility-model-constant", transport_table::constant, true},
    {"mobility-model-arora", transport_table::arora, true},
    {"mobility-model-masetti", transport_table::masetti, true},
    {"mobility-model-minimos", transport_table::minimos, true},
}};

// The family of a "mobility-model" value: the twelve SIMBA kinds
// ("mobility-model-simba-0" .. "-5", "-0e" .. "-5e") and "mobility-model-simba"
// fold onto "mobility-model-simba"; every other name stands for itself.
// Nullptr for a name that is no family.
const mobility_family* family_of(std::string_view mobility_model);

} // namespace sq3::transport_parameter_tables
