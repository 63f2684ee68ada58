// Lattice constants of a material at the lattice temperature and the volume
// of a primitive cell. With the numeric control "lattice-constants-temp-coeff-on"
// set, each database constant moves by (T - 300 K) times its coefficient, for
// a ternary on each end binary before the interpolation. Units are those of
// the database.
#pragma once

#include "input_parser/band_parameters/band_parameters_common.hpp"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace sq3 {

// In place, element by element over lattice_constants; coefficients must be
// at least as long. The second form computes all new values before writing
// them, so that overlapping arguments give the result of separate ones.
void latticeconsttemperaturedep(double temperature, std::span<const double> coefficients,
                                std::span<double> lattice_constants);
void latticeconsttemperaturedepp(double temperature, const std::vector<double>& coefficients,
                                 std::vector<double>& lattice_constants);

std::vector<double> lattice_co(int material_number, const band_parameters::alloy_content& alloyc);
// The first three lattice constants (zincblende a a a, wurtzite a a c) at
// alloy content x, which only a ternary reads; the per-point form that
// allocates nothing. A material with fewer than three stops.
std::array<double, 3> lattice_co3(int material_number, double x);

// "zb"/"zincblende": a^3/4; "wz"/"wurtzite": a^2 c sqrt(3)/2.
double getprimitiveunitcellvolume(std::string_view crystaltypec, double a, double c);

} // namespace sq3
