// Module `subroutines`, the spectral functions of the retarded Green's
// function global_variables::greenrt4 that the NEGF results read.
#pragma once

#include "numerical_library/matrix_view.hpp"

namespace sq3::subroutines {

// spectrumm(z, j) (nz x nez): the local spectral function at grid point z,
// in-plane point j and the total-energy point ne - 1.
void get_spectrum(matrix_view<double> spectrumm);

} // namespace sq3::subroutines
