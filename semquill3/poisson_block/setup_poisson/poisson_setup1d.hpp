// The Poisson equation of a one-dimensional device by box integration: the
// symmetric matrix, the charge-independent right-hand side and the charge
// weights of the problem store, and the right-hand side b(phi) formed from
// the charge densities.
//
// Nodes i = 1 .. n_1 with spacings h(t) between t and t + 1. A multiple
// point (interface) has two unknowns, a for the material on its left and
// a + 1 for the one on its right: a carries both links and the charge of
// both half boxes, a + 1 is tied to a alone. Units (SI): matrix entries in
// As/(V m^2), bv and b in As/m^2, volumes in m.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <span>

namespace sq3::poisson_setup1d {

// Fills the store in one pass with the final list size known before it:
// one element per link plus one per multiple point (lengvecv - 1 elements;
// lengvecv for a periodic device, whose wrap-around link is held in row 1).
void poissonmatrix1d();

// b = weights * rho (+ bv and the polarization charges when mode is 0);
// mode 1 gives the derivative form with only the terms proportional to
// rho, sigma(1, p) (sheet charges of the multiple points) and s (sheet
// charges at the left and right end).
void righthandside_poisson1d(std::span<const double> rhov, const array2<double>& sigmam,
                             std::array<double, 2> s, int mode, std::span<double> bv);

} // namespace sq3::poisson_setup1d
