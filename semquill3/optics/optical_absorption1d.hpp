// The optical absorption of a one-dimensional device from its k.p states:
// the driver of the whole calculation, and its last stage, which projects
// the susceptibility tensor on the light's polarisation vector, turns it into
// the absorption coefficient, optionally smooths it and writes
// "absorption.dat" and "susceptibility_tensor.dat".
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <span>
#include <string_view>

namespace sq3::mod_optical_absorption1d {

// Entry of the program driver; nothing happens while optics is off.
void calculateoptics();

// Susceptibility, projection, absorption and the two files.
void calculate_optical_properties();

// The absorption spectrum of one susceptibility tensor chi(E, j, k)
// (photon energy, then the two calculation axes) on the photon grid of
// optics1d, projected on polarization: the raw and the (with smoothing on)
// smoothed absorption coefficient in 1/m, and the two files in directory.
struct absorption_spectrum {
    array1<double> alphav;             // smoothed when smoothing is on [1/m]
    array1<double> alpha_nosmoothingv; // [1/m]
};
absorption_spectrum absorption_from_susceptibility(const farray<std::complex<double>, 3>& chi,
                                                   const std::array<std::complex<double>, 3>& polarization,
                                                   std::string_view directory);

// The modulus of the purely imaginary prefactor of the susceptibility of
// kind "inter" (with the Kane energy optics1d::e_p), "in_cb" or "in_vb":
// K hbar^4 (k_max)^2 / (8 pi^3 m0^2 L eps0 |q|), SI units, k_max in 1/m.
double susceptibility_prefactor(std::string_view kind);
// Every row i of chi (photon energy E_i of optics1d) times i times that
// prefactor, divided by E_i^2 where E_i is not 0.
void scale_susceptibility(std::string_view kind, farray<std::complex<double>, 3>& chi);

// Kramers-Kronig transform of the three columns of source (n x 3, n photon
// energies of optics1d) into rows 3 .. n-2 of result; rows 1, 2, n-1, n stay.
void kramers_kronig(array2<double>& result, const array2<double>& source);

} // namespace sq3::mod_optical_absorption1d
