// The doping look-ups of the doping set-up: how many donors, acceptors and
// traps the impurity input holds, their impurity numbers, the levels of one
// impurity and the dopants of one material grid cell. Impurity type numbers:
// 1 donor (n-type), 2 acceptor (p-type), 3 trap.
#pragma once

#include <span>

namespace sq3::input_block_three {

struct dopant_counts {
    int donors = 0, max_donor_levels = 0;
    int acceptors = 0, max_acceptor_levels = 0;
    int traps = 0, max_trap_levels = 0;
};

// Counts the impurities of each type and their largest numbers of levels;
// prints the type name and number of every impurity.
dopant_counts number_of_dopants();

// Fills the maps (sized to the given counts) with the impurity numbers of
// each type in ascending order; a count that differs stops the run.
void assignimpuritynumbers(int donors, int acceptors, int traps, std::span<int> donor_map,
                           std::span<int> acceptor_map, std::span<int> trap_map);

// Number of levels of impurity n; its degeneracies and level energies (eV)
// go to the first entries of the two lists.
int dopant_characteristics(int n, std::span<double> degeneracies, std::span<double> levels);

// The donors and acceptors of one material grid cell, in ascending impurity
// number, with their concentrations (1e18 cm^-3); the lists hold at least
// number_of_impurities() entries. Traps are left out.
void get_doping(int cell, int& donors, int& acceptors, std::span<int> donor_numbers,
                std::span<int> acceptor_numbers, std::span<double> donor_concentrations,
                std::span<double> acceptor_concentrations);

} // namespace sq3::input_block_three
