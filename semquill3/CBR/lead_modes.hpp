// The transverse modes of a CBR lead at its contact: the eigenstates of the
// Schroedinger equation on the contact points alone, with the potential
// energy found there. A 2D device has a line of contact points (a 1D cross-
// section), a 3D device a rectangle (2D). The simple lead Hamiltonians take a
// constant mass and spacing (the lead's); spacings enter in Angstrom, the
// energies in eV. Modes come back as (mode, contact point), energies
// ascending.
//
// Also here: the writers of the modes into the CBR output directory, and the
// two moves of contact potentials in and out of the lead record.
#pragma once

#include "CBR/cbr_data.hpp"
#include "numerical_library/farray.hpp"

#include <span>
#include <string>
#include <string_view>

namespace sq3::mod_lead_modes {

// The modes of one lead for CBR equation s: dim is the cross-section
// dimension (1 or 2), m the number of modes. energies holds m values; modes
// has m rows (or more) and one column per contact point. Prints its progress,
// writes the modes (writeleadmodes). The option lead-modes-calculation picks
// the Hamiltonian: "CBR-lead-Hamiltonian" (1D and 2D) or "CBR-quantum-cluster"
// (the single-band solver of the quantum clusters, 1D only).
void calc_lead_modes(int dim, int lead, int s, int m, std::span<double> energies, array2<double>& modes);

// The tridiagonal Hamiltonian of n points with hard walls beyond both ends,
// t from the first spacing (Angstrom) and the first mass (m0): diagonal
// V + 2t, off-diagonal -t. The lowest m pairs.
void setuphamiltonian(int n, int m, std::span<const double> dxv, std::span<const double> potentialenergyv,
                      std::span<const double> massv, std::span<double> energies, array2<double>& modes);

// The five-point Hamiltonian of N_i x N_j points (i fastest) with hard walls,
// diagonal 4t + V, held in band storage with N_i super-diagonals.
// max_contact_size is the caller's number of contact points.
void setuphamiltonian2d(int n_i, int n_j, int max_contact_size, int m,
                        std::span<const double> potentialenergyv, double t, std::span<double> energies,
                        array2<double>& modes);

// The contact potentials of CBR equation s of the lead, as many as v holds.
void getpotentialforlead(int lead, int s, std::span<double> v);
// The built-in example device: the potential pot (n_x, n_y) along the lead's
// contact edge into column 1 of its lead_potentialm.
void setpotentialforlead(int lead, const array2<double>& pot);

// The option lead-modes-calculation in its 30-character field, as the
// messages show it.
std::string option30();

// The cross-section sides (N_i, N_j) of a lead: its grid-point counts along
// the two axes other than its propagation direction.
std::pair<int, int> cross_section_sides(const cbr_mod::cbr_lead& l);

// The energies and modes of one lead and equation in the CBR output
// directory: the energy table ev_<d>Dmodes_lead<LLL>_sg<SSS>.dat, then for a
// line cross-section (d = 1) column files over the contact points (modes
// scaled by sqrt(10)), for a rectangle (d = 2) one field per mode (scaled by
// 10) and the field "PotentialEnergy2D". complex_out adds the modes
// themselves beside their squares.
void writeleadmodes(int d, int s, int lead, int m, bool complex_out, std::span<const double> energies,
                    const array2<double>& modes);

// One 2D field of nx x ny values (point i + (j - 1) nx) in directory + path
// (".fld", ".dat", ".coord"), text form, with grid indices as coordinates.
void write_avs2d(int nx, int ny, std::span<const double> data, std::string_view name, std::string_view path,
                 std::string_view directory);

} // namespace sq3::mod_lead_modes
