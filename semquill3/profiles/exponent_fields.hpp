// Numbers of the state tables in the exponent layout Ew.6E3 (w >= 13): a
// right-aligned field holding an optional minus sign, a 0.dddddd mantissa,
// the letter E and a signed three-digit exponent; -1.23456 in E16.6E3 is
// "  -0.123456E+001". In E13.6E3 a negative value has no room for the zero
// before the point, and its sign takes that place, as the format layer
// writes it: "-.123456E+001", so the blank written before a field stays.
// Written straight into a character buffer, so that a table of millions of
// numbers costs no allocation per number. The digits are those of the
// format layer (correctly rounded); the fast path takes them from the
// scaled integer and leaves the rare values within rounding noise of a tie
// to the exact conversion.
#pragma once

#include "common/fortran_format.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::exponent_fields {

namespace detail {

// 10^k for k = 0 .. 22, each exact in a double.
inline constexpr std::array<double, 23> exact_powers = [] {
    std::array<double, 23> p{};
    double x = 1;
    for (double& e : p) {
        e = x;
        x *= 10;
    }
    return p;
}();

// The 13 characters 0.ddddddE+eee of v > 0; false when v lies too close to
// a rounding tie for the fast path to be sure of the last digit.
inline bool fast_mantissa(double v, char* out) {
    // The decimal exponent from the binary one, within one of the truth.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int e2 = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    int e10 = static_cast<int>(std::floor(e2 * 0.30102999566398120));
    const auto scaled_by = [&](int k) {
        // v * 10^k with one correctly rounded operation where possible.
        if (k >= 0 && k <= 22) return v * exact_powers[static_cast<std::size_t>(k)];
        if (k < 0 && k >= -22) return v / exact_powers[static_cast<std::size_t>(-k)];
        return 0.0;
    };
    double s = scaled_by(5 - e10); // in [1e5, 1e6) for the right exponent
    if (s == 0.0) return false;
    for (int step = 0; step < 2 && s != 0.0 && (s < 1e5 || s >= 1e6); ++step) {
        e10 += s < 1e5 ? -1 : 1;
        s = scaled_by(5 - e10);
    }
    if (s < 1e5 || s >= 1e6) return false;
    const double f = std::floor(s);
    const double frac = s - f;
    if (std::fabs(frac - 0.5) < 1e-6) return false;
    long digits = static_cast<long>(f) + (frac > 0.5 ? 1 : 0);
    if (digits == 1000000) {
        digits = 100000;
        ++e10;
    }
    const int exponent = e10 + 1; // mantissa in [0.1, 1)
    out[0] = '0';
    out[1] = '.';
    for (int i = 7; i >= 2; --i) {
        out[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    field_text::put_exponent(exponent, out + 8);
    return true;
}

} // namespace detail

inline void put_e(double v, int width, char* out) {
    if (v == 0.0) {
        // Zero keeps its sign, as the format layer writes it.
        static const std::string zeros[2] = {fortran_format::format_e(0.0, 32, 6, 3),
                                             fortran_format::format_e(-0.0, 32, 6, 3)};
        const std::string& z = zeros[std::signbit(v) ? 1 : 0];
        std::memcpy(out, z.data() + z.size() - static_cast<std::size_t>(width),
                    static_cast<std::size_t>(width));
        return;
    }
    if (!std::isfinite(v)) {
        const std::string s = fortran_format::format_e(v, width, 6, 3);
        std::memcpy(out, s.data(), static_cast<std::size_t>(width));
        return;
    }
    const int pad = width - field_text::number_width;
    const double a = std::fabs(v);
    if (pad == 0 && v < 0) {
        char text[field_text::number_width];
        if (!detail::fast_mantissa(a, text)) field_text::put_number(a, text);
        out[0] = '-';
        std::memcpy(out + 1, text + 1, field_text::number_width - 1);
        return;
    }
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    if (v < 0) out[pad - 1] = '-';
    if (!detail::fast_mantissa(a, out + pad)) field_text::put_number(a, out + pad);
}

// A line of the layout "(1000(" ", Ew.6E3))" being built: values are added
// one by one; after every `group` values the line is ended and the next one
// begins, as the format's reversion does. The buffer only grows, so that
// the lines of a table cost no allocation after the first.
class record {
  public:
    record(int width, int group) : width_(width), group_(group) {}
    void clear() {
        used_ = 0;
        in_line_ = 0;
    }
    void add(double v) {
        ensure(used_ + static_cast<std::size_t>(width_) + 2);
        if (in_line_ == group_) {
            buf_[used_++] = '\n';
            in_line_ = 0;
        }
        buf_[used_++] = ' ';
        put_e(v, width_, buf_.data() + used_);
        used_ += static_cast<std::size_t>(width_);
        ++in_line_;
    }
    // The record with its line end.
    std::string_view finished() {
        ensure(used_ + 1);
        buf_[used_++] = '\n';
        return {buf_.data(), used_};
    }

  private:
    void ensure(std::size_t n) {
        if (n > buf_.size()) buf_.resize(std::max(n, 2 * buf_.size()));
    }
    int width_, group_;
    int in_line_ = 0;
    std::vector<char> buf_;
    std::size_t used_ = 0;
};

} // namespace sq3::exponent_fields
