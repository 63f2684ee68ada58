#include "common/fortran_format.hpp"

#include "common/number_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace sq3::fortran_format {

namespace {

// A double's exact decimal expansion has at most 767 significant digits (the
// largest subnormal); conversions with this many digits are exact, and digits
// beyond them are zeros.
constexpr int exact_digits = 770;

// |x| rounded to a number of significant decimal digits, with exact ties
// going to the even neighbour (the rounding of the C++ conversions, which is
// also Fortran's nearest rounding): |x| is about 0.d1 d2 d3 ... * 10^exp10.
// Positions past the stored digits are zeros. The digits come from an exact
// binary-to-decimal conversion, so no digit depends on binary scaling.
struct decimal {
    char buf[exact_digits + 40];
    int count = 0;    // digits stored in buf
    int exp10 = 0;    // the exponent of the 0.d1 d2 ... form
    bool zero = true; // the value rounded to zero (only when no digit is kept)
    char digit(int i) const { return i >= 0 && i < count ? buf[i] : '0'; }
};

// Fills d with |x| (finite, > 0) correctly rounded to n >= 1 significant digits.
void significant_digits(double ax, int n, decimal& d) {
    if (n <= 17) {
        const number_text::significant r = number_text::round_significant(ax, n);
        number_text::put_digits(d.buf, r.digits, n);
        d.count = n;
        d.exp10 = r.exp10 + 1;
        d.zero = false;
        return;
    }
    const int precision = std::min(n, exact_digits) - 1;
    const auto res = std::to_chars(d.buf, d.buf + sizeof d.buf, ax, std::chars_format::scientific, precision);
    const char* e = std::find(d.buf, res.ptr, 'e');
    int count = 0;
    for (const char* q = d.buf; q < e; ++q)
        if (*q != '.') d.buf[count++] = *q;
    d.count = count;
    const char* exp_text = e + 1;
    if (*exp_text == '+') ++exp_text;
    int exponent = 0;
    std::from_chars(exp_text, res.ptr, exponent);
    d.exp10 = exponent + 1;
    d.zero = false;
}

// The decimal exponent of |x| (finite, > 0) in the 0.d1 d2 ... form. Seventeen
// significant digits never carry a double into the next decade, so the exponent
// of that rounding is the exponent of the exact value.
int exponent_of(double ax) {
    return number_text::round_significant(ax, 17).exp10 + 1;
}

// Rounds |x| (finite, > 0) to n significant digits; n may be 0 or negative, then
// the value rounds to zero or (n == 0) up to one unit of the digit above its first.
void round_to(double ax, int n, decimal& d) {
    if (n >= 1) {
        significant_digits(ax, n, d);
        return;
    }
    d.count = 0;
    d.zero = true;
    if (n < 0) return;
    // n == 0: the value 0.d1 d2 ... * 10^e rounds to 10^e when above half of it
    significant_digits(ax, 17, d);
    const auto rest_nonzero = [&d] {
        return std::any_of(d.buf + 1, d.buf + d.count, [](char c) { return c != '0'; });
    };
    bool up = d.buf[0] > '5' || (d.buf[0] == '5' && rest_nonzero());
    if (d.buf[0] == '5' && !up) {
        // within half a unit of the seventeenth digit from the tie: decide on all digits
        significant_digits(ax, exact_digits, d);
        up = d.buf[0] > '5' || (d.buf[0] == '5' && rest_nonzero());
    }
    if (up) {
        d.buf[0] = '1';
        d.count = 1;
        d.zero = false;
        ++d.exp10;
    } else {
        d.count = 0;
        d.zero = true;
    }
}

std::string stars(int w) {
    return std::string(static_cast<size_t>(w > 0 ? w : 1), '*');
}

std::string fit(const std::string& s, int w) {
    if (w <= 0) return s;
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

// Infinity and NaN: the full word where it fits, else "Inf", else stars; a
// field of processor-chosen width (w = 0) takes the short words.
std::string non_finite(double x, int w) {
    const bool neg = !std::isnan(x) && x < 0;
    std::string s = std::isnan(x) ? "NaN" : (neg ? "-Infinity" : "Infinity");
    if (!std::isnan(x) && w >= 0 && (w == 0 || w < static_cast<int>(s.size()))) s = neg ? "-Inf" : "Inf";
    if (w > 0 && static_cast<int>(s.size()) > w) return stars(w);
    return fit(s, w);
}

// The exponent part of an exponential form. exp_digits < 0: the default, two
// digits after the letter, or three digits in place of the letter; 0: as few
// digits as the exponent needs; e > 0: exactly e digits. False when it cannot
// be written.
bool append_exponent(std::string& s, int e, int exp_digits, char letter) {
    const int ae = std::abs(e);
    const char sign = e < 0 ? '-' : '+';
    std::string digits = std::to_string(ae);
    const int n = static_cast<int>(digits.size());
    if (exp_digits < 0) {
        if (ae > 999) return false;
        if (ae > 99) {
            s += sign;
            s += digits;
            return true;
        }
        exp_digits = 2;
    } else if (exp_digits == 0) {
        exp_digits = n;
    }
    if (n > exp_digits) return false;
    s += letter;
    s += sign;
    s.append(static_cast<size_t>(exp_digits - n), '0');
    s += digits;
    return true;
}

// A field of processor-chosen width (w = 0) depends on the kind of its real.
struct real_kind {
    int digits;     // significant digits that tell every value apart (G0, E0.0)
    int zero_width; // longest such field that still writes an optional leading zero
    bool single;    // a float: G editing compares in float arithmetic
};
constexpr real_kind kind8{17, 25, false};
constexpr real_kind kind4{9, 16, true};

// Fixed-point form of value * 10^scale with d digits after the point. A field
// too narrow for the optional leading zero drops it; a field of processor-chosen
// width (w = 0) writes it only when the text then has at most zero_width
// characters (0: never, as F0.d does). A field with no digit at all is never
// written.
std::string fixed_form(double value, int w, int d, int scale, int zero_width) {
    if (!std::isfinite(value)) return non_finite(value, w);
    const bool neg = std::signbit(value);
    const double ax = std::fabs(value);
    decimal dec;
    if (ax != 0.0) round_to(ax, exponent_of(ax) + scale + d, dec);
    // integer digits: dec holds 0.d1 d2 ... * 10^exp10 of the scaled value
    const int e = dec.zero ? 0 : dec.exp10 + scale;
    std::string s;
    s.reserve(static_cast<size_t>(std::max(e, 1) + d + 2));
    if (neg) s += '-';
    const bool int_zero = e <= 0;
    if (int_zero) {
        s += '0';
    } else {
        for (int i = 0; i < e; ++i)
            s += dec.digit(i);
    }
    s += '.';
    for (int j = 0; j < d; ++j)
        s += dec.zero ? '0' : dec.digit(e + j);
    const int len = static_cast<int>(s.size());
    if (int_zero && d > 0 && (w == 0 ? len > zero_width : len > w)) s.erase(neg ? 1 : 0, 1);
    return fit(s, w);
}

// Exponential form with scale factor k: k <= 0 gives "0.", -k zeros and d + k
// digits; k > 0 gives k digits, the point and d - k + 1 digits.
std::string exponential_form(double value, int w, int d, int exp_digits, char letter, int k,
                             const real_kind& kind = kind8) {
    if (!std::isfinite(value)) return non_finite(value, w);
    if (k <= -d || k >= d + 2)
        throw std::invalid_argument("Fortran format: scale factor " + std::to_string(k) +
                                    " out of range for " + std::to_string(d) + " digits");
    const bool neg = std::signbit(value);
    const double ax = std::fabs(value);
    const int nsig = k > 0 ? d + 1 : d + k;
    decimal dec;
    if (ax != 0.0) round_to(ax, nsig, dec);
    std::string s;
    s.reserve(static_cast<size_t>(d + 10));
    if (neg) s += '-';
    if (k <= 0) {
        s += "0.";
        s.append(static_cast<size_t>(-k), '0');
        for (int i = 0; i < nsig; ++i)
            s += dec.digit(i);
    } else {
        for (int i = 0; i < k; ++i)
            s += dec.digit(i);
        s += '.';
        for (int i = k; i < nsig; ++i)
            s += dec.digit(i);
    }
    const int exponent = ax == 0.0 ? 0 : dec.exp10 - k;
    // a field of processor-chosen width writes no exponent of zero, and other
    // exponents with as few digits as they need unless the format gives a count
    if (w == 0 && exponent == 0) return s;
    if (w == 0 && exp_digits < 0) exp_digits = 0;
    if (!append_exponent(s, exponent, exp_digits, letter)) return stars(w);
    if (k <= 0 && static_cast<int>(s.size()) > (w == 0 ? kind.zero_width : w)) s.erase(neg ? 1 : 0, 1);
    return fit(s, w);
}

// 10^n as the Fortran run time forms it: by repeated multiplication, and its
// reciprocal for negative n.
template <class Real> Real power_of_ten(int n) {
    Real r = 1;
    for (int i = 0; i < std::abs(n); ++i)
        r *= 10;
    return n >= 0 ? r : 1 / r;
}

// power_of_ten<double>(n), formed once for the exponents that list-directed
// output and the usual G widths use.
constexpr int cached_powers = 40;
double cached_power_of_ten(int n) {
    static const std::array<double, 2 * cached_powers + 1> table = [] {
        std::array<double, 2 * cached_powers + 1> t{};
        for (int k = -cached_powers; k <= cached_powers; ++k)
            t[static_cast<std::size_t>(k + cached_powers)] = power_of_ten<double>(k);
        return t;
    }();
    if (n < -cached_powers || n > cached_powers) return power_of_ten<double>(n);
    return table[static_cast<std::size_t>(n + cached_powers)];
}

template <class Real> Real ten_to(int n) {
    if constexpr (std::is_same_v<Real, double>)
        return cached_power_of_ten(n);
    else
        return power_of_ten<Real>(n);
}

// G editing of a magnitude m > 0 with d significant digits: the number s of
// digits before the point of the fixed-point form (0 for [0.1, 1)), or -1 for the
// exponential form. The decade bounds 10^s - 0.5 * 10^(s-d) are computed in the
// precision of the value, as the Fortran run time computes them, so that a value
// next to a bound takes the same form there (99999.99995 in G17.9 gives
// "100000.000" although its double lies just below the exact bound).
template <class Real> int digits_before_point(Real m, int d) {
    const Real r = Real(0.5);
    const Real exp_d = ten_to<Real>(d);
    const Real rexp_d = 1 / exp_d;
    if (m < Real(0.1) - Real(0.1) * r / exp_d || rexp_d * (m + r) >= 1) return -1;
    // binary search for the decade: mid - 1 digits before the point
    int low = 0, high = d + 1, mid = 0, ubound = 0, lbound = 0;
    while (low <= high) {
        mid = (low + high) / 2;
        const Real bound = ten_to<Real>(mid - 1) * (1 - r * rexp_d);
        if (m < bound) {
            ubound = mid;
            if (ubound == lbound + 1) break;
            high = mid - 1;
        } else if (m > bound) {
            lbound = mid;
            if (ubound == lbound + 1) {
                ++mid;
                break;
            }
            low = mid + 1;
        } else {
            ++mid;
            break;
        }
    }
    return mid - 1;
}

// G editing: fixed point with d significant digits, followed by blanks where the
// exponent would stand, for values in [0.1, 10^d) (the scale factor then has no
// effect), else the exponential form. A width of 0 (G0, G0.d) writes the fixed
// point form with its leading zero and without the blanks.
std::string general_form(double value, int w, int d, int exp_digits, int scale, const real_kind& kind) {
    if (!std::isfinite(value)) return non_finite(value, w);
    const int n = exp_digits > 0 ? exp_digits + 2 : 4;
    const auto fixed_part = [&](int decimals) {
        if (w == 0) return fixed_form(value, 0, decimals, 0, kind.zero_width);
        std::string f = fixed_form(value, w - n, decimals, 0, 0);
        if (f.find('*') != std::string::npos) return stars(w);
        return f + std::string(static_cast<size_t>(n), ' ');
    };
    const double ax = std::fabs(value);
    if (ax == 0.0) return fixed_part(d > 0 ? d - 1 : 0);
    const int s = kind.single ? digits_before_point(static_cast<float>(ax), d) : digits_before_point(ax, d);
    if (s >= 0) return fixed_part(d - s);
    return exponential_form(value, w, d, w == 0 && exp_digits < 0 ? 0 : exp_digits, 'E', scale, kind);
}

} // namespace

std::string format_i(std::int64_t value, int w, int m) {
    std::string digits;
    if (!(m == 0 && value == 0)) {
        std::uint64_t a =
            value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
        digits = std::to_string(a);
        if (m > 0 && static_cast<int>(digits.size()) < m)
            digits.insert(0, static_cast<size_t>(m) - digits.size(), '0');
    }
    if (value < 0) digits.insert(digits.begin(), '-');
    return fit(digits, w);
}

std::string format_f(double value, int w, int d, int scale) {
    return fixed_form(value, w, d, scale, 0);
}

std::string format_e(double value, int w, int d, int exp_digits, char letter, int scale) {
    return exponential_form(value, w, d, exp_digits, letter, scale);
}

std::string format_es(double value, int w, int d, int exp_digits) {
    // one digit before the point: the exponential form with scale factor 1
    return exponential_form(value, w, d, exp_digits, 'E', 1);
}

std::string format_es_lettered(double value, int w, int d) {
    // Two exponent digits keep their letter; three take its place.
    const std::string two = format_es(value, w, d);
    if (!std::isfinite(value) || two.find('E') != std::string::npos) return two;
    return format_es(value, w + 1, d, 3);
}

std::string format_en(double value, int w, int d, int exp_digits) {
    if (!std::isfinite(value)) return non_finite(value, w);
    const bool neg = std::signbit(value);
    const double ax = std::fabs(value);
    std::string s;
    s.reserve(static_cast<size_t>(d + 12));
    if (neg) s += '-';
    if (ax == 0.0) {
        s += "0.";
        s.append(static_cast<size_t>(d), '0');
        if (w == 0) return s;
        if (!append_exponent(s, 0, exp_digits, 'E')) return stars(w);
        return fit(s, w);
    }
    // one to three digits before the point, so that the exponent is a multiple of 3
    const auto lead_of = [](int exp10) { return ((exp10 - 1) % 3 + 3) % 3 + 1; };
    const int e = exponent_of(ax);
    decimal dec;
    round_to(ax, lead_of(e) + d, dec);
    // a carry (9.9996 to 10.000) may move the value into the next decade and group;
    // the rounded value is then a power of ten, whose further digits are zeros
    const int lead = lead_of(dec.exp10);
    for (int i = 0; i < lead; ++i)
        s += dec.digit(i);
    s += '.';
    for (int i = lead; i < lead + d; ++i)
        s += dec.digit(i);
    const int exponent = dec.exp10 - lead;
    if (w == 0 && exponent == 0) return s;
    if (w == 0 && exp_digits < 0) exp_digits = 0;
    if (!append_exponent(s, exponent, exp_digits, 'E')) return stars(w);
    return fit(s, w);
}

std::string format_g(double value, int w, int d, int exp_digits, int scale) {
    return general_form(value, w, d, exp_digits, scale, kind8);
}

std::string format_a(std::string_view text, int w) {
    if (w < 0) return std::string(text);
    if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, static_cast<size_t>(w)));
    return std::string(static_cast<size_t>(w) - text.size(), ' ') + std::string(text);
}

