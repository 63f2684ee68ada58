// The single-band superlattice dispersion of a periodic 2D or 3D structure
// whose whole superlattice zone was computed ("superlattice-option" =
// "whole"): per quantum cluster, carrier, equation, degeneracy index and
// eigenvalue one field of the energy (eV) over the grid of K vectors,
//   SL_disp D C [_ind S] _qc Q _sg E _deg G _ev N _ D plot
// with D "2D" or "3D", C "el" or "hl" and the numbers in three digits;
// grid positions without a computed K vector hold 0.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::out_routines {

// Electrons write eigenvalues cb_min .. cb_max, holes vb_min .. vb_max (the
// last lowered to the number computed). Nothing in 1D, outside a
// superlattice or for another superlattice option.
void superlattice_dispersion(std::string_view directory, int cb_min, int cb_max, int vb_min, int vb_max,
                             std::optional<int> index = std::nullopt);

} // namespace sq3::out_routines
