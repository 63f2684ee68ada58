// Transition energies and strengths of the one-dimensional optics on one
// quadrant of the k-parallel grid, from the k.p states the optics update
// stored (eigenvalues in memory, spinors in the state files, one k point
// loaded at a time).
//
// The grid has the cells (ikx, iky), ikx = -num_kx1d .. num_kx1d, iky =
// -num_ky1d .. num_ky1d; quadrant 1 runs ikx and iky upwards from 0,
// quadrant 2 ikx downwards, quadrant 3 both downwards, quadrant 4 iky
// downwards. Cell (ikx, iky) of a quadrant is stored at index
// (|ikx| + 1, |iky| + 1) of the arrays below, so every quadrant overwrites
// the same elements. Energies in eV.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <string_view>

namespace sq3::mod_optical_absorption1d {

// What get_function_k fills for one quadrant: per cell and state pair
// (n1, n2) the transition energy, the 3 x 3 strength tensor (occupation
// included), and for interband transitions the polarisation-projected
// strengths of the electron spin channels and of the heavy-hole spin states.
// Interband: n1 the electron, n2 the hole state; intraband: n1 the larger
// and n2 the smaller state number of one carrier.
struct quadrant_arrays {
    farray<double, 4> energy_diffm;                                         // (kx, ky, n1, n2)
    farray<std::complex<double>, 6> function_km;                            // (kx, ky, n1, n2, 3, 3)
    farray<std::complex<double>, 4> g_e_upm, g_e_downm, g_h_upm, g_h_downm; // (kx, ky, n1, n2)
    void allocate(int num_kx, int num_ky, int n1, int n2);
};

// One quadrant (1 .. 4) of transitions of kind "inter", "in_cb" or "in_vb".
// Writes the zone-centre tables of the kind, and for quadrant 1 the
// dispersion and wave-function files. On return the loaded spinors are
// those of the zone centre. A wrong quadrant or kind, a carrier without
// states and interband transitions of a model other than 8x8 stop.
void get_function_k(std::string_view kind_transitionC, int quadrant, quadrant_arrays& a);

// Adds to composition(ikx, iky, n, r) the weight of hole state n (n = 1 the
// lowest of the loaded states at cell (ikx, iky), so state s = count + 1 - n)
// in hole basis vector r (heavy hole up, down, light hole up, down, split-off
// up, down), and sets weights(ikx, iky, n, r) to the weight of spinor
// component r + 2. Arrays indexed (ikx + num_kx1d + 1, iky + num_ky1d + 1,
// state, 1 .. 6). A cell without states changes nothing.
void get_hole_composition(int ikx, int iky, farray<double, 4>& composition, farray<double, 4>& weights);

} // namespace sq3::mod_optical_absorption1d
