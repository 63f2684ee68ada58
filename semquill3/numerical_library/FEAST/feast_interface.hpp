// Entry points of the FEAST contour-integral eigensolver that the dense and
// the reverse-communication eigensolves call. The distribution has no FEAST
// library; until the program's own FEAST layer is built, reaching one of
// these entries ends the run as not available.
#pragma once

#include <array>

namespace sq3::feast {

// The 128 integer parameters of a FEAST run.
using fpm_array = std::array<int, 128>;

// Fills fpm with FEAST's default parameters.
void feastinit(fpm_array& fpm);

} // namespace sq3::feast
