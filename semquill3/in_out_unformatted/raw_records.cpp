/*
 * Writes and reads binary files made of records, each a payload between two copies of its length,
 * held as signed 32-bit little-endian integers. On the writing side begin states the payload size
 * and emits the first copy, the put calls append and count bytes, and end compares the count with
 * the stated size before emitting the second. Bytes collect in a memory buffer that goes to the
 * file when full, on close or on destruction. The reading side mirrors this: begin reads the
 * length, the get calls may not pass it, and end skips unread payload and checks the second copy.
 */
#include "in_out_unformatted/raw_records.hpp"

#include "common/directoryfileexist.hpp"
#include "common/result_files.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace sq3::raw_records {

namespace {

// Both the fill limit of the writer's buffer and the size above which a block bypasses it.
constexpr std::size_t buffer_bytes = 1u << 16;

// Little-endian bytes of an integer or floating-point value.
template <class T> void to_le(T v, unsigned char* out) {
    // memcpy gives the bytes without any alignment demand on out; the integer 258 becomes 02 01 00
    // 00 on either kind of host.
    std::memcpy(out, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(out, out + sizeof(T));
}
template <class T> T from_le(const unsigned char* in) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, in, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

// Drops trailing blanks only, so "run 1  " gives "run 1"; a string of blanks alone gives an empty
// one.
std::string trimmed(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return std::string(e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1));
}

} // namespace

// --- writer ---

record_writer::record_writer(std::string_view path, std::string_view routine)
    : record_writer(path, routine, [] {}) {}

record_writer::record_writer(std::string_view path, std::string_view routine,
                             const std::function<void()>& cannot_open)
    : path_(trimmed(path)), routine_(routine) {
    result_files::stop_on_unwritten();
    f_ = std::fopen(directoryfileexist::native_path(path_).c_str(), "wb");
    if (!f_) {
        // The caller's hook runs before the stop, while control is still here. The code below
        // relies on stop not returning, since it would otherwise use a null f_.
        cannot_open();
        stop("Error " + routine_ + ": cannot create the file '" + path_ + "'.");
    }
    buf_.reserve(buffer_bytes);
}

record_writer::~record_writer() {
    if (!f_) return;
    // A writer left by a stop keeps what it has written so far; one that
    // was not closed is closed here, and recorded when it could not be
    // written.
    errno = 0;
    bool written = buf_.empty() || std::fwrite(buf_.data(), 1, buf_.size(), f_) == buf_.size();
    int error = errno;
    // fclose comes first in the condition so that the file is closed even after a failed write;
    // the error of that earlier write is then the one kept.
    if (std::fclose(f_) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) result_files::record_unwritten(path_, error);
}

void record_writer::flush_buffer() {
    errno = 0;
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
        // Emptied before the stop, so that a destructor running afterwards does not write the same
        // bytes again.
        buf_.clear();
        result_files::stop_unwritten(routine_, path_, errno);
    }
    buf_.clear();
}

// Keeps the buffer within buffer_bytes: with 65530 bytes held, 8 more would make 65538, over
// 65536, so the held bytes go out first and the 8 start a fresh buffer.
void record_writer::raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    if (buf_.size() + n > buffer_bytes) flush_buffer();
    // A block this large has always triggered the flush above, so writing it directly keeps the
    // bytes in order.
    if (n > buffer_bytes) {
        errno = 0;
        if (std::fwrite(b, 1, n, f_) != n) result_files::stop_unwritten(routine_, path_, errno);
        return;
    }
    buf_.insert(buf_.end(), b, b + n);
}

void record_writer::begin(std::uint64_t payload_bytes) {
    // Checked before the cast below, because the length must fit a signed 32-bit integer.
    if (payload_bytes > max_record_bytes)
        stop("Error " + routine_ + ": a record of the file '" + path_ + "' would exceed 2^31 - 1 bytes.");
    stated_ = payload_bytes;
    put_ = 0;
    open_record_ = true;
    unsigned char b[4];
    to_le(static_cast<std::int32_t>(payload_bytes), b);
    raw(b, 4);
}

