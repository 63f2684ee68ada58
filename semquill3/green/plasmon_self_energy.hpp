// Module `self_energies`: inelastic electron-plasmon scattering. Every pair
// (a, b) of the plasmon pair table couples the total energies one plasmon
// energy apart: the state at E(a) receives from the states at E(b) (plasmon
// emission: (N + 1) G^< lesser, N G^R - pauli G^< retarded), the state at
// E(b) from those at E(a) (absorption: N G^<, (N + 1) G^R + pauli G^<), N
// the Bose occupation of the plasmon. The coupling of the element (zr, zc)
// is the kernel get_omega of the receiving and scattering in-plane wave
// numbers and of the Green's function with its first and mixed second
// derivatives at that element; the Ez integral runs over the intervals
// below the scattering energy (trapezoid rule). The diagonal band is never
// touched. Prints the number of each pair as its progress.
#pragma once

#include <complex>

namespace sq3::self_energies {

void plasmons();

// The derivatives of one Green's-function block at one element: along the
// row index, along the column index, and the mixed second derivative.
struct derivative_record {
    std::complex<double> d1, d2, m;
};

// The plasmon kernel of the element (zr, zc), zr != zc, for the receiving
// wave number k and the scattering wave number q (1/Angstrom), the record
// d of the element, its reflection (-d1, -d2, m) and the Green's function
// g there: the three terms at the element less the same at the reflected
// element (-zr, -zc) with -k, over x^5, x = (zr - zc) delta. Each term takes
// its trigonometric form for |k + q| below the cutoff plasmon_cutoff and its
// hyperbolic form from there on, on both sides of zero.
std::complex<double> get_omega(int zr, int zc, double k, double q, const derivative_record& d,
                               const derivative_record& reflected, std::complex<double> g);

} // namespace sq3::self_energies
