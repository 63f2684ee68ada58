// Interband momentum matrix elements of k.p states of a quantum cluster:
// the cluster's mean Kane energy, the element between a single-band
// electron envelope and a 6-band hole spinor per Cartesian direction, and
// the polarisation-weighted element between two 8-band spinors. Spinor
// slots of the 8-band basis: 1, 2 s-like up and down, 3-5 x, y, z up, 6-8
// x, y, z down; a 6-band hole spinor holds x, y, z up in 1-3 and down in
// 4-6. The weights of the elements between a hole and another state are
// the measure the hole states are normalised with (the node volumes
// norm_sgv, on a periodic axis boxes that hold the cell that closes the
// period); the one-dimensional optics elements weigh with the box lengths
// of their boundary conditions.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::opticalmatrixelements {

// The means of E_P1 and E_P2 (eV) over the material grid points of cluster
// num_qc; lattice_type the crystal code of the last of them. A cluster
// without material grid points stops naming it.
void getaveragekanematrixelemente_p(int num_qc, double& ep_1, double& ep_2, std::string& lattice_type);

// |M_alpha|^2 = |sum_j conj(psi_e(j)) psi_h(alpha, j) w_j|^2 for alpha = x,
// y, z (simulation axes) with the hole spinor of eigenvalue ev at k-parallel
// point ik, spin spinC ("up" or "down", trailing blanks ignored; anything
// else stops); m2_total their sum, ep_m2_xyz each times the cluster's mean
// (E_P1 + 2 E_P2) / 3. An envelope longer than the hole spinor, a cluster
// without 6-band hole states and an eigenvalue or k point outside them stop
// naming the sizes.
void calculate6x6kpmatrixelement(int num_qc, int ev, int ik, std::span<const std::complex<double>> psi_e,
                                 std::string_view spinC, double& m2_total, std::array<double, 3>& m2_xyz,
                                 std::array<double, 3>& ep_m2_xyz);

// c sum_alpha e_alpha (<1|S, X_alpha>) + conj(c) sum_alpha e_alpha (<X_alpha|S>)
// in both spins, psi(component, node) with 8 components, e the polarisation
// normalised (a zero one gives 0).
std::complex<double> optical_matrix_element_kp(int num_qc, const array2<std::complex<double>>& psi_1,
                                               const array2<std::complex<double>>& psi_2,
                                               const std::array<std::complex<double>, 3>& pol,
                                               std::complex<double> c);

// The matrix element between component comp_i of state n_i of carrier
// carrier_i ("el" or "hl"; any other code is a zero state) and component
// comp_f of state n_f of carrier_f, from the spinors of the optics cluster
// loaded in the k.p store (one k-parallel point), over the cluster's nodes
// with their box lengths (Angstrom): operatorC "1" the overlap
// sum conj(f) i h, "z" the same times 1e10 x (x in metres), "p" 1e10 times
// the overlap with the derivative of the initial component (central
// differences inside, one-sided at the ends; no -i hbar). kp_par must lie in
// 1 .. optics1d::num_k_points1d. Every misuse stops with its message; "p" on
// a cluster of one node, where no difference exists, stops too.
std::complex<double> optical_matrix_1d(std::string_view operatorC, int num_qc, int kp_par,
                                       std::string_view carrier_i, int n_i, int comp_i,
                                       std::string_view carrier_f, int n_f, int comp_f);

// The 3 x 4 overlaps of electron state n_el with hole state n_hl (rows x, y,
// z): columns 1 and 2 the spin-up channel <S up|d up> and -<d up|S up>,
// columns 3 and 4 the spin-down channel.
using matrix_elements_3x4 = std::array<std::array<std::complex<double>, 4>, 3>;
void getmatrixelements(int num_qc, int kp_par, int n_el, int n_hl, matrix_elements_3x4& m);

// The same from box lengths hv (Angstrom) the caller computed once for many
// calls; the checks of num_qc and kp_par are the caller's.
std::complex<double> optical_matrix_1d_on(char op, int num_qc, std::span<const double> hv, int carrier_i,
                                          int n_i, int comp_i, int carrier_f, int n_f, int comp_f);
void getmatrixelements_on(int num_qc, std::span<const double> hv, int n_el, int n_hl, matrix_elements_3x4& m);
// Box lengths (Angstrom) of the cluster's nodes for the optics' boundary codes.
std::vector<double> optics_box_lengths(int num_qc);

} // namespace sq3::opticalmatrixelements
