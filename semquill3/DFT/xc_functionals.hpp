// Local exchange and correlation of the homogeneous electron gas, evaluated
// in the effective atomic units of a material, and the local spin-density
// interpolation between the unpolarised and the fully polarised gas.
//
// Units throughout: particle densities n in m^-3, relative dielectric
// constants eps, effective masses m in free-electron masses, energies per
// particle, potentials and total energies in eV (the potential energy of one
// carrier), lengths in m. A "polarised" flag is an integer, nonzero meaning
// the fully polarised gas. Grid vectors hold one value per unknown
// (1 .. gitter::lengvecv); an unallocated vector counts as unset. Grid sums
// run over the physical grid points (k outermost, i innermost), each through
// its first unknown, weighted with its box volume and using that unknown's
// dielectric constant.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>

namespace sq3::mod_dft_ceperleyalder {

// Effective Bohr radius a* = (eps/m) a0 in m.
double geteffectivebohrradius(double eps, double m);
// Effective Hartree energy Ha* = (m/eps^2) Ha in eV.
double geteffectivehartreeenergy(double eps, double m);
// Wigner-Seitz radius in units of a*: r_s = (4 pi n / 3)^(-1/3) / a*.
double getcharacteristiclengthscale(double n, double a_star);
// Correlation energy per particle in units of Ha*, p = 1 unpolarised, 2
// polarised (Perdew-Zunger fit of the Ceperley-Alder data); another p stops.
double getcorrelationenergyperdewzunger(int p, double r_s);
// Correlation energy per particle in eV.
double getcorrelationenergy(int p, double eps, double m, double n);

} // namespace sq3::mod_dft_ceperleyalder

namespace sq3::mod_dft_exchange_potentials {

// LDA exchange potential in eV: -(3/pi)^(1/3) n^(1/3) |e| / (4 pi eps0 eps),
// times 2^(1/3) when polarised.
void getexchangepotential_lda(double n, double eps, int polarized, double& v_x);
// E_x = sum dV n^(4/3) C / eps, C = -(3/4)(3/pi)^(1/3)|e|/(4 pi eps0); times
// 2^(1/3) when polarised.
void get_exchange_energy_lda(const array1<double>& particledensityv, int polarized, double& e_x);
void get_exchange_potential_lda(const array1<double>& particledensityv, int polarized,
                                array1<double>& phi_x_v);

} // namespace sq3::mod_dft_exchange_potentials

namespace sq3::mod_dft_correlation_potentials {

// LDA correlation potential in eV; exactly 0 for n exactly 0.
void getcorrelationpotential_lda(double n, double m, double eps, int polarized, double& v_c);
void get_correlation_energy_lda(const array1<double>& particledensityv, double m, int polarized, double& e_c);
void get_correlation_potential_lda(const array1<double>& particledensityv, double m, int polarized,
                                   array1<double>& phi_c_v);
// Fills potentials::pot_xc_exv and pot_xc_cov (eV) from the hole density of
// the run when an exchange-correlation switch is on.
void determine_xc_potentialenergy();

} // namespace sq3::mod_dft_correlation_potentials

namespace sq3::mod_dft_spin_interpolation {

double f_of_zeta(double zeta);
double deriv_f_of_zeta(double zeta);
// (n_up - n_down)/(n_up + n_down); 1 when the sum is exactly 0.
double getnetspinpolarization(double n_up, double n_down);
// Correlation energies per particle (eV) of the unpolarised and of the
// polarised gas at n_up + n_down; both 0 when that is exactly 0.
std::array<double, 2> get_epsc(double n_up, double n_down, double eps, double m);

// The spin-interpolated energies and potentials; each is zero (or leaves its
// result all zero) unless its switch of the numeric controls is on.
void get_e_xc_ex_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, double& e_x);
void get_e_xc_co_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, double m,
                              double& e_c);
// sigma +1 spin up, -1 spin down.
void get_v_xc_ex_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, int sigma,
                              array1<double>& phi_x_v);
void get_v_xc_co_interpolated(const array1<double>& n_x_upv, const array1<double>& n_x_downv, int sigma,
                              double m, array1<double>& phi_c_v);

} // namespace sq3::mod_dft_spin_interpolation