namespace {

std::string free_real_general(double value, bool single_precision) {
    // 17 (9) significant digits, enough for any double (float) to read back the same:
    // fixed point for values in [0.1, 10^17), else one digit before the point and a
    // three-digit (two-digit) exponent
    const real_kind& kind = single_precision ? kind4 : kind8;
    const int sig = kind.digits;
    if (!std::isfinite(value)) return non_finite(value, -1);
    const double ax = std::fabs(value);
    if (ax == 0.0) return fixed_form(value, 0, sig - 1, 0, kind.zero_width);
    const int s =
        single_precision ? digits_before_point(static_cast<float>(ax), sig) : digits_before_point(ax, sig);
    if (s >= 0) return fixed_form(value, 0, sig - s, 0, kind.zero_width);
    return exponential_form(value, 0, sig - 1, single_precision ? 2 : 3, 'E', 1);
}

} // namespace

std::string free_real(double value, bool single_precision) {
    if (single_precision) return free_real_general(value, true);
    char buf[number_text::free_real_max];
    return std::string(buf, number_text::put_free_real(buf, value));
}

namespace {

// ---- format interpretation ----

enum class op_kind { data, literal, space, slash, scale, group_open, group_close, colon };

struct op {
    op(op_kind k) : kind(k) {}
    op_kind kind;
    char code = 0; // A I F E D G L; 'S' for ES, 'N' for EN
    int w = -1, d = -1;
    int e = -1; // exponent digits; -1 when the descriptor gives none
    int repeat = 1;
    std::string text; // literal
    int match = -1;   // index of the matching group bracket
};

struct parser {
    std::string_view f;
    size_t p = 0;
    std::vector<op> ops;

