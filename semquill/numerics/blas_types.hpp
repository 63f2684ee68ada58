// The single-precision complex type of the vector and BLAS wrappers (two floats, real part first).
#pragma once

#include <complex>

namespace semquill {

using complex4 = std::complex<float>;

} // namespace semquill
