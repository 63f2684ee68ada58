/*
 * Holds the tables that drive the zincblende override readers, tying entries of the input to
 * record members, count rules and report numbers. The binary rows serve the binary reader and both
 * end binaries of a ternary, and their triples give the number for each of these uses in that
 * order. A number from a row finds its wording in the numbered lists and report texts of the same
 * reader, which the crystal specialization in the header offers together with the rows. The
 * numbers must therefore agree between rows, lists and texts. Unlike wurtzite, no rows follow the
 * minima, and Luttinger parameters are among the lists.
 */
#include "input_parser/material_models/zb_override_rows.hpp"

#include "input_parser/material_models/override_messages.hpp"

namespace sq3::material_models::overrides {

namespace {

using B = type_binary_zb_dflt;
using T = type_ternary_zb_dflt;
using enum count_rule;

using rb = rows_of<B>;
using rt = rows_of<T>;

using L = messages::counted_list;

// The five lists whose counts have report numbers of their own.
constexpr numbered_list binary_lists[] = {
    {36, L::static_dielectric_constants, own_record},
    {37, L::abs_deformation_potentials_cbs, own_record},
    {38, L::uniax_cb_deformation_potentials, own_record},
    {39, L::piezo_electric_constants, own_record},
    {40, L::elastic_constants, own_record},
};
// Two blocks of five in the same order of lists, first for binary(x), then for binary(1-x), so the
// second number of a list is the first plus 5. They have to match the second and third numbers of
// the triples in zb_binary_rows. Elastic constants, for instance, have {40, 88, 93} there: 40
// stands in binary_lists as own_record, 88 here under binary_x and 93 under binary_1mx. A pair
// that disagrees would name the wrong list or the wrong end binary in the report.
constexpr numbered_list ternary_lists[] = {
    {84, L::static_dielectric_constants, binary_x},
    {85, L::abs_deformation_potentials_cbs, binary_x},
    {86, L::uniax_cb_deformation_potentials, binary_x},
    {87, L::piezo_electric_constants, binary_x},
    {88, L::elastic_constants, binary_x},
    {89, L::static_dielectric_constants, binary_1mx},
    {90, L::abs_deformation_potentials_cbs, binary_1mx},
    {91, L::uniax_cb_deformation_potentials, binary_1mx},
    {92, L::piezo_electric_constants, binary_1mx},
    {93, L::elastic_constants, binary_1mx},
};

} // namespace

// The five lists without a message of their own report the count through
// 36 to 40 (binary reader), 84 to 88 (binary(x)) and 89 to 93 (binary(1-x)).
const std::array<row<B>, 26> zb_binary_rows = {
    rb::integer("conduction-bands", &B::conduction_bands),
    rb::reals("conduction-band-masses", &B::conduction_band_masses, {1, 1, 11}),
    rb::reals("conduction-band-nonparabolicities", &B::conduction_band_nonparabolicities, {2, 2, 12}),
    rb::reals("conduction-band-energies", &B::conduction_band_energies, {3, 3, 13}),
    rb::integers("conduction-band-degeneracies", &B::conduction_band_degeneracies, {4, 4, 14}),
    rb::integer("valence-bands", &B::valence_bands),
    rb::reals("valence-band-masses", &B::valence_band_masses, {5, 5, 15}),
    rb::reals("valence-band-nonparabolicities", &B::valence_band_nonparabolicities, {6, 6, 16}),
    rb::reals("valence-band-energies", &B::valence_band_energies, {7, 7, 17}),
    rb::integers("valence-band-degeneracies", &B::valence_band_degeneracies, {8, 8, 18}),
    rb::reals("varshni-parameters", &B::varshni_parameters, exactly_6, {30, 76, 77}, {29, 75, 75}),
    rb::reals("static-dielectric-constants", &B::static_dielectric_constants, {36, 84, 89}),
    rb::real("optical-dielectric-constant", &B::optical_dielectric_constant),
    rb::real("LO-phonon-energy", &B::lo_phonon_energy_value),
    rb::reals("lattice-constants", &B::lattice_constants, {31, 78, 80}),
    rb::reals("lattice-constants-temp-coeff", &B::lattice_constants_temp_coeff, {32, 79, 81}),
    rb::reals("absolute-deformation-potentials-cbs", &B::absolute_deformation_potentials_cbs, {37, 85, 90}),
    rb::reals("uniax-vb-deformation-potentials", &B::uniax_vb_deformation_potentials, uniax_vb, {28, 74, 74},
              {28, 74, 74}),
    rb::reals("uniax-cb-deformation-potentials", &B::uniax_cb_deformation_potentials, {38, 86, 91}),
    rb::reals("piezo-electric-constants", &B::piezo_electric_constants, {39, 87, 92}),
    rb::reals("elastic-constants", &B::elastic_constants_values, {40, 88, 93}),
    rb::reals("Luttinger-parameters", &B::luttinger_parameters, exactly_5, {35, 82, 82}, {35, 82, 82}),
    rb::reals("6x6kp-parameters", &B::kp6x6_parameters, kp6x6, {26, 72, 72}, {26, 72, 72}),
    rb::reals("8x8kp-parameters", &B::kp8x8_parameters, kp8x8, {27, 73, 73}, {27, 73, 73}),
    rb::real("band-shift", &B::band_shift_value),
    rb::real("absolute-deformation-potential-vb", &B::absolute_deformation_potential_vb),
};

// Rows stand in reading order, and the size is repeated in the header's declaration. Four rows
// carry a count rule and a number: 74 for the uniaxial valence band potentials, 82 for Luttinger,
// 72 for 6x6kp and 73 for 8x8kp. The end binaries use the same numbers for their own lists, as in
// {35, 82, 82} for Luttinger, so a number shared this way does not say which of the three lists
// had the wrong count. The table is as long as the wurtzite one, but it has the Luttinger row
// where that one has the polarization, so the two cannot be exchanged.
const std::array<row<T>, 21> zb_ternary_rows = {
    rt::bowing("bow-conduction-band-masses", &T::bow_cb_masses),
    rt::bowing("bow-conduction-band-nonparabolicities", &T::bow_cb_nonpar),
    rt::bowing("bow-conduction-band-energies", &T::bow_cb_energies),
    rt::bowing("bow-valence-band-masses", &T::bow_vb_masses),
    rt::bowing("bow-valence-band-nonparabolicities", &T::bow_vb_nonpar),
    rt::bowing("bow-valence-band-energies", &T::bow_vb_energies),
    rt::bowing("bow-static-dielectric-constants", &T::bow_st_dielc),
    rt::real("bow-optical-dielectric-constant", &T::bow_op_dielc),
    rt::real("bow-LO-phonon-energy", &T::bow_lo_phonon_energy),
    rt::bowing("bow-lattice-constants", &T::bow_lattice_co),
    rt::real("band-shift", &T::band_shift_value),
    rt::real("bow-band-shift", &T::bow_band_shift),
    rt::real("bow-abs-deformation-pot-vb", &T::bow_abs_defpot_vb),
    rt::bowing("bow-abs-deformation-pots-cbs", &T::bow_abs_defpot_cbs),
    rt::bowing("bow-uniax-vb-deformation-pots", &T::bow_uniax_vb_defpots, uniax_vb, 74),
    rt::bowing("bow-uniax-cb-deformation-pots", &T::bow_uniax_cb_defpots),
    rt::bowing("bow-piezo-electric-constants", &T::bow_piezo_constants),
    rt::bowing("bow-elastic-constants", &T::bow_elastic_constants),
    rt::bowing("bow-Luttinger-parameters", &T::bow_luttinger_params, exactly_5, 82),
    rt::bowing("bow-6x6kp-parameters", &T::bow_kp_6x6_params, kp6x6, 72),
    rt::bowing("bow-8x8kp-parameters", &T::bow_kp_8x8_params, kp8x8, 73),
};

// The five entries of .parameters are told apart by position alone: 6x6kp, 8x8kp, uniaxial valence
// band, Varshni, Luttinger. Wurtzite keeps the same order and leaves the fifth empty, so an entry
// moved here would put the wrong text under a number. The value of .luttinger has to equal the
// number in the Luttinger row, 35 for the binary reader and 82 in the ternary texts below. The
// order of .database_groups in those ternary texts also belongs to this crystal: both groups of
// binary_x come before those of binary_1mx, whereas wurtzite alternates the two ends.
const report_texts crystal<type_binary_zb_dflt>::binary_texts = {
    .frame = "!------ ERROR in subroutine read_zb_binary_models(...) -------------!",
    .model = "binary-zb-default",
    .binary_model = "binary-zb-default",
    .parameters = {{
        {"Unexpected number of parameters for 6x6kp model in", 54, "binary zincblende structure.", 32},
        {"Unexpected number of parameters for 8x8kp model in", 54, "binary zincblende structure.", 32},
        {"Unexpected amount of numbers for parameters of uniaxial ", 0,
         "valence band deformation potentials in zincblende structure. ", 0},
        {"Unexpected number of parameters for Varshni parameters in", 0, "binary zincblende structure.", 32},
        {"Unexpected number of parameters for Luttinger parameters in", 0, "binary zincblende structure.",
         32},
    }},
    .lists = binary_lists,
    .luttinger = 35,
};

// 10, 19, 20 and the numbers below 1 select no report and print nothing.
const report_texts crystal<type_binary_zb_dflt>::ternary_texts = {
    .frame = "!------ ERROR in Subroutine read_zb_ternary_models(...) ------------------!",
    .model = "ternary-zb-default",
    .binary_model = "binary-zb-default",
    .parameters = {{
        {"Unexpected number of parameters for 6x6kp model in", 54, "ternary zincblende structure.", 33},
        {"Unexpected number of parameters for 8x8kp model in", 54, "ternary zincblende structure.", 33},
        {"Unexpected amount of numbers for parameters of uniaxial", 56,
         "valence band deformation potentials in zincblende structure.", 61},
        {"Unexpected number of parameters for Varshni parameters in", 58, "ternary zincblende structure.",
         33},
        {"Unexpected number of parameters for Luttinger parameters in", 0, "ternary zincblende structure.",
         0},
    }},
    .lists = ternary_lists,
    .luttinger = 82,
    .silent_up_to = 82,
    .database_groups = {{{binary_x, false}, {binary_x, true}, {binary_1mx, false}, {binary_1mx, true}}},
};

} // namespace sq3::material_models::overrides
