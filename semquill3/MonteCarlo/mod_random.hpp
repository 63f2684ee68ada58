// The random numbers of the Monte Carlo mobility calculation: a subtractive
// lagged generator (lags 55 and 24) kept in floating point. Every table
// entry is a whole number in 0 .. 999999999; a draw is the replaced entry
// times 1e-9, so deviates are multiples of 1e-9, with 1e-50 in place of 0
// so that callers may take the logarithm. One shared state for the run; all
// draws come from the single thread of the Monte Carlo calculation.
#pragma once

#include <array>

namespace sq3::mod_random {

struct drandomizer_state {
    std::array<double, 55> ma{}; // the lag table, entries 1 .. 55 through at1
    int inext = 0;               // entry replaced by the next draw
    int inextp = 0;              // the lagging entry
    double fac = 0.0;            // scale of the output, 1e-9
    double mbig = 0.0;           // modulus, 1e9
    double mz = 0.0;             // lower bound of the entries
};

extern drandomizer_state drandomizer;

// Seeds the generator; the same seed restarts the same sequence.
void inirand(int seed);
// The next uniform deviate in [1e-50, 0.9999999999].
double drandom();

} // namespace sq3::mod_random
