// Interband momentum matrix elements from the velocity operator of the k.p
// Hamiltonian of a quantum cluster: the derivative of the 8-band matrix by
// the wave vector along a polarisation, assembled once per call by box
// integration (sparse, 8 x nodes rows, node outer and slot inner) and
// applied to every pair of states embedded in the 8-band basis. Results:
// |matr_el|^2 = 2 |p|^2 / m0 in eV, the oscillator strength
// |matr_el|^2 / E of each pair, the transition energy |E1 - E2| in eV.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <string>
#include <string_view>

namespace sq3::optics {

// k.p states ev_min1..ev_max1 of carrier type1C ("el"/"hl", bra) and
// ev_min2..ev_max2 of type2C (ket) of cluster num_qc at k-parallel point
// k_par_index; ranges cut at the computed states. The tables are indexed
// from 1 by position in the two ranges (state ev_min1 is row 1), zeroed in
// full first. A pair without transition energy has oscillator strength 0.
void oscillator_strength_kp(int num_qc, std::string_view type1C, int ev_min1, int ev_max1,
                            std::string_view type2C, int ev_min2, int ev_max2,
                            const std::array<double, 3>& pol_vectorv, int k_par_index,
                            array2<double>& oscillatorstrengthm, array2<double>& e_transition_tablem,
                            array2<std::complex<double>>& matr_el_tablem);

// Single-band electron states ev_min_sb..ev_max_sb (first equation, first
// k point), each with spin up and down, and k.p hole states
// ev_min_kp..ev_max_kp at k_par_index. Tables indexed from 1 by position
// in the ranges; the element table has the electron spin last (1 up, 2
// down) and the oscillator strength sums both spins.
void oscillator_strength_sb_kp(int num_qc, int ev_min_sb, int ev_max_sb, int ev_min_kp, int ev_max_kp,
                               const std::array<double, 3>& pol_vectorv, int k_par_index,
                               array2<double>& oscillatorstrengthm, array2<double>& e_transition_tablem,
                               array3<std::complex<double>>& matr_el_tablem);

// The element (atomic units, without the tables' scaling) between two
// 8-band spinors psi(component, node) at k_vectorv along pol_vectorv (used
// as given) with the cluster's boundary words. Both spinors are left
// divided by sqrt(s^d), s = 1 Angstrom / Bohr radius.
void optical_matrix_element(int num_qc, const std::array<double, 3>& pol_vectorv,
                            std::complex<double>& matrix_element, const std::array<double, 3>& k_vectorv,
                            const std::array<std::string, 3>& boundary_conditionc,
                            array2<std::complex<double>>& psi_1, array2<std::complex<double>>& psi_2);

// The Fermi-Dirac occupation 1 / (exp((E - mu) / kT) + 1).
double fermi(double e, double mu, double kt);

} // namespace sq3::optics
