// The spontaneous-emission spectrum and total radiative rate of a 1D
// quantum well from the states of one quantum region: electrons of its
// first single-band equation (parabolic in-plane dispersion), holes of its
// 6x6 k.p model over the in-plane wave vectors. Optical weights from the
// envelope-spinor overlaps and two momentum parameters (electron masses,
// gap and the k.p parameters delta1-3), Fermi occupations with one mean
// quasi-Fermi level per carrier over the well, Lorentzian lines of
// half-width 6.6 meV. Prints the parameters and writes the spectrum to
// "rec_spetrum" + three digits + ".dat" in the working directory.
#pragma once

namespace sq3::mod_rec_direct_qw_fast {

// Region nqr of n points; the energy grid of n_e points spaced de / n_e
// from 0.3 de below the first resonance; w scales the prefactor. Returns
// in rate the spectrum integrated over the grid (trapezoids).
void rec_direct_qw_fast(int nqr, int n, double& rate, double de, int n_e, double w, int file_number);

} // namespace sq3::mod_rec_direct_qw_fast
