// Subband densities along the growth axis and their overlap integrals (form
// factors) for the scattering tables, from the six-component k.p envelopes
// of a one-dimensional quantum region. Lengths in internal units.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>
#include <string_view>

namespace sq3::mod_form_factors {

// eigenvectors(6 (i - 1) + c, j): component c of subband j at point i;
// weights(i) the spacing of point i; nodes(1 .. npoints + 1) the cell
// borders. Fills form_factorm(1 .. nev, 1 .. nev) with the overlaps of the
// normalised densities, copies the components into work((j - 1) npoints +
// i, c) and writes the envelope and form-factor files into the directory.
// A subband without norm stops the run naming it.
void form_factors(const array2<std::complex<double>>& eigenvectors, std::span<const double> weights,
                  int npoints, int nev, std::span<const double> nodes, std::string_view directory,
                  array2<double>& form_factorm, array2<std::complex<double>>& work);

} // namespace sq3::mod_form_factors
