// The substrate every material is grown on pseudomorphically, and its
// lattice. "pseudomorphic-on" of "$domain-coordinates" names the substrate of
// the run; a "$material" entry may name one of its own for its material. The
// lattice constants (nm, zincblende a a a, wurtzite a a c) come from the
// input ("lattice-constants", "lattice-constants-temp-coeff") or from the
// material database, a ternary's interpolated with bowing between its end
// binaries at "alloy-concentration"; all at the lattice temperature.
#pragma once

#include <array>
#include <vector>

namespace sq3::mod_substrate_lattices {

// Element i - 1 of both vectors belongs to material i; the caller sizes them
// to the number of materials. latticesM gets the substrate's lattice
// constants, model_numbers its material model number (1 zincblende binary,
// 2 zincblende ternary, 3 wurtzite binary, 4 wurtzite ternary). Prints the
// substrate of the run and its lattice; ends the run on any error.
void substrate_lattices(std::vector<std::array<double, 3>>& latticesM, std::vector<int>& model_numbers);

// After a stop whose cause is the substrate lattice of material
// `material_number` (from 1): the lines that name the substrate and where
// its lattice constants stand (the input's "lattice-constants" of the entry
// that names it, or the database's entries of its type).
void place_substrate_lattice(int material_number);

} // namespace sq3::mod_substrate_lattices
