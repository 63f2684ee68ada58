// Module `numerical_constants` of the NEGF mode: the sizes of its grids and
// the numerical limits of its iteration, one set for the whole run.
//
// Grids: `nz` points along the device (point i is the i-th of `nz` equal
// cells), `nez` points of the in-plane energy grid Ez, `ne` of the total-
// energy grid E. `nr_dself` off-diagonals are kept on each side of the
// banded self-energies, `c_nz` points make one contact block at each end.
// The damping triples hold one value per convergence stage (element 1 far
// from, 2 near, 3 close to convergence; indexed from 1 with at1); a value d
// keeps the weight d for the previous iterate.
//
// Units: `devicelength` and `delta` in Angstrom, `delta_nm` and `x_coordv`
// in nm. The NEGF input reader fills the settings, the NEGF driver the
// device length, the spacing and the coordinates.
#pragma once

#include "green/negf_array.hpp"

#include <array>

namespace sq3::numerical_constants {

extern int nz, nez, ne, nr_dself, c_nz;
// The inner-iteration limit in force, and the three the driver chooses from.
extern int max_cycle_counter;
extern std::array<int, 3> max_cycle_counterv;
extern std::array<double, 3> poisson_dampingv, self_dampingv, poissonslope_dampingv, drift_dampingv;
// Stage thresholds of the inner-iteration limit and of the Poisson damping.
extern double scatter_limit, poissondamping_threshold;
extern double limit_density_convergence;
// Controls of the energy grids.
extern double grid_limit, grid_exponent, grid_critical;
// Threads of the linear-algebra library; 0 lets the library decide.
extern int number_of_mkl_threads;
extern bool mkl_set_dynamicl, mkl_defaultl;
extern double devicelength, delta, delta_nm;
extern negf_array<double, 1> x_coordv;

// Every value back to its start value; x_coordv released.
void reset();

} // namespace sq3::numerical_constants