    [[noreturn]] void fail(const std::string& why) const {
        throw std::invalid_argument("Fortran format '" + std::string(f) + "': " + why);
    }
    void skip_ws() {
        while (p < f.size() && (f[p] == ' ' || f[p] == '\t'))
            ++p;
    }
    bool number(int& v) {
        skip_ws();
        size_t s = p;
        while (p < f.size() && std::isdigit(static_cast<unsigned char>(f[p])))
            ++p;
        if (p == s) return false;
        v = std::stoi(std::string(f.substr(s, p - s)));
        return true;
    }
    void parse() {
        skip_ws();
        if (p >= f.size() || f[p] != '(') fail("must start with '('");
        ++p;
        std::vector<size_t> stack;
        ops.push_back({op_kind::group_open});
        stack.push_back(0);
        while (true) {
            skip_ws();
            if (p >= f.size()) fail("unbalanced parentheses");
            char c = f[p];
            if (c == ',') {
                ++p;
                continue;
            }
            if (c == ')') {
                ++p;
                op close{op_kind::group_close};
                close.match = static_cast<int>(stack.back());
                ops[stack.back()].match = static_cast<int>(ops.size());
                ops.push_back(close);
                stack.pop_back();
                if (stack.empty()) break;
                continue;
            }
            if (c == '\'' || c == '"') {
                char q = c;
                ++p;
                std::string t;
                while (true) {
                    if (p >= f.size()) fail("unterminated text");
                    if (f[p] == q) {
                        if (p + 1 < f.size() && f[p + 1] == q) {
                            t.push_back(q);
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    t.push_back(f[p++]);
                }
                op o{op_kind::literal};
                o.text = t;
                ops.push_back(o);
                continue;
            }
            if (c == '/') {
                ++p;
                ops.push_back({op_kind::slash});
                continue;
            }
            if (c == ':') {
                ++p;
                ops.push_back({op_kind::colon});
                continue;
            }
            int r = 1;
            bool has_r = false;
            bool neg = false;
            if (c == '-') {
                neg = true;
                ++p;
            }
            if (number(r)) has_r = true;
            if (neg) r = -r;
            skip_ws();
            if (p >= f.size()) fail("unexpected end");
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[p])));
            if (c == '(') {
                ++p;
                op g{op_kind::group_open};
                g.repeat = has_r ? r : 1;
                stack.push_back(ops.size());
                ops.push_back(g);
                continue;
            }
            if (c == 'X') {
                ++p;
                op o{op_kind::space};
                o.w = has_r ? r : 1;
                ops.push_back(o);
                continue;
            }
            if (c == 'P') {
                ++p;
                op o{op_kind::scale};
                o.w = has_r ? r : 0;
                ops.push_back(o);
                continue;
            }
            op o{op_kind::data};
            o.repeat = has_r ? r : 1;
            ++p;
            if (c == 'E' && p < f.size() && (f[p] == 'S' || f[p] == 's')) {
                c = 'S';
                ++p;
            } else if (c == 'E' && p < f.size() && (f[p] == 'N' || f[p] == 'n')) {
                c = 'N';
                ++p;
            }
            if (std::string("AIFEDGLSN").find(c) == std::string::npos)
                fail(std::string("unknown descriptor '") + c + "'");
            o.code = c;
            int v;
            if (number(v)) {
                o.w = v;
                skip_ws();
                if (p < f.size() && f[p] == '.') {
                    ++p;
                    if (!number(v)) fail("missing digits after '.'");
                    o.d = v;
                }
                skip_ws();
                if (p < f.size() && (f[p] == 'E' || f[p] == 'e') &&
                    (c == 'E' || c == 'S' || c == 'N' || c == 'G')) {
                    size_t save = p;
                    ++p;
                    if (number(v))
                        o.e = v;
                    else
                        p = save;
                }
            }
            if (c != 'A' && c != 'L' && o.w < 0) fail(std::string("descriptor '") + c + "' needs a width");
            // G0 alone lets the processor choose the digits too
            if ((c == 'F' || c == 'E' || c == 'D' || c == 'S' || c == 'N' || (c == 'G' && o.w != 0)) &&
                o.d < 0)
                fail(std::string("descriptor '") + c + "' needs decimals");
            ops.push_back(o);
        }
        skip_ws();
        if (p != f.size()) fail("text after the closing parenthesis");
    }
};

