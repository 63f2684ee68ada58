// The reference potentials of an electrolyte, in V: index 0 in equilibrium,
// index 1 at the gate electrode in the electrolyte. Not part of this build:
// a call ends the run.
#pragma once

#include <array>

namespace sq3::mod_electrolyteinquiryfuncs {

[[noreturn]] void setelectrolytephiinfinity(int electrolyte, const std::array<double, 2>& values);
[[noreturn]] std::array<double, 2> electrolytephiinfinity(int electrolyte);

} // namespace sq3::mod_electrolyteinquiryfuncs
