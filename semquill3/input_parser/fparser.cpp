#include "input_parser/fparser.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace sq3::fparser {

int evalerrtype = 0;

namespace {

// Byte codes.
enum : std::uint8_t {
    c_immed = 1, // push the next constant
    c_neg = 2,
    c_add = 3,
    c_sub = 4,
    c_mul = 5,
    c_div = 6,
    c_pow = 7,
    c_abs = 8, // 8..21: the functions in the order of funcs
    c_varbegin = 22,
};

constexpr std::string_view ops = "+-*/^";

// Longer names that begin with a shorter one stand first.
constexpr std::array<std::string_view, 14> funcs = {"abs",  "exp", "log10", "log", "sqrt", "sinh", "cosh",
                                                    "tanh", "sin", "cos",   "tan", "asin", "acos", "atan"};

struct tcomp {
    std::vector<std::uint8_t> codes;
    std::vector<double> constants;
    std::vector<double> stack;
    int stack_depth = 0;
    int stack_top = 0;
    bool compiled = false;
};

std::vector<tcomp> comp;

bool is_op(char c) {
    return ops.find(c) != std::string_view::npos && c != '\0';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The condensed expression (blanks removed, ** turned into ^) with 1-based
// access; at(j) is '\0' outside 1..len.
struct condensed {
    std::string s;
    std::vector<int> ipos; // ipos[j-1]: position in the caller's text of character j
    int len() const { return static_cast<int>(s.size()); }
    char at(int j) const { return j >= 1 && j <= len() ? s[j - 1] : '\0'; }
};

// Code of the function whose name starts the text at j (any letter case), 0 if none.
int mathfunctionindex(const condensed& f, int j, int* name_length = nullptr) {
    for (size_t k = 0; k < funcs.size(); ++k) {
        const auto& name = funcs[k];
        bool match = true;
        for (size_t c = 0; c < name.size(); ++c) {
            char ch = f.at(j + static_cast<int>(c));
            if (static_cast<char>(std::tolower(static_cast<unsigned char>(ch))) != name[c]) {
                match = false;
                break;
            }
        }
        if (match) {
            if (name_length) *name_length = static_cast<int>(name.size());
            return 7 + static_cast<int>(k) + 1;
        }
    }
    return 0;
}

struct number_read {
    bool ok = false;
    double value = 0.0;
    int end = 0; // position after the last character read
};

// Reads the number at position j: sign, digits with one point, exponent
// letter (e, E, d, D), sign, digits; stops at the first character that cannot
// continue it. Fails without a mantissa digit or without exponent digits.
number_read realnum(const condensed& f, int j) {
    number_read r;
    int p = j;
    std::string text;
    if (f.at(p) == '+' || f.at(p) == '-') text += f.at(p++);
    int mantissa_digits = 0;
    bool point = false;
    while (true) {
        char c = f.at(p);
        if (is_digit(c)) {
            ++mantissa_digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        text += c;
        ++p;
    }
    bool exponent_ok = true;
    char c = f.at(p);
    if (mantissa_digits > 0 && (c == 'e' || c == 'E' || c == 'd' || c == 'D')) {
        text += 'e';
        ++p;
        if (f.at(p) == '+' || f.at(p) == '-') text += f.at(p++);
        int exponent_digits = 0;
        while (is_digit(f.at(p))) {
            text += f.at(p++);
            ++exponent_digits;
        }
        exponent_ok = exponent_digits > 0;
    }
    r.end = p;
    if (mantissa_digits == 0 || !exponent_ok) return r;
    const char* b = text.data();
    if (*b == '+') ++b;
    auto res = std::from_chars(b, text.data() + text.size(), r.value);
    r.ok = res.ec == std::errc();
    if (res.ec == std::errc::result_out_of_range) {
        // An underflow reads as the nearest real (zero or subnormal); a number
        // beyond the largest real is malformed rather than silently zero.
        r.value = std::strtod(text.c_str(), nullptr);
        r.ok = std::isfinite(r.value);
        if (!r.ok) r.value = 0.0;
    }
    return r;
}

// Index (1-based) of the variable whose name starts at j, 0 if none; the
// name is the longest run up to an operator or ")".
int variableindex(const condensed& f, int j, std::span<const std::string> names, int& end,
                  std::string& name) {
    int p = j;
    while (p <= f.len() && !is_op(f.at(p)) && f.at(p) != ')')
        ++p;
    end = p;
    name = f.s.substr(static_cast<size_t>(j - 1), static_cast<size_t>(p - j));
    for (size_t k = 0; k < names.size(); ++k) {
        std::string_view n = names[k];
        while (!n.empty() && n.back() == ' ')
            n.remove_suffix(1);
        if (n == name) return static_cast<int>(k) + 1;
    }
    return 0;
}

[[noreturn]] void parseerrmsg(const condensed& f, std::string_view caller_text, int j,
                              const std::string& msg) {
    if (msg.empty())
        out::print({"*** Error in syntax of function string:"});
    else
        out::print({"*** Error in syntax of function string: " + msg});
    out::line("");
    out::text(caller_text);
    int column;
    if (j >= 1 && j <= f.len())
        column = f.ipos[static_cast<size_t>(j - 1)];
    else
        column = f.len() > 0 ? f.ipos.back() + 1 : 1; // where the missing character belongs
    out::line(std::string(static_cast<size_t>(column), ' ') + "?");
    stop();
}

void checksyntax(const condensed& f, std::string_view caller_text, std::span<const std::string> names) {
    auto fail = [&](int j, const std::string& msg) { parseerrmsg(f, caller_text, j, msg); };
    const int n = f.len();
    int j = 1;
    int parcnt = 0;
    while (true) {
        // Start of an operand.
        if (j > n) fail(j, "");
        char c = f.at(j);
        if (c == '+' || c == '-') {
            ++j;
            if (j > n) fail(j, "Missing operand");
            c = f.at(j);
            if (is_op(c)) fail(j, "Multiple operators");
        }
        int name_length = 0;
        if (mathfunctionindex(f, j, &name_length) > 0) {
            j += name_length;
            if (j > n) fail(j, "Missing function argument");
            c = f.at(j);
            if (c != '(') fail(j, "Missing opening parenthesis");
        }
        if (c == '(') {
            ++parcnt;
            ++j;
            continue;
        }
        if (is_digit(c) || c == '.') {
            number_read r = realnum(f, j);
            if (!r.ok)
                fail(j, "Invalid number format:  " +
                            f.s.substr(static_cast<size_t>(j - 1), static_cast<size_t>(r.end - j)));
            j = r.end;
        } else {
            int end = j;
            std::string name;
            if (variableindex(f, j, names, end, name) == 0) fail(j, "Invalid element: " + name);
            j = end;
        }
        if (j > n) break;
        c = f.at(j);
        bool at_end = false;
        while (c == ')') {
            --parcnt;
            if (parcnt < 0) fail(j, "Mismatched parenthesis");
            if (f.at(j - 1) == '(') fail(j - 1, "Empty parentheses");
            ++j;
            if (j > n) {
                at_end = true;
                break;
            }
            c = f.at(j);
        }
        if (at_end) break;
        // Now an operator must follow.
        if (!is_op(c)) fail(j, "Missing operator");
        if (j == n) fail(j, "");
        if (is_op(f.at(j + 1))) fail(j + 1, "Multiple operators");
        ++j;
    }
    if (parcnt > 0) fail(j, "Missing )");
}

// The text from b to e is one pair of parentheses around a balanced inside.
bool completelyenclosed(const condensed& f, int b, int e) {
    if (b >= e || f.at(b) != '(' || f.at(e) != ')') return false;
    int depth = 0;
    for (int j = b + 1; j <= e - 1; ++j) {
        if (f.at(j) == '(')
            ++depth;
        else if (f.at(j) == ')')
            --depth;
        if (depth < 0) return false;
    }
    return depth == 0;
}

// Whether the operator at j is a binary one: a + or - is a sign when it opens
// the text, follows an operator or "(", or is the sign of a number's exponent.
bool isbinaryop(const condensed& f, int j) {
    char c = f.at(j);
    if (c != '+' && c != '-') return true;
    if (j == 1) return false;
    char prev = f.at(j - 1);
    if (is_op(prev) || prev == '(') return false;
    if (is_digit(f.at(j + 1)) && (prev == 'e' || prev == 'E' || prev == 'd' || prev == 'D')) {
        int k = j - 2;
        int digits = 0, points = 0;
        while (k >= 1 && (is_digit(f.at(k)) || f.at(k) == '.')) {
            if (f.at(k) == '.')
                ++points;
            else
                ++digits;
            --k;
        }
        if (digits >= 1 && points <= 1 && (k == 0 || is_op(f.at(k)) || f.at(k) == '(')) return false;
    }
    return true;
}

struct compiler {
    const condensed& f;
    std::span<const std::string> names;
    tcomp& c;

    void emit(std::uint8_t code) { c.codes.push_back(code); }

    void push_item() {
        ++c.stack_top;
        if (c.stack_top > c.stack_depth) c.stack_depth = c.stack_top;
    }

    void item(int b) {
        if (is_digit(f.at(b)) || f.at(b) == '.') {
            number_read r = realnum(f, b);
            c.constants.push_back(r.value);
            emit(c_immed);
        } else {
            int end = b;
            std::string name;
            int k = variableindex(f, b, names, end, name);
            emit(static_cast<std::uint8_t>(21 + k));
        }
        push_item();
    }

    void substr(int b, int e) {
        int len = 0;
        // Case 1: a leading "+".
        if (f.at(b) == '+') {
            substr(b + 1, e);
            return;
        }
        // Case 2: one pair of parentheses around everything.
        if (completelyenclosed(f, b, e)) {
            substr(b + 1, e - 1);
            return;
        }
        // Case 3: a function call around everything.
        if (is_letter(f.at(b))) {
            int code = mathfunctionindex(f, b, &len);
            if (code > 0 && completelyenclosed(f, b + len, e)) {
                substr(b + len + 1, e - 1);
                emit(static_cast<std::uint8_t>(code));
                return;
            }
        }
        if (f.at(b) == '-') {
            // Case 4: a negated parenthesis.
            if (completelyenclosed(f, b + 1, e)) {
                substr(b + 2, e - 1);
                emit(c_neg);
                return;
            }
            // Case 5: a negated function call.
            if (is_letter(f.at(b + 1))) {
                int code = mathfunctionindex(f, b + 1, &len);
                if (code > 0 && completelyenclosed(f, b + 1 + len, e)) {
                    substr(b + len + 2, e - 1);
                    emit(static_cast<std::uint8_t>(code));
                    emit(c_neg);
                    return;
                }
            }
        }
        // Case 6: split at the rightmost binary operator outside parentheses,
        // trying the operators from the weakest binding.
        for (size_t io = 0; io < ops.size(); ++io) {
            const char op = ops[io];
            int depth = 0;
            for (int j = e; j >= b; --j) {
                char ch = f.at(j);
                if (ch == ')')
                    ++depth;
                else if (ch == '(')
                    --depth;
                if (depth == 0 && ch == op && isbinaryop(f, j)) {
                    if ((op == '*' || op == '/' || op == '^') && f.at(b) == '-') {
                        substr(b + 1, e);
                        emit(c_neg);
                        return;
                    }
                    substr(b, j - 1);
                    substr(j + 1, e);
                    emit(static_cast<std::uint8_t>(c_add + io));
                    --c.stack_top;
                    return;
                }
            }
        }
        // Case 7: a single number or variable, possibly negated.
        bool negate = false;
        if (f.at(b) == '-') {
            negate = true;
            ++b;
        }
        item(b);
        if (negate) emit(c_neg);
    }
};

} // namespace

void initf(int n) {
    comp.clear();
    comp.resize(static_cast<size_t>(std::max(n, 0)));
}

void parsef(int i, std::string_view text, std::span<const std::string> names) {
    if (i < 1 || i > static_cast<int>(comp.size())) {
        out::print({"*** Parser error: Function number", i, "out of range"});
        stop();
    }
    if (names.size() > static_cast<size_t>(max_variables)) {
        out::print({"*** Parser error: A function may have at most " + std::to_string(max_variables) +
                    " variables, but " + std::to_string(names.size()) + " were given."});
        stop();
    }
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);

    // "**" becomes "^ ", then all blanks go; ipos keeps the original positions.
    std::string work(text);
    for (size_t p = 0; p + 1 < work.size(); ++p) {
        if (work[p] == '*' && work[p + 1] == '*') {
            work[p] = '^';
            work[p + 1] = ' ';
            ++p;
        }
    }
    condensed f;
    f.s.reserve(work.size());
    f.ipos.reserve(work.size());
    for (size_t p = 0; p < work.size(); ++p) {
        if (work[p] == ' ') continue;
        f.s += work[p];
        f.ipos.push_back(static_cast<int>(p) + 1);
    }

    checksyntax(f, text, names);

    tcomp& c = comp[static_cast<size_t>(i - 1)];
    c = tcomp{};
    try {
        compiler{f, names, c}.substr(1, f.len());
        c.stack.assign(static_cast<size_t>(c.stack_depth), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"*** Parser error: Memmory allocation for byte code failed"});
        stop();
    }
    c.compiled = true;
}

