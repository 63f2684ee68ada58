// Sequential record files: the binary raw state files and the binary data
// files of the field writers. A file is a sequence of records, each framed by
// its payload length in bytes as a 4-byte little-endian integer before and
// after the payload. Items inside a payload: integer = 4 bytes, real = 8-byte
// IEEE 754, single real = 4 bytes, logical = 4-byte integer (1 or 0 when
// written, non-zero reads as true), text = its bytes blank-padded to the
// field width, complex = real part then imaginary part; all little-endian.
//
// The writer states each record's length when it opens the record and
// checks at its end that exactly that many bytes were put, so a file never
// carries a frame that disagrees with its payload. The reader checks every
// frame: a file that ends inside a record, a record shorter than the items
// read from it and a trailer that differs from the header all stop the run
// with a message that names the file and what was being read.
#pragma once

#include <complex>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::raw_records {

// Largest payload a record may hold (the length must fit a 32-bit integer).
inline constexpr std::uint64_t max_record_bytes = 2147483647u;

class record_writer {
  public:
    // Creates the file, replacing one of that name; stops with a message
    // naming the file when it cannot be created. routine names the caller
    // in that message.
    record_writer(std::string_view path, std::string_view routine);
    // The same; when the file cannot be created, cannot_open runs first (it
    // prints the caller's own message and normally stops the run).
    record_writer(std::string_view path, std::string_view routine, const std::function<void()>& cannot_open);
    ~record_writer();
    record_writer(const record_writer&) = delete;
    record_writer& operator=(const record_writer&) = delete;

    // Opens a record of the given payload length (stops when it is too long).
    void begin(std::uint64_t payload_bytes);
    void put_int(std::int32_t v);
    void put_real(double v);
    void put_real4(float v);
    void put_logical(bool v);
    void put_text(std::string_view s, std::size_t width);
    void put_complex(std::complex<double> v);
    void put_ints(std::span<const std::int32_t> v);
    void put_reals(std::span<const double> v);
    // The doubles rounded to 4-byte reals.
    void put_reals4(std::span<const double> v);
    void put_complexes(std::span<const std::complex<double>> v);
    // Closes the record; stops when the bytes put differ from the stated length.
    void end();

    // Records of a single item or array.
    void int_record(std::int32_t v);
    void real_record(double v);
    void logical_record(bool v);
    void text_record(std::string_view s, std::size_t width);
    void reals_record(std::span<const double> v);

    // Writes what is buffered and closes the file (the destructor does this too).
    void close();
    const std::string& path() const { return path_; }

  private:
    void raw(const void* p, std::size_t n);
    void flush_buffer();
    std::string path_;
    std::string routine_;
    std::FILE* f_ = nullptr;
    std::vector<unsigned char> buf_;
    std::uint64_t stated_ = 0, put_ = 0;
    bool open_record_ = false;
};

class record_reader {
  public:
    // Opens the file; stops with a message naming it when it cannot be read.
    record_reader(std::string_view path, std::string_view routine);
    // The same; when the file cannot be opened, cannot_open runs first.
    record_reader(std::string_view path, std::string_view routine, const std::function<void()>& cannot_open);
    ~record_reader();
    record_reader(const record_reader&) = delete;
    record_reader& operator=(const record_reader&) = delete;

    // Reads the header of the next record; what names the contents for the
    // messages. Returns the payload length.
    std::uint64_t begin(std::string_view what);
    // The same for a record whose payload must be exactly bytes long.
    void begin(std::string_view what, std::uint64_t bytes);
    std::int32_t get_int();
    double get_real();
    bool get_logical();
    std::string get_text(std::size_t width);
    std::complex<double> get_complex();
    void get_ints(std::span<std::int32_t> v);
    void get_reals(std::span<double> v);
    void get_complexes(std::span<std::complex<double>> v);
    // Skips what is left of the record and checks its trailer.
    void end();
    // Whether the file ends here (between records).
    bool at_end();

    // Records of a single item or array.
    std::int32_t int_record(std::string_view what);
    double real_record(std::string_view what);
    bool logical_record(std::string_view what);
    std::string text_record(std::string_view what, std::size_t width);
    // A record of exactly v.size() reals of 8 bytes.
    void reals_record(std::string_view what, std::span<double> v);

    const std::string& path() const { return path_; }

  private:
    void take(void* p, std::size_t n);
    void need(std::uint64_t n);
    bool fill(void* p, std::size_t n);
    [[noreturn]] void fail(const std::string& why) const;
    std::string path_;
    std::string routine_;
    std::string what_;
    std::FILE* f_ = nullptr;
    std::uint64_t length_ = 0, consumed_ = 0;
    bool open_record_ = false;
};

} // namespace sq3::raw_records
