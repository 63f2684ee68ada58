// Module `subroutines`, the current of the NEGF device from the bond terms
// of the lesser Green's function: the current density along the device, the
// energy current and the dissipated power, with their energy-resolved maps.
// Current densities are files times 1e16 in A/cm^2; `step` numbers the
// "_ind" files, `bias` (V) only the log line.
#pragma once

namespace sq3::subroutines {

// Writes the step's current files, appends the current profile to the
// history, sets aver_current (A/cm^2) and currv (internal unit). With
// `converged` given and poisson_counter > 1, sets it true when the current
// differs by less than 1e-4 (relative) along the device.
void get_current(int step, double bias, bool* converged);
// The same without the conservation flag (as the NEGF driver calls it).
inline void get_current(int step, double bias) {
    get_current(step, bias, nullptr);
}

} // namespace sq3::subroutines