struct record_writer {
    std::vector<std::string> records;
    std::string line;
    int pending = 0;
    void put(const std::string& s) {
        line.append(static_cast<size_t>(pending), ' ');
        pending = 0;
        line += s;
    }
    void end_record() {
        records.push_back(line);
        line.clear();
        pending = 0;
    }
};

std::string render_data(const op& o, const item& it, int scale) {
    using K = item::kind;
    bool is_real = it.k == K::real8 || it.k == K::real4;
    bool is_int = it.k == K::int32 || it.k == K::int64;
    const real_kind& kind = it.k == K::real4 ? kind4 : kind8;
    // a field of processor-chosen width without a digit count (E0.0, G0) takes
    // as many digits as the kind carries
    const int digits = o.w == 0 && o.d <= 0 && o.code != 'F' ? kind.digits : o.d;
    switch (o.code) {
    case 'A':
        if (it.k != K::text) break;
        return format_a(it.s, o.w);
    case 'I':
        if (!is_int) break;
        return format_i(it.i, o.w, o.d);
    case 'L':
        if (it.k != K::logical) break;
        return fit(it.l ? "T" : "F", o.w < 0 ? 2 : o.w);
    case 'F':
        if (!is_real) break;
        return format_f(it.r, o.w, o.d, scale);
    case 'E':
    case 'D':
        if (!is_real) break;
        return exponential_form(it.r, o.w, digits, o.e, o.code, scale, kind);
    case 'S':
        if (!is_real) break;
        return exponential_form(it.r, o.w, digits, o.e, 'E', 1, kind);
    case 'N':
        if (!is_real) break;
        return format_en(it.r, o.w, digits, o.e);
    case 'G':
        if (is_real) {
            if (o.d == 0 && o.w != 0)
                throw std::invalid_argument("Fortran format: G with a width needs a digit count above 0");
            return general_form(it.r, o.w, digits, o.e, scale, kind);
        }
        if (is_int) return format_i(it.i, o.w);
        if (it.k == K::text) return format_a(it.s, o.w == 0 ? -1 : o.w);
        if (it.k == K::logical) return fit(it.l ? "T" : "F", o.w);
        break;
    default:
        break;
    }
    throw std::invalid_argument(std::string("Fortran format: descriptor '") + o.code +
                                "' does not match the type of its item");
}

} // namespace

