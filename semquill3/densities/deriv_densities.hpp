// Derivatives of the carrier charge densities with respect to the local
// electrostatic potential, for the Newton steps of the Poisson and current
// solvers: the twin of densities::density with the same dispatch over point
// kinds and quantum-cluster bands, always over all bands and states.
//
// deriv_density(adr, phi, delta, carrier [, option]) is d rho / d phi in
// C/(m^3 V), rho the signed charge density of densities::density; the
// classical derivatives of both carriers are negative. Options "class",
// "cl_pt" and "qm_pt" as for density; "fb_bg" stops. A classical band gives
// N beta_eV (F_-1/2(eta) + 2.5 alpha F_1/2(eta)).
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::deriv_densities {

extern double fermifunctionprecision;
extern char fermifunctionmode;

double deriv_density(int adr, double phi, double delta, std::string_view chargec,
                     std::optional<std::string_view> optionc = std::nullopt);
// deriv_density(adr, phi, delta, chargec, "class") for any delta, the same
// value with the same checks, without reading the option text.
double classical_deriv_density(int adr, double phi, std::string_view chargec);

// derivv(adr) = deriv_density(hl) + deriv_density(el) with the shift deltav(adr).
void getderivelectronandholedensity(std::span<const double> phiv, std::span<const double> deltav,
                                    std::span<double> derivv);
// The same, purely classical and without shift.
void getderivelectronandholedensity_classic(std::span<const double> phiv, std::span<double> derivv);

} // namespace sq3::deriv_densities
