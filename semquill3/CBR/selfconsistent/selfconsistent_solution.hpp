// The self-consistent CBR of the built-in double-gate transistor: cbr_dgfet
// builds the device and its Poisson operator and steps the gate voltage;
// at every step getselfconsistentpotential iterates the CBR density and the
// potential to self-consistency (device mode). Its Poisson-block mode
// iterates the general CBR solve against the program's Poisson equation on
// the simulation grid instead.
#pragma once

#include <ctime>

namespace sq3::mod_cbr_dgfet {

// The whole run of flow scheme 18. Needs four leads; a bias step whose loop
// did not converge is reported in the last lines and ends the run with
// status 1 after all files are written.
void cbr_dgfet();
// Its set-up: the device constants and steering values, the arrays, the
// leads, materials, doping, potential and the Poisson operator. Stops unless
// num_leads is 4.
void setup_device();
// The rest of the run on the set-up device: the self-consistent solution,
// its timing (CPU time since start) and the release of the lead tables;
// a bias step that did not converge ends it with status 1.
void run_on_device(std::clock_t start);

} // namespace sq3::mod_cbr_dgfet

namespace sq3::mod_selfconsistent_solution {

// Opens the result files, makes the first CBR solve and runs the bias steps;
// false when a step did not converge.
bool selfconsistent_solution();
// One bias step (1-based). mode non-zero: the device, at most 10 outer
// iterations; returns whether the loop converged. Zero: the Poisson block, at
// most 20, after which potentials::phiv holds the last iterate; a loop that
// did not converge stops the run after "Maximum number of iterations
// exceeded.".
bool getselfconsistentpotential(int step, int mode);

} // namespace sq3::mod_selfconsistent_solution
