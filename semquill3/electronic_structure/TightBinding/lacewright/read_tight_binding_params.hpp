// The settings of the atomistic tight-binding engine (section
// "$tight-binding", read on every run) and the tight-binding parameters of
// the materials of a quantum cluster, read from the "$tight-binding-parameters"
// entries of the material database. Lengths of the settings are stored in
// Angstrom; database values are stored as given. Lists are 1-based through
// at1.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

namespace sq3::control_tight_binding {

inline constexpr std::size_t text_width = 89;

extern bool tight_binding_onl;
extern bool atomic_positions_outl;
extern int screen_output;
extern std::string input_directoryc;
extern std::string input_parsec;
extern std::string cinchel_state_filenamec;
extern std::array<double, 3> supercell_start; // Angstrom
extern std::array<double, 3> supercell_end;   // Angstrom
extern double saturated_bond_length_factor;
extern double saturated_onsite_energy_h;
extern int nearest_neighbors_order;
extern bool floating_distancel;
extern double nearest_distance_accuracy; // percent
extern bool relativisticl;
extern bool random_alloyl;
extern int number_of_alloy_loops;
extern std::string periodic_boundariesc; // three characters
extern std::string k_vector_filenamec;
extern int basis_output_flag;
extern std::string xmol_basis_filenamec;
extern bool tb_strainl;
extern std::string tb_strain_directoryc;
extern std::string basis_coord_filenamec;
extern std::string basis_strain_filenamec;
extern bool tb_potentiall;
extern std::string tb_potential_filenamec;
extern std::string sparse_matrix_formatc;
extern std::string sparse_matrix_index_filec;
extern std::string sparse_matrix_values_filec;
extern bool diagonalizationl;
extern std::string diagonalization_methodc; // "davidson" or "lanczos"
extern int max_no_of_iterations;
extern double diagonalization_tolerance;
extern int number_of_eigenvalues;
extern std::string eigenvalues_filenamec;
extern int result_format;
extern bool conductionl;
extern bool valencel;
extern std::array<double, 2> conduction_guess;
extern std::array<double, 2> valence_guess;
extern std::complex<double> guess_energy_value;
extern bool eigenstatesl;
extern std::string eigenstates_filenamec;

void reset();

} // namespace sq3::control_tight_binding

namespace sq3::mod_control_tight_binding {

// Reads the entries of "$tight-binding" in order; an entry without
// "tight-binding-on" is passed over whole. Stops the run, located, on a
// missing required specifier or a value that fails its check.
void get_control_tight_binding();

} // namespace sq3::mod_control_tight_binding

namespace sq3::tbstruc {

inline constexpr int number_of_couplings = 21;

// Names of the two-centre couplings in table order: the two orbitals, then
// the bond symmetry (s sigma, p pi, d delta).
extern const std::array<std::string, number_of_couplings> coupling_names;

struct iondata {
    std::string ion_name;
    double so_p = 0.0;
    double so_d = 0.0;
    int n_orb = 0;
    std::array<double, 4> onsite_energy{}; // s, p, s*, d
    std::array<std::string, 4> orbital;    // "s", "p", "s*", "d" where given
    double offset = 0.0;
};

struct pairdata {
    std::string ion_1;
    std::string ion_2;
    int n_param = 0;
    int nearest_neighbors = 0;
    std::array<std::array<double, 2>, number_of_couplings> coupling_value{};
    std::array<std::string, number_of_couplings> coupling_name;
    double ref_dist = 0.0;
};

struct tb_parent_data {
    std::string parent_name;
    std::string model; // "simple" (one ion) or "binary" (two ions)
    int n_ions = 0;
    std::vector<iondata> ion_list;
    int n_pairs = 0;
    std::vector<pairdata> pair_list;
};

struct tb_mat_data {
    std::string mat_name;
    std::string mat_type; // "binary", "ternary" or "simple"
    std::vector<tb_parent_data> parent_list;
};

// The tight-binding data of one quantum cluster.
struct tb_record {
    int num_qc = 0;
    std::vector<tb_mat_data> mat_list;
};
using tb_quantum_cluster = tb_record;

extern std::vector<tb_record> tb;

} // namespace sq3::tbstruc

namespace sq3::mod_read_tight_binding_params {

// Fills element qc of tbstruc::tb (allocated by the caller) from the database
// entries of the parents, lists what it read and returns the element.
// names: the cluster's materials; parents: position x 2, "---" in the second
// column of a single parent. With the engine off nothing is read and the
// element is returned untouched.
tbstruc::tb_record& read_tight_binding_params(int qc, const std::vector<std::string>& names,
                                              const std::vector<std::array<std::string, 2>>& parents);

} // namespace sq3::mod_read_tight_binding_params
