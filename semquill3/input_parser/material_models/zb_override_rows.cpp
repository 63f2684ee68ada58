#include "input_parser/material_models/zb_override_rows.hpp"

namespace sq3::material_models::overrides {

namespace {

using B = type_binary_zb_dflt;
using T = type_ternary_zb_dflt;
using enum count_rule;

// A list of any count: the numbers of the binary reader and of the binary(x)
// and binary(1-x) records of the ternary reader for another count than the
// record holds.
constexpr row<B> reals(std::string_view specifier, std::vector<double> B::*field, std::array<int, 3> held) {
    return {.specifier = specifier, .reals = field, .held = held};
}
constexpr row<B> reals(std::string_view specifier, std::vector<double> B::*field, count_rule rule,
                       std::array<int, 3> held, std::array<int, 3> none) {
    return {.specifier = specifier, .reals = field, .rule = rule, .held = held, .none = none};
}
constexpr row<B> integers(std::string_view specifier, std::vector<int> B::*field, std::array<int, 3> held) {
    return {.specifier = specifier, .integers = field, .held = held};
}
constexpr row<B> integer(std::string_view specifier, int B::*field) {
    return {.specifier = specifier, .integer = field};
}
constexpr row<B> real(std::string_view specifier, double B::*field) {
    return {.specifier = specifier, .real = field};
}

// A bowing list: another count than the record holds is number 21.
constexpr row<T> bowing(std::string_view specifier, std::vector<double> T::*field, count_rule rule = any,
                        int none = 0) {
    return {.specifier = specifier,
            .reals = field,
            .rule = rule,
            .held = {21, 21, 21},
            .none = {none, none, none}};
}
constexpr row<T> bowing_one(std::string_view specifier, double T::*field) {
    return {.specifier = specifier, .real = field};
}

} // namespace

// The five lists without a message of their own report the count through
// 36 to 40 (binary reader), 84 to 88 (binary(x)) and 89 to 93 (binary(1-x)).
const std::array<row<B>, 26> zb_binary_rows = {
    integer("conduction-bands", &B::conduction_bands),
    reals("conduction-band-masses", &B::conduction_band_masses, {1, 1, 11}),
    reals("conduction-band-nonparabolicities", &B::conduction_band_nonparabolicities, {2, 2, 12}),
    reals("conduction-band-energies", &B::conduction_band_energies, {3, 3, 13}),
    integers("conduction-band-degeneracies", &B::conduction_band_degeneracies, {4, 4, 14}),
    integer("valence-bands", &B::valence_bands),
    reals("valence-band-masses", &B::valence_band_masses, {5, 5, 15}),
    reals("valence-band-nonparabolicities", &B::valence_band_nonparabolicities, {6, 6, 16}),
    reals("valence-band-energies", &B::valence_band_energies, {7, 7, 17}),
    integers("valence-band-degeneracies", &B::valence_band_degeneracies, {8, 8, 18}),
    reals("varshni-parameters", &B::varshni_parameters, exactly_6, {30, 76, 77}, {29, 75, 75}),
    reals("static-dielectric-constants", &B::static_dielectric_constants, {36, 84, 89}),
    real("optical-dielectric-constant", &B::optical_dielectric_constant),
    real("LO-phonon-energy", &B::lo_phonon_energy_value),
    reals("lattice-constants", &B::lattice_constants, {31, 78, 80}),
    reals("lattice-constants-temp-coeff", &B::lattice_constants_temp_coeff, {32, 79, 81}),
    reals("absolute-deformation-potentials-cbs", &B::absolute_deformation_potentials_cbs, {37, 85, 90}),
    reals("uniax-vb-deformation-potentials", &B::uniax_vb_deformation_potentials, uniax_vb, {28, 74, 74},
          {28, 74, 74}),
    reals("uniax-cb-deformation-potentials", &B::uniax_cb_deformation_potentials, {38, 86, 91}),
    reals("piezo-electric-constants", &B::piezo_electric_constants, {39, 87, 92}),
    reals("elastic-constants", &B::elastic_constants_values, {40, 88, 93}),
    reals("Luttinger-parameters", &B::luttinger_parameters, exactly_5, {35, 82, 82}, {35, 82, 82}),
    reals("6x6kp-parameters", &B::kp6x6_parameters, kp6x6, {26, 72, 72}, {26, 72, 72}),
    reals("8x8kp-parameters", &B::kp8x8_parameters, kp8x8, {27, 73, 73}, {27, 73, 73}),
    real("band-shift", &B::band_shift_value),
    real("absolute-deformation-potential-vb", &B::absolute_deformation_potential_vb),
};

const std::array<row<T>, 21> zb_ternary_rows = {
    bowing("bow-conduction-band-masses", &T::bow_cb_masses),
    bowing("bow-conduction-band-nonparabolicities", &T::bow_cb_nonpar),
    bowing("bow-conduction-band-energies", &T::bow_cb_energies),
    bowing("bow-valence-band-masses", &T::bow_vb_masses),
    bowing("bow-valence-band-nonparabolicities", &T::bow_vb_nonpar),
    bowing("bow-valence-band-energies", &T::bow_vb_energies),
    bowing("bow-static-dielectric-constants", &T::bow_st_dielc),
    bowing_one("bow-optical-dielectric-constant", &T::bow_op_dielc),
    bowing_one("bow-LO-phonon-energy", &T::bow_lo_phonon_energy),
    bowing("bow-lattice-constants", &T::bow_lattice_co),
    bowing_one("band-shift", &T::band_shift_value),
    bowing_one("bow-band-shift", &T::bow_band_shift),
    bowing_one("bow-abs-deformation-pot-vb", &T::bow_abs_defpot_vb),
    bowing("bow-abs-deformation-pots-cbs", &T::bow_abs_defpot_cbs),
    bowing("bow-uniax-vb-deformation-pots", &T::bow_uniax_vb_defpots, uniax_vb, 74),
    bowing("bow-uniax-cb-deformation-pots", &T::bow_uniax_cb_defpots),
    bowing("bow-piezo-electric-constants", &T::bow_piezo_constants),
    bowing("bow-elastic-constants", &T::bow_elastic_constants),
    bowing("bow-Luttinger-parameters", &T::bow_luttinger_params, exactly_5, 82),
    bowing("bow-6x6kp-parameters", &T::bow_kp_6x6_params, kp6x6, 72),
    bowing("bow-8x8kp-parameters", &T::bow_kp_8x8_params, kp8x8, 73),
};

// Numbers of the minima: counts per band; degeneracy with the lists created,
// rebuilt, kept; k-vectors and their absence after a rebuild; principal axes
// and their absence after a rebuild; vectors or axes without the counts.
const std::array<entry_numbers, 3> zb_entry_numbers = {{
    {.conduction = {10, 11, 12, 13, 14, 15, 16, 17, 33}, .valence = {18, 19, 20, 21, 22, 23, 24, 25, 34}},
    {.conduction = {22, 23, 24, 25, 26, 27, 28, 29, 0}, .valence = {30, 31, 32, 33, 34, 35, 36, 37, 0}},
    {.conduction = {38, 39, 40, 41, 42, 43, 44, 45, 0},
     .valence = {46, 47, 48, 49, 50, 51, 52, 53, 0},
     .bands_differ = 70,
     .counts_differ = 71},
}};

} // namespace sq3::material_models::overrides
