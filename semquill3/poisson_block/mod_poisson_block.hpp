// The entry to the Poisson equation: define the problem of the present
// contacts, solve it (classically or by the predictor-corrector iteration,
// as poisson_control::classl says) and release it; and the built-in
// (equilibrium) potential from a starting guess.
#pragma once

#include "poisson_block/nonlinear_poisson/mod_non_linear_poisson.hpp"

#include <span>
#include <string_view>

namespace sq3::mod_poisson_block {

mod_non_linear_poisson::outcome poisson_block();

// Poisson clusters, (once per run, when fill_cluster_map) the map of
// unknowns to clusters, matrix, fixed values and scaling.
void definepoissonproblem(bool fill_cluster_map);

// gitter::poissonclusterpointsv(adr): the Poisson cluster of every unknown,
// 0 outside the contacts.
void setpoissonclusterpoints();

// "cl": from the starting potential, classically; "qm": from the classical
// built-in potential, by the predictor-corrector iteration.
void calcbuiltinpotential(std::string_view cl_or_qm_c);

} // namespace sq3::mod_poisson_block

namespace sq3::mod_starting_potential {

// The Fermi level at the conduction edge (n-type), the valence edge (p-type)
// or midgap (compensated, undoped); 0 V in an electrolyte.
void starting_potential(std::span<double> electrostaticpotentialv);

} // namespace sq3::mod_starting_potential