std::vector<std::string> render(std::string_view format, std::span<const item> items_in) {
    parser ps;
    ps.f = format;
    ps.parse();
    const auto& ops = ps.ops;

    // complex values are edited as two reals
    std::vector<item> items;
    items.reserve(items_in.size());
    for (const auto& it : items_in) {
        if (it.k == item::kind::complex8) {
            items.emplace_back(it.r);
            items.emplace_back(it.im);
        } else {
            items.push_back(it);
        }
    }

    // reversion point: the last group opened at depth 1, else the whole format
    size_t revert = 0;
    {
        int depth = 0;
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].kind == op_kind::group_open) {
                ++depth;
                if (depth == 2) revert = i;
            } else if (ops[i].kind == op_kind::group_close) {
                --depth;
            }
        }
    }

    record_writer out;
    size_t next = 0;
    int scale = 0;
    bool any_data = false;
    // stack of (group open index, remaining repeats)
    std::vector<std::pair<size_t, int>> groups;
    size_t pc = 0;
    while (true) {
        const op& o = ops[pc];
        switch (o.kind) {
        case op_kind::group_open:
            groups.push_back({pc, o.repeat});
            ++pc;
            break;
        case op_kind::group_close: {
            auto& g = groups.back();
            if (groups.size() == 1) {
                // end of the whole format
                if (next >= items.size()) {
                    out.end_record();
                    return out.records;
                }
                if (!any_data) throw std::invalid_argument("Fortran format without data descriptors");
                out.end_record();
                groups.clear();
                groups.push_back({0, 1});
                if (revert != 0) {
                    groups.push_back({revert, ops[revert].repeat});
                    pc = revert + 1;
                } else {
                    pc = 1;
                }
                break;
            }
            if (--g.second > 0) {
                pc = g.first + 1;
            } else {
                groups.pop_back();
                ++pc;
            }
            break;
        }
        case op_kind::literal:
            out.put(o.text);
            ++pc;
            break;
        case op_kind::space:
            out.pending += o.w;
            ++pc;
            break;
        case op_kind::slash:
            out.end_record();
            ++pc;
            break;
        case op_kind::colon:
            if (next >= items.size()) {
                out.end_record();
                return out.records;
            }
            ++pc;
            break;
        case op_kind::scale:
            scale = o.w;
            ++pc;
            break;
        case op_kind::data:
            any_data = true;
            for (int r = 0; r < o.repeat; ++r) {
                if (next >= items.size()) {
                    out.end_record();
                    return out.records;
                }
                out.put(render_data(o, items[next++], scale));
            }
            ++pc;
            break;
        }
    }
}

