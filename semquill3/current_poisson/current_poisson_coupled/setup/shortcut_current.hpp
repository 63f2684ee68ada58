// The density cache of the coupled current-Poisson Newton method. While a
// Jacobian block or the functional of a 2D or 3D device is built the
// potential stays fixed, so the density (or its derivative with respect to
// the potential) of one carrier is evaluated once per address and kept here;
// the face routines of the current equations read the cache instead of the
// density model while its use flag is set. The density cache and the
// derivative cache are independent: each holds one carrier at a time.
//
// Each cache is either empty (flag false, vector not allocated) or filled
// (flag true, vector of gitter::lengvecv values, element adr - 1 for
// address adr). define_shortcut fills one, deallocate_shortcut empties it;
// any other order ends the run. The values are charge densities (C/m^3) or
// their derivatives (C/(m^3 V)), as densities::density and
// deriv_densities::deriv_density give them.
#pragma once

#include "numerical_library/farray.hpp"

#include <string_view>

namespace sq3::shortcut_current {

extern array1<double> short_densityv;
// Filled and emptied with the density cache: the other carrier's densities
// (the mobility models of a face take the densities of both carriers).
extern array1<double> short_other_densityv;
extern array1<double> short_deriv_densityv;
extern bool use_densityl;
extern bool use_deriv_densityl;

// "density_n" or "density_p": the electron or hole density of every address;
// "deriv_d_n" or "deriv_d_p": its derivative. Evaluated at the present
// potential (potentials::phiv), classically while poisson_control::classl is
// set, otherwise shifted by the potential of the last quantum solve when
// pass_over_mod::potv_old holds one.
void define_shortcut(std::string_view modeC);

// "density" or "deriv_d": empties that cache.
void deallocate_shortcut(std::string_view modeC);

// The carrier ("el" or "hl") the filled density cache holds; empty when it is empty.
std::string_view short_density_carrier();
// The same for the derivative cache.
std::string_view short_deriv_density_carrier();

void reset();

} // namespace sq3::shortcut_current
