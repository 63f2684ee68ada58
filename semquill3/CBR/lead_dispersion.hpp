// The dispersion of a CBR lead: each transverse mode propagates like a 1D
// tight-binding chain, E - E_mode = 2 t0 (1 - cos(k dx)). For an energy the
// wave vector of every mode of every lead follows, real for propagating and
// complex (positive imaginary part) for evanescent modes. Energies in eV, dx
// in Angstrom, k in 1/Angstrom. Nothing is stored: the operations only read
// run-wide data, so energies may be taken concurrently on result arrays of
// their own.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>

namespace sq3::mod_leaddispersion {

// hbar^2 / (2 m0) / mass / dx^2 (eV), mass in m0, dx in Angstrom.
double get_t0(double mass, double dx);
// The complex arc cosine -i log(x + i sqrt(1 - x^2)): real in [0, pi] for
// |x| <= 1, i arccosh(x) above 1, pi - i arccosh(|x|) below -1.
std::complex<double> arccos(double x);
// k for spacing dx, hopping t0 and energy e above the mode energy, by the
// inversion chosen with get-k-vector-dispersion-for-lead-modes: "arccos",
// "use_ln" (its negative for a propagating mode) or "acosIN" (real only; it
// warns when 1 - e/(2 t0) lies outside [0, 1] and gives 0 above 1).
std::complex<double> get_k_vec(double dx, double t0, double e);
// k(m) of every mode m of the lead for CBR equation c at energy e; entries
// beyond the lead's modes are 0.
void lead_dispersion(int lead, int c, double e, std::span<std::complex<double>> k);
// Row i of kv (lead, mode) from lead_dispersion of lead i, the rest 0.
void setup_k_vectors(int c, double e, array2<std::complex<double>>& kv);

} // namespace sq3::mod_leaddispersion
