#include "common/number_text.hpp"

#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sq3::number_text {

namespace {

// |x| rounded to n <= 17 significant digits by the exact conversion of the
// C++ library (slow, but exact for every value).
significant exact_significant(double ax, int n) {
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, n - 1);
    std::uint64_t digits = 0;
    const char* q = buf;
    for (; q < res.ptr && *q != 'e'; ++q)
        if (*q != '.') digits = digits * 10 + static_cast<std::uint64_t>(*q - '0');
    const char* exp_text = q + 1;
    if (*exp_text == '+') ++exp_text;
    int exponent = 0;
    std::from_chars(exp_text, res.ptr, exponent);
    return {digits, exponent};
}

// The powers of ten 10^k in extended precision, each correctly rounded (the
// C library's conversion of "1ek"), over the range the scaling of any
// double to at most 17 digits needs.
constexpr int pow10_low = -312;
constexpr int pow10_high = 344;
const long double* extended_powers_of_ten() {
    static const std::array<long double, pow10_high - pow10_low + 1> table = [] {
        std::array<long double, pow10_high - pow10_low + 1> t{};
        char text[16];
        for (int k = pow10_low; k <= pow10_high; ++k) {
            std::snprintf(text, sizeof text, "1e%d", k);
            t[static_cast<std::size_t>(k - pow10_low)] = std::strtold(text, nullptr);
        }
        return t;
    }();
    return table.data() - pow10_low;
}

// The powers of ten 10^k in double precision, each correctly rounded (the C
// library's conversion of "1ek"), for the scaling of values of moderate size
// to at most 15 digits. The table is built on first use, apart from the
// rounding itself, which then needs no frame for it.
constexpr int double_pow10_low = -300;
constexpr int double_pow10_high = 300;
[[gnu::noinline, gnu::cold]] const double* build_double_powers_of_ten() {
    static const std::array<double, double_pow10_high - double_pow10_low + 1> table = [] {
        std::array<double, double_pow10_high - double_pow10_low + 1> t{};
        char text[16];
        for (int k = double_pow10_low; k <= double_pow10_high; ++k) {
            std::snprintf(text, sizeof text, "1e%d", k);
            t[static_cast<std::size_t>(k - double_pow10_low)] = std::strtod(text, nullptr);
        }
        return t;
    }();
    return table.data() - double_pow10_low;
}
std::atomic<const double*> double_powers{nullptr};
inline const double* double_powers_of_ten() {
    const double* p = double_powers.load(std::memory_order_acquire);
    if (p == nullptr) [[unlikely]] {
        p = build_double_powers_of_ten();
        double_powers.store(p, std::memory_order_release);
    }
    return p;
}

constexpr std::array<std::uint64_t, 19> integer_powers_of_ten = [] {
    std::array<std::uint64_t, 19> t{};
    std::uint64_t p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

} // namespace

namespace {

// |x| rounded to n digits by scaling in extended precision, from exp10, the
// exponent of its leading digit or one less: the scaled value q carries a
// relative error below 2^-63 (10^k and the product are rounded once each);
// where q lies that close to a half, the exact conversion decides. Kept out
// of line, so that the scaling in double precision runs without its frame.
[[gnu::noinline]] significant extended_significant(double ax, int n, int exp10) {
    if constexpr (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10 ||
                  std::endian::native != std::endian::little) {
        return exact_significant(ax, n);
    } else {
        const long double* ten = extended_powers_of_ten();
        const long double x = ax;
        long double q = x * ten[n - 1 - exp10];
        if (q >= ten[n]) {
            ++exp10;
            q = x * ten[n - 1 - exp10];
        }
        // q + 2^63 lies in [2^63, 2^64), where the spacing of extended values is
        // one: the sum is q rounded to the nearest integer, whose value stands
        // in the significand of the sum, and q minus that integer is exact.
        const long double shifted = q + 0x1p63L;
        const long double fraction = q - (shifted - 0x1p63L);
        if (0.5L - std::fabs(fraction) <= q * 0x1p-62L) return exact_significant(ax, n);
        std::uint64_t significand = 0;
        std::memcpy(&significand, &shifted, sizeof significand);
        std::uint64_t digits = significand - (std::uint64_t{1} << 63);
        if (digits == integer_powers_of_ten[static_cast<std::size_t>(n)]) {
            digits = integer_powers_of_ten[static_cast<std::size_t>(n - 1)];
            ++exp10;
        }
        return {digits, exp10};
    }
}

} // namespace

significant round_significant(double ax, int n) {
    // Scale |x| so that its n digits stand before the point, and round there.
    const auto bits = std::bit_cast<std::uint64_t>(ax);
    const int biased = static_cast<int>(bits >> 52);
    const int binary_exponent =
        biased != 0 ? biased - 1023 : 63 - std::countl_zero(bits & ((std::uint64_t{1} << 52) - 1)) - 1074;
    // floor(binary_exponent * log10(2)): the exponent of the leading digit, or one less
    const int exp10 = (binary_exponent * 78913) >> 18;
    if (n <= 15 && exp10 > -280 && exp10 < 280) {
        // In double precision: 10^k and the product are rounded once each, so
        // q is off by less than q * 2^-51, and q < 10^15 < 2^50 lies where
        // (q + 2^52) - 2^52 is q rounded to the nearest integer and q minus
        // that integer is exact. Close to a half the extended scaling decides.
        const double* ten = double_powers_of_ten();
        double q = ax * ten[n - 1 - exp10];
        int e = exp10;
        if (q >= ten[n]) {
            ++e;
            q = ax * ten[n - 1 - e];
        }
        const double rounded = (q + 0x1p52) - 0x1p52;
        if (0.5 - std::fabs(q - rounded) > q * 0x1p-50) {
            auto digits = static_cast<std::uint64_t>(rounded);
            if (digits == integer_powers_of_ten[static_cast<std::size_t>(n)]) {
                digits = integer_powers_of_ten[static_cast<std::size_t>(n - 1)];
                ++e;
            }
            return {digits, e};
        }
    }
    return extended_significant(ax, n, exp10);
}

} // namespace sq3::number_text
