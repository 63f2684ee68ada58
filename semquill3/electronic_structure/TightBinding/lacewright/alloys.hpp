// Random alloys: a fraction x of the sites of one species of an alloy
// material is given the other species' name, drawn from the engine's
// uniform generator, which starts every program run from one fixed state
// (so runs repeat exactly) and continues its sequence from alloy to alloy.
#pragma once

#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <span>

namespace sq3::lacewright {

// Relabels `names` in place: the species R1 (first entry of ref_name) is
// replaced on a fraction x of its sites by R2 (last entry). x equal to 1 or
// 0 replaces all or none without a message; otherwise the material is reset
// to pure R1 first, x becomes the realised fraction n / N_c and the counts
// are printed. A material without an R1 atom relabels nothing and says so.
void random_alloy(std::span<element_name> names, double& x, std::span<const element_name> ref_name);

// The next number of the engine's generator, uniform in [0, 1).
double alloy_uniform();

} // namespace sq3::lacewright
