// Carrier density of graphene points: the sheet density of a Dirac cone at
// the local Dirac-point energy, optionally smeared by a Gaussian fluctuation
// of the local potential, spread over a fixed sheet thickness.
#pragma once

#include <string_view>

namespace sq3::graphene_density {

// Fixed graphene geometry (m).
inline constexpr double lattice_constant_a = 2.4612e-10;
inline constexpr double lattice_constant_c = 6.7079e-10;
inline constexpr double sheet_thickness = 3.35395e-10;

// Fermi velocity (m/s) of the hopping energy gamma0 (eV); gamma0 = 0 stops.
double fermi_velocity(double gamma0);

// Sheet number density (1/m^2) of carrier "el"/"hl" for the quasi-Fermi level
// e_fermi and the Dirac-point energy e_dirac (J); deriv 1 gives its derivative
// with respect to the potential (Dirac point moving by -|q| dphi).
double densitygraphene(std::string_view chargec, double e_fermi, double e_dirac, double v_f, bool print,
                       int deriv, double precision);

// |q| times the volume density at a graphene address (band selector 0 or 2,
// else 0); deriv 1 gives the derivative with respect to the potential.
// precision is that of the Fermi integrals.
double calculate_class_dens_graphene(int adr, double phi, std::string_view chargec, int band, double e_fermi,
                                     bool print, int deriv, double precision);

} // namespace sq3::graphene_density
