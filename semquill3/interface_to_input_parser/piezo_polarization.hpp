// Strain-induced (piezoelectric) polarization at a material grid point
// (C/m^2), from the point's strain in crystal axes and the piezoelectric
// constants of its material at the local alloy content.
#pragma once

#include <array>
#include <vector>

namespace sq3 {

// The polarization in crystal axes of a crystal with constant set e (at
// least three entries; zincblende uses e14 = e[2], wurtzite e33, e31, e15)
// under strain eps (eps[i][j] = epsilon_(i+1)(j+1)); with second_order the
// zincblende terms of the coefficients b = (B114, B124, B156) are added.
std::array<double, 3> piezo_polarization_of_strain(bool wurtzite, const std::vector<double>& e,
                                                   const std::array<double, 3>& b,
                                                   const std::array<std::array<double, 3>, 3>& eps,
                                                   bool second_order);

} // namespace sq3

namespace sq3::mod_piezo_polarization_xyz {

// Linear plus (with "piezo-second-order") second-order polarization of
// point i, rotated into simulation axes.
std::array<double, 3> piezo_polarization_xyz(int i);

} // namespace sq3::mod_piezo_polarization_xyz

namespace sq3::mod_piezo_polarization_cxyz {

// The linear polarization of point i in crystal axes.
std::array<double, 3> piezo_polarization_cxyz(int i);

} // namespace sq3::mod_piezo_polarization_cxyz
