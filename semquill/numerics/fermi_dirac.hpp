// Fermi-Dirac integrals of order 1/2 and -1/2, normalised by 1/Gamma(j+1) so that both tend to exp(eta)
// for eta towards minus infinity: the carrier densities and their derivatives of the classical statistics.
#pragma once

#include <cstddef>

namespace semquill {

double fermiDiracHalf(double eta);
double fermiDiracMinusHalf(double eta);
// The same integrals of n arguments at once, out[i] for eta[i], each bit for bit the one-argument value.
void fermiDiracHalf(const double* eta, double* out, std::size_t n);
void fermiDiracMinusHalf(const double* eta, double* out, std::size_t n);

} // namespace semquill
