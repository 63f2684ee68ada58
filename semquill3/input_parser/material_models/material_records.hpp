// The parameter records of the materials, one vector per model kind, filled
// from the database defaults by alloc_mat_models and its four readers and read
// by the parameter accessors afterwards. Every list is a copy of the values
// the database gave, in database order and unit; list element i (1-based in
// the database's terms) is vector element i - 1.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3 {

// One equivalent minimum of a band: its position in k-space and the three
// principal axes of its mass tensor, principal_axes[i][j] being component j
// of axis i.
struct kinfo {
    std::array<double, 3> k_vector{};
    std::array<std::array<double, 3>, 3> principal_axes{};
};

// The equivalent minima of one band.
struct band_minima {
    std::vector<kinfo> valleys;
};

// What a zincblende and a wurtzite binary record share.
struct binary_record {
    std::string binary_type;   // database name of the binary ("binary-type")
    std::string material_name; // the input's (or "$default-materials") name
    int conduction_bands = 0;
    std::vector<double> conduction_band_masses; // band after band
    std::vector<double> conduction_band_nonparabolicities;
    std::vector<double> conduction_band_energies; // eV
    std::vector<int> conduction_band_degeneracies;
    int valence_bands = 0;
    std::vector<double> valence_band_masses;
    std::vector<double> valence_band_nonparabolicities;
    std::vector<double> valence_band_energies; // eV
    std::vector<int> valence_band_degeneracies;
    std::vector<double> varshni_parameters; // alpha (eV/K) of bands 1-3, then beta (K) of bands 1-3
    double band_shift_value = 0;            // eV
    double absolute_deformation_potential_vb = 0;
    std::vector<double> absolute_deformation_potentials_cbs;
    std::vector<double> uniax_vb_deformation_potentials;
    std::vector<double> uniax_cb_deformation_potentials;
    std::vector<double> piezo_electric_constants;
    std::vector<double> elastic_constants_values; // GPa
    std::vector<double> kp6x6_parameters;
    std::vector<double> kp8x8_parameters;
    double lo_phonon_energy_value = 0;
    std::vector<double> static_dielectric_constants;
    double optical_dielectric_constant = 0;
    std::vector<double> lattice_constants;
    std::vector<double> lattice_constants_temp_coeff;
    std::vector<int> number_of_minima_of_cband;
    std::vector<band_minima> conduction_band_minima;
    std::vector<int> number_of_minima_of_vband;
    std::vector<band_minima> valence_band_minima;
    // The record holds a whole parameter set: from the database entry of its
    // type, or from an input entry that describes a type the database lacks.
    // Until then it holds its names only, and none of its lists exists.
    bool filled = false;
};

struct type_binary_zb_dflt : binary_record {
    std::vector<double> luttinger_parameters; // exactly 5
};

struct type_binary_wz_dflt : binary_record {
    std::vector<double> pyro_polarization; // spontaneous polarization, C/m^2
};

// A ternary alloy: its two end binaries, owned by the record, and the bowing
// values. A quantity Q at alloy content x is x Q(binary_x) + (1-x) Q(binary_1mx)
// - x (1-x) bow(Q); each bowing list has the length of the list it bows.
template <class Binary> struct ternary_record {
    using end_binary = Binary;
    std::string ternary_type;
    std::string material_name;
    Binary binary_x;   // weighted by x
    Binary binary_1mx; // weighted by 1 - x
    std::vector<double> bow_cb_masses;
    std::vector<double> bow_cb_nonpar;
    std::vector<double> bow_cb_energies;
    std::vector<double> bow_vb_masses;
    std::vector<double> bow_vb_nonpar;
    std::vector<double> bow_vb_energies;
    double band_shift_value = 0; // the alloy's own shift, added to the interpolated one
    double bow_band_shift = 0;
    double bow_abs_defpot_vb = 0;
    std::vector<double> bow_abs_defpot_cbs;
    std::vector<double> bow_uniax_vb_defpots;
    std::vector<double> bow_uniax_cb_defpots;
    std::vector<double> bow_piezo_constants;
    std::vector<double> bow_elastic_constants;
    std::vector<double> bow_kp_6x6_params;
    std::vector<double> bow_kp_8x8_params;
    double bow_lo_phonon_energy = 0;
    std::vector<double> bow_st_dielc;
    double bow_op_dielc = 0;
    std::vector<double> bow_lattice_co;
    // The bowing values exist (from the database or a whole input entry).
    bool filled = false;
};

struct type_ternary_zb_dflt : ternary_record<type_binary_zb_dflt> {
    std::vector<double> bow_luttinger_params; // exactly 5
};

struct type_ternary_wz_dflt : ternary_record<type_binary_wz_dflt> {
    std::vector<double> bow_pyro_polarization;
};

} // namespace sq3

namespace sq3::material_models {

// Element r - 1: record r of its kind (material model numbers 1 to 4).
extern std::vector<type_binary_zb_dflt> binary_zb_dflt;
extern std::vector<type_ternary_zb_dflt> ternary_zb_dflt;
extern std::vector<type_binary_wz_dflt> binary_wz_dflt;
extern std::vector<type_ternary_wz_dflt> ternary_wz_dflt;
// Element n - 1: the record of material n among the records of its kind.
extern std::vector<int> material_to_nth_model;

// Empties the records and the numbering.
void reset();

} // namespace sq3::material_models
