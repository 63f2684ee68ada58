// The Monte Carlo mobility driver of a one-dimensional quantum structure: it
// prepares, for the two-dimensional carrier gas of quantum cluster 1, the
// subband dispersion (parabolic, or tabulated from the cluster's k.p
// states), its densities of states and velocities, the subband form factors,
// the sheet density and the material at the chosen position, hands them to
// the scattering tables and then to the carrier ensemble.
//
// Index bases: the profiles of the quantum region run over the points
// 0 .. nzpointmax + 1 (element k of a vector is point k, read through
// point()); every farray counts from 1. Energies in eV, the in-plane step
// deltak in 1/m, the quantum-region spacings in the grid's internal length.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <string>
#include <vector>

namespace sq3::mod_montecarlovariables {

// Points of quantum region 1 and the order of its spinor matrix (six
// components per point); set on every call of the driver.
extern int nzpointmax;
extern int nmax;
// The table of analytic mobilities against temperature, a name inside the
// Monte Carlo directory: the sweep opens it with its header in "simple"
// mode, the scattering tables append to it.
extern std::string filenamemobilityc;

} // namespace sq3::mod_montecarlovariables

namespace sq3::mod_montecarlo {

// Sizes of the tables the driver hands on: subbands of the k.p tables, k
// nodes per direction, band slots (3 valleys, 3 hole bands, 40 subbands),
// energy rows and scattering mechanisms.
inline constexpr int max_subbands = 200;
inline constexpr int max_k_nodes = 100;
inline constexpr int num_bands = 46;
inline constexpr int num_energy_rows = 250;
inline constexpr int num_mechanisms = 123;
inline constexpr int energy_mask_points = 20000;

// The lattice constant [Angstrom] that fixes the in-plane k step.
inline constexpr double lattice_constant = 5.43;

// Everything one call of the driver prepares for the scattering tables and
// the carrier ensemble.
struct montecarlo_call {
    std::string chargec;  // "el" or "hl"
    int carrier = 1;      // 1 electrons, 2 holes
    std::string kind_kpc; // "8x8" for electrons, "6x6" for holes
    bool kp_dispersion = false;
    int ifullband = 0; // 1 for the k.p dispersion, 0 for the parabolic one
    int numkx = 1, numky = 1;
    int number_of_ev = 0;
    double k_par_max = 0.0; // k range of the stored k.p states [1/Angstrom]
    double deltak = 0.0;    // [1/m]
    int num_sg = 1, num_deg = 1;
    double sheet_density = 0.0; // [m^-2]
    double dens_imp = 0.0;      // impurity background [cm^-3]
    double rhoimp = 0.0;        // doping [cm^-3]
    double temperature = 0.0;   // [K]
    std::string lattice;        // crystal of cluster 1: "zb" or "wz"

    // The material at the chosen position.
    int material_point = 0;
    int material = 0;
    std::string material_name;
    double alloy_x = 0.0;

    // Profiles of the quantum region, points 0 .. nzpointmax + 1.
    std::vector<double> deltaz_sumv, deltazv, dens_ev, dens_dopv, potentialv;
    array2<std::complex<double>> eig_vectm;     // (nmax, nmax)
    array1<double> eig_valsv;                   // (nmax)
    array2<std::complex<double>> psi_h_spinorm; // (200 nmax, 6)
    array2<double> sgdos_m;                     // (2, dos_points)
    array2<double> dos_m;                       // (200, dos_points)
    array3<double> energy_km;                   // (200, 100, 100)
    array4<double> velocity_km;                 // (2, 200, 100, 100), k.p only
    array2<double> form_factorm;                // (200, 200)

    // Filled by the scattering tables.
    array1<int> energy_maskv;                                                              // (20000)
    array3<double> lo_phonon_energy, to_phonon_energy, la_phonon_energy, ta_phonon_energy; // (1, 46, 46)
    array4<double> relativ_probabilitym;  // (1, 46, 250, 123)
    array3<double> energystep;            // (1, 46, 250), bin upper edges above the slot minimum
    array3<double> total_probabilitym;    // (1, 250, 46)
    array3<double> supremum_probabilitym; // (1, 250, 46), largest total within +-0.2 eV
    array1<double> band_edge_offsetv;     // (46), edge of slot 1 minus edge of slot m
};

// Element k (0 .. nzpointmax + 1) of a quantum-region profile.
double& point(std::vector<double>& v, int k);

// The driver: returns at once, printing nothing, unless the simulation is
// one-dimensional and "Monte-Carlo-transport" is on.
void montecarlo();

// Step by step, for the driver and its tests. Each stops the run naming the
// setting it cannot serve.
// The carrier, the dispersion source and its sizes.
montecarlo_call select_dispersion();
// The spacings and cumulative spacings of the quantum region.
void quantum_region_spacings(montecarlo_call& c);
// The single-band electron equation of quantum cluster 1 that holds the
// ground state: 1 with one equation, with two (two X valley groups) the one
// of the lower lowest eigenvalue; any other count stops.
int electron_ground_state_equation();
// The sheet density handed to the tables.
void determine_sheet_density(montecarlo_call& c);

// The carrier ensemble over the field steps.
void transportpart(montecarlo_call& c);

} // namespace sq3::mod_montecarlo
