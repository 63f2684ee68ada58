// Fortran-style formatted and list-directed output.
//
// Every line semquill3 prints is rendered here, so that all messages follow
// one set of rules: edit descriptors (A, Aw, Iw, Iw.m, Fw.d, Ew.d, Ew.dEe,
// ESw.d, ENw.d, Dw.d, Gw.d, G0, Lw, nX, kP, quoted texts, "/", repeat counts
// and repeated groups with format reversion, "*" fill when a value does not
// fit, width 0 for a field as long as its value needs) and list-directed
// ("free") format. Reals are written from their exact decimal value, rounded
// to nearest with ties to even, as the Fortran run time writes them.
#pragma once

#include <complex>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::fortran_format {

// One output item. Texts are kept as given (callers trim where the program
// prints trimmed texts).
struct item {
    enum class kind { text, int32, int64, real8, real4, logical, complex8 };
    kind k;
    std::string s;
    std::int64_t i = 0;
    double r = 0.0;
    double im = 0.0;
    bool l = false;

    item(const char* v) : k(kind::text), s(v) {}
    item(std::string_view v) : k(kind::text), s(v) {}
    item(const std::string& v) : k(kind::text), s(v) {}
    item(char v) : k(kind::text), s(1, v) {}
    item(int v) : k(kind::int32), i(v) {}
    item(unsigned v) : k(kind::int64), i(v) {}
    item(long v) : k(kind::int64), i(v) {}
    item(long long v) : k(kind::int64), i(v) {}
    item(unsigned long v) : k(kind::int64), i(static_cast<std::int64_t>(v)) {}
    item(double v) : k(kind::real8), r(v) {}
    item(float v) : k(kind::real4), r(v) {}
    item(bool v) : k(kind::logical), l(v) {}
    item(std::complex<double> v) : k(kind::complex8), r(v.real()), im(v.imag()) {}
};

// Renders items with a format such as "(1x,A,I5)". Returns the records
// (lines) without line ends; a format that is exhausted before the items
// starts a new record and reverts to its last top-level parenthesised group.
// An ill-formed format throws std::invalid_argument (a programming error).
std::vector<std::string> render(std::string_view format, std::span<const item> items);
std::vector<std::string> render(std::string_view format, std::initializer_list<item> items);

// Renders items in list-directed form: one leading blank, each item preceded
// by one blank except a text that directly follows a text; 32-bit integers in
// 11 columns, 64-bit integers in 20, logicals as T/F, reals as free_real.
std::string free_format(std::span<const item> items);
std::string free_format(std::initializer_list<item> items);

// Single descriptors, for callers that build a field themselves. A width of 0
// lets the field take the length its value needs. The scale factor is that of
// a preceding kP.
std::string format_i(std::int64_t value, int w, int m = -1);
std::string format_f(double value, int w, int d, int scale = 0);
// Exponential forms: letter 'E' or 'D'. exp_digits -1 (the default) gives two
// exponent digits after the letter, or three in place of the letter when the
// exponent needs them; 0 gives as few digits as the exponent needs; e > 0
// exactly e digits. A scale factor outside -d < k < d + 2 throws
// std::invalid_argument.
std::string format_e(double value, int w, int d, int exp_digits = -1, char letter = 'E', int scale = 0);
std::string format_es(double value, int w, int d, int exp_digits = -1);
// ESw.d whose exponent keeps its letter: three exponent digits widen the field by one ("6.104E+168").
std::string format_es_lettered(double value, int w, int d);
std::string format_en(double value, int w, int d, int exp_digits = -1);
// Fixed point with d significant digits and blanks in place of the exponent
// when the value rounds into [0.1, 10^d) (the scale factor then has no
// effect), else the exponential form.
std::string format_g(double value, int w, int d, int exp_digits = -1, int scale = 0);
std::string format_a(std::string_view text, int w);

// The list-directed rendering of one real (no separator blank in front):
// 17 significant digits for a double, 9 for a float, so that the text reads
// back to the same value.
std::string free_real(double value, bool single_precision = false);

} // namespace sq3::fortran_format
