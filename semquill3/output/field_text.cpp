#include "output/field_text.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/number_text.hpp"
#include "common/stop.hpp"

#include <bit>
#include <cmath>
#include <cstring>

namespace sq3::field_text {

namespace {
constexpr std::size_t buffer_bytes = 1u << 16;
}

std::string_view trim(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

void put_number(double v, char* out) {
    if (v == 0.0 || !std::isfinite(v)) {
        // Zero (with its sign) and the non-finite values as the format layer writes them.
        const std::string s = fortran_format::format_e(v, number_width, 6, 3);
        std::memcpy(out, s.data(), number_width);
        return;
    }
    // Six significant digits, correctly rounded, with the mantissa in [0.1, 1).
    const number_text::significant r = number_text::round_significant(std::fabs(v), 6);
    out[0] = v < 0 ? '-' : '0';
    out[1] = '.';
    number_text::put_digits(out + 2, r.digits, 6);
    put_exponent(r.exp10 + 1, out + 8);
}

std::string number(double v) {
    std::string s(number_width, ' ');
    put_number(v, s.data());
    return s;
}

text_file::text_file(std::string_view path, std::string_view routine)
    : path_(trim(path)), routine_(routine), buf_(buffer_bytes) {
    put_number(0.0, last_text_);
    f_ = std::fopen(directoryfileexist::native_path(path_).c_str(), "w");
    if (!f_) stop("Error " + routine_ + ": cannot create the file '" + path_ + "'.");
}

text_file::~text_file() {
    if (f_) {
        if (used_ > 0) std::fwrite(buf_.data(), 1, used_, f_);
        std::fclose(f_);
    }
}

void text_file::flush_buffer() {
    if (used_ > 0 && std::fwrite(buf_.data(), 1, used_, f_) != used_)
        stop("Error " + routine_ + ": cannot write the file '" + path_ + "'.");
    used_ = 0;
}

void text_file::put(std::string_view s) {
    if (used_ + s.size() > buf_.size()) flush_buffer();
    if (s.size() > buf_.size()) {
        if (std::fwrite(s.data(), 1, s.size(), f_) != s.size())
            stop("Error " + routine_ + ": cannot write the file '" + path_ + "'.");
        return;
    }
    std::memcpy(buf_.data() + used_, s.data(), s.size());
    used_ += s.size();
}

void text_file::put(char c) {
    if (used_ == buf_.size()) flush_buffer();
    buf_[used_++] = c;
}

void text_file::number(double v) {
    if (used_ + number_width > buf_.size()) flush_buffer();
    char* out = buf_.data() + used_;
    const auto bits = std::bit_cast<std::uint64_t>(v);
    if (bits != last_bits_) {
        put_number(v, last_text_);
        last_bits_ = bits;
    }
    std::memcpy(out, last_text_, number_width);
    used_ += number_width;
}

void text_file::free_number(double v) {
    if (used_ + 2 + number_text::free_real_max > buf_.size()) flush_buffer();
    char* out = buf_.data() + used_;
    *out++ = ' ';
    if (!std::signbit(v)) *out++ = ' ';
    used_ = static_cast<std::size_t>(number_text::put_free_real(out, v) - buf_.data());
}

void text_file::blank_number(double v) {
    put(' ');
    number(v);
}

void text_file::numbers(std::span<const double> values, int group) {
    std::size_t n = 0;
    const auto g = static_cast<std::size_t>(group);
    for (double v : values) {
        blank_number(v);
        if (++n % g == 0) end_line();
    }
    if (n == 0 || n % g != 0) {
        if (n > 0) put(' ');
        end_line();
    }
}

void text_file::close() {
    if (!f_) return;
    flush_buffer();
    const bool failed = std::fclose(f_) != 0;
    f_ = nullptr;
    if (failed) stop("Error " + routine_ + ": cannot write the file '" + path_ + "'.");
}

} // namespace sq3::field_text
