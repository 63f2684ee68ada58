// Shared by the profile tests: the elementary charge their devices are set
// up with, and the numbers and words of a line of a written profile file.
#pragma once

#include "sq3_test_helpers.hpp"

namespace profile_test {

// C; energies of the test devices are given in eV times this.
inline constexpr double q = 1.602176634e-19;

using test_support::numbers_of;
using test_support::words_of;

} // namespace profile_test
