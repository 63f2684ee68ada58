// The structure input of the converters that write the integrated
// tight-binding program's input files: the device's atomic layers as a
// checked zincblende stack along [001] (superlattice), or the material and
// in-plane strain at the first material grid point (bulk), together with
// the k setting and the potential at the two ends of the stack.
#pragma once

#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"
#include "numerical_library/farray.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace sq3::general_input {

extern std::string ktypeC;   // the k-vector sampling
extern double kx0, ky0, kz0; // the k vector of the settings, units of 2 pi / a
extern char eigvec_flag;     // 'N' or 'V'
extern double eta;           // exponent of the distance dependence of the couplings
// Potential nodes: the layer numbers (1, nr_layers) and the potential
// energies there (eV); the layer parameters interpolate in between.
extern std::array<int, 2> lay_potv;
extern std::array<double, 2> pot_nodev;

void reset();

} // namespace sq3::general_input

namespace sq3::lattice_mod {

extern double a_lateral; // common in-plane lattice constant of the stack, Angstrom
// (s, l): atom number (tb_params numbering) and fraction of species s (1, 2)
// of layer l. After a successful inputparser odd layers are cation planes,
// even layers anion planes.
extern farray<int, 2> layatomm;
extern farray<double, 2> layconcm;

void reset();

} // namespace sq3::lattice_mod

namespace sq3::mod_inputparser {

struct stack_size {
    int nr_layers = 0;
    int ham_dim = 0; // 10 orbitals per atom without spin
};

// Fills lattice_mod, general_input and the ion records of the settings from
// the atomic layers, the settings and material 1, and prints a summary. An
// invalid stack stops the run naming what is wrong. Every call fills the
// tables anew, so a bias sweep may call it at every step.
stack_size inputparser(const mod_materialinput::atom_table& atomv);

struct bulk_input {
    std::string material_name; // exactly `width` characters, blank padded
    double strain = 0.0;       // in-plane strain eps_xx
};

// The material at material grid point 1 and its in-plane strain; also fills
// the k fields of general_input and prints a summary.
bulk_input inputparser_bulk(std::size_t width);

} // namespace sq3::mod_inputparser