void record_writer::put_int(std::int32_t v) {
    unsigned char b[4];
    to_le(v, b);
    raw(b, 4);
    put_ += 4;
}
void record_writer::put_real(double v) {
    unsigned char b[8];
    to_le(v, b);
    raw(b, 8);
    put_ += 8;
}
void record_writer::put_real4(float v) {
    unsigned char b[4];
    to_le(v, b);
    raw(b, 4);
    put_ += 4;
}
// Stored as a 4-byte integer; put_int does the counting, so put_ is not advanced here.
void record_writer::put_logical(bool v) {
    put_int(v ? 1 : 0);
}
// Writes exactly width bytes: with width 5 "abc" gets two blanks, with width 2 it is cut to "ab".
void record_writer::put_text(std::string_view s, std::size_t width) {
    std::string t(s.substr(0, std::min(s.size(), width)));
    t.resize(width, ' ');
    raw(t.data(), width);
    put_ += width;
}
void record_writer::put_complex(std::complex<double> v) {
    put_real(v.real());
    put_real(v.imag());
}
void record_writer::put_ints(std::span<const std::int32_t> v) {
    for (auto x : v)
        put_int(x);
}
void record_writer::put_reals(std::span<const double> v) {
    // On a little-endian host the values already have the file's byte order, so the whole span
    // goes out as one block; the other branch yields the same bytes.
    if constexpr (std::endian::native == std::endian::little) {
        raw(v.data(), v.size_bytes());
        put_ += v.size_bytes();
    } else {
        for (double x : v)
            put_real(x);
    }
}
// Narrows each value to 4 bytes, so the size given to begin must count 4 per element, not 8.
void record_writer::put_reals4(std::span<const double> v) {
    for (double x : v)
        put_real4(static_cast<float>(x));
}
void record_writer::put_complexes(std::span<const std::complex<double>> v) {
    for (auto x : v)
        put_complex(x);
}

// The length in front may already be in the file and is not rewritten, so a differing count can
// only stop. After begin(12), one put_int and one put_real give 4 + 8 = 12 and pass.
void record_writer::end() {
    if (!open_record_ || put_ != stated_)
        stop("Error " + routine_ + ": internal error, a record of the file '" + path_ + "' holds " +
             std::to_string(put_) + " bytes instead of " + std::to_string(stated_) + ".");
    open_record_ = false;
    unsigned char b[4];
    to_le(static_cast<std::int32_t>(stated_), b);
    raw(b, 4);
}

void record_writer::int_record(std::int32_t v) {
    begin(4);
    put_int(v);
    end();
}
void record_writer::real_record(double v) {
    begin(8);
    put_real(v);
    end();
}
void record_writer::logical_record(bool v) {
    begin(4);
    put_logical(v);
    end();
}
void record_writer::text_record(std::string_view s, std::size_t width) {
    begin(width);
    put_text(s, width);
    end();
}
// Three values state 24 bytes and take 32 in the file with both lengths; an empty span gives a
// record with no payload.
void record_writer::reals_record(std::span<const double> v) {
    begin(8 * static_cast<std::uint64_t>(v.size()));
    put_reals(v);
    end();
}

void record_writer::close() {
    if (!f_) return;
    flush_buffer();
    errno = 0;
    const bool failed = std::fclose(f_) != 0;
    // Cleared before a possible stop, so that neither the destructor nor a second close touches
    // the closed handle.
    f_ = nullptr;
    if (failed) result_files::stop_unwritten(routine_, path_, errno);
}

// --- reader ---

record_reader::record_reader(std::string_view path, std::string_view routine)
    : record_reader(path, routine, [] {}) {}

record_reader::record_reader(std::string_view path, std::string_view routine,
                             const std::function<void()>& cannot_open)
    : path_(trimmed(path)), routine_(routine) {
    f_ = std::fopen(directoryfileexist::native_path(path_).c_str(), "rb");
    if (!f_) {
        cannot_open();
        stop("Error " + routine_ + ": cannot open the file '" + path_ + "' for reading.");
    }
}

// Finishes an open record first, discarding its unread payload, so that the peek happens at a
// record boundary. The byte read is pushed back for the next begin.
bool record_reader::at_end() {
    if (open_record_) end();
    const int c = std::fgetc(f_);
    if (c == EOF) return true;
    std::ungetc(c, f_);
    return false;
}

record_reader::~record_reader() {
    if (f_) std::fclose(f_);
}

// Callers rely on this not returning; what_ is the label given to the latest begin.
void record_reader::fail(const std::string& why) const {
    stop("Error " + routine_ + ": file '" + path_ + "', " + what_ + ": " + why);
}

bool record_reader::fill(void* p, std::size_t n) {
    return std::fread(p, 1, n, f_) == n;
}

