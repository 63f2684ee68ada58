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

// The layer recursion: the amplitude entering layer n + 1 from the
// amplitudes I_n and R_n of layer n, its phases and the Fresnel
// coefficients of its interface, and the amplitude reflected there.
std::complex<double> get_i_n_plus_1(std::complex<double> i_n, std::complex<double> r_n, double phi1,
                                    double phi2, double f_tp, double f_rm);
std::complex<double> get_r_n_plus_1(std::complex<double> i_n_plus_1, std::complex<double> r_n, double phi1,
                                    double f_tm, double f_rp);
// The Fresnel coefficients of an interface: transmission and reflection
// towards the bulk (tp, rp) and away from it (tm, rm).
struct interface_coefficients {
    double tp, rp, tm, rm;
};
// The amplitudes entering layer n + 1 and reflected at its interface: one
// step of the layer recursion, as reflectivity() takes it.
struct layer_amplitudes {
    std::complex<double> i_next, r_next;
};
layer_amplitudes next_layer_amplitudes(std::complex<double> i_n, std::complex<double> r_n, double phi1,
                                       double phi2, const interface_coefficients& f);
// a - b: the transmitted share |I_(n+1)|^2 - |R_(n+1)|^2 from the two
// squared amplitudes. The recursion does not call it.
double get_t_n_squared(double a, double b);

// The whole flow scheme.
void reflectivity();

} // namespace sq3::mod_reflectivity
