// The per-step arrays of the contact block reduction and the services on
// them: allocation and release around each bias step, the numbering of the
// CBR equations, the energy grid, the lead chemical potentials, the identity
// of the contact space, the closed-device eigenvectors on the contact space,
// a density look-up and the Schroedinger boundary words of the main region.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace sq3::allocate_cbr_mod {

// Allocates and zeroes the arrays of the step (see cbr_data.hpp), numbers the
// CBR equations, builds the identity of size dim_mat, the energy grid from
// num_energy_gridpoints, e_min and e_max, and the lead chemical potentials.
// Needs the controls read and checked and the lead table built.
void allocate_cbr();
// Releases everything allocate_cbr holds (and lead_potentialm where the
// geometry set-up made it); the lead table and the lead modes stay.
void deallocate_cbr();
// Whether allocate_cbr ran since the last deallocate_cbr.
bool cbr_arrays_held();
// The end of a bias step: releases the arrays when allocate_cbr made them in
// the step. The built-in example devices and the multi-band CBR never
// allocate them, and the external voltage sweep releases its own at every
// voltage step.
void deallocate_cbr_of_step();

// Uniform energy grid of n points from e_lo to e_hi (eV) with constant widths.
void allocateenergygridcbr(int n, double e_lo, double e_hi);
void deallocateenergygridcbr();

// Lead i takes minus the applied voltage of contact i (eV per V).
void set_chemicalpotential_leads();

// The complex n x n identity (replacing one that is held).
void set_identitymatrixm(int n);
void deallocate_identitymatrixm();

// n records of m components each.
void allocatepsih0_v(int n, int m);
void deallocatepsih0_v(int n);

// Single-band equation and degeneracy index of CBR equation t.
std::pair<int, int> getschroedingerinfo(int t);

// CBR density (cm^-3) of single-band equation k at a device point, summed
// over its CBR equations; 0 for the other carrier.
double getcbrdensity(int point, std::string_view carrier, int k);

// The Schroedinger boundary words (one per direction) of point `point` of
// quantum region qr: in a CBR run and in its main region every word becomes
// "neu" in 1D; in 2D and 3D "dir", except "neu" along the propagation
// direction of the lead whose contact holds the point. Otherwise the words
// stay as they are. Point 1 prints the two lines that say so.
void specialboundaryconditionscbr(int qr, int point, std::span<std::string> bc);

} // namespace sq3::allocate_cbr_mod
