#include "output/field_text.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/number_text.hpp"
#include "common/result_files.hpp"
#include "common/stop.hpp"

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sq3::field_text {

namespace {
constexpr std::size_t buffer_bytes = 1u << 16;
}

std::string_view trim(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

namespace {

// The two characters of each number 00 to 99, first character in the low byte.
constexpr std::array<std::uint16_t, 100> digit_pairs = [] {
    std::array<std::uint16_t, 100> t{};
    for (int i = 0; i < 100; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    return t;
}();

// The 13 characters of v as they lie in memory: the first eight in head, the
// last five in the first bytes of tail. On a little-endian processor they
// are formed in registers, so that a text stored twice (into a file and a
// memo) is never read back from its single bytes.
struct number_chars {
    std::uint64_t head;
    std::uint64_t tail;
};

number_chars number_text_of(double v) {
    number_chars c{};
    if (v == 0.0 || !std::isfinite(v)) {
        // Zero (with its sign) and the non-finite values as the format layer writes them.
        const std::string s = fortran_format::format_e(v, number_width, 6, 3);
        std::memcpy(&c.head, s.data(), 8);
        std::memcpy(&c.tail, s.data() + 8, number_width - 8);
        return c;
    }
    // Six significant digits, correctly rounded, with the mantissa in [0.1, 1).
    const number_text::significant r = number_text::round_significant(std::fabs(v), 6);
    const auto d = static_cast<std::uint32_t>(r.digits);
    const int exponent = r.exp10 + 1;
    if constexpr (std::endian::native == std::endian::little) {
        const auto a = static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent);
        c.head = static_cast<std::uint64_t>(v < 0 ? '-' : '0') | std::uint64_t{'.'} << 8 |
                 std::uint64_t{digit_pairs[d / 10000]} << 16 |
                 std::uint64_t{digit_pairs[d / 100 % 100]} << 32 | std::uint64_t{digit_pairs[d % 100]} << 48;
        c.tail = std::uint64_t{'E'} | static_cast<std::uint64_t>(exponent < 0 ? '-' : '+') << 8 |
                 static_cast<std::uint64_t>('0' + a / 100) << 16 | std::uint64_t{digit_pairs[a % 100]} << 24;
    } else {
        char text[16] = {};
        text[0] = v < 0 ? '-' : '0';
        text[1] = '.';
        number_text::put_digits(text + 2, d, 6);
        put_exponent(exponent, text + 8);
        std::memcpy(&c.head, text, 8);
        std::memcpy(&c.tail, text + 8, 8);
    }
    return c;
}

void store(const number_chars& c, char* out) {
    std::memcpy(out, &c.head, 8);
    std::memcpy(out + 8, &c.tail, number_width - 8);
}

} // namespace

void put_number(double v, char* out) {
    store(number_text_of(v), out);
}

std::string number(double v) {
    std::string s(number_width, ' ');
    put_number(v, s.data());
    return s;
}

text_file::text_file(std::string_view path, std::string_view routine)
    : path_(trim(path)), routine_(routine), buf_(buffer_bytes) {
    put_number(0.0, last_.text);
    for (number_memo& m : columns_)
        std::memcpy(m.text, last_.text, number_width);
    result_files::stop_on_unwritten();
    f_ = std::fopen(directoryfileexist::native_path(path_).c_str(), "w");
    if (!f_) stop("Error " + routine_ + ": cannot create the file '" + path_ + "'.");
    // The file gets only whole buffers of its own: the stream keeps none,
    // so that each buffer is one write, not a part of the stream's buffer
    // and the rest.
    std::setvbuf(f_, nullptr, _IONBF, 0);
}

// A file left by a stop keeps what it has written so far; one that a writer
// did not close is closed here, and recorded when it could not be written.
text_file::~text_file() {
    if (!f_) return;
    errno = 0;
    bool written = used_ == 0 || std::fwrite(buf_.data(), 1, used_, f_) == used_;
    int error = errno;
    if (std::fclose(f_) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) result_files::record_unwritten(path_, error);
}

void text_file::flush_buffer() {
    errno = 0;
    if (used_ > 0 && std::fwrite(buf_.data(), 1, used_, f_) != used_) {
        used_ = 0;
        result_files::stop_unwritten(routine_, path_, errno);
    }
    used_ = 0;
}

void text_file::put(std::string_view s) {
    if (used_ + s.size() > buf_.size()) flush_buffer();
    if (s.size() > buf_.size()) {
        errno = 0;
        if (std::fwrite(s.data(), 1, s.size(), f_) != s.size())
            result_files::stop_unwritten(routine_, path_, errno);
        return;
    }
    std::memcpy(buf_.data() + used_, s.data(), s.size());
    used_ += s.size();
}

void text_file::put(char c) {
    if (used_ == buf_.size()) flush_buffer();
    buf_[used_++] = c;
}

void text_file::put_memo_number(double v, number_memo& memo, char* out) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    if (bits == memo.bits) {
        std::memcpy(out, memo.text, number_width);
        return;
    }
    const number_chars c = number_text_of(v);
    store(c, out);
    store(c, memo.text);
    memo.bits = bits;
}

void text_file::number(double v) {
    if (used_ + number_width > buf_.size()) flush_buffer();
    put_memo_number(v, last_, buf_.data() + used_);
    used_ += number_width;
}

void text_file::free_number(double v) {
    if (used_ + 2 + number_text::free_real_max > buf_.size()) flush_buffer();
    char* out = buf_.data() + used_;
    *out++ = ' ';
    if (!std::signbit(v)) *out++ = ' ';
    used_ = static_cast<std::size_t>(number_text::put_free_real(out, v) - buf_.data());
}

void text_file::free_number(double v, free_memo& memo) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    if (memo.size == 0 || bits != memo.bits) {
        char* out = memo.text;
        *out++ = ' ';
        if (!std::signbit(v)) *out++ = ' ';
        memo.size = static_cast<int>(number_text::put_free_real(out, v) - memo.text);
        memo.bits = bits;
    }
    const auto size = static_cast<std::size_t>(memo.size);
    if (used_ + size > buf_.size()) flush_buffer();
    std::memcpy(buf_.data() + used_, memo.text, size);
    used_ += size;
}

void text_file::blank_number(double v) {
    put(' ');
    number(v);
}

void text_file::numbers(std::span<const double> values, int group) {
    const auto g = static_cast<std::size_t>(group);
    // A blank and the number, and a line end after every group numbers.
    constexpr std::size_t room = number_width + 2;
    std::size_t n = 0, in_line = 0;
    for (double v : values) {
        if (used_ + room > buf_.size()) flush_buffer();
        char* out = buf_.data() + used_;
        *out = ' ';
        put_memo_number(v, n < column_memos ? columns_[n] : last_, out + 1);
        used_ += 1 + number_width;
        ++n;
        if (++in_line == g) {
            buf_[used_++] = '\n';
            in_line = 0;
        }
    }
    if (n == 0 || in_line != 0) {
        if (n > 0) put(' ');
        end_line();
    }
}

void text_file::close() {
    if (!f_) return;
    flush_buffer();
    errno = 0;
    const bool failed = std::fclose(f_) != 0;
    f_ = nullptr;
    if (failed) result_files::stop_unwritten(routine_, path_, errno);
}

} // namespace sq3::field_text