std::vector<std::string> render(std::string_view format, std::initializer_list<item> items) {
    return render(format, std::span<const item>(items.begin(), items.size()));
}

std::string free_format(std::span<const item> items) {
    std::string line = " ";
    bool prev_text = false;
    bool first = true;
    for (const auto& it : items) {
        using K = item::kind;
        bool is_text = it.k == K::text;
        if (!first && !(is_text && prev_text)) line += ' ';
        switch (it.k) {
        case K::text:
            line += it.s;
            break;
        case K::int32:
            line += format_i(it.i, 11);
            break;
        case K::int64:
            line += format_i(it.i, 20);
            break;
        case K::real8: {
            char buf[number_text::free_real_max];
            if (!std::signbit(it.r)) line += ' ';
            line.append(buf, number_text::put_free_real(buf, it.r));
            break;
        }
        case K::real4: {
            std::string r = free_real(it.r, true);
            if (!std::signbit(it.r)) line += ' ';
            line += r;
            break;
        }
        case K::logical:
            line += it.l ? 'T' : 'F';
            break;
        case K::complex8:
            line += '(';
            line += free_real(it.r);
            line += ',';
            line += free_real(it.im);
            line += ')';
            break;
        }
        prev_text = is_text;
        first = false;
    }
    return line;
}

