// The states of every k.p lead at one energy, sorted into four classes, and
// what the transmission takes from them: the D matrices, their inverses and
// the lead self-energy, stored in leads_kp::lead_data.
//
// Classes: 1 forward propagating, 2 forward evanescent, 3 backward
// propagating, 4 backward evanescent. A state is propagating when
// |Im k| < 1e-13; a propagating state is forward when its group velocity
// exceeds -1e-13, an evanescent one when Im k > -1e-13. D matrix slots: 1
// upper halves (this slice) of the forward states, 2 upper halves of the
// backward states, 3 and 4 the lower halves (next slice).
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>

namespace sq3::cbr_kp::complex_bandstructure {

using cplx = std::complex<double>;

// All leads at `energy` (eV; energy_width is the spacing of the energy grid
// there). A nonzero output_flag appends the wave-vector and group-velocity
// lines of each lead. failure_flag becomes 1 when a D matrix cannot be
// inverted; the leads after that one are then not processed.
void get_complex_bandstructure2d(double energy, double energy_width, int output_flag, int& failure_flag);

// Group velocity (m/s) of the state psi (n) with wave vector k through the
// slice coupling m (n, n).
double groupvelocity(int n, cplx k, const cplx* psi, const array2<cplx>& m);
// Group velocities of the 2t states, from the upper halves of the eigenvectors.
void get_group_velocity(int dim, int t, const array2<cplx>& eigenvectorsm, const array1<cplx>& k_complexv,
                        const array2<cplx>& vg_coupling_matrixm, array1<double>& group_velocitiesv);
// Classifies the states, appends the counts line, orders each class by
// decreasing Re k + Im k (equal keys in state order).
void sort_k_vectors(int lead, int dim, int t, const array1<cplx>& k_complexv,
                    const array1<double>& group_velocitiesv, double energy, array2<int>& sorted_statesm,
                    array2<cplx>& k_vectorsm, std::array<int, 4>& num_statesv);
void get_d_matrices(int dim, int t, const std::array<int, 4>& num_statesv, const array2<int>& sorted_statesm,
                    const array2<cplx>& eigenvectorsm, array3<cplx>& d_matricesm);
void get_inverse_d_matrices(int t, const array3<cplx>& d_matricesm, array3<cplx>& inverse_d_matricesm,
                            int& failure_flag);
// sigma = V (D_b E_a): backward states for a lead on the low edge, forward
// states for one on the far edge.
void get_sigma(int t, int lead, const array2<cplx>& coupling_matrixm, const array3<cplx>& d_matricesm,
               const array3<cplx>& inverse_d_matricesm, array2<cplx>& sigmam);
void get_group_velocity2(int lead, int t, const std::array<int, 4>& num_statesv,
                         const array2<cplx>& k_vectorsm, const array2<cplx>& vg_coupling_matrixm,
                         array2<double>& group_velocitym);
// One line: the energy and the first 20 forward propagating Re k, padded
// with zeros to 20.
void output_k_dispersion(int lead, int t, const std::array<int, 4>& num_statesv,
                         const array2<cplx>& k_vectorsm, double energy);
// One line: the energy and t group velocities, zeros after the forward
// propagating states.
void outputgroupvelocity(int lead, int t, const std::array<int, 4>& num_statesv,
                         const array2<double>& group_velocitym, double energy);

// Diagnostic writer (no step of the mode calls it): modes is (4 n, 2 count),
// the first count columns forward, the others backward states; the files
// "fwd_" and "bwd_" + three digits of number get n lines of count values,
// each the weight sum over the four bands of point i of one state.
void watch_eigenmodes(int n, int number, const array2<cplx>& modes, int count);

} // namespace sq3::cbr_kp::complex_bandstructure
