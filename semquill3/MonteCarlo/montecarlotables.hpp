// The scattering-rate tables of the Monte Carlo mobility calculation and the
// band data of the run's material, built from what the driver prepared.
#pragma once

#include "MonteCarlo/montecarlo.hpp"

namespace sq3::montecarlotables {

// Fills the tables of the call (energy mask, phonon energies, cumulative
// scattering probabilities) and writes the table files; in "simple" mode it
// appends the analytic mobilities to the mobility table.
void tables(mod_montecarlo::montecarlo_call& c);

} // namespace sq3::montecarlotables
