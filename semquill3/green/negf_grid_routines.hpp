// Module `subroutines`, the grid services of the NEGF set-up pass: the upper
// energy of the grids, the grid spaced by a weighting, the share of the
// electron density near each spot of the in-plane grid, and the carrying of
// a Green's function or self-energy from the previous pass's energy grids to
// the new ones. Energies in eV; grids ascending, indexed from 1.
#pragma once

#include "green/negf_array.hpp"

#include <complex>
#include <span>

namespace sq3::subroutines {

// The upper energy of both grids of a pass: max(max_energy_factor kT, two LO
// phonon energies) above the higher chemical potential, from counter 2 on
// plus three times the kinetic energy of the left contact's drift vector at
// grid point 1 and the highest total energy. Prints its reasoning.
double getmaxenergytotalenergygrid(int counter);

// gridv(1) = e_min, then steps proportional to 1.1 max(weightingv) -
// weightingv(i), scaled so that the grid ends at e_max: dense where the
// weighting is large. A weighting without variation above zero (all zero)
// gives the evenly spaced grid. Sizes that differ stop the run.
void fillinhomogeneousgrid(double e_min, double e_max, std::span<const double> weightingv,
                           std::span<double> gridv);

// The relative weights (sum 1) of the spots at spot_valuev(1..n) (eV,
// ascending): the electron density of the previous lesser Green's function
// (global_variables::greenlt4 on ez_gridv, e_gridv) in the intervals of the
// in-plane grid closest to each spot. One spot gets 1; no spot leaves
// spot_weightv alone; a density that vanishes everywhere gives 1/n each.
void find_spot_weight2(int number_of_spots, std::span<const int> spot_indexv,
                       std::span<const double> spot_valuev, std::span<double> spot_weightv,
                       std::span<const double> ez_gridv, std::span<const double> e_gridv);

// Carries functiont4 (z, z', Ez, E) from the old grids to the new ones in
// place: a new point takes the block of the old point at the lower end of
// the old interval that holds its distance from the grid's first point.
// Blocks with E < Ez become zero, blocks with E = Ez keep their content.
void grid_mapper(std::span<const double> old_ez_mappingv, std::span<const double> old_e_mappingv,
                 std::span<const double> ez_mappingv, std::span<const double> e_mappingv,
                 negf_array<std::complex<double>, 4>& functiont4);
// The same for the section (:, :, :, :, lead) of a contact array.
void grid_mapper(std::span<const double> old_ez_mappingv, std::span<const double> old_e_mappingv,
                 std::span<const double> ez_mappingv, std::span<const double> e_mappingv,
                 negf_array<std::complex<double>, 5>& functiont5, int lead);

} // namespace sq3::subroutines
