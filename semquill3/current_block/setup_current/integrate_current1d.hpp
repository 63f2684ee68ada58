// The current-continuity equation of one carrier in a 1D device, integrated
// along x between its contacts instead of solved as a linear system.
// Between two contacts the carrier's current J changes only by
// recombination, and exp(beta E_F) (electrons; exp(-beta E_F) for holes)
// changes by beta J / (mu kappa) per length, kappa = n exp(-beta E_F)
// (holes p exp(beta E_F)) at the present potential. The integration gives
// the quasi-Fermi levels of every region between two contacts (or domain
// ends) and the current density of each of its cells.
//
// Units: levels E in J, densities m^-3, mobility cm^2/Vs (taken in m^2/Vs),
// currents A/m^2 (positive along +x), rates m^-3 s^-1 (times |q|).
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace sq3::mod_integrate_current1d {

// New levels of carrier "el" or "hl" at every address: the run-wide levels,
// overwritten on the addresses of every current region (a run of
// drift-diffusion cells between two contacts or domain ends) by its
// integration; the cells' current densities go to current_1d.
void calculate_new_fermi_int_current(std::string_view chargec, std::span<double> fermiv);

// Integrates the region from node l to node r (r - l > 1) with the end
// levels e_l, e_r (J; bndc "E_l_E_r"); fermiv holds the run-wide levels on
// entry and the new levels of the region's addresses on exit; currentv
// (n_1 - 1 entries) receives the current density of cells l .. r - 1.
// j_l and j_r are not read by the supported boundary kind.
void integrate_current1d(std::string_view chargec, int l, int r, std::span<double> fermiv, double e_l,
                         double e_r, double j_l, double j_r, std::span<double> currentv,
                         std::string_view bndc);

// densv(a - first + 1) = |density| / |q| at every address a of the region
// (node l only its copy in cell l, node r only addressm(r)).
void get_density(std::string_view chargec, int l, int r, int first, std::span<double> densv);

// |q| gen_rec_elv at a1, a2 ("el"); -|q| gen_rec_hlv ("hl").
std::array<double, 2> get_recombinationrate(std::string_view chargec, int a1, int a2);

// dens exp(-beta E) ("el") or dens exp(+beta E) ("hl").
double get_kappa(std::string_view chargec, double dens, double e);

} // namespace sq3::mod_integrate_current1d
