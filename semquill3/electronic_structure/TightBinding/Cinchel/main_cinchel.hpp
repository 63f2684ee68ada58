// The superlattice driver of the integrated tight-binding program: reads the
// input, state and k-vector files, finds the neighbour stars, and at Gamma
// and every k vector builds H(k) (with its k-derivatives when asked), writes
// the matrix files, diagonalises H(k) and writes the band-structure files,
// the spin splittings and, at Gamma, the layer densities or the g-tensor.
#pragma once

#include <string>

namespace sq3::cinchel {

// The twelve settings of one run. Directory and file names are used as
// given; the two mode texts count with their first 6 characters.
struct cinchel_arguments {
    std::string directory;   // output directory
    std::string model;       // "Scholz" or "Sarma": the valence-band count per atom
    std::string statefile;   // state and coupling names
    std::string inputfile;   // structure and tight-binding data
    std::string kvectorfile; // k vectors in units of b1, b2, b3
    int debug = 1;           // 0 none, 1 band files, 2 echo and details, 3 H of every k
    int lattice_only = 0;    // 1: stop after the lattice printout
    std::string hamiltonian; // "full", "lower" or "none"
    std::string derivatives; // "all", "first", "second" or "none"
    int option = 1;          // 0 no eigenvalues, 1 energies, 2 layer densities, 3 g-tensor
    int band_for_psi = 1;    // first analysed band at Gamma, counted from the valence-band top
    int bands_to_plot = 4;   // pairs of bands of the layer densities
};

void cinchel(const cinchel_arguments& a);

// ZHEEVX eigenvectors reported unconverged during the run (the run ends
// saying so).
int unconverged_eigenvectors();

} // namespace sq3::cinchel
