// The bulk driver of the integrated tight-binding program: reads the input,
// state and k-vector files of one crystal, finds the neighbour stars, and at
// every k vector builds H0(k) without and H(k) with spin-orbit coupling,
// solves the eigenproblem the option asks for and writes the band-structure
// files, the spin splittings measured from the reference point of the
// k-vector file, the orbital characters of the eigenstates or H(k) in the
// basis of the eigenstates of H0(k).
#pragma once

#include <string>

namespace sq3::cinchel {

struct cinchel_bulk_arguments {
    std::string directory;   // output directory
    std::string statefile;   // state and coupling names
    std::string inputfile;   // structure and tight-binding data
    std::string kvectorfile; // k vectors in units of b1, b2, b3, reference point in the first line
    int debug = 1;           // 0 none, 1 band files, 2 echo and details, 3 H of every k
    int lattice_only = 0;    // 1: stop after the lattice printout
    std::string hamiltonian; // "full", "lower" or "none": the H0 eigenvectors of option 3 are written
    std::string derivatives; // "all", "first", "second" or "none"
    int option = 1;          // 0 none, 1 energies, 2 orbital characters, 3 H in the H0 basis
    int fermi_band = 1;      // band whose energy at the first k vector is the zero of energy
};

void cinchel_bulk(const cinchel_bulk_arguments& a);

} // namespace sq3::cinchel
