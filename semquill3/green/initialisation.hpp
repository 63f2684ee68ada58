// Module `subroutines`, the set-up pass of the NEGF iteration. One call
// prepares what one pass needs before the Green's functions are solved: the
// hopping energies (kinetic, kineticv, kineticm), the identity matrix, on
// the first pass of a bias point the starting potential and two profile
// files, the band minimum min_pot (one line of the convergence file), the
// total-energy and in-plane energy grids, the pair tables, from the third
// pass on the Green's functions and self-energies carried to the new grids,
// the coupling tables and the coherent problem.
//
// The driver calls it with poisson_counter 0 at the start of a bias point
// and again in every outer iteration after raising the counter.
#pragma once

namespace sq3::subroutines {

// `bias_step_index` (0..999) numbers the per-bias-point files ("_ind" and
// three digits); `voltage` is the bias (V), muv(1) - muv(2).
void initialisation(int bias_step_index, double voltage);

// The coupling tables of the screened and inelastic mechanisms for the
// grids of the pass; nothing to do in a ballistic run or when none of
// charged impurities, LO phonons and electron-electron scattering is on.
void fill_theta_integrals2();

} // namespace sq3::subroutines
