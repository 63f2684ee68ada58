// The run-wide fields (potentials, Fermi levels, intrinsic densities,
// generation and currents), created once and released at the end of the run.
#pragma once

namespace sq3::mod_allocate_one {

// Creates every field zeroed, counts the contacts the current equations
// treat (num_contacts) and reports the kinds they ignore. The grid, the
// material grid and the contacts must exist.
void allocate_one();
// Releases the fields allocate_one created.
void deallocate_one();

} // namespace sq3::mod_allocate_one
