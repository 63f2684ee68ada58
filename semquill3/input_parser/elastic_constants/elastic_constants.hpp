// Elastic constants of a material (GPa): zincblende c11, c12, c44; wurtzite
// c11, c12, c13, c33, c44. Every value handed out has passed the checks of
// mechanical stability; a material whose constants are all zero (air) passes.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace sq3 {

std::vector<double> elastic_constants(int material_number, const band_parameters::alloy_content& alloyc);
// The same into c at alloy content x (read by a ternary only), allocating
// nothing: the per-point form. Returns the number of constants, 3 or 5.
std::size_t elastic_constants_at(int material_number, double x, std::span<double, 5> c);
// Returns when c passes; prints every failed condition, the constants, the
// material's number and name and stops otherwise. A NaN fails the condition
// it enters. Lists of other lengths than 3 and 5 are not checked.
void checkelasticconstants(int material_number, std::span<const double> c);

// Isotropic (Voigt-averaged) moduli of cubic elastic constants, in their
// unit: bulk modulus K = (c11 + 2 c12) / 3, shear modulus
// G = (c11 - c12 + 3 c44) / 5, Young's modulus E = 9 K G / (3 K + G) and the
// Poisson ratio (3 K - E) / (6 K).
double bulkmodulus(double c11, double c12);
double shearmodulus(double c11, double c12, double c44);
double youngmodulus(double c11, double c12, double c44);
double poissonratio(double c11, double c12, double c44);

} // namespace sq3
