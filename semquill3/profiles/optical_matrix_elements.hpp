// Dipole optical matrix elements between k.p states (and between k.p and
// single-band states) of every quantum cluster, for six light polarisations
// at every k-parallel point: text tables per state pair, k-plane fields for
// 1D structures and the oscillator-strength and transition-energy tables of
// each cluster.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <functional>
#include <string_view>

// The matrix elements, oscillator strengths and transition energies come
// from the optics code. They are reached through replaceable entries (a test
// puts stand-ins in); reset() (through run_state) puts back the entries that
// call that code.
namespace sq3::optics_services {

// Between k.p states of cluster num_qc: initial carrier ("el"/"hl") states
// i_min..i_max, final carrier states f_min..f_max, polarisation direction in
// calculation axes, k-parallel point k. Fills strengths(i, f), energies(i, f)
// (eV) and elements(i, f) (units of sqrt(2 eV/m0)), indices counted from the
// first state of each range; the caller gives them their extents.
extern std::function<void(int num_qc, std::string_view initial, int i_min, int i_max,
                          std::string_view final_c, int f_min, int f_max,
                          const std::array<double, 3>& direction, int k, array2<double>& strengths,
                          array2<double>& energies, array2<std::complex<double>>& elements)>
    oscillator_strength_kp;
// Between single-band electron states s_min..s_max and k.p hole states
// h_min..h_max: tables (single-band state, hole state), the elements with a
// last index 1 (single-band spin up) and 2 (spin down).
extern std::function<void(int num_qc, int s_min, int s_max, int h_min, int h_max,
                          const std::array<double, 3>& direction, int k, array2<double>& strengths,
                          array2<double>& energies, array3<std::complex<double>>& elements)>
    oscillator_strength_sb_kp;

void reset();

} // namespace sq3::optics_services

namespace sq3::out_routines {

// Writes the optical matrix elements of every quantum cluster with a k.p
// model for transitions of the kind dipoletransitiontypec ("el-el",
// "el-hl", "hl-el", "hl-hl"; "no" skips every cluster) from initial states
// initialbandmin..initialbandmax to final states finalbandmin..finalbandmax,
// each range cut to the computed states. Nothing when the output control
// says "no" or there is no quantum cluster; another control value or type
// stops the run.
void output_opticalmatrixelements(std::string_view directory, int initialbandmin, int initialbandmax,
                                  int finalbandmin, int finalbandmax, std::string_view dipoletransitiontypec);

} // namespace sq3::out_routines
