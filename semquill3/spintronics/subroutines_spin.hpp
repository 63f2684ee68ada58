// The core routines of the spin NEGF mode, one energy at a time: the device
// matrix E*1 - H - Sigma (dense or banded), the retarded Green's function,
// the transverse modes and closed-form self-energies of the four leads, and
// the spin-resolved transmissions between every ordered pair of leads.
// Everything they read and write is the mode's state (common_spin.hpp),
// in its numbering and units.
//
// Per energy the driver calls, in this order: get_inverse_green(E, ie,
// false); make_periodic("y") when the device is closed along y; at the first
// energy solve_schroedinger(); iterative_contact for each lead that is on
// (contacts_spin.hpp); get_inverse_green(E, ie, false) again and then
// get_inverse_green(E, ie, true); solve_green(ie); then the outputs, the
// densities and get_transmission2(E). clean_output() runs once at set-up.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <span>
#include <string_view>

namespace sq3::subroutines_spin {

using complex8 = std::complex<double>;

// Builds the inverse retarded Green's function at `energy` (eV) into leftm,
// or into abm in the reordered regime. add_contactsl false: the matrix
// without lead self-energies (with scattering its diagonal carries
// delta_x*delta_y*selfrm(:, ie)); true: subtracts delta_x*delta_y times the
// four lead self-energies from the matrix the last build left (a second
// call subtracts them twice). Without spin every call gives the complete
// matrix, leads included, whatever the flag says.
void get_inverse_green(double energy, int ie, bool add_contactsl);
// Entry (i, j) of the device matrix in the ordering of the form in use
// (dense leftm, or abm in the reordered regime; zero outside the band).
complex8 inverse_green_entry(int i, int j);
// Adds to leftm the couplings across the boundary so that the device is
// periodic along x ("x") or y (anything else).
void make_periodic(std::string_view direction);

// After a failed solve of a matrix that holds the device's matrix: the
// device's magnetic field, which enters it as Zeeman energies, with the
// line of its strength (and of its sweep's step); nothing when it is off.
void name_device_field();

// The retarded Green's function greenrm = A^-1/(delta_x*delta_y) of the
// device matrix A, its diagonal on the grid (diag_greenrm) and, with
// scattering on the dense path, column ie of int_greenrm. The dense path
// factorises leftm (with spin it is released afterwards; without spin the
// driver owns it), the reordered regime abm.
void solve_green(int ie);

// The transverse modes of the four leads (down, up, left, right) from the
// device potential on their edge, and their files below "contact/".
void solve_schroedinger();
// The retarded self-energies of the four leads from their propagating
// transverse modes, spin-diagonal with spin.
void get_contacts(double energy);
// The same for the up and down leads with the longitudinal wave number
// split by +-s (s from magnetic_y), which mixes the spin blocks; needs spin.
void get_contacts2(double energy);

// Creates the 32 transmission files empty.
void clean_output();
// Adds the contribution of one quadruple of lead sites (l, i of the first
// lead, j, k of the second) to the spin-up (t[0]) and spin-down (t[1])
// transmission; the *_up/*_down arguments are the greenrm indices of the
// sites, f and g the numbers of sites of the two leads, gamma1 and gamma2
// their broadenings in lead-local order. same_lead selects the form of a
// lead with itself.
void fill_transmissionm(int l, int i, int j, int k, int i_up, int i_down, int j_up, int j_down, int k_up,
                        int k_down, int l_up, int l_down, int f, int g, matrix_view<const complex8> gamma1,
                        matrix_view<const complex8> gamma2, std::span<complex8, 2> t, bool same_lead = false);
// Appends, for every ordered pair of leads and each spin, the energy and the
// transmission to the pair's file. Nothing without spin.
void get_transmission2(double energy);

// The Fermi occupation of a lead with chemical potential mu (eV) at the
// mode's temperature and with the mode's elementary charge.
double spin_fermi(double energy, double mu);
// Energy ie of the sweep: the lesser Green's function G Sigma< G^dagger from
// the four leads' occupations (and, with scattering, selflm) added into the
// densities with the trapezoidal weight; the last energy sets conv_density
// and writes the density tables and fields below "densities/".
void integrate_glesser(double energy, int ie);
// The same sums without reset, scattering term, int_greenlm column or
// convergence measure, in the spin-blocked order whatever the regime; the
// density tables are rewritten after every call.
void integrate_glesser2(double energy, int ie);
// The retarded and lesser acoustic-phonon self-energies of every energy from
// the diagonals int_greenrm and int_greenlm within +-0.03 eV.
void inelastic_la_phonons();
// The prefactor of those self-energies, eV per (eV of energy window).
double la_phonon_prefactor();
// Allocates the spin-current arrays (zeroed) on the first call; needs spin.
void spin_current();

// The diagonal of the retarded Green's function of energy ie as tables and
// fields below "ret_green/" (and the total local density in the mode's
// directory).
void ret_output(int ie);
// potentialm to "potentialM.dat", one record per y row.
void writepotential();
// A fixed step profile into potentialm, mu_upv and mu_downv from mu_up and
// mu_down, and mu_upv to "fermi_upV.dat".
void fill_potential();

} // namespace sq3::subroutines_spin
