// Module `subroutines`, the spectral functions of the retarded Green's
// function global_variables::greenrt4 that the NEGF results read. A is the
// local spectral function -2 Im G^R(z, z) at an in-plane energy and a total
// energy. None of these writes a file or keeps state.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <span>
#include <string_view>

namespace sq3::subroutines {

// The total-energy point the spectra are taken at: ne - 1, the last but
// one, or 1 on a grid of a single point.
int spectrum_energy_index();

// i (g - conj(g)), formed as (0, 1) x (Re g - Re g, 2 Im g): (-2 Im g, 0)
// for a finite real part, not a number in both parts otherwise.
std::complex<double> getspectral(std::complex<double> g);

// out(k) = getspectral(gv(k)) for k = 1..n; both hold at least n elements.
void getspectralv(int n, std::span<const std::complex<double>> gv, std::span<std::complex<double>> out);

// spectrumm(z, j) (first extent at least nz, second exactly nez): A at grid
// point z, in-plane point j and the total-energy point ne - 1. Other
// elements are left alone. A second extent other than nez stops the run.
void get_spectrum(matrix_view<double> spectrumm);

// ldos(z, i) (nz x ne): A integrated over the in-plane energy by the
// trapezoid rule, over the intervals whose lower end lies strictly below
// E(i); the whole matrix is zeroed first.
void get_spectrum2(matrix_view<double> ldos);

// The complex spectral values on the diagonal on one energy line: "E_M"
// fills matrix(z, i) over the total energy at in-plane point 1, "E_zM"
// matrix(z, j) over the in-plane energy at total energy ne - 1. Trailing
// blanks of kindc are ignored; any other kind stops the run.
void get_spectralmatrix(std::string_view kindc, matrix_view<std::complex<double>> matrix);

} // namespace sq3::subroutines
