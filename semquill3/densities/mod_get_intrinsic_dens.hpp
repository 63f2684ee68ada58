// Levels at which two carrier densities balance, found by bisection:
//   getintrinsicdensity: the intrinsic density sqrt(|n| p) of every unknown
//     at the potential where the classical electron and hole densities are
//     equal, into physical_data::intrinsicdensityv (charge-density units,
//     |q| times the density);
//   get_dens_intrinsicv: sqrt(|n p|) at a given potential per unknown, into
//     physical_data::dens_intrinsicv;
//   getfermilevelfromdensity: the quasi-Fermi level (eV) at which the full
//     density of an unknown equals the density the contact-block-reduction
//     transport found there.
#pragma once

#include <span>

namespace sq3::mod_get_intrinsic_dens {

void getintrinsicdensity();
void get_dens_intrinsicv(std::span<const double> built_in_potentialv);
double getfermilevelfromdensity(int adr);

// The bisection targets: |q| (p - n) at potential phi (classical), and the
// density at quasi-Fermi level e_f (eV) minus the transport's density, in
// units of 1e18 cm^-3.
double testintrinsicdensity(int adr, double phi);
double testcbrdensityelectrons(int adr, double e_f);

} // namespace sq3::mod_get_intrinsic_dens
