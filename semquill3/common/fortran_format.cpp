#include "common/fortran_format.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <tuple>

namespace sq3::fortran_format {

namespace {

// Decimal digits of |x| (x finite, non-zero) as 0.D1D2... * 10^exp10, with
// enough digits that rounding at any place a format can ask for is decided
// correctly (exact ties go to the even neighbour).
struct decimal {
    std::string digits; // significant digits, no leading zero
    int exp10 = 0;      // value = 0.digits * 10^exp10
};

decimal decimal_of(double ax) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.60e", ax);
    decimal d;
    const char* p = buf;
    d.digits.push_back(*p++);
    if (*p == '.') ++p;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        d.digits.push_back(*p++);
    // p now at 'e'
    d.exp10 = std::atoi(p + 1) + 1;
    return d;
}

// Rounds to n significant digits (n may be <= 0: the value rounds to zero or
// to one unit of the digit just above the kept ones).
decimal round_to(const decimal& in, int n) {
    decimal out;
    out.exp10 = in.exp10;
    if (n < 0) {
        out.digits.clear();
        return out;
    }
    if (n >= static_cast<int>(in.digits.size())) {
        out.digits = in.digits;
        out.digits.append(static_cast<size_t>(n) - in.digits.size(), '0');
        return out;
    }
    out.digits = in.digits.substr(0, static_cast<size_t>(n));
    const char next = in.digits[static_cast<size_t>(n)];
    bool up = next > '5';
    if (next == '5') {
        // an exact tie goes to the even neighbour, as Fortran's nearest rounding does
        const bool exact_tie =
            in.digits.find_first_not_of('0', static_cast<size_t>(n) + 1) == std::string::npos;
        const bool odd = n > 0 && (out.digits[static_cast<size_t>(n) - 1] - '0') % 2 == 1;
        up = !exact_tie || odd;
    }
    if (up) {
        int i = n - 1;
        while (i >= 0) {
            if (out.digits[static_cast<size_t>(i)] == '9') {
                out.digits[static_cast<size_t>(i)] = '0';
                --i;
            } else {
                ++out.digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            // carry out of the first digit: 0.999 -> 1.000 = 0.1000 * 10^(e+1)
            out.digits.insert(out.digits.begin(), '1');
            if (n > 0) out.digits.pop_back();
            ++out.exp10;
            if (n == 0) out.digits = "1";
        }
    }
    return out;
}

std::string stars(int w) {
    return std::string(static_cast<size_t>(w > 0 ? w : 1), '*');
}

std::string fit(const std::string& s, int w) {
    if (w <= 0) return s;
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

std::string non_finite(double x, int w) {
    std::string s = std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity");
    if (!std::isnan(x) && w > 0 && w < static_cast<int>(s.size())) s = x < 0 ? "-Inf" : "Inf";
    if (w > 0 && static_cast<int>(s.size()) > w) return stars(w);
    return fit(s, w);
}

std::string exponent_text(int e, int exp_digits, char letter, bool& ok) {
    ok = true;
    int ae = std::abs(e);
    char sign = e < 0 ? '-' : '+';
    char buf[32];
    if (exp_digits > 0) {
        std::string digits = std::to_string(ae);
        if (static_cast<int>(digits.size()) > exp_digits)
            ok = false;
        else
            digits.insert(0, static_cast<size_t>(exp_digits) - digits.size(), '0');
        return std::string{letter, sign} + digits;
    }
    if (ae <= 99) {
        std::snprintf(buf, sizeof buf, "%c%c%02d", letter, sign, ae);
    } else if (ae <= 999) {
        std::snprintf(buf, sizeof buf, "%c%03d", sign, ae);
    } else {
        ok = false;
        buf[0] = 0;
    }
    return buf;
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

std::string format_f(double value, int w, int d) {
    if (!std::isfinite(value)) return non_finite(value, w);
    bool neg = std::signbit(value);
    double ax = std::fabs(value);
    std::string intpart, frac;
    if (ax == 0.0) {
        intpart = "0";
        frac.assign(static_cast<size_t>(d), '0');
    } else {
        decimal dec = round_to(decimal_of(ax), decimal_of(ax).exp10 + d);
        // dec: value = 0.digits * 10^exp10, with exp10 + d digits in total
        int e = dec.exp10;
        std::string all = dec.digits; // exactly e + d digits (or none)
        if (static_cast<int>(all.size()) < e + d) all.append(static_cast<size_t>(e + d) - all.size(), '0');
        if (e > 0) {
            intpart = all.substr(0, static_cast<size_t>(e));
            frac = all.substr(static_cast<size_t>(e));
        } else {
            intpart = "0";
            frac = std::string(static_cast<size_t>(std::min(-e, d)), '0') + all;
            frac = frac.substr(0, static_cast<size_t>(d));
            if (static_cast<int>(frac.size()) < d) frac.append(static_cast<size_t>(d) - frac.size(), '0');
        }
    }
    std::string s = (neg ? "-" : "") + intpart + "." + frac;
    if (w > 0 && static_cast<int>(s.size()) > w && intpart == "0") {
        // the leading zero is optional when the field is tight
        s = (neg ? "-" : "") + std::string(".") + frac;
    }
    return fit(s, w);
}

std::string format_e(double value, int w, int d, int exp_digits, char letter, int scale) {
    if (!std::isfinite(value)) return non_finite(value, w);
    bool neg = std::signbit(value);
    double ax = std::fabs(value);
    // significant digits: scale <= 0 gives d + scale digits after "0.", scale > 0 gives d + 1
    int nsig = scale > 0 ? d + 1 : d + scale;
    if (nsig <= 0 && ax != 0.0) return stars(w);
    decimal dec;
    if (ax == 0.0) {
        dec.digits.assign(static_cast<size_t>(std::max(nsig, 1)), '0');
        dec.exp10 = 0;
    } else {
        dec = round_to(decimal_of(ax), nsig);
    }
    std::string mant;
    int e;
    if (scale <= 0) {
        mant = "0." + std::string(static_cast<size_t>(-scale), '0') +
               dec.digits.substr(0, static_cast<size_t>(nsig));
        e = ax == 0.0 ? 0 : dec.exp10 - scale;
    } else {
        mant = dec.digits.substr(0, static_cast<size_t>(scale)) + "." +
               dec.digits.substr(static_cast<size_t>(scale));
        e = ax == 0.0 ? 0 : dec.exp10 - scale;
    }
    bool ok = true;
    std::string ex = exponent_text(e, exp_digits, letter, ok);
    if (!ok) return stars(w);
    std::string s = (neg ? "-" : "") + mant + ex;
    if (w > 0 && static_cast<int>(s.size()) > w && scale <= 0) s = (neg ? "-" : "") + mant.substr(1) + ex;
    return fit(s, w);
}

std::string format_es(double value, int w, int d, int exp_digits) {
    if (!std::isfinite(value)) return non_finite(value, w);
    bool neg = std::signbit(value);
    double ax = std::fabs(value);
    decimal dec;
    if (ax == 0.0) {
        dec.digits.assign(static_cast<size_t>(d + 1), '0');
        dec.exp10 = 1;
    } else {
        dec = round_to(decimal_of(ax), d + 1);
    }
    std::string mant = dec.digits.substr(0, 1) + "." + dec.digits.substr(1);
    bool ok = true;
    std::string ex = exponent_text(dec.exp10 - 1, exp_digits, 'E', ok);
    if (!ok) return stars(w);
    return fit((neg ? "-" : "") + mant + ex, w);
}

std::string format_en(double value, int w, int d, int exp_digits) {
    if (!std::isfinite(value)) return non_finite(value, w);
    bool neg = std::signbit(value);
    double ax = std::fabs(value);
    std::string mant;
    int e = 0;
    if (ax == 0.0) {
        mant = "0." + std::string(static_cast<size_t>(d), '0');
    } else {
        decimal raw = decimal_of(ax);
        // leading digits before the point: 1..3 so that exponent is a multiple of 3
        auto digits_before = [](int exp10) {
            int e3 = static_cast<int>(std::floor((exp10 - 1) / 3.0)) * 3;
            return std::pair<int, int>(exp10 - e3, e3);
        };
        auto [lead, e3] = digits_before(raw.exp10);
        decimal dec = round_to(raw, lead + d);
        if (dec.exp10 != raw.exp10) { // rounding carried into a new digit
            std::tie(lead, e3) = digits_before(dec.exp10);
            dec = round_to(raw, lead + d);
            if (static_cast<int>(dec.digits.size()) > lead + d)
                dec.digits.resize(static_cast<size_t>(lead + d));
        }
        mant = dec.digits.substr(0, static_cast<size_t>(lead)) + "." +
               dec.digits.substr(static_cast<size_t>(lead));
        e = e3;
    }
    bool ok = true;
    std::string ex = exponent_text(e, exp_digits, 'E', ok);
    if (!ok) return stars(w);
    return fit((neg ? "-" : "") + mant + ex, w);
}

std::string format_g(double value, int w, int d, int exp_digits) {
    if (!std::isfinite(value)) return non_finite(value, w);
    int n = exp_digits > 0 ? exp_digits + 2 : 4;
    double ax = std::fabs(value);
    if (ax == 0.0) {
        return format_f(value, w - n, d > 0 ? d - 1 : 0) + std::string(static_cast<size_t>(n), ' ');
    }
    // the decision uses the value rounded to d significant digits
    decimal dec = round_to(decimal_of(ax), d);
    int k = dec.exp10; // 10^(k-1) <= rounded |x| < 10^k
    if (k >= 0 && k <= d) {
        return format_f(value, w - n, d - k) + std::string(static_cast<size_t>(n), ' ');
    }
    return format_e(value, w, d, exp_digits, 'E', 0);
}

std::string format_a(std::string_view text, int w) {
    if (w < 0) return std::string(text);
    if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, static_cast<size_t>(w)));
    return std::string(static_cast<size_t>(w) - text.size(), ' ') + std::string(text);
}

std::string free_real(double value, bool single_precision) {
    const int sig = single_precision ? 9 : 17;
    if (!std::isfinite(value)) return non_finite(value, 0);
    double ax = std::fabs(value);
    if (ax == 0.0 || (ax >= 0.1 && ax < std::pow(10.0, sig - 1))) {
        int k = ax == 0.0 ? 1 : round_to(decimal_of(ax), sig).exp10;
        if (ax == 0.0 || (k >= 0 && k < sig)) return format_f(value, 0, sig - std::max(k, 1));
    }
    return format_es(value, 0, sig - 1, single_precision ? 2 : 3);
}

namespace {

// ---- format interpretation ----

enum class op_kind { data, literal, space, slash, scale, group_open, group_close, colon };

struct op {
    op(op_kind k) : kind(k) {}
    op_kind kind;
    char code = 0; // A I F E D G L; 'S' for ES, 'N' for EN
    int w = -1, d = -1, e = 0;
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
            if ((c == 'F' || c == 'E' || c == 'D' || c == 'S' || c == 'N' || c == 'G') && o.d < 0)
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
        return format_f(scale != 0 ? it.r * std::pow(10.0, scale) : it.r, o.w, o.d);
    case 'E':
    case 'D':
        if (!is_real) break;
        return format_e(it.r, o.w, o.d, o.e, o.code, scale);
    case 'S':
        if (!is_real) break;
        return format_es(it.r, o.w, o.d, o.e);
    case 'N':
        if (!is_real) break;
        return format_en(it.r, o.w, o.d, o.e);
    case 'G':
        if (is_real) return format_g(it.r, o.w, o.d, o.e);
        if (is_int) return format_i(it.i, o.w);
        if (it.k == K::text) return format_a(it.s, o.w);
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
        case K::real8:
        case K::real4: {
            std::string r = free_real(it.r, it.k == K::real4);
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
