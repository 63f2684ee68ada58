// Ionised dopant densities on the solution unknowns for a given electrostatic
// potential, and their derivatives with respect to the potential.
//
// Every level l of a dopant of concentration C at an unknown is occupied by
// Fermi statistics with degeneracy g_l:
//   x_l = s beta (s E_l + E_b - E_F),   N = C sum_l 1 / (1 + g_l exp(x_l)),
// s = -1 for a donor (E_b the lowest conduction-band edge, E_F the electron
// quasi-Fermi level, the level E_l below the band) and s = +1 for an
// acceptor (E_b the highest valence-band edge, E_F the hole quasi-Fermi
// level, the level E_l above the band). Band edges are shifted by the
// electrostatic energy -|q| phi. Potentials are in V, energies in J,
// densities in internal units; results are charge densities, |q| times
// internal densities: rho = |q| (N_D+ - N_A-).
//
// Reads the module doping (dopants per unknown and their level tables),
// physical_data (band counts, band edges, betav) and fermi_level; keeps no
// state. Traps carry no charge here. Vectors cover the unknowns
// 1 .. gitter::lengvecv (element u - 1 for unknown u).
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::mod_dopant_density {

// rhov = ionised dopant charge density. dopantc "donor" or "acceptor"
// restricts the sum to one kind; dopantnumber_in to the dopants of that
// impurity number (it requires dopantc).
void dopant_density(std::span<const double> phiv, std::span<double> rhov,
                    std::optional<std::string_view> dopantc = std::nullopt,
                    std::optional<int> dopantnumber_in = std::nullopt);

// derivv = d rho / d phi, unknown by unknown (the Jacobian is diagonal).
void deriv_dopant_density(std::span<const double> phiv, std::span<double> derivv);
// The donor and the acceptor part of the same derivative; they add up to it.
void deriv_donor_density(std::span<const double> phiv, std::span<double> derivv);
void deriv_acceptor_density(std::span<const double> phiv, std::span<double> derivv);

// The stored (not ionised) concentrations at unknown adr: total = donors +
// acceptors, optionally the two sums apart. No range check on adr.
void getdopingdensity(int adr, double& total, double* donors = nullptr, double* acceptors = nullptr);

// dN/dphi of one dopant: -beta s |q| C sum_l g_l f'(x_l) with
// f'(x) = -exp(x) / (1 + g exp(x))^2. sign is -1 (donor) or +1 (acceptor);
// any other sign stops.
double deriv_donor_or_acceptor_dens(double beta, double e_band, double e_f, int impurity_number,
                                    double concentration, int sign);

} // namespace sq3::mod_dopant_density
