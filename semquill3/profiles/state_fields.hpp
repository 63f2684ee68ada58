// Quantum states of 2D and 3D runs as fields. A state lives on the points of
// its quantum cluster; the mappings spread it over the nodes of the physical
// grid or over all unknowns, 0 outside the cluster, then (optionally) turn
// the 1/nm^d of the store into the output length unit, multiply by a scale
// and add a shift, so that a density can be drawn at its energy.
//
// eigenfunctions_kp writes, per cluster with a k.p model of the carrier,
// k-parallel point, superlattice K vector and state of the ranges
//   D kp M _wave_ N            density "psi_squared"
//   D kp M _wave_cmplx_ N      component sum "kp_wavefunction_cmplx"
//   D kp M _spinor c _ N       component c, simulation axes (kp-spinors)
//   D kp M _spinor c _cmplx_ N
// with N = C [_ind S] _qc Q [_kpar P] [K] _ev E; D "2D"/"3D", M the model.
// eigenfunctions_sg writes one single-band state:
//   D cb|vb B [_ind S] _qc Q _sg G _deg d _ L [_cmplx] _ev E [K]
// with L the boundary label. With the shift both write every file again
// with "_shift" at the end, lifted by the eigenvalue; "_lengvec" files hold
// the values over all unknowns.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <optional>
#include <span>
#include <string_view>

namespace sq3::out_routines {

// density_out(1..m, i, j, k) and amplitude_out(i, j, k) over the nodes; m is
// the first extent of density_in (m x cluster points). The outputs must
// cover n_1 x n_2 x n_3. With convert a 1D run stops after the mapping.
void mappsionphysgridforoutput(int num_qc, double scale, double shift, const array2<double>& density_in,
                               std::span<const std::complex<double>> amplitude_in, bool convert,
                               array4<double>& density_out, array3<std::complex<double>>& amplitude_out);

// The same over the unknowns 1 .. lengvecv; all unknowns of an interface
// node carry the node's values.
void mappsiongridforoutput(int num_qc, double scale, double shift, std::span<const double> density_in,
                           std::span<const std::complex<double>> amplitude_in, bool convert,
                           std::span<double> density_out, std::span<std::complex<double>> amplitude_out);

// The k.p state fields of one carrier ("el" or "hl").
void eigenfunctions_kp(std::string_view chargeC, int ev_min, int ev_max, int kpar_min, int kpar_max,
                       int ksl_min, int ksl_max, std::string_view directory, double scale, bool shift,
                       bool resolution, std::optional<int> index = std::nullopt);

// The fields of one single-band state: carrier, band (for the name), cluster,
// equation, degeneracy index, eigenvalue, superlattice K vector. filename,
// when given, replaces the built name of the density files.
void eigenfunctions_sg(std::string_view chargeC, int band, int num_qc, int sg, int deg, int ev, int kSL,
                       std::string_view directory, double scale, bool shift,
                       std::optional<int> index = std::nullopt,
                       std::optional<std::string_view> filename = std::nullopt);

// The density matrix of n real states: rho(a, b) = sum over i of psi(a, i)
// f_i psi(b, i), f_i the Fermi-Dirac occupation of eigenvalue i (eV) at the
// Fermi level ef (eV) and the lattice temperature. psi and rho are n x n;
// other sizes stop the run.
void getdensitymatrix(std::span<const double> eigenvalues, const array2<double>& psi, double ef,
                      array2<double>& rho);

} // namespace sq3::out_routines
