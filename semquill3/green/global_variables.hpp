// Module `global_variables` of the NEGF mode: its switches and settings from
// the NEGF input, its device profiles, the Green's functions, self-energies
// and coupling tables of the iteration, and the iteration's counters.
//
// Index order everywhere is (z, z', Ez, E, contact): the two grid-point
// indices 1..nz, the in-plane energy 1..nez, the total energy 1..ne, the
// contact 1 (left) or 2 (right); sizes from module numerical_constants.
// The banded self-energies selfrt4 and selflt4 (nz, -nr_dself:nr_dself,
// nez, ne) hold the matrix by diagonals: element (k, d) is the matrix
// element (r, c) with r - c = d and min(r, c) = k. The contact blocks
// (c_nz, c_nz, nez, ne, 2) are rows and columns 1..c_nz (left) and
// nz - c_nz + 1..nz (right) of the device matrix.
//
// Units: energies in eV, potentials in V, lengths in Angstrom, masses in
// free-electron masses, densities per cubic Angstrom (times 1e6 they are
// 1e18 cm^-3), drift vectors in 1/Angstrom.
//
// The NEGF input reader fills the switches, settings and profile sections;
// the NEGF driver allocates every array once per NEGF run (allocated() is
// false before) and releases them at its end; the set-up pass of each
// iteration fills the energy grids and coupling tables. Directory texts end
// in a separator; the sub-directories of contact, scattering-rate, stop and
// k-resolved output are stored without greendirectoryc in front.
#pragma once

#include "green/negf_array.hpp"

#include <array>
#include <complex>
#include <string>

