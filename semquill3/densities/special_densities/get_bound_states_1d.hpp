// Fills the bound-state sets of one-dimensional quantum clusters after every
// eigenstate calculation of the Schroedinger-Poisson iteration.
#pragma once

#include "numerical_library/farray.hpp"

#include <string_view>

namespace sq3::get_bound_states_1d {

// The line of a real value (specifier) of bound-state set `set` in
// "$quantum-bound-states"; entry_line where the walk does not find it.
int value_line(int set, std::string_view specifier, int entry_line);

// Locates the interval ends of new sets and refills every set; returns at
// once without sets.
void get_em_all();

// The states of equation num_sg of cluster num_qc whose probability between
// the local points i_left .. i_right exceeds threshold, per variant 1 .. V:
// counts(v), energies(v, n), state numbers(v, n), |psi|^2 (v, n, point).
// The out arrays come zeroed with a column for every state of the equation
// up to bound_states_1d::max_kept_states; more kept states stop the run. set
// (for messages) is the number of the set examined.
void get_bound_state(int num_qc, int num_sg, int num_variants, double threshold, std::string_view chargec,
                     int i_left, int i_right, array1<int>& counts, array2<double>& energies,
                     array2<int>& numbers, array3<double>& psi2, int set = 0);

} // namespace sq3::get_bound_states_1d
