// The text side of the result files: the 13-character number layout of the
// column and field files, and a buffered text file that writes its lines
// once, in order, and stops the run with the file's name when it cannot.
//
// Number layout (Fortran E13.6E3): a zero, a decimal point, six digits with
// the mantissa in [0.1, 1), the letter E, the exponent's sign and three
// exponent digits: 1.234567 is 0.123457E+001 and zero 0.000000E+000. A
// negative value has no room for the zero: -.123457E+001.
#pragma once

#include "common/number_text.hpp"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::field_text {

inline constexpr int number_width = 13;

// Writes the five characters of the exponent part ("E+001") into out.
inline void put_exponent(int exponent, char* out) {
    out[0] = 'E';
    out[1] = exponent < 0 ? '-' : '+';
    const int a = exponent < 0 ? -exponent : exponent;
    out[2] = static_cast<char>('0' + a / 100);
    out[3] = static_cast<char>('0' + a / 10 % 10);
    out[4] = static_cast<char>('0' + a % 10);
}

// Writes the 13 characters of v into out (no terminator).
void put_number(double v, char* out);
std::string number(double v);

class text_file {
  public:
    // Creates the file, replacing one of that name; stops with a message
    // that names routine and file when it cannot be created.
    text_file(std::string_view path, std::string_view routine);
    ~text_file();
    text_file(const text_file&) = delete;
    text_file& operator=(const text_file&) = delete;

    void put(std::string_view s);
    void put(char c);
    // The number in the 13-character layout.
    void number(double v);
    // The number as a list-directed line writes it: a blank, a second blank
    // unless the sign is negative, and the 17-digit form.
    void free_number(double v);
    // The text of free_number for a value, kept for the next value of a
    // column whose values repeat in long runs (a material number, an alloy
    // content): the same value, compared bit for bit, is copied.
    struct free_memo {
        std::uint64_t bits = 0;
        int size = 0; // 0: nothing kept yet
        char text[2 + number_text::free_real_max] = {};
    };
    void free_number(double v, free_memo& memo);
    // A blank, then the number.
    void blank_number(double v);
    void end_line() { put('\n'); }
    // One write of the values in a layout that repeats group times a blank
    // and a number ("(group(" ", E13.6E3))"): lines of group numbers; a last
    // line with fewer numbers ends with the blank that would precede the next.
    void numbers(std::span<const double> values, int group);
    void line(std::string_view s) {
        put(s);
        end_line();
    }
    // Writes what is buffered and closes the file (the destructor does this too).
    void close();
    const std::string& path() const { return path_; }

  private:
    void flush_buffer();
    std::string path_;
    std::string routine_;
    std::FILE* f_ = nullptr;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    // The last number written in the 13-character layout and its text: long
    // runs of one value (a material number, a region's doping) are copied.
    // numbers() keeps one such pair for each of the first columns of a line,
    // whose values alternate with those of the other columns.
    struct number_memo {
        std::uint64_t bits = 0;
        char text[number_width] = {};
    };
    void put_memo_number(double v, number_memo& memo, char* out);
    static constexpr std::size_t column_memos = 8;
    number_memo last_;
    number_memo columns_[column_memos];
};

// The text without trailing blanks.
std::string_view trim(std::string_view s);

} // namespace sq3::field_text
