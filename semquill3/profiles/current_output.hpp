// Current densities of the drift-diffusion solution at an output step.
//
// current_output writes, for electrons and then holes, the components of
// the current density of every material grid cell in A/cm^2: in 1D the
// column file "current_" + carrier + "1D_x" (after the table of
// current_output1d), in 2D the fields "current_" + carrier + "2D_x" and
// "_y"; "_ind" and the step follow with a step number. Contact cells hold
// 0. A 3D run, or a device without an active current cluster, writes
// nothing.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::out_routines2d {

void current_output(std::string_view directory, std::optional<int> step = {});

// The same files from the cell averages of the components (getcurrentcomponent),
// 3D included (with "_z"), over the interior cells only: a cell on the
// domain's border keeps 0, so 1D and 2D runs, one cell along z, write 0
// throughout. No step of a run calls it.
void current_output_new(std::string_view directory, std::optional<int> step = {});

} // namespace sq3::out_routines2d

namespace sq3::out_routines1d {

// The 1D table "current1D" (+ "_ind" and the step) + ".dat": per material
// grid cell its position (nm) and the electron, hole and total current
// densities of the 1D current solution, in A/m^2.
void current_output1d(std::string_view directory, std::optional<int> step = {});

} // namespace sq3::out_routines1d
