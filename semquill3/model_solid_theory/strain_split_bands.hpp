// What the material grid points ask about their strain-split conduction
// bands: how many there are, the largest count over the materials, and per
// new band its degeneracy, density-of-states mass, nonparabolicity, and the
// k-vector and mass tensor of one of its minima (simulation axes). They read
// the new band structure that gen_new_band_struc built.
#pragma once

#include "input_parser/material_parameters/cb_vb_masses/cb_vb_trans_matrix_mass.hpp"

#include <array>

namespace sq3 {

int cb_num_new_bands(int i);
int get_max_cbands();
int cb_new_degeneracy(int i, int b);
// The mean over the band's minima of the density-of-states mass of the bulk band of each.
double cb_new_dos_mass(int i, int b);
// The common nonparabolicity of the band's minima; unequal values stop.
double cb_new_nonpar(int i, int b);
std::array<double, 3> cb_new_kxyz_min(int i, int b, int j);
matrix3x3 cb_new_masses_xyz(int i, int b, int j);

} // namespace sq3
