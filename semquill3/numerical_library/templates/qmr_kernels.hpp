// Two vector kernels of the coupled two-term QMR solver: a linear combination
// of two vectors, and the pseudo-random numbers of its left starting vector.
// Both work on contiguous vectors of at least n entries.
#pragma once

namespace sq3::qmr_kernels {

// z(i) = a x(i) + b y(i), i = 1 .. n; nothing happens when n < 1. A
// coefficient exactly 0 leaves its vector unread (values that are not
// numbers there do not reach z); 1 and -1 skip the multiplication. z may be
// the same vector as x or y.
void daxpby(int n, double* z, double a, const double* x, double b, const double* y);

// Fills x(1 .. n) with the next n numbers in (0, 1) of a multiplicative
// congruential generator modulo 2^31 - 1 (multiplier 2^29 + 5); a seed > 0
// restarts it first at the odd number (seed / 2) * 2 + 1. The generator is
// set up on the first call of the run, also when n <= 0.
void drandn(int n, double* x, int seed);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::qmr_kernels
