// Multiplies an assembled current system by the "scale-current" factor of
// the simulation's dimension (after its Dirichlet rows are set, so those are
// scaled too; the solution does not change).
#pragma once

#include <optional>

namespace sq3::mod_scale_current {

// Absent: the store of module current (values, right-hand side, diagonal).
// Present (1 .. 4): block whichmatrix of the coupled Jacobian (in 1D its
// db1dv too; with the method "anisotr" its row-indexed values in
// current_3d).
void scale_current(std::optional<int> whichmatrix = std::nullopt);

} // namespace sq3::mod_scale_current
