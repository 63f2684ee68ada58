// Doping on the solution unknowns, built from the impurity types and the
// doping functions of the input.
//
// Module `doping`: the counts of donors (impurity type 1), acceptors (2) and
// traps (3), the impurity numbers of each kind in ascending order, the
// energy levels (J: eV times e0) and degeneracies of the dopants indexed by
// impurity number, and per unknown of the physical grid the donors and
// acceptors present there with their concentrations (internal density
// units: 1e18 cm^-3 times n3d0). All arrays count from 1. Written only by
// setup_doping, released by deallocate_doping.
//
// Per unknown: an ordinary node carries the mean of its 2^dim octant cells;
// at an interface multiple point each copy carries the mean of the octants
// it owns (kinds '|', '-', '/'), or the values of its own cell (every 1D
// interface, kind 'a').
#pragma once

#include "numerical_library/farray.hpp"

#include <span>

namespace sq3 {

// The dopants at one unknown, in ascending impurity number. The lists view
// storage that the module owns; a list whose count is 0 is empty.
struct dop_type {
    int num_donors = 0;
    int num_acceptors = 0;
    std::span<double> donor_concv;
    std::span<double> acceptor_concv;
    std::span<int> donor_impnumv;
    std::span<int> acceptor_impnumv;
};

} // namespace sq3

namespace sq3::doping {

extern int numberofdonors, numberofacceptors, numberoftraps, num_dopants;
extern int max_don_levels, max_acc_levels, max_trap_levels, max_levels;
extern array1<int> mapdonortoimpuritynumv, mapacceptortoimpuritynumv, maptraptoimpuritynumv;
// Indexed by impurity number, over all impurity numbers (a trap row holds no
// levels: count 0, energies 0, degeneracies 1).
extern array1<int> num_levelsv;
extern array2<double> e_v, g_v; // (impurity number, level)
extern array1<dop_type> dopingv;

void reset();

} // namespace sq3::doping

namespace sq3::material_data_block_three {

// Builds the module doping; it must be empty (never built or released).
void setup_doping();

// Releases the arrays of the module; the counts keep their values. An array
// that does not exist ends the run naming it.
void deallocate_doping();

// Entry p: the total doping concentration of material grid point p over all
// doping functions (donors, acceptors and traps), internal density units;
// entries beyond the material grid are 0.
void gettotaldopingformaterialgrid(std::span<double> total);

} // namespace sq3::material_data_block_three
