// The scattering-rate tables of the Monte Carlo mobility calculation and the
// band data of the run's material, built from what the driver prepared.
#pragma once

#include "MonteCarlo/montecarlo.hpp"
#include "MonteCarlo/montecarlotablessilicon.hpp"

namespace sq3::montecarlotables {

// Lets the generator fill its tables for the material of the run and copies
// them into the call, with the upper bound of the total rate over an energy
// window of +-0.2 eV per bin; in "simple" mode the generator appends the
// analytic mobilities to the mobility table instead of tabulating rates.
void tables(mod_montecarlo::montecarlo_call& c);

// The tables of the last call (band data, energy grids, phonon energies).
const montecarlotablessilicon::silicon_tables& saved_tables();

// supremum(k, i) = the largest total(n, i) over the bins n whose energy
// energystep(i, n) lies within 0.2 eV of bin k, the window reaching on each
// side up to the first bin at least 0.2 eV away (or the end of the grid).
void windowed_maximum(const array2<double>& energystep, const array2<double>& total,
                      array2<double>& supremum);

} // namespace sq3::montecarlotables
