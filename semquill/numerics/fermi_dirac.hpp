// Fermi-Dirac integrals of order 1/2 and -1/2, normalised by 1/Gamma(j+1) so that both tend to exp(eta)
// for eta towards minus infinity: the carrier densities and their derivatives of the classical statistics.
#pragma once

namespace semquill {

double fermiDiracHalf(double eta);
double fermiDiracMinusHalf(double eta);

} // namespace semquill
