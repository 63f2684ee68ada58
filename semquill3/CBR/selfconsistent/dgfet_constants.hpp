// Run-wide values of the self-consistent CBR of the built-in double-gate
// transistor: the steering values of its self-consistent loop, the constants
// of its device grid (square cells of 2.5 Angstrom) and the five diagonals of
// its Poisson operator. All are set in code by cbr_dgfet; none is read from
// the input. Energies in eV, lengths in Angstrom unless said otherwise.
#pragma once

#include "CBR/five_point.hpp"
#include "numerical_library/farray.hpp"

namespace sq3::stearing_parameters {

extern double bias;             // V between leads 1 and 2 (lead 1 at -bias)
extern double starting_voltage; // gate voltage of the first bias step, V
extern double voltage_step;     // gate-voltage increment per bias step, V
extern int number_of_voltage_steps;
extern double bound_state_threshold; // summed lead coupling below which a state is weakly coupled
extern double bound_state_offset;    // eV, margin against the lead-mode thresholds
extern double omega_exco;            // mixing weight of new exchange-correlation potentials
extern double omega_bstates;         // weight of the previous bound states
extern int bstate_predictor;         // 1: bound states mixed with the previous ones
extern bool optional_output;         // writes the coupling files of the bound-state search
extern bool ignoreboundstatesl;      // no bound states extracted or added
extern int cbr_poisson_iteration;    // outer iterations at most
extern double abs_error;             // tolerance of the Newton solves and the outer loop
extern int sweep_index;              // outer iteration in progress

void reset();

} // namespace sq3::stearing_parameters

namespace sq3::device_constants {

// Hopping units along x and y (hbar^2/2m0 over (2.5 Angstrom)^2), eV; the
// thermal energy of the bound-state occupation, eV; the dielectric scale of
// the Poisson couplings.
extern double u0x, u0y, kbt, epsilon_dk;

void reset();

} // namespace sq3::device_constants

namespace sq3::poisson_matrix {

// The Poisson operator over the device nodes, held in `matrix`.
extern five_point::diagonals matrix;

void reset();

} // namespace sq3::poisson_matrix
