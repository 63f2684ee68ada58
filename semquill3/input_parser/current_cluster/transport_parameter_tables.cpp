/*
 * Builds the table of specifier names for each transport model and answers lookups on it. build()
 * lists the electron names, and make() derives from them the hole names, the bowing names and the
 * positivity flags. table() runs build() once, on its first call, and hands out references into
 * the result. position() turns a plain name into its position and parameter_table::name() does the
 * reverse, while family_of() maps a mobility-model text to the family entry whose parameters field
 * selects the table.
 */
#include "input_parser/current_cluster/transport_parameter_tables.hpp"

#include "common/one_based.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <initializer_list>

namespace sq3::transport_parameter_tables {

namespace {

// One electron parameter: its name and whether it must be positive.
struct electron_row {
    std::string_view name;
    // Left out, the flag is false: a row written {"n-C"} gets control 0 and its value is not
    // sign-checked.
    bool positive = false;
};

// "n-x" -> "n-bow-x"; a name without a carrier prefix gets "bow-" in front.
std::string bowing_name(std::string_view plain) {
    if (plain.starts_with("n-") || plain.starts_with("p-"))
        return input_parser::cat(plain.substr(0, 2), "bow-", plain.substr(2));
    return input_parser::cat("bow-", plain);
}

// The electron rows, then the hole rows; a table of one carrier-free row
// when `carriers` is false.
parameter_table make(std::string_view keyword, std::initializer_list<electron_row> rows,
                     bool carriers = true) {
    parameter_table t;
    t.keyword = keyword;
    // The carrier loop is the outer one, which puts the whole electron half before the hole half.
    // For "$SRH-recombination" the positions become 1 n-N-ref, 2 n-tau, 3 p-N-ref, 4 p-tau.
    for (int carrier = 0; carrier < (carriers ? 2 : 1); ++carrier)
        for (const auto& r : rows) {
            std::string plain(r.name);
            // Only the first character is replaced, so rows passed with carriers set must start
            // with "n-". "C-opt" is built with carriers false and never gets here.
            if (carrier == 1) plain[0] = 'p';
            // The bowing name has to be made before the next line moves plain away. One push to
            // each of the three vectors per pass keeps them equally long, so one position is valid
            // in all of them.
            t.bowing.push_back(bowing_name(plain));
            t.plain.push_back(std::move(plain));
            t.control.push_back(r.positive ? 1 : 0);
        }
    return t;
}

// The order here must be that of the transport_table enumerators, because table() uses the
// enumerator's value as the index. The order of rows inside a model matters as well: it fixes the
// columns of the parameter matrices, so moving a row shifts the values for whoever reads them by
// position.
std::array<parameter_table, number_of_tables> build() {
    return {{
        make("$SRH-recombination", {{"n-N-ref", true}, {"n-tau", true}}),
        make("$Auger-recombination", {{"n-C"}}),
        make("$direct-recombination", {{"C-opt"}}, false),
        make("$mobility-model-simba", {{"n-alpha-doping", true},
                                       {"n-N-ref-doping", true},
                                       {"n-mu-min"},
                                       {"n-mu-doping"},
                                       {"n-gamma-temp"},
                                       {"n-E0-saturation", true},
                                       {"n-T0-E-saturation", true},
                                       {"n-temp-dependence-E"},
                                       {"n-alpha-E", true},
                                       {"n-beta-E"},
                                       {"n-v0-saturation", true},
                                       {"n-temp-dependence-v"},
                                       {"n-kappa-v", true},
                                       {"n-ET-perpendicular", true}}),
        make("$mobility-model-lom", {{"n-acoust-B"},
                                     {"n-acoust-C"},
                                     {"n-ac-C-exponent"},
                                     {"n-bulk-mu-zero"},
                                     {"n-bulk-mu-max"},
                                     {"n-bulk-mu-1"},
                                     {"n-bulk-gamma"},
                                     {"n-bulk-Cr"},
                                     {"n-bulk-C0"},
                                     {"n-bulk-alpha"},
                                     {"n-bulk-beta"},
                                     {"n-sr-delta"},
                                     {"n-alpha-E"},
                                     {"n-beta-E"},
                                     {"n-E0-saturation"},
                                     {"n-v0-saturation"},
                                     {"n-temp-dependence-v"},
                                     {"n-kappa-v"},
                                     {"n-T0-v-saturation"}}),
        make("$mobility-model-dar",
             {{"n-acoust-B"},        {"n-acoust-C"},    {"n-ac-C-exponent"}, {"n-acoust-kappa"},
              {"n-bulk-mu-min"},     {"n-bulk-mu-max"}, {"n-bulk-mu-Nref1"}, {"n-bulk-thetan"},
              {"n-bulk-alpha1"},     {"n-bulk-f-CW"},   {"n-bulk-f-BH"},     {"n-bulk-P-CW-const"},
              {"n-bulk-P-BH-const"}, {"n-bulk-G-s1"},   {"n-bulk-G-s2"},     {"n-bulk-G-s3"},
              {"n-bulk-G-s4"},       {"n-bulk-G-s5"},   {"n-bulk-G-s6"},     {"n-bulk-G-s7"},
              {"n-bulk-F-r1"},       {"n-bulk-F-r2"},   {"n-bulk-F-r3"},     {"n-bulk-F-r4"},
              {"n-bulk-F-r5"},       {"n-bulk-F-r6"},   {"n-sr-delta"},      {"n-sr-alpha"},
              {"n-sr-etha"},         {"n-sr-A"},        {"n-a-E"},           {"n-b-E"},
              {"n-E0-saturation"},   {"n-bulk-Z-c"},    {"n-bulk-Z-Nref"}}),
        make("$mobility-model-constant", {{"n-mu-lattice-temp"}, {"n-gamma-lattice-temp"}}),
        make("$mobility-model-arora", {{"n-mu-min"},
                                       {"n-alpha-mu-min"},
                                       {"n-mu-d"},
                                       {"n-alpha-mu-d"},
                                       {"n-n0", true},
                                       {"n-alpha-n0"},
                                       {"n-a-a"},
                                       {"n-alpha-a-a"}}),
        make("$mobility-model-masetti", {{"n-mu-lattice-temp"},
                                         {"n-gamma-lattice-temp"},
                                         {"n-mu-min1"},
                                         {"n-mu-min2"},
                                         {"n-mu-1"},
                                         {"n-pc"},
                                         {"n-cr", true},
                                         {"n-cs"},
                                         {"n-alpha"},
                                         {"n-beta"}}),
        make("$mobility-model-minimos", {{"n-mu-lattice-temp"},
                                         {"n-gamma-lattice-temp"},
                                         {"n-mu-min"},
                                         {"n-alpha-mu-min"},
                                         {"n-alpha-mu-min2"},
                                         {"n-n0", true},
                                         {"n-alpha-n0"},
                                         {"n-a-a"},
                                         {"n-alpha-a-a"}}),
    }};
}

} // namespace

// r runs from 1 to rows(); both lists share the same positions, so alloy changes the spelling but
// not the column.
const std::string& parameter_table::name(int r, bool alloy) const {
    return alloy ? at1(bowing, r) : at1(plain, r);
}

const parameter_table& table(transport_table t) {
    // The function-local static is initialised on the first call and lives until the program ends,
    // so callers may keep the returned reference.
    static const std::array<parameter_table, number_of_tables> tables = build();
    return tables[static_cast<std::size_t>(t)];
}

int position(const parameter_table& t, std::string_view plain_name) {
    // Only plain names are searched, with exact spelling: in the SRH table "p-tau" is found at
    // index 3 and gives 4, while "n-bow-tau" gives 0.
    const auto at = std::find(t.plain.begin(), t.plain.end(), plain_name);
    return at == t.plain.end() ? 0 : static_cast<int>(at - t.plain.begin()) + 1;
}

const mobility_family* family_of(std::string_view mobility_model) {
    const std::string_view m = input_parser::rtrim(mobility_model);
    std::string_view family = m;
    constexpr std::string_view simba = "mobility-model-simba";
    // The bare family name skips this block and matches as it stands.
    if (m.starts_with(simba) && m.size() > simba.size()) {
        // "-k" or "-ke" with k = 0 .. 5.
        const std::string_view kind = m.substr(simba.size());
        // The size test comes first so that kind[0], kind[1] and kind[2] are read only where they
        // exist. "-3" and "-3e" pass; "-6", "-3x" and a lone "-" do not.
        const bool valid = (kind.size() == 2 || (kind.size() == 3 && kind[2] == 'e')) && kind[0] == '-' &&
                           kind[1] >= '0' && kind[1] <= '5';
        // With a bad suffix family stays the full text, for example "mobility-model-simba-6",
        // which equals no family name and ends in nullptr.
        if (valid) family = simba;
    }
    // The loop variable must be a reference: the returned pointer has to point into
    // mobility_families itself, both to outlive this call and because family_index in
    // transport_parameters.cpp subtracts the array's start from it.
    for (const auto& f : mobility_families)
        if (f.name == family) return &f;
    return nullptr;
}

} // namespace sq3::transport_parameter_tables