std::uint64_t record_reader::begin(std::string_view what) {
    // Must precede the change of what_, so that an error in the previous record is reported under
    // its own label.
    if (open_record_) end();
    what_ = std::string(what);
    unsigned char b[4];
    if (!fill(b, 4)) fail("the file ends before this record.");
    const auto l = from_le<std::int32_t>(b);
    if (l < 0) fail("the record header holds the negative length " + std::to_string(l) + ".");
    length_ = static_cast<std::uint64_t>(l);
    consumed_ = 0;
    open_record_ = true;
    return length_;
}

// Accepts only the exact length; begin has already set length_ when the message is built.
void record_reader::begin(std::string_view what, std::uint64_t bytes) {
    if (begin(what) != bytes)
        fail("the record holds " + std::to_string(length_) + " bytes, expected " + std::to_string(bytes) +
             ".");
}

// Checks without consuming. In an 8-byte record with 4 bytes taken, a get_real needs 4 + 8 = 12
// and stops.
void record_reader::need(std::uint64_t n) {
    if (!open_record_) fail("internal error, no record is open.");
    if (consumed_ + n > length_)
        fail("the record holds " + std::to_string(length_) + " bytes, fewer than the " +
             std::to_string(consumed_ + n) + " bytes expected.");
}

void record_reader::take(void* p, std::size_t n) {
    // Checked before reading, so that a get call cannot run into the closing length or the next
    // record.
    need(n);
    if (!fill(p, n)) fail("the file ends inside the record.");
    consumed_ += n;
}

std::int32_t record_reader::get_int() {
    unsigned char b[4];
    take(b, 4);
    return from_le<std::int32_t>(b);
}
double record_reader::get_real() {
    unsigned char b[8];
    take(b, 8);
    return from_le<double>(b);
}
bool record_reader::get_logical() {
    return get_int() != 0;
}
// Returns all width characters, padding blanks included.
std::string record_reader::get_text(std::size_t width) {
    std::string s(width, ' ');
    take(s.data(), width);
    return s;
}
std::complex<double> record_reader::get_complex() {
    const double re = get_real();
    return {re, get_real()};
}
void record_reader::get_ints(std::span<std::int32_t> v) {
    // Checks the whole span up front, so that a record too short for it stops before any element
    // is overwritten.
    need(4 * static_cast<std::uint64_t>(v.size()));
    for (auto& x : v)
        x = get_int();
}
void record_reader::get_reals(std::span<double> v) {
    need(8 * static_cast<std::uint64_t>(v.size()));
    if constexpr (std::endian::native == std::endian::little) {
        take(v.data(), v.size_bytes());
    } else {
        for (auto& x : v)
            x = get_real();
    }
}
void record_reader::get_complexes(std::span<std::complex<double>> v) {
    need(16 * static_cast<std::uint64_t>(v.size()));
    for (auto& x : v)
        x = get_complex();
}

// Does nothing when no record is open, unlike the writer's end, which stops.
void record_reader::end() {
    if (!open_record_) return;
    // Cannot wrap, as need keeps consumed_ within length_; the rest also fits a long, since the
    // length came from a signed 32-bit integer.
    const std::uint64_t rest = length_ - consumed_;
    // Seeking past the end of a file can succeed, so a truncated payload may only show when the
    // closing length is read below.
    if (rest > 0 && std::fseek(f_, static_cast<long>(rest), SEEK_CUR) != 0)
        fail("the file ends inside the record.");
    unsigned char b[4];
    if (!fill(b, 4)) fail("the file ends inside the record.");
    const auto l = from_le<std::int32_t>(b);
    if (l < 0 || static_cast<std::uint64_t>(l) != length_)
        fail("the record trailer holds " + std::to_string(l) + " bytes, the header " +
             std::to_string(length_) + ".");
    open_record_ = false;
}

std::int32_t record_reader::int_record(std::string_view what) {
    begin(what, 4);
    const auto v = get_int();
    end();
    return v;
}
double record_reader::real_record(std::string_view what) {
    begin(what, 8);
    const auto v = get_real();
    end();
    return v;
}
bool record_reader::logical_record(std::string_view what) {
    begin(what, 4);
    const auto v = get_logical();
    end();
    return v;
}
std::string record_reader::text_record(std::string_view what, std::size_t width) {
    begin(what, width);
    auto v = get_text(width);
    end();
    return v;
}
// The caller's span fixes the expected size: three elements require a record of exactly 24 bytes.
void record_reader::reals_record(std::string_view what, std::span<double> v) {
    begin(what, 8 * static_cast<std::uint64_t>(v.size()));
    get_reals(v);
    end();
}

} // namespace sq3::raw_records
