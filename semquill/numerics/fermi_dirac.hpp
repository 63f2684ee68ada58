// Fermi-Dirac integrals of order 1/2 and -1/2, normalised by 1/Gamma(j+1) so that both tend to exp(eta)
// for eta towards minus infinity: the carrier densities and their derivatives of the classical statistics.
#pragma once

#include <cstddef>

namespace semquill {

double fermiDiracHalf(double eta);
double fermiDiracMinusHalf(double eta);
// The same integrals of n arguments at once, out[i] for eta[i], each the one-argument value to a few of its
// last digits: their exponentials may differ from std::exp's in the last, and their series stop where the
// terms fall below it.
// With exps, exps[i] receives the exponential that the series form (-37 <= eta < -2: exp(eta)) or the
// Boltzmann form (eta < -37: exp(max(eta, -650))) takes, and is left as it is elsewhere.
void fermiDiracHalf(const double* eta, double* out, std::size_t n, double* exps = nullptr);
void fermiDiracMinusHalf(const double* eta, double* out, std::size_t n, double* exps = nullptr);
// fermiDiracMinusHalf of n arguments with the exponentials a call with exps stored for the same
// arguments: its values bit for bit, without an exponential.
void fermiDiracMinusHalfFromExps(const double* eta, const double* exps, double* out, std::size_t n);

} // namespace semquill
