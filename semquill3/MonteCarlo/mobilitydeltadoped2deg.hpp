// Low-field mobilities of a two-dimensional electron or hole gas in the
// relaxation-time approximation, one scattering mechanism per routine, each
// printing a short report; and the alloy-disorder potential of a material
// grid point. SI units: masses in m0, energies in eV, lengths in m,
// densities per m^2 or m^3, mobilities in m^2/Vs, rates in 1/s.
#pragma once

#include <string_view>

namespace sq3::mobilitydeltadoped2deg {

// |E_c(x = 0) - E_c(x = 1)| of the material of grid point ip for the band
// "Gamma", "L" or "X" (trailing blanks ignored); any other name stops.
double alloydisorderscatteringpotential(int ip, std::string_view lowestconductionbandc);

// Alloy disorder over quantum cluster 1: the sum over its points of
// |psi|^4 m_par Omega dz x (1 - x) U^2 of the lowest state of single-band
// equation `equation` of the carrier ("hl" holes, else electrons), with U the
// given potential or the disorder potential of the point's material; writes
// the terms per point to directory + "AlloyScatteringInfo.dat".
double alloyscattering(std::string_view carrier, std::string_view lowestconductionbandc, int equation,
                       std::string_view directory);

// Polar optical phonons: rate N_LO k_LO e^2 / (8 hbar eps_p eps0); a zero
// rate gives the mobility 1e15. A zero mass, phonon energy or Bose
// denominator stops.
double polaropticphononscattering(double mass, double lo_phonon_energy, double epsilon_polar);

// Acoustic phonons in a well of width w: rate 3 m m0 kB T D^2 e^2 /
// (2 hbar^3 rho u^2 w).
double acousticphononscattering(double temperature, double mass, double deformation_potential,
                                double mass_density, double sound_velocity, double well_width);

// The Fang-Howard screening form factor, t = b / (b + q).
double evaluateg(double q, double b);

// Fang-Howard parameter b and screening wave vector q_s [1/m].
void determine_b(double epsilon_r, double mass, double sheet_density, double& b, double& q_s);

// Remote impurities (sheet density n_r at spacer d) and background
// impurities (density n_b): trapezoidal integrals over q in (0, 2 k_F) with
// 10^7 steps, the end point excluded where the integrands diverge.
void ionizedimpdeltadoped2deg(double epsilon_r, double mass, double sheet_density, double remote_density,
                              double spacer, double background_density, double& mu_remote,
                              double& mu_background);

// The two integrals of ionizedimpdeltadoped2deg (remote [1/m], background []).
struct impurity_integrals {
    double remote = 0.0, background = 0.0;
};
impurity_integrals impurity_integrals_2d(double k_f, double b, double q_s, double spacer, long intervals);

} // namespace sq3::mobilitydeltadoped2deg
