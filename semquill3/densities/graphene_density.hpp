// Sheet carrier density of graphene points. Not part of this build: a
// graphene point ends the run.
#pragma once

#include <string_view>

namespace sq3::graphene_density {

// |q| times the density at a graphene address; deriv 1 gives the derivative
// with respect to the potential.
[[noreturn]] double calculate_class_dens_graphene(int adr, double phi, std::string_view chargec, int band,
                                                  double e_fermi, bool print, int deriv);

} // namespace sq3::graphene_density