namespace sq3::global_variables {

using complex8 = std::complex<double>;

// Two total-energy indices coupled by an inelastic process, first <= second.
struct coupled_pairs {
    int first = 0;
    int second = 0;
};

// --- switches of the NEGF input ---
extern bool gainl, solvepoissonequationl, first_order_bornl, rescaling_greenl, calculatetransmissionl;
extern bool correlationfunctionoutputl, outputquasifermilevell, k_resolvedl, readinputfileagainl,
    originalnegfoutputl;
// Profiles taken from the main simulation, and the starting-potential choice.
extern bool getcbprofilel, getpotentiall, getpotentialguessravelinl, getpotentialguesschempotl;
extern bool geteffmassprofilel, getnonparabolicityprofilel, getdielectricprofilel, getalloyprofilel;
extern bool getdopingprofilel, gettotaldopingprofilel;
// Drift and slope at the contacts.
extern bool zero_driftvector_in_contactsl, given_slopel, use_max_driftvectorl;
// Scattering mechanisms.
extern bool elastic_acoustic_phonon_scatteringl, inelastic_acoustic_phonon_scatteringl, pop_phononl;
extern bool electron_electronl, charged_impl, inter_facel, gaussian_correlationl, alloy_scatteringl;
extern bool ballisticl, tormig_approximationl, boostl, plasmonl;
// Contact options.
extern bool entropicl, contact_occl, heated_leadsl, contact_poissl, laser_contactl, direct_contactl;

// --- counts ---
extern int gainoutputevery_nth_iteration, photon_number, save_every_nth_iteration;
extern int contact_scat, sc_boost_factor;
// Grid points of the periodicity averaging: left start, left end, right start, right end.
extern std::array<int, 4> periodic_boundarym;
extern int number_of_lopairs, number_of_plasmonpairs;

// --- settings ---
extern double max_energy_factor, grid_power, e_grid_power;
extern double min_photon, max_photon;                    // eV
extern std::array<double, 2> gainintegratedevicefromtov; // nm
extern double schroedpoissonpredictor_lambda;
extern double built_in_potential;                                                   // V
extern double poisson_slope;                                                        // V/Angstrom
extern double driftvector_maximum, off_drift, multi_drift, left_drift, right_drift; // 1/Angstrom
extern double pauli, artificial_acoustic;
extern double contact_sc_pot; // eV
extern double sc_boost_limit, contact_sc_limit, heated_part;
extern double contact_temperature, left_contact_temperature, right_contact_temperature; // K
extern double contact_den_diff, slope_limit;
extern double max_ee_transfer, plasmon_cutoff, max_phonon;
extern std::array<double, 2> contact_densityv;
// Scattering prefactors computed by the driver.
extern double kappa, beta, eta;

// --- texts ---
extern char contact_typec; // 'D', 'I', 'L', 'P' or 'R'
extern std::string poissonnewtonmethodc, schroedingerpoissonpredictorc;
extern std::string crystal_type_negf_c; // "zb" or "wz"
extern std::string greendirectoryc, greendirectorycontactc, greendirectoryscratesc, greendirectorytestdebugc;
extern std::string greendirectorystopc, greendirectory_k_resolvedc, structuredirectoryc,
    convergencedirectoryc;
extern std::string negfdirectorystructurec, negfdirectoryconvergencec, negfinputdirectoryc;
extern std::string filenameiterationsdensityc, filenameiterationscurrentc;

// --- iteration state ---
extern int poisson_counter, cycle_counter;
extern int poissonslopecounter, convergencycounter, convergencycounter_temp, min_pot_convergencycounter;
extern double min_pot, aver_current, left_avercurrent, right_avercurrent;
extern double density_convergence;

// --- Green's functions and self-energies (complex) ---
extern negf_array<complex8, 4> greenrt4, greenlt4; // (nz, nz, nez, ne)
extern negf_array<complex8, 4> selfrt4, selflt4;   // (nz, -nr_dself:nr_dself, nez, ne)
extern negf_array<complex8, 5> contact_greenrt5, contact_selflt5, selfbrt5,
    selfblt5;                                      // (c_nz, c_nz, nez, ne, 2)
extern negf_array<complex8, 3> coh_selfbrt3;       // (nez, ne, 2)
extern negf_array<complex8, 3> g0_diagt3;          // (nz, nez, ne)
extern negf_array<complex8, 3> g0_upt3, g0_downt3; // (nz - 1, nez, ne)
extern negf_array<complex8, 2> unitym;             // (nz, nz)

// --- energy grids, spectra, kinetic terms and masses ---
extern negf_array<double, 1> e_mappingv, ez_mappingv;                     // (ne), (nez)
extern negf_array<double, 1> kineticv;                                    // (nz)
extern negf_array<double, 2> kineticm, non_par_massm;                     // (nz, ne)
extern negf_array<double, 2> int_massm;                                   // (nez, ne)
extern negf_array<double, 2> ez_spectrumm;                                // (nz, nez)
extern negf_array<double, 1> average_spectrum_e_v, average_spectrum_ez_v; // (ne), (nez)
extern negf_array<bool, 2> lo_couplingm, plasmon_couplingm;               // (ne, ne)

// --- profiles (nz), the contact potentials (c_nz) and the band-edge minima (2) ---
extern negf_array<double, 1> dopingv, ex_potentialv, potentialv, massv, non_parabolv;
extern negf_array<double, 1> dielec_eps0v, dielec_epsinfv, roughness_widthv, correlation_lengthv;
extern negf_array<double, 1> alloy_concentrationv, alloy_pot_differencev;
// The electron density, and the driver's copy of it at the start of an outer iteration.
extern negf_array<double, 1> densityv, old_densityv;
extern negf_array<double, 1> currv; // (2:nz-1)
extern negf_array<double, 1> left_contact_potv, right_contact_potv;
extern negf_array<double, 1> min_potv; // previous and present minimum of the band edge

// --- coupling tables of the scattering mechanisms that are switched on ---
extern negf_array<double, 4> theta_integral6t4; // (0:nr_dself, nez, nez, ne)
extern negf_array<int, 1> lo_abs_numberv, lo_emi_numberv;
extern negf_array<double, 1> lo_abs_normv, lo_emi_normv;
extern negf_array<coupled_pairs, 1> lo_pairsv; // (5 ne)
extern negf_array<double, 5> lo_theta_intt5;   // (0:nr_dself, nez, nez, 5 ne, 2)
extern negf_array<int, 1> plasmon_abs_numberv, plasmon_emi_numberv;
extern negf_array<double, 1> plasmon_abs_normv, plasmon_emi_normv;
extern negf_array<coupled_pairs, 1> plasmon_pairsv;
extern negf_array<double, 5> plasmon_theta_intt5;
extern negf_array<double, 5> theta_wl_debyet5; // (0:nr_dself, nez, ne, nez, ne)
extern negf_array<double, 2> besselm, ellipticm, besselym;

// Releases every array of the module, so that a later NEGF run of the same
// process can allocate them again.
void release_arrays();

// Every value back to its start value, every array released.
void reset();

} // namespace sq3::global_variables
