// Numbers written straight into character buffers, for writers of long
// columns that keep no string per number: a double rounded to a few
// significant digits, and the list-directed form of a double.
#pragma once

#include <cstdint>

namespace sq3::number_text {

// |x| (finite, above 0) rounded to n significant decimal digits, 1 <= n <= 17,
// from its exact value with ties to even: digits lies in [10^(n-1), 10^n) and
// |x| rounds to digits * 10^(exp10 - n + 1), so exp10 is the exponent of the
// leading digit (1.5 to two digits: 15 and 0).
struct significant {
    std::uint64_t digits;
    int exp10;
};
significant round_significant(double ax, int n);

// Writes the n lowest decimal digits of v into out, zeros in front; returns
// the end.
inline char* put_digits(char* out, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return out + n;
}

// The text of fortran_format::free_real(value) for a double, written into out,
// which has room for free_real_max characters; returns the end of the text.
// (Defined with the format layer, whose layout rules it follows.)
inline constexpr int free_real_max = 32;
char* put_free_real(char* out, double value);

} // namespace sq3::number_text
