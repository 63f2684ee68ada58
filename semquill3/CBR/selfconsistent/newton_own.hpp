// The electrostatics of the double-gate device: its Poisson operator (five
// points, permittivity per link, zero flux on all four edges), the carrier
// density predicted from the LDOS of the last CBR solve for a rigid shift of
// the potential, the three callbacks of the predictor-corrector Newton solve
// and the LDA exchange-correlation potentials on the device nodes.
//
// Units: potentials and shifts in eV (potential energy of the electrons),
// densities in cm^-3 (negative donor densities), the Poisson operator in the
// unit of device_constants::epsilon_dk per Angstrom.
#pragma once

#include <span>

namespace sq3::field_text {
class text_file;
}

namespace sq3::mod_poisson {

// The five diagonals of poisson_matrix from the cell permittivities.
void setup_poisson();
// y = A x over the n nodes.
void matvec_poisson(int n, std::span<const double> x, std::span<double> y);

} // namespace sq3::mod_poisson

namespace sq3::mod_newton_routines {

// Density at the shift s1 + s2 (deriv false) or its derivative by the shift
// (deriv true; per eV), both cm^-3: the LDOS of every lead filled with its
// Fermi level, plus the bound states unless they are ignored.
void sg_dens_cbr_predictor_corrector(std::span<const double> s1, std::span<const double> s2, bool deriv,
                                     std::span<double> rho);
// The unscaled bound-state part alone.
void discrete_dens_only(std::span<const double> s1, std::span<const double> s2, bool deriv,
                        std::span<double> rho);
// The scaled bound-state density.
void discrete_only(std::span<const double> s1, std::span<const double> s2, std::span<double> rho);
// Per 6.25 Angstrom^2 cell to cm^-3, with the free-electron states of the
// third direction and both spins.
void scaledensity(std::span<double> rho);

// The residual at the absolute potential x (a CBR solve at x first when
// notfirst is non-zero), the Newton step for the correction d, and the
// residual at the trial correction d + t around x0.
void calculate_function(std::span<const double> x, std::span<double> f, int notfirst);
void newton_correction_precor(std::span<double> dx, std::span<const double> d, std::span<const double> f);
void calculate_function_precor(std::span<const double> d, std::span<const double> t,
                               std::span<const double> x0, std::span<double> f);

// Exchange-correlation potentials from one electron per donor; then mixed in
// from the density predicted at the potential change dxv.
void getexchangecorrelationinitial();
void getexchangecorrelationpotential(std::span<const double> dxv);

// The open file that receives one net-charge line per residual (none: nothing
// is written).
void set_net_charge_file(field_text::text_file* f);

} // namespace sq3::mod_newton_routines

namespace sq3::mod_dft_potentials {

// LDA exchange and correlation potentials (eV) of the densities (m^-3) of
// the n device nodes, with the permittivity and masses of material 1; zero
// when the switch is off.
void get_exchange_potential_lda(std::span<const double> density, bool polarized, std::span<double> vx);
void get_correlation_potential_lda(std::span<const double> density, bool polarized, std::span<double> vc);

} // namespace sq3::mod_dft_potentials
