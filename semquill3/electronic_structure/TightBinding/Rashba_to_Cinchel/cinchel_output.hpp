// The input file of the integrated tight-binding program for a superlattice:
// one atom per atomic layer, ten states per atom with spin-orbit coupling on
// p and d, nearest-neighbour couplings along the bonds of the stack (the
// last layer bonded to the first of the next period) and their distance laws.
#pragma once

#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"
#include "numerical_library/farray.hpp"

#include <string_view>
#include <vector>

namespace sq3::mod_cinchel_output {

// Writes the file from lattice_mod and layer_couplings; height, a_eq, pot
// and bondv as the layer parameters returned them. Returns the accuracy
// written: 1 plus the largest bond-length change in percent.
double cinchel_output(std::string_view filename, int nr_layers, double height,
                      const std::vector<double>& a_eq, const std::vector<double>& pot,
                      const farray<double, 3>& bondv, const mod_materialinput::atom_table& atomv);

} // namespace sq3::mod_cinchel_output
