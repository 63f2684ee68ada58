// The exponentials of many arguments at once, each within 0.51 of a last digit of the exponential.
//
// The densities of a current-Poisson sweep take about 2.5e8 exponentials, one at a time a chain of calls into
// the C library. On a processor with 256-bit vectors and fused multiply-add, four arguments at a time are
// reduced to 2^(k / 128) exp(r), |r| <= ln 2 / 256, from a table of 2^(j / 128) kept to twice double
// precision, and exp(r) - 1 by its Taylor polynomial: the sum of the two parts carries the exponential to
// about 2^-59 of its value, far inside the last digit, and is rounded once. Arguments beyond +-700, whose
// values would leave the normal numbers, and those that are not numbers take std::exp's value, as do all
// on other processors.
#pragma once

#include <cstddef>

namespace semquill {

// out[i] = exp(x[i]) for i < n; out and x do not overlap.
void exponentials(const double* x, double* out, std::size_t n);

} // namespace semquill