double evalf(int i, std::span<const double> values) {
    evalerrtype = 0;
    if (i < 1 || i > static_cast<int>(comp.size()) || !comp[static_cast<size_t>(i - 1)].compiled) {
        out::print({"*** Parser error: Function number", i, "out of range"});
        stop();
    }
    tcomp& c = comp[static_cast<size_t>(i - 1)];
    double* s = c.stack.data();
    int sp = -1;
    size_t dp = 0;
    auto fail = [](int code) {
        evalerrtype = code;
        return 0.0;
    };
    for (std::uint8_t code : c.codes) {
        switch (code) {
        case c_immed:
            s[++sp] = c.constants[dp++];
            break;
        case c_neg:
            s[sp] = -s[sp];
            break;
        case c_add:
            s[sp - 1] += s[sp];
            --sp;
            break;
        case c_sub:
            s[sp - 1] -= s[sp];
            --sp;
            break;
        case c_mul:
            s[sp - 1] *= s[sp];
            --sp;
            break;
        case c_div:
            if (s[sp] == 0.0) return fail(1);
            s[sp - 1] /= s[sp];
            --sp;
            break;
        case c_pow:
            s[sp - 1] = std::pow(s[sp - 1], s[sp]);
            --sp;
            break;
        case c_abs:
            s[sp] = std::fabs(s[sp]);
            break;
        case c_abs + 1:
            s[sp] = std::exp(s[sp]);
            break;
        case c_abs + 2:
            if (s[sp] <= 0.0) return fail(3);
            s[sp] = std::log10(s[sp]);
            break;
        case c_abs + 3:
            if (s[sp] <= 0.0) return fail(3);
            s[sp] = std::log(s[sp]);
            break;
        case c_abs + 4:
            if (s[sp] < 0.0) return fail(2);
            s[sp] = std::sqrt(s[sp]);
            break;
        case c_abs + 5:
            s[sp] = std::sinh(s[sp]);
            break;
        case c_abs + 6:
            s[sp] = std::cosh(s[sp]);
            break;
        case c_abs + 7:
            s[sp] = std::tanh(s[sp]);
            break;
        case c_abs + 8:
            s[sp] = std::sin(s[sp]);
            break;
        case c_abs + 9:
            s[sp] = std::cos(s[sp]);
            break;
        case c_abs + 10:
            s[sp] = std::tan(s[sp]);
            break;
        case c_abs + 11:
            if (s[sp] < -1.0 || s[sp] > 1.0) return fail(4);
            s[sp] = std::asin(s[sp]);
            break;
        case c_abs + 12:
            if (s[sp] < -1.0 || s[sp] > 1.0) return fail(4);
            s[sp] = std::acos(s[sp]);
            break;
        case c_abs + 13:
            s[sp] = std::atan(s[sp]);
            break;
        default: {
            size_t k = static_cast<size_t>(code - c_varbegin);
            s[++sp] = k < values.size() ? values[k] : 0.0;
        }
        }
    }
    return sp >= 0 ? s[sp] : 0.0;
}

std::string evalerrmsg() {
    static constexpr std::array<std::string_view, 4> messages = {
        "Division by zero", "Argument of SQRT negative", "Argument of LOG negative",
        "Argument of ASIN or ACOS illegal"};
    std::string m;
    if (evalerrtype >= 1 && evalerrtype <= 4) m = messages[static_cast<size_t>(evalerrtype - 1)];
    m.resize(32, ' ');
    return m;
}

void reset() {
    comp.clear();
    evalerrtype = 0;
}

const run_state::registrar registered{reset};

} // namespace sq3::fparser
