// Module `functions`, its profile getters: the device profiles of the NEGF
// mode taken from the main simulation of the same run, which has built the
// grid, the materials, the doping, the band edges and the potential.
//
// NEGF point i (1..n) maps onto the main simulation in one of two ways:
// the material-grid getters (nonparabolicity, dielectric, alloy, total
// doping) read material grid point i and need n = n_1_matgrid; the node
// getters (band edge, potential, mass, donor doping) read the inner nodes
// 2..n_1 - 1 and need n = n_1 - 1 (in one dimension both are the same
// number). Every getter but getbandprofile serves one dimension only.
//
// Units on the way in: band edges from J to eV, densities from m^-3 to
// Angstrom^-3 (times 1e-30), potentials in V, masses in m0. The targets are
// the caller's arrays of n elements; nothing is written to them before the
// checks pass, and a failed check stops the run with its report.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <string_view>

namespace sq3::functions {

// Total doping (n-type and p-type alike) at the material grid points.
void gettotaldopingprofile(int n, std::span<double> doping);
// Donor doping at the inner nodes.
void getdopingprofile(int n, std::span<double> doping);
// Alloy content and alloy-disorder potential (conduction band "Gamma").
void getalloyprofile(int n, std::span<double> alloy, std::span<double> alloy_potential);
// The same with the alloy-disorder potential of point i taken from `potential`.
using alloy_potential_service = double (*)(int i, std::string_view band);
void getalloyprofile(int n, std::span<double> alloy, std::span<double> alloy_potential,
                     alloy_potential_service potential);
// Static and optical dielectric constants.
void getdielectricprofile(int n, std::span<double> eps_static, std::span<double> eps_optic);
// Nonparabolicity of conduction band 1 (1/eV).
void getnonparabolicityprofile(int n, std::span<double> nonparabolicity);
// Mass of the first electron equation of quantum cluster 1; its quantum
// region must cover the inner points 2..n-1.
void geteffmassprofile(int n, std::span<double> mass);
// Electrostatic potential averaged to the cells (V).
void getpotential_phiv(int n, std::span<double> potential);
// Conduction-band edge at node i + 1 (eV).
void getcbprofile(int n, std::span<double> cb);
// Conduction-band edge minus the potential at every node of the physical
// grid, in one to three dimensions (band: extents n_1, n_2, n_3), eV.
void getbandprofile(array3<double>& band);
// Entry (c, p) of the mass table of single-band equation eq of the carrier
// ("el" or "hl") in quantum cluster qc: component c, local point p.
double get_m_cross(std::string_view carrier, int qc, int eq, int c, int p);

} // namespace sq3::functions
