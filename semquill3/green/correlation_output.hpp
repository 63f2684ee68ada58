// The two-point functions of the NEGF solution as matrices over pairs of
// grid points: the electron correlation function -i G<, the retarded
// Green's function and the retarded and lesser scattering self-energies
// (banded, offsets -nr_dself..nr_dself). Per total-energy point j they are
// integrated over the in-plane energy (only Ez intervals whose upper end
// lies strictly below E(j)), scaled by 1 / (kineticm(1, j) delta^2) (and
// -i / (4 pi^2) for the correlation function) and written, then summed over
// the total energy (trapezoidal rule) into totals. Every matrix is written
// in real space and projected onto the eigenstates of the closed device
// (psi^T M psi, eigenvectors of the first call at energy point 1).
//
// Files below greendirectoryc: "cor/" and "cor2/" (real and imaginary part
// of lesser quantities), "wav/" and "wav2/" (retarded ones), the same four
// below "schroedinger/"; correlation creates these directories. Full
// matrices are written one column per record, banded ones one row per
// record. At energy point 10 one record is appended to each of the six
// probe files of the scattering-rate directory (created by the driver).
#pragma once

namespace sq3::subroutines {

void correlation();

} // namespace sq3::subroutines
