/*
 * Holds the tables that drive the wurtzite override readers: a row ties an entry of the input to
 * the record member it fills and, where the row gives them, to a count rule and report numbers. A
 * triple of numbers runs in the order binary reader, binary(x), binary(1-x), so one binary table
 * serves the three uses. The crystal specialization in the header hands the tables out as spans,
 * beside the texts in which the numbers are reported. Rows, ternary_lists and texts are tied
 * together by these numbers alone, so a number changed in one place must be changed in the others
 * too.
 */
#include "input_parser/material_models/wz_override_rows.hpp"

#include "input_parser/material_models/override_messages.hpp"

#include <climits>

namespace sq3::material_models::overrides {

namespace {

using B = type_binary_wz_dflt;
using T = type_ternary_wz_dflt;
using enum count_rule;
using L = messages::counted_list;

using rb = rows_of<B>;
using rt = rows_of<T>;

// The ternary reader reports the counts of the static dielectric constants
// and of the spontaneous polarization of the end binaries under numbers of
// their own; those of the other lists without a report of their own go
// under 8 and 18.
constexpr numbered_list ternary_lists[] = {
    {701, L::static_dielectric_diagonal, binary_x},
    {703, L::pyro_polarization_values, binary_x},
    {711, L::static_dielectric_diagonal, binary_1mx},
    {713, L::pyro_polarization_values, binary_1mx},
};

} // namespace

// The six lists without a report of their own report the count through 8
// (binary reader and binary(x)) and 18 (binary(1-x)), the static dielectric
// constants and the spontaneous polarization of an end binary through 701,
// 711 and 703, 713.
const std::array<row<B>, 25> wz_binary_rows = {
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
    rb::reals("static-dielectric-constants", &B::static_dielectric_constants, {8, 701, 711}),
    rb::real("optical-dielectric-constant", &B::optical_dielectric_constant),
    rb::real("LO-phonon-energy", &B::lo_phonon_energy_value),
    rb::reals("lattice-constants", &B::lattice_constants, {31, 78, 80}),
    rb::reals("lattice-constants-temp-coeff", &B::lattice_constants_temp_coeff, {32, 79, 81}),
    rb::reals("absolute-deformation-potentials-cbs", &B::absolute_deformation_potentials_cbs, {8, 8, 18}),
    rb::reals("uniax-vb-deformation-potentials", &B::uniax_vb_deformation_potentials, uniax_vb, {28, 74, 74},
              {28, 74, 74}),
    rb::reals("uniax-cb-deformation-potentials", &B::uniax_cb_deformation_potentials, {8, 8, 18}),
    rb::reals("piezo-electric-constants", &B::piezo_electric_constants, {8, 8, 18}),
    rb::reals("elastic-constants", &B::elastic_constants_values, {8, 8, 18}),
    rb::reals("6x6kp-parameters", &B::kp6x6_parameters, kp6x6, {26, 72, 72}, {26, 72, 72}),
    rb::reals("8x8kp-parameters", &B::kp8x8_parameters, kp8x8, {27, 73, 73}, {27, 73, 73}),
    rb::real("band-shift", &B::band_shift_value),
    rb::real("absolute-deformation-potential-vb", &B::absolute_deformation_potential_vb),
};

// Kept apart from wz_binary_rows because the minima are read between the two tables; as a row of
// that table the polarization would be read before them. The triple follows the same order as
// there. For binary(1-x) the third number applies, 713, which ternary_lists ties to
// pyro_polarization_values of binary_1mx, so the report can name both the list and the end binary.
// The binary reader's 8 is less specific: valence-band-degeneracies and the other lists without a
// report of their own use it as well. The array's size is part of its declaration in the header,
// so another row needs both changed.
const std::array<row<B>, 1> wz_trailing_rows = {
    rb::reals("pyro-polarization", &B::pyro_polarization, {8, 703, 713}),
};

// The order of the rows is the reading order, so a new row goes where its entry is to be read, and
// the size has to be raised here and in the header. Three rows carry a count rule and a number: 74
// for the uniaxial valence band potentials, 72 for 6x6kp and 73 for 8x8kp. These are the numbers
// that wz_binary_rows gives the same lists of both end binaries, so the number alone does not tell
// a bowing list from one of an end binary. The bowing of the polarization is an ordinary last row
// here, while the binary value has a trailing table.
const std::array<row<T>, 21> wz_ternary_rows = {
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
    rt::bowing("bow-6x6kp-parameters", &T::bow_kp_6x6_params, kp6x6, 72),
    rt::bowing("bow-8x8kp-parameters", &T::bow_kp_8x8_params, kp8x8, 73),
    rt::bowing("bow-pyro-polarization", &T::bow_pyro_polarization),
};

// Numbers below 1 select no report and print nothing; above 34 the
// undefined-call line.
const report_texts crystal<type_binary_wz_dflt>::binary_texts = {
    .frame = "!------ ERROR in Subroutine read_wz_binary_models(...) -------------!",
    .model = "binary-wz-default",
    .binary_model = "binary-wz-default",
    .parameters = {{
        {"Unexpected number of parameters for 6x6kp model in", 54, "binary wurtzite structure.", 30},
        {"Unexpected number of parameters for 8x8kp model in", 54, "binary wurtzite structure.", 30},
        {"Unexpected amount of numbers for parameters of uniaxial", 56,
         "valence band deformation potentials in wurtzite structure.", 59},
        {"Unexpected number of parameters for Varshni parameters in", 58, "binary wurtzite structure.", 30},
        {},
    }},
    .lists = {},
    .luttinger = 0,
    .silent_up_to = 0,
};

// Every number without a report prints the undefined-call line.
const report_texts crystal<type_binary_wz_dflt>::ternary_texts = {
    .frame = "!------ ERROR in Subroutine read_wz_ternary_models(...) ------------------!",
    .model = "ternary-wz-default",
    .binary_model = "binary-wz-default",
    .parameters = {{
        {"Unexpected number of parameters for 6x6kp model in", 54, "ternary wurtzite structure.", 31},
        {"Unexpected number of parameters for 8x8kp model in", 54, "ternary wurtzite structure.", 31},
        {"Unexpected amount of numbers for parameters of uniaxial", 56,
         "valence band deformation potentials in wurtzite structure.", 59},
        {"Unexpected number of parameters for Varshni parameters in", 58, "ternary wurtzite structure.", 31},
        {},
    }},
    .lists = ternary_lists,
    .luttinger = 0,
    .silent_up_to = INT_MIN,
    .database_groups = {{{binary_x, false}, {binary_1mx, false}, {binary_x, true}, {binary_1mx, true}}},
};

} // namespace sq3::material_models::overrides
