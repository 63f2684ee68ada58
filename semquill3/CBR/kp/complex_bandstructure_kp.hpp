// Complex band structure of one semi-infinite lead of the four-band k.p
// device. A lead of W contact points has slices of t = 4 W degrees of
// freedom (point by point, band fastest, in cross-section order). With H00
// the star of one slice on itself, H01 its coupling to the next slice along
// the transport direction and H10 to the previous one, a Bloch wave
// psi_(j+1) = psi_j / lambda solves
//     H10 lambda psi + (H00 - E) psi + H01 psi / lambda = 0,
// lambda = exp(-i k D), which is linearised into an eigenproblem of order 2t.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>

namespace sq3::cbr_kp::complex_bandstructure {

using cplx = std::complex<double>;

// All 2t wave vectors k (1/Angstrom, in the order the eigensolver returns
// them), the left and right eigenvectors (2t, 2t; rows 1..t one slice, t+1..2t
// the next), the Bloch factors lambda, the coupling of the slice nearer the
// device to the farther one (t, t), H01 (t, t) and the boundary matrix
// (coupling + coupling^H) / 2 of lead `lead` at `energy` (eV). A failed
// eigensolve is retried at energy + m delta_energy / 100 (m = 1 .. 10); an
// eleventh failure stops the run.
void solve_lead_hamiltonian(int lead, int contact_size, int slice_size,
                            const array1<double>& potentialenergyv, double energy, double delta_energy,
                            array1<cplx>& k_complexv, array2<cplx>& left_eigenvectorsm,
                            array2<cplx>& eigenvectorsm, array1<cplx>& bloch_factorsv,
                            array2<cplx>& coupling_matrixm, array2<cplx>& vg_coupling_matrixm,
                            array2<cplx>& boundary_matrixm);

namespace detail {
// The non-Hermitian eigensolver of the lead problem: eigenvalues w, left and
// right eigenvectors of the n x n matrix a (destroyed), LAPACK status
// returned. Tests replace it to exercise the retry.
using lead_eigensolver = int (*)(int n, cplx* a, cplx* w, cplx* vl, cplx* vr);
extern lead_eigensolver eigensolver;
int lapack_eigensolver(int n, cplx* a, cplx* w, cplx* vl, cplx* vr);
} // namespace detail

} // namespace sq3::cbr_kp::complex_bandstructure
