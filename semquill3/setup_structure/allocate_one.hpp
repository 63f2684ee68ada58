// The run-wide fields (potentials, Fermi levels, intrinsic densities,
// generation and currents), created once and released at the end of the run.
#pragma once

namespace sq3::mod_allocate_one {

void deallocate_one();

} // namespace sq3::mod_allocate_one
