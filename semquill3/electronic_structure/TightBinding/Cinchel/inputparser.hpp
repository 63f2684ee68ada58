// The readers of the cinchel input file, state file and k-vector file, and
// the model they fill. Arrays are sized from the problem once the counts are
// known; the fixed capacities below stay the checked limits. Atom, state,
// coupling, pair and star numbers count from 1; pairs are numbered
// p(i, j) = j + i (i - 1) / 2 for i >= j. Energies in eV, lengths in Angstrom.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::cinchel {

inline constexpr int maxbasis_D = 108;
inline constexpr int maxstates_D = 10;
inline constexpr int maxcouplings_D = 21;
inline constexpr int maxstar_D = 3;
inline constexpr int maxpairs_D = 5886;
inline constexpr int max_kvectors = 2500;

using vec3 = std::array<double, 3>;

inline int pair_index(int i, int j) {
    return j + i * (i - 1) / 2;
}

// The crystal: primitive vectors, reciprocal vectors (with 2 pi), basis
// positions (Cartesian or coefficients of the primitive vectors), the
// distance model and the zero threshold.
struct lattice_record {
    vec3 prim1{1, 0, 0}, prim2{0, 1, 0}, prim3{0, 0, 1};
    double volume = 0.0;
    vec3 b1{}, b2{}, b3{};
    std::vector<vec3> basis; // atom 1..nbasis
    bool fuzzyequal = false;
    bool prim_lattice_cosy = false;
    double eps = 0.0;
};

// Everything the reader hands to the lattice routines and the Hamiltonian.
struct cinchel_model {
    lattice_record lattice;
    int nbasis = 0;
    std::vector<std::string> basis_names; // five characters each
    double accuracy = 1.0e-10;            // percent
    bool relativistic = false;
    int nstates = 0;
    std::vector<std::string> state_names;
    std::vector<int> state_index; // internal state index of each state position
    int no_d = 1;                 // 1: no state index above 5
    int ncoup = 0;
    std::vector<std::string> coup_names;
    std::vector<int> coup_index;  // slot of each coupling position
    farray<double, 2> onsite;     // (atom, state position)
    std::vector<double> lambda_p; // by atom
    std::vector<double> lambda_d;
    std::vector<int> swap;          // partner of each coupling position
    farray<double, 3> tb_coup;      // (pair, star, coupling position)
    std::vector<int> stars;         // stars of each pair
    farray<double, 2> distance_0;   // (pair, star)
    farray<double, 3> distance_pow; // (pair, star, coupling position)
    int first_derivative = 0;
    int second_derivative = 0;
    std::vector<vec3> k_vectors;   // coefficients of b1, b2, b3
    std::vector<double> k_path;    // leading value of each record (path coordinate); empty without a file
    bool k_reference_read = false; // the first record holds three reals after the count
    vec3 k_reference{};            // those three reals: a reference point, Cartesian, 1/Angstrom
};

void get_subject(const std::string& parsefile, int debug);
void get_lattice(const std::string& parsefile, int debug, cinchel_model& m);
void get_states_and_couplings(const std::string& statefile, const std::string& parsefile, int debug,
                              cinchel_model& m);
void get_tb_onsite_elements(const std::string& parsefile, int debug, cinchel_model& m);
void get_spin_orbit(const std::string& parsefile, int debug, cinchel_model& m);
void swap_basis_pair_couplings(cinchel_model& m);
void get_tb_coupling(const std::string& parsefile, int debug, cinchel_model& m);
void get_distance_dependence(const std::string& parsefile, int debug, cinchel_model& m);
void get_derivative(const std::string& word, cinchel_model& m);
void get_kvectors(const std::string& kfile, int debug, cinchel_model& m);

} // namespace sq3::cinchel
