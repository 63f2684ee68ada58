// One time step of the carrier ensemble, for the carrier loop and its
// benchmark: the flight of every carrier, the selection of the real
// scatterers, their events and the rest flights until nobody has time left
// in the step, then the trial set becomes the current one.
#pragma once

#include "MonteCarlo/carrier_ensemble.hpp"

#include <array>

namespace sq3::mod_montecarlo {

void time_step(mod_carrier_ensemble::ensemble& s, const mod_carrier_ensemble::band_data& b, double dt,
               const std::array<double, 2>& field);

} // namespace sq3::mod_montecarlo
