// The angular coupling integrals of the scattering self-energies, the
// exponential integral E1 and the screened interaction at a distance. They
// keep no state and only read the grids and profiles of global_variables and
// the constants of physical_constants, so the table filling may call them
// from several threads at once while those stay unchanged.
//
// Energies in eV, lengths in Angstrom, wave numbers in 1/Angstrom. The
// in-plane wave number of a kinetic energy W at total-energy index j is
// sqrt(W / (kineticm(1, j) delta^2)).
#pragma once

#include <complex>

namespace sq3::functions {

// Twice the integral over theta in [0, pi] of the screened coupling of two
// in-plane kinetic energies W1, W2 at total-energy indices j1, j2 a distance
// z apart (Simpson 3/8, 15 intervals); 0 for a non-positive energy.
double theta_integral5(double w1, double w2, double z, int j1, int j2);

// As theta_integral5 with the integrand exp(-Q|z|) / Q^2 (1/Q + |z|) and 45
// intervals; both wave numbers at the index of `energy` in e_mappingv.
double theta_integral6(double w1, double w2, double z, double energy);

// The Debye-screened coupling of the states a = (ja, ma) and b = (jb, mb) at
// a distance of d grid steps. Stops the run when the momentum transfer or the
// Boltzmann screening factor is not positive.
double theta_wl_debye(int d, int mb, int jb, int ma, int ja);

// The exponential integral E1(z): 1e300 at z = 0, the power series for
// |z| <= 10 (|z| < 20 when Re z < 0), otherwise the continued fraction.
std::complex<double> exp_e1(std::complex<double> z);

// The screened interaction at distance x (Angstrom) and energy `energy` as a
// Fourier sum of 301 wave numbers; 0 for r <= 0.
double fourier_wr(double x, double energy, double r);

} // namespace sq3::functions
