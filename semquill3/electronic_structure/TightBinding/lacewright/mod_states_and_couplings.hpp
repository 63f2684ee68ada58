// Fixed numbering of the engine's orbital states and two-centre couplings:
// orbital names expand into state names, names are numbered against the
// reference lists of the states file, and the couplings of a pair are
// renumbered for the pair with its two atoms exchanged.
#pragma once

#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::lacewright {

// For each name of `names`, in order, the position (from 1) of the first
// equal entry of `reference`. Names are compared blank-padded and
// case-sensitively; blank reference entries take part like any other. A
// name without an equal entry prints both lists and stops the run.
std::vector<int> check_names(std::span<const std::string> names, std::span<const std::string> reference);

// The number of states an orbital name stands for: "s" and "s*" 1, "p" 3,
// "d" 5, "d12" 2, "d15" 3; 0 for any other name.
int orbital_state_count(std::string_view orbital);
// Writes the state names of the orbitals, in order, into `states` from its
// first entry on (an unknown orbital writes nothing); never past its end.
// Returns how many names the orbitals stand for.
int states_sym(std::span<fixed_text<6>> states, std::span<const std::string> orbitals);

// The list after "<label> =" of an open states file: the count N and then N
// pairs (position, name), names cut to 7 characters. A position outside
// 1..N, or one that no pair gives, stops the run naming the file and label.
std::vector<std::string> read_reference_list(int unit, std::string_view file, std::string_view label);
// The positions of the coupling names in the coupling list of the states
// file (trimmed path + state file).
std::vector<int> order_couplings(std::span<const fixed_text<5>> couplings);
// The positions the couplings of `record` take with the pair's atoms exchanged.
std::vector<int> swap_atoms(const pair_coupling& record);
// Moves value i of both lists to entry positions(i) (the last of several
// values for one position wins; entries no position names keep their
// values) and leaves the positions sorted. Both lists reach the largest position.
void sort_couplings(std::span<int> positions, std::span<double> values1, std::span<double> values2);
// The number of states of the ion of basis atom `atom`.
int number_states_atom(int atom);

} // namespace sq3::lacewright
