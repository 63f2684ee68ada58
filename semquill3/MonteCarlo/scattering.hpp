// The scattering events of the carriers that really scatter in one pass of
// a time step: the mechanism picked from the cumulative rate tables at the
// carrier's energy, then the final band, energy and wave vector of that
// mechanism. Subband carriers keep kz and leave in a random in-plane
// direction; surface roughness is screened by the dielectric function of
// the subband envelopes. Carriers of the bulk bands scatter in three
// dimensions with the angle rule of their mechanism and an overlap test;
// impact ionisation creates two carriers, which join the ensemble at once.
// The occupation of final states is not tabulated, so no event is blocked
// by it. Units as in carrier_ensemble.hpp.
#pragma once

#include "MonteCarlo/carrier_ensemble.hpp"

namespace sq3::mod_scattering {

using mod_carrier_ensemble::band_data;
using mod_carrier_ensemble::ensemble;

// The events of the first num_scatter_events carriers of numscatterv: three
// draws per listed carrier first (xrand1v-xrand3v, in list order), then the
// events in list order, from the current set into the trial set; a carrier
// that does not scatter keeps its state. Created carriers take the numbers
// behind melectron and the places behind the moving list; melectron and
// num_moving_particles grow by their number (created).
void scattering(ensemble& s, const band_data& b);

// The subband mechanism (2 .. 123) picked by r Gamma in band v at table row
// row, or 0 when r Gamma reaches the total of mechanism 123.
int subband_mechanism(const band_data& b, int v, int row, double r_gamma);

// 1 / eps(q)^2 of the surface-roughness screening between the envelopes of
// bands v and f at the in-plane transfer q [1/m]; 0 for q = 0.
double screening_weight(const band_data& b, int v, int f, double q);

} // namespace sq3::mod_scattering
