// The free flight of Monte Carlo carriers under the in-plane field: flight
// lengths drawn from the upper bound of the scattering rate, cut at the end
// of the time step, wave vector and position integrated over the flight
// (fourth-order Runge-Kutta for the position), the fold of a wave vector
// that left the zone, and the new energy. Units as in carrier_ensemble.hpp.
#pragma once

#include "MonteCarlo/carrier_ensemble.hpp"

#include <array>

namespace sq3::mod_free_flight {

using mod_carrier_ensemble::band_data;
using mod_carrier_ensemble::ensemble;

// The flight length [fs] of a uniform draw u at the rate bound gamma
// [1/fs]: -ln u / gamma, with u held at 1e-20 at least.
double flight_length(double u, double gamma);
// In-plane velocity of band v at k (subbands of the k.p dispersion from the
// velocity table, everything else from the analytic band).
std::array<double, 2> band_velocity(const band_data& b, int v, double kx, double ky, double kz);
// Energy of band v at k; a zero nonparabolicity gives the parabolic limit.
double band_energy(const band_data& b, int v, double kx, double ky, double kz);
// The fold of a wave vector beyond the zone limit of band v (numkx deltak
// for subbands, the zone radius for bulk bands): reversed, of magnitude
// | |k| - 2 k_max |. Returns whether it folded.
bool fold(const band_data& b, int v, double& kx, double& ky, double& kz);
// The notes of folded and far flights are printed three times each and then
// counted: prints the counts not shown since the last call and starts again.
void flight_notes_summary();

// Normal mode (rest = false): every carrier 1 .. n flies from the current
// set into the trial set; the carriers whose flight ends inside the step
// are listed in particle_numberv (numne). Rest mode (rest = true): the rate
// of the n carriers of numscatterv is looked up again, every carrier of
// particle_numberv flies its rest flight from the trial set into the
// current set, and those that end inside the step again are listed in
// moving_particlesv (num_moving_particles). One draw per flight drawn.
void free_flight(ensemble& s, const band_data& b, int n, bool rest, double dt,
                 const std::array<double, 2>& field);

} // namespace sq3::mod_free_flight
