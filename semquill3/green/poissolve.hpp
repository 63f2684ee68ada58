// The NEGF Poisson solve of one self-consistency step: after an inner NEGF
// iteration has produced a new electron density, the boundary slope of the
// potential is updated, a Newton method (poissonnewtonmethodc, "Newton-2"
// to "Newton-7") solves the Poisson equation with the predicted density for
// a new electrostatic potential, which is mixed with the old one (weight
// poisson_dampingv(level) for the old potential, the level chosen by how far
// the density has converged) and written to the step's potential file.
//
// Units: potentials in V, lengths in Angstrom, densities per cubic
// Angstrom, the slope in V/Angstrom (printed in kV/cm, slope * 1e5).
#pragma once

namespace sq3::poissonsolver {

// `voltage` the applied bias of the bias step (V), `index` its number
// (0..999, in file names). Updates potentialv and poisson_slope, counts the
// slope update, appends to the step's slope file (which the NEGF driver
// created) and writes "potential_electrostatic_ind" + NNN + ".dat".
void poissolve(double voltage, int index);

// The slope rule: 0 at zero bias; at nonzero bias the given slope, or the
// voltage rule, or (entropic contacts) the charge rule, the correction
// scaled by `slope_factor`. Appends the slope to the slope file.
void determineboundaryconditions(double voltage, double slope_factor, int index);

// The work arrays of the Poisson equation and of the Newton iterator, and
// epsilonv from the NEGF permittivity profile; allocating twice, or
// releasing what is not allocated, stops the run.
void allocatepoissonarrays();
void deallocatepoissonarrays();

// Poisson solves of this run whose Newton method ended unconverged.
extern int unconverged_solves;

} // namespace sq3::poissonsolver
