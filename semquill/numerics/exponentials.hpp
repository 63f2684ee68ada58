// The exponentials of many arguments at once, each the value std::exp gives, bit for bit.
//
// The densities of a current-Poisson sweep take about 2.5e8 exponentials, one at a time a chain of calls into
// the C library. On a processor with 256-bit vectors and fused multiply-add, four arguments at a time are
// reduced to 2^(k / 128) exp(r), |r| <= ln 2 / 256, from a table of 2^(j / 128) kept to twice double
// precision, and exp(r) - 1 by its Taylor polynomial: the sum of the two parts carries the exponential to
// about 2^-59 of its value, far inside the last digit. Where that sum lies within 0.05 of a last digit of
// the midway point between two doubles (about one argument in ten), where it would not be a normal number,
// and for arguments beyond +-700 or not numbers, the value is taken from std::exp itself. Everywhere else
// the sum rounds to one double that lies within 0.47 of a last digit of the exponential, and any function
// whose error is below 0.53 of a last digit (the C library's is below 0.52) can return only that one.
#pragma once

#include <cstddef>

namespace semquill {

// out[i] = std::exp(x[i]) for i < n; out and x do not overlap.
void exponentials(const double* x, double* out, std::size_t n);

} // namespace semquill