std::string free_format(std::initializer_list<item> items) {
    return free_format(std::span<const item>(items.begin(), items.size()));
}

} // namespace sq3::fortran_format

namespace sq3::number_text {

namespace {

// The decimal digit pairs 00 to 99, for writing two digits per division.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// Writes the 2 * pairs decimal digits of v < 10^(2 * pairs), zeros in front.
inline void put_pairs(char* out, std::uint32_t v, int pairs) {
    for (int i = pairs - 1; i >= 0; --i) {
        std::memcpy(out + 2 * i, digit_pairs.data() + 2 * (v % 100), 2);
        v /= 100;
    }
}

// The 17 digits of v < 10^17: the first eight and the last nine, each part in
// 32-bit arithmetic.
inline void put_digits17(char* out, std::uint64_t v) {
    const auto high = static_cast<std::uint32_t>(v / 1000000000);
    const auto low = static_cast<std::uint32_t>(v % 1000000000);
    put_pairs(out, high, 4);
    out[8] = static_cast<char>('0' + low / 100000000);
    put_pairs(out + 9, low % 100000000, 4);
}

// The bounds of digits_before_point(m, 17), written as it forms them: below
// 0.1 - 0.1 * 0.5 / 10^17 and from (m + 0.5) / 10^17 >= 1 on (the reciprocal
// taken first) the value takes the exponent form. In double precision the
// first bound is 0.1 and the decade bounds 10^(s-1) * (1 - 0.5 / 10^17) are
// the powers of ten 0.1, 1, ..., 10^17 themselves, each exact or (0.1) the
// correctly rounded quotient that the repeated products form.
constexpr double ten17 = 1e17;
constexpr double free_low = 0.1 - 0.1 * 0.5 / ten17;
constexpr double free_rexp = 1 / ten17;
static_assert(free_low == 0.1 && 1 - 0.5 * free_rexp == 1.0);
constexpr std::array<double, 19> decade_bounds = {0.1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                                  1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

} // namespace

char* put_free_real(char* out, double value) {
    const double ax = std::fabs(value);
    const auto copy_general = [&] {
        const std::string t = fortran_format::free_real_general(value, false);
        return std::copy(t.begin(), t.end(), out);
    };
    if (!std::isfinite(value)) return copy_general();
    if (ax == 0.0) {
        // the fixed-point form with sixteen zero decimals and its leading zero
        char* p = out;
        if (std::signbit(value)) *p++ = '-';
        std::memcpy(p, "0.0000000000000000", 18);
        return p + 18;
    }
    // The layout of free_real_general for a double, written from one rounding
    // to 17 significant digits.
    const significant r = round_significant(ax, 17);
    char digits[17];
    put_digits17(digits, r.digits);
    // Digits before the point of the fixed-point form, or -1 for the exponent
    // form: the decade of the value, whose leading digit's exponent the
    // 17-digit rounding keeps (it never carries into the next decade), where
    // that decade lies between the bounds as digits_before_point forms them;
    // any other value takes digits_before_point itself.
    int s = -1;
    if (!(ax < free_low || free_rexp * (ax + 0.5) >= 1)) {
        s = r.exp10 + 1;
        if (s < 0 || s > 17 || ax < decade_bounds[static_cast<std::size_t>(s)] ||
            !(ax < decade_bounds[static_cast<std::size_t>(s) + 1]))
            s = fortran_format::digits_before_point(ax, 17);
    }
    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    if (s < 0) {
        // one digit, the point, sixteen digits and a three-digit exponent
        *p++ = digits[0];
        *p++ = '.';
        std::memcpy(p, digits + 1, 16);
        p += 16;
        if (r.exp10 == 0) return p;
        *p++ = 'E';
        *p++ = r.exp10 < 0 ? '-' : '+';
        return put_digits(p, static_cast<std::uint64_t>(std::abs(r.exp10)), 3);
    }
    // Fixed point with 17 - s decimals: the value rounded to as many digits as
    // the decade of its 17-digit rounding gives; that is 17 digits whenever the
    // decade agrees with s, else the general path rounds anew.
    const int integer_digits = r.exp10 + 1;
    if (integer_digits + 17 - s != 17) return copy_general();
    if (integer_digits <= 0)
        *p++ = '0';
    else
        p = std::copy(digits, digits + integer_digits, p);
    *p++ = '.';
    return std::copy(digits + std::max(integer_digits, 0), digits + 17, p);
}

} // namespace sq3::number_text
