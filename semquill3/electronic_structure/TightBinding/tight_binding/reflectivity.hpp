// Normal-incidence reflectivity of a graded stack of equally thick layers
// whose composition changes linearly from medium 2 (the first layer, e.g. air)
// to medium 1 (the last layer, e.g. glass). Each layer's dielectric constant
// is the effective-medium (Bruggeman) mixture of the two; the reflectivity is
// |sum of the reflected layer amplitudes|^2 of a layer-by-layer recursion with
// real Fresnel coefficients and the phase of the vacuum wavelength. Input
// "Reflectivity.dat" (namelist groups &epsilon, &angle, &number_of_layers,
// &wavelength, &control), three output files in the working directory.
#pragma once

#include <array>
#include <complex>
#include <string>

namespace sq3::mod_reflectivity {

namespace reflectivityparameters {
extern bool outputl;
extern int numberoflayers;
extern double layer_thickness; // nm as read, m after the echo
extern int lambda_steps;
extern double lambda_min, lambda_max; // micrometres as read, m after the echo
extern int lambda_gridpoints;
extern std::complex<double> epsilon_2, epsilon_1;
extern double angleofincidence; // radians; only 0 is accepted
} // namespace reflectivityparameters

// The two roots of the mixing equation of a layer with fraction x1 of medium 1.
std::array<std::complex<double>, 2> eigenvaluesquadraticequ(double x1, std::complex<double> epsilon_1,
                                                            std::complex<double> epsilon_2);
// "reflection" or "transmission" coefficient between real indices n_a, n_b.
double getfresnelcoefficient(double n_a, double n_b, const std::string& typec);

// The whole flow scheme.
void reflectivity();

} // namespace sq3::mod_reflectivity
