// The input file of the integrated tight-binding program for a superlattice:
// one atom per atomic layer, ten states per atom with spin-orbit coupling on
// p and d, nearest-neighbour couplings along the bonds of the stack (the
// last layer bonded to the first of the next period) and their distance laws.
#pragma once

#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"
#include "numerical_library/farray.hpp"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_cinchel_output {

// Writes the file from lattice_mod and layer_couplings; height, a_eq, pot
// and bondv as the layer parameters returned them. Returns the accuracy
// written: 1 plus the largest bond-length change in percent.
// The " $states_and_couplings" group both converters write: spin-orbit
// coupling on, the ten states and the 21 couplings in their fixed order.
void states_and_couplings_group(std::ostream& f);

// The files of both converters: the two parameter files of the input
// directory (checked to exist), the input file, the k-vector file and
// "k_vectors_new.dat" of the tight-binding directory.
struct converter_files {
    std::string material, distance, cinchel, k, k_new;
};
converter_files converter_paths();

double cinchel_output(std::string_view filename, int nr_layers, double height,
                      const std::vector<double>& a_eq, const std::vector<double>& pot,
                      const farray<double, 3>& bondv, const mod_materialinput::atom_table& atomv);

} // namespace sq3::mod_cinchel_output
