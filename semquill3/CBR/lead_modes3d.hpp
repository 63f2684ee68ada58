// The modes of a lead of the built-in 3D CBR device and their wave numbers
// along the lead on the energy grid of the example: "wire" leads take the
// eigenmodes of the 2D Schroedinger equation on their cross-section (device
// potential on the contact plane, hard walls at its rim), "bulk" leads the
// plane waves of lowest energy on a k grid of twice the contact's points per
// axis. CGS units: energies in erg, lengths in cm, wave numbers in 1/cm.
// Modes are (mode, cross-section point i + s1 (j - 1)).
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <optional>
#include <span>
#include <string_view>

namespace sq3::lead_modes3d {

// Hopping energy of the lead Hamiltonians (erg) and the energy points of the
// example's grid (0 to 0.495 eV in steps of 5 meV).
inline constexpr double t0 = 9.110980114018972e-13;
inline constexpr int num_energies = 100;
inline constexpr double energy_step = 8.01095e-15;

// 2 t (2 - cos(a k1) - cos(a k2)): the square-lattice tight-binding band.
double energy_of_k(double a, double t, double k1, double k2);

// modes (M x N), kvec (M x 100) and eps (M), M = max_num_modes, N =
// max_contact_size, for the lead; both also fill common_arrays3d::energy.
// The wire model writes the fields of its modes and the lead-mode file.
void calc_lead_modes3d(int lead, array2<std::complex<double>>& modes, array2<std::complex<double>>& kvec,
                       std::span<double> eps, int sweep_step);
void bulk_lead_modes3d(int lead, array2<std::complex<double>>& modes, array2<std::complex<double>>& kvec,
                       std::span<double> eps);

// The lead-mode file directory + "save_lead_modes_l" + lead (3 digits) [+
// "_ind" + ind (3 digits)] + ".raw": the number of leads (2), N, the N
// eigenvalues, the N x N eigenvectors (mode fastest).
void save_lead_modes(const array2<double>& evecs, std::span<const double> evals, std::string_view directory,
                     int lead, std::optional<int> ind = std::nullopt);
// Reads such a file; a file of another lead count or contact size stops.
void read_lead_modes(array2<double>& evecs, std::span<double> evals, std::string_view directory, int lead,
                     std::optional<int> ind = std::nullopt);

} // namespace sq3::lead_modes3d
