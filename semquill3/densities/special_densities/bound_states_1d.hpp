// Bound-state sets of one-dimensional quantum clusters. A set names a
// cluster, one of its single-band equations, a carrier, an interval
// [x_left, x_right] (nm) and a probability threshold; after every eigenstate
// calculation it holds the states of that equation whose probability inside
// the interval exceeds the threshold. Sets are numbered from 1; a variant is
// one degeneracy entry of the equation.
//
// read_bound_states rebuilds the store from "$quantum-bound-states" at every
// outer sweep step; get_em_all fills the sets after each quantum solve.
#pragma once

#include "numerical_library/farray.hpp"

#include <string>
#include <vector>

namespace sq3::bound_states_1d {

// Most states one update keeps per variant.
inline constexpr int max_kept_states = 1000;

struct set_of_states {
    int quantum_region = 0;
    int num_sg = 0;
    std::string chargec;                // "el", "hl", or blank after a wrong value
    double x_left = 0.0, x_right = 0.0; // nm
    double threshold = 0.0;
    int i_left = 0, i_right = 0; // cluster-local points of the interval ends; 0 until located
    int line = 0;                // input line of the entry, for messages
    int num_variants = 0;
    array1<int> num_bound_states; // (num_variants)
    array2<int> num_ev;           // (num_variants, n_max): kept state numbers, 0 beyond a variant's count
    array2<double> e_val;         // (num_variants, n_max): their eigenvalues, eV
    array3<double> psi;           // (num_variants, n_max, cluster points): |psi|^2
};

// The electron and hole set of a (cluster, equation) pair, 0 for none.
struct set_to_qr_typ {
    int el_set = 0;
    int hl_set = 0;
};

extern int num_of_sets;
extern std::vector<set_of_states> bound_states; // element s - 1: set s
extern int max_num_qr, max_num_sg;
extern array2<set_to_qr_typ> set_to_qreg; // (max_num_qr, max_num_sg)

void reset();

} // namespace sq3::bound_states_1d

namespace sq3::mod_read_bound_states {

// Reads "$quantum-bound-states" into bound_states_1d.
void read_bound_states();

} // namespace sq3::mod_read_bound_states
