// The intersubband transitions of the bound single-band states of one band
// in every quantum cluster: for each pair of states the overlap, the dipole
// <psi_f|z|psi_i> (Angstrom) or the momentum element <psi_f|d/dz|psi_i>
// (1/Angstrom), with transition energy and oscillator strength, one text
// file per kind and axis, and the oscillator-strength sum of every state.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string_view>

namespace sq3::out_routines3d {

// chargeC "el" or "hl" (else the run stops); states first .. last of band
// `band` (first outside 1 .. last starts at 1, last is cut at the stored
// states); state_model "sg" or "kp" (first two characters); kind 'a' (z, p
// and o), 'z', 'p' or 'o'. Nothing is written when the clusters' models do
// not match the band or the state model. A cluster of 3 nodes or fewer, or
// one whose band no single-band equation solves, is skipped. sweep_step
// puts "_ind" and the step into the file names. lifetime adds, in 1D, the
// polar LO-phonon scattering time of every dipole and momentum pair and the
// lifetime of every state.
void intramatrixelementsout(std::string_view chargeC, std::string_view directoryc, int band, int first,
                            int last, std::string_view state_model, char kind, bool lifetime,
                            std::optional<int> sweep_step = std::nullopt);

// The form factor of the polar LO-phonon rate of a transition density a on
// nodes at ascending x (m) with weights w:
// sum_p sum_p' Re[conj(a_p) a_p' exp(-q |x_p - x_p'|)] w_p w_p', in O(n);
// run is scratch of n entries.
double lo_phonon_form_factor(double q, std::span<const std::complex<double>> a, std::span<const double> w,
                             std::span<const double> x, std::span<std::complex<double>> run);

} // namespace sq3::out_routines3d
