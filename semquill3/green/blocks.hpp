// Module `blocks`: the retarded and lesser Green's functions of the NEGF
// device for every pair of an in-plane energy and a total energy, the change
// of both against the previous solve, their spectra and files.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <span>

namespace sq3::blocks {

// One solve of greenrt4 and greenlt4 at voltage step `ind` (0..999, the
// index of the file names). `convl` is the inner-convergence flag of the
// driver or absent: present (and not ballistic) it selects the damping of
// the cycle, is set false at entry and true when both Green's functions
// changed by less than their thresholds from cycle 3 on.
void get_green(int ind, bool* convl);

// The rescaled test mode of the same solve (get_green hands over to it when
// rescaling_greenl is set): G^R alike; G^< with the contact self-energies
// and rebuilt while poisson_counter <= 1, afterwards the scattering part
// added to (2 - w) times the stored block; spectra at the last total energy.
void get_green_resc(int ind, bool* convl);

// Rebuilds selfrt4 and selflt4 from the mechanisms the input switches on
// and mixes them with their entry values by the damping of the stage that
// density_convergence selects (the entry value's weight).
void getselfenergies();

// The advanced Green's function (G^R)^H and the full lesser scattering
// self-energy (expanded from the band storage of selflt4) of the state
// (iez, ie), each into an nz x nz matrix.
void advanced_and_lesser_self(int iez, int ie, matrix_view<std::complex<double>> greenam,
                              matrix_view<std::complex<double>> selflm);

// The largest modulus of the elements; not-a-number elements are skipped,
// all of them not a number gives NaN, no element the most negative double.
double max_modulus(std::span<const std::complex<double>> v);

} // namespace sq3::blocks
