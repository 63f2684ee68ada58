// Module `subroutines`, the density step of the NEGF iteration: the electron
// density from the diagonal of the lesser Green's function, integrated over
// the total energy E and the in-plane energy Ez, with its energy-resolved
// forms and files, and the inner and outer convergence tests of the density.
//
// Densities in Angstrom^-3 (the files show them times 1e6, in 1e18 cm^-3);
// energies in eV; `step` is the voltage-sweep step from 0, the three digits
// of the "_ind" file names.
#pragma once

#include <optional>
#include <span>

namespace sq3::subroutines {

// One density step: the new densityv and its files, the fixed-energy map of
// the retarded Green's function, the comparison with the entry density
// (when `converged` is given and poisson_counter > 1, else
// density_convergence = 1), the outer (`outer` given) or inner test, the
// screening lengths, and on request the rescaling of greenlt4 and the
// in-plane-resolved files. A zero element of the entry density, where a
// comparison is made, stops the run.
void get_density(int step, std::optional<int> outer, bool* converged);

// densityv, average_spectrum_e_v and the files of one density step.
void get_negf_density(int step);

// Divides greenlt4 by sum(densityv) / sum(dopingv) from the second Poisson
// step on (by 1 before, and by 1 when the doping sums to zero).
void rescale_greenl();

// Copies densityv(1..nz) into the first nz elements of `out`.
void getelectrondensity(std::span<double> out);

// The inner-cycle test on a relative density change: converged below 5e-5,
// or below 5e-4 after more than 15 cycles. Prints the outcome.
bool inner_density_converged(double density_convergence, int cycle_counter);

} // namespace sq3::subroutines
