#include "input_parser/macroforinputfile.hpp"

#include "common/charactermanipulation.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/auxiliaries_input_parser/convert_int_character.hpp"
#include "input_parser/fparser.hpp"
#include "input_parser/line_scan.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace sq3::macroforinputfile {

namespace {

using input_parser::cat;
using input_parser::echoed;
using input_parser::ltrim;
using input_parser::rtrim;
using input_parser::trim;

std::string num(long n) {
    return std::to_string(n);
}

constexpr std::size_t line_width = static_cast<std::size_t>(input_parser::input_file_source.line_width);

std::string input_file() {
    return std::string(trim(parameters::input_filenamec));
}

[[noreturn]] void one_character_error(std::string_view routine, std::string_view what,
                                      std::string_view text) {
    out::print({"Error " + std::string(routine) + ": " + std::string(what) +
                " character is expected to consist only of one character."});
    out::print({"LEN(" + std::string(what) + ") = ", static_cast<int>(text.size())});
    out::print({"    " + std::string(what) + "  = " + std::string(text)});
    stop();
}

// The first occurrence of the name at or behind `from` that is not the start
// of a longer macro name.
size_t find_macro(const std::string& s, std::string_view name, std::span<const std::string> longer,
                  size_t from) {
    while (true) {
        size_t p = s.find(name, from);
        if (p == std::string::npos) return p;
        bool covered = false;
        for (const std::string& l : longer)
            covered |= s.compare(p, l.size(), l) == 0;
        if (!covered) return p;
        from = p + 1;
    }
}

bool is_comment_line(const std::string& line, char comment) {
    size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == comment;
}

constexpr long largest_integer = 2147483647;

// A macro value is a number when the toolbox's reader takes the whole text.
// That reader scales by a power of ten in several roundings; a plain decimal
// number is read correctly rounded instead, so that a substituted result
// reads back as the value it was written from.
bool read_macro_number(std::string_view v, double& x) {
    double r = 0.0;
    int ierror = 0, length = 0;
    charactermanipulation::s_to_r8(v, r, ierror, length);
    if (v.empty() || ierror != 0 || length != static_cast<int>(v.size())) return false;
    std::string t(v);
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'e';
    const char* first = t.data();
    if (*first == '+') ++first;
    double exact = 0.0;
    const auto res = std::from_chars(first, t.data() + t.size(), exact);
    if (res.ec == std::errc() && res.ptr == t.data() + t.size()) r = exact;
    x = r;
    return true;
}

// The general form drops the exponent letter of a three-digit exponent
// ("0.100000000+152"); it is put back. A result without exponent gets "e0",
// so that it reads as a real.
std::string with_exponent_letter(std::string t) {
    if (t.find_first_of("eEdD") != std::string::npos) return t;
    const size_t sign = t.find_first_of("+-", 1);
    if (sign != std::string::npos)
        t.insert(sign, 1, 'E');
    else
        t += "e0";
    return t;
}

std::string non_finite_text(double x) {
    if (std::isnan(x)) return "NaN (undefined)";
    return x > 0 ? "+Infinity (overflow)" : "-Infinity (overflow)";
}

bool is_blank_character(char c) {
    return c == ' ' || c == '\t';
}

// One line with every use of one macro replaced.
struct line_substitution {
    std::string text;
    int count = 0;
    bool too_long = false;  // the text in front of the comment passed the line width
    std::size_t length = 0; // its length then
    bool endless = false;   // the replacements did not come to an end
};

// Replaces the uses of `name` in `line` by `value`. After each replacement
// the line is searched again from where a new use could begin: a use may
// start in the text in front of the inserted value or inside it and run on
// into the text behind it, as when the whole line was searched again from its
// start. The line is held as the text in front of the search position and
// the text behind it, kept reversed, so that each replacement costs the
// length of the value, not of the line.
//
// The text in front of the comment must stay within the line width; the run
// stops when it passes it (too_long). Uses in a trailing comment are replaced
// while the whole line stays within the width (or its length as read, when
// that is longer); further uses in the comment stay as they are.
line_substitution substitute(std::string_view line, std::string_view name, std::string_view value,
                             std::span<const std::string> longer, char comment) {
    line_substitution r;
    const std::size_t n = name.size();
    std::size_t longest = n;
    for (const std::string& l : longer)
        longest = std::max(longest, l.size());
    const std::size_t cap = std::max(line_width, line.size());
    // Growing lines end at the width; shrinking ones at their length. A line
    // that keeps its length under many more replacements feeds itself.
    const std::size_t max_replacements = 10 * cap + 10;

    std::string done;
    std::string ahead(line.rbegin(), line.rend());
    std::size_t comment_at = line.find(comment); // in done + ahead
    auto char_at = [&](std::size_t k) {
        return k < done.size() ? done[k] : ahead[ahead.size() - 1 - (k - done.size())];
    };
    auto starts_here = [&](std::string_view what) {
        if (what.size() > ahead.size()) return false;
        for (std::size_t i = 0; i < what.size(); ++i)
            if (ahead[ahead.size() - 1 - i] != what[i]) return false;
        return true;
    };
    auto covered = [&]() {
        for (const std::string& l : longer)
            if (starts_here(l)) return true;
        return false;
    };

    while (!ahead.empty()) {
        if (ahead.back() != name.front() || !starts_here(name) || covered()) {
            done.push_back(ahead.back());
            ahead.pop_back();
            continue;
        }
        const std::size_t p = done.size();
        const std::size_t total = done.size() + ahead.size() - n + value.size();
        const bool in_comment = comment_at != std::string::npos && p > comment_at;
        if (in_comment && total > cap) {
            done.push_back(ahead.back());
            ahead.pop_back();
            continue;
        }
        ahead.resize(ahead.size() - n);
        ahead.append(value.rbegin(), value.rend());
        if (!in_comment && comment_at != std::string::npos) comment_at = comment_at + value.size() - n;
        ++r.count;
        // The text in front of the comment, without trailing blanks.
        std::size_t content = comment_at == std::string::npos ? total : comment_at;
        if (content > line_width) {
            while (content > 0 && is_blank_character(char_at(content - 1)))
                --content;
            if (content > line_width) {
                r.too_long = true;
                r.length = content;
                return r;
            }
        }
        if (r.count > static_cast<int>(max_replacements)) {
            r.endless = true;
            return r;
        }
        // Search again from where a use or a longer name could begin.
        const std::size_t back = std::min(done.size(), longest - 1);
        ahead.append(done.rbegin(), done.rbegin() + static_cast<std::ptrdiff_t>(back));
        done.resize(done.size() - back);
    }
    r.text = std::move(done);
    return r;
}

} // namespace

void replacevariablewithvalue(std::string_view name, std::string_view value, int definition_line,
                              std::string_view comment_sign, std::vector<std::string>& lines,
                              int& replacements, std::span<const std::string> longer_names) {
    if (comment_sign.size() != 1)
        one_character_error("ReplaceVariableWithValue", "CommentSignC", comment_sign);
    out::line(" ");
    replacements = 0;
    const std::string_view n = rtrim(name);
    const std::string v(rtrim(value));
    if (n.empty()) return;
    // A value that holds its own name would be found again after every
    // insertion.
    if (find_macro(v, n, longer_names, 0) != std::string::npos) {
        out::print(
            {"Error ReplaceVariableWithValue: The value of a macro must not contain the macro's own name."});
        out::print({"Macro " + std::string(n) + " = " + v});
        out::print({"defined in line number = " + num(definition_line) + " of input file " + input_file()});
        stop();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<int>(i) + 1 == definition_line) continue;
        std::string& line = lines[i];
        if (is_comment_line(line, comment_sign.front())) continue;
        if (line.find(n) == std::string::npos) continue;
        const std::string_view before = rtrim(line);
        line_substitution sub = substitute(before, n, v, longer_names, comment_sign.front());
        if (sub.count == 0) continue;
        out::line(cat(" Find:    ", echoed(before, line_width)));
        if (sub.too_long) {
            const auto place = input_parser::place_in_lines(lines, i, line_width, comment_sign.front(), '%');
            input_parser::too_long_input("line", input_file(), static_cast<int>(i) + 1, place.keyword,
                                         place.specifier, line_width, sub.length);
        }
        if (sub.endless) {
            out::print({"Error ReplaceVariableWithValue: The substitution of macro " + std::string(n) +
                        " does not come to an end"});
            out::print(
                {"in line number = " + num(static_cast<long>(i) + 1) + " of input file " + input_file()});
            stop();
        }
        line = std::string(rtrim(sub.text));
        out::line(cat(" Replace: ", echoed(line, line_width)));
        replacements += sub.count;
    }
}

void countreplacevariables(std::string_view action, int number_of_lines, std::string_view macro_character,
                           std::string_view comment_sign, std::vector<std::string>& lines, int& count,
                           std::vector<std::string>* names, std::vector<std::string>* values,
                           std::vector<int>* definition_lines) {
    const std::string_view act = rtrim(action);
    if (act != "count" && act != "get" && act != "replace") {
        out::print({"Error CountReplaceVariables: actionC ill-defined."});
        out::print({"actionC = " + std::string(action)});
        stop();
    }
    const char macro = macro_character.empty() ? '%' : macro_character.front();
    const char comment = comment_sign.empty() ? '!' : comment_sign.front();
    const int n = std::min(number_of_lines, static_cast<int>(lines.size()));

    if (act == "replace") {
        // The definitions are taken at the lines the "get" walk found them,
        // so that an earlier substitution cannot disturb the order.
        const size_t m = names->size();
        for (size_t k = 0; k < m; ++k) {
            const std::string& name = (*names)[k];
            std::vector<std::string> longer;
            for (const std::string& other : *names)
                if (other.size() > name.size() && other.compare(0, name.size(), name) == 0)
                    longer.push_back(other);
            const int line_no = (*definition_lines)[k];
            int r = 0;
            replacevariablewithvalue(name, (*values)[k], line_no, comment_sign, lines, r, longer);
            std::string& def = lines[static_cast<size_t>(line_no - 1)];
            def = std::string(1, comment) + "***macro*** " + std::string(rtrim(def)) + " (" + num(r) + " " +
                  (r == 1 ? "replacement" : "replacements") + ")";
            out::line(cat(" Macro line: ", echoed(def, line_width)));
            out::line(" ");
        }
        count = static_cast<int>(m);
        return;
    }

    int m = 0;
    for (int i = 0; i < n; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        std::string_view text = ltrim(line);
        if (text.empty() || text.front() != macro) continue;
        ++m;
        if (act == "count") continue;
        const size_t content = rtrim(std::string_view(line).substr(0, line.find(comment))).size();
        if (content > line_width) {
            const auto place =
                input_parser::place_in_lines(lines, static_cast<size_t>(i), line_width, comment, macro);
            input_parser::too_long_input("line", input_file(), i + 1, place.keyword, place.specifier,
                                         line_width, content);
        }
        text = text.substr(0, text.find(comment));
        size_t eq = text.find('=');
        std::string name(trim(text.substr(0, eq == std::string_view::npos ? 0 : eq)));
        std::string value(eq == std::string_view::npos ? std::string_view() : trim(text.substr(eq + 1)));
        if (eq == std::string_view::npos || name.size() <= 1) {
            // Without a name the macro would match everywhere, at every position.
            out::print({"Error CountReplaceVariables: A macro line must read " + std::string(1, macro) +
                        "name = value."});
            out::print({"Macro line " + num(m) + " in line number = " + num(i + 1) + " of input file " +
                        input_file() + ":"});
            out::print({std::string(echoed(trim(line), line_width))});
            stop();
        }
        out::line(" definition variable #" + num(m) + ": " + name + " <== " + value);
        names->push_back(std::move(name));
        values->push_back(std::move(value));
        definition_lines->push_back(i + 1);
    }
    count = m;
}

void evaluatefunction(std::span<const std::string> functions, std::span<const int> integer_flags,
                      std::span<const std::string> names, std::span<const std::string> values,
                      std::span<const int> definition_lines, int debuglevel,
                      std::vector<std::string>& results, std::vector<evaluation>& outcomes,
                      std::vector<double>& numbers) {
    std::vector<double> numeric(values.size(), 0.0);
    for (size_t k = 0; k < values.size(); ++k) {
        std::string_view v = rtrim(values[k]);
        double r = 0.0;
        if (read_macro_number(v, r)) {
            if (!std::isfinite(r)) {
                // It would enter every expression that names it as infinity.
                out::print({"Error EvaluateFunction: The value of macro " + std::string(rtrim(names[k])) +
                            " = " + std::string(v) + " lies beyond the largest real number."});
                if (k < definition_lines.size())
                    out::print({"defined in line number = " + num(definition_lines[k]) + " of input file " +
                                input_file()});
                stop();
            }
            numeric[k] = r;
            if (debuglevel > 3)
                out::print({" macro variable(" + num(static_cast<long>(k) + 1) + ") = ", r,
                            " (string replaced with real value)"});
        } else if (debuglevel > 3) {
            out::print({" macro variable(" + num(static_cast<long>(k) + 1) + ") = " + std::string(v) +
                        " (string not used within function parser)"});
        }
    }
    const size_t f = functions.size();
    fparser::initf(static_cast<int>(f));
    for (size_t j = 0; j < f; ++j)
        fparser::parsef(static_cast<int>(j) + 1, functions[j], names);
    results.assign(f, std::string(17, ' '));
    outcomes.assign(f, evaluation::failed);
    numbers.assign(f, 0.0);
    for (size_t j = 0; j < f; ++j) {
        const double value = fparser::evalf(static_cast<int>(j) + 1, numeric);
        if (fparser::evalerrtype > 0) {
            out::print({"*** Error: " + fparser::evalerrmsg()});
            continue;
        }
        numbers[j] = value;
        if (!std::isfinite(value)) {
            outcomes[j] = evaluation::not_finite;
            continue;
        }
        const bool integer = integer_flags[j] != 0;
        if (integer && !(std::fabs(value) < largest_integer + 0.5)) {
            outcomes[j] = evaluation::integer_overflow;
            continue;
        }
        std::string& result = results[j];
        if (integer)
            charactermanipulation::i4_to_s_left(static_cast<int>(std::lround(value)), result);
        else
            charactermanipulation::r8_to_s_left(value, result);
        if (debuglevel > 3) {
            out::print(
                {" function = " + std::string(rtrim(functions[j])) + " = ", value, " (REAL(8)   variable)"});
            out::line(std::string(" ") + "          = " + result + " (character variable)");
        }
        outcomes[j] = evaluation::done;
    }
}

void applymacro(std::string_view special_macro_character, std::string_view comment_sign, int debuglevel,
                int number_of_lines, std::vector<std::string>& lines, int& macro_flag) {
    if (special_macro_character.size() != 1) {
        out::print({"Error ApplyMacro: Special character is expected to consist only of one character."});
        out::print({"LEN(SpecialMacroCharacterC) = ", static_cast<int>(special_macro_character.size())});
        out::print({"    SpecialMacroCharacterC  = " + std::string(special_macro_character)});
        stop();
    }
    if (comment_sign.size() != 1) one_character_error("ApplyMacro", "CommentSignC", comment_sign);

    macro_flag = 0;
    int count = 0;
    countreplacevariables("count", number_of_lines, special_macro_character, comment_sign, lines, count);
    if (count == 0) return;
    macro_flag = 1;
    out::write("(A,I5)",
               {" Macro status: Macro definition found in input file. # variables defined = ", count});
    out::line(" ");

    std::vector<std::string> names, values;
    std::vector<int> definition_lines;
    countreplacevariables("get", number_of_lines, special_macro_character, comment_sign, lines, count, &names,
                          &values, &definition_lines);
    out::line(" ");

    const int n = static_cast<int>(names.size());
    int s = 0; // 1-based index of the switch
    for (int k = 0; k < n && s == 0; ++k)
        if (names[static_cast<size_t>(k)] == "%FunctionParser" && values[static_cast<size_t>(k)] == "yes")
            s = k + 1;
    if (s == 0) {
        out::line(
            " Macro function parser: No variables are evaluated because '%FunctionParser = yes' was not "
            "present.");
    } else {
        out::line(" Macro function parser: The following variables are evaluated: (" + num(s + 1) + ",...," +
                  num(n) + ")");
        if (s < n && n > fparser::max_variables) {
            out::print({"Error ApplyMacro: The function parser takes at most " + num(fparser::max_variables) +
                        " macro variables,"});
            out::print({"but input file " + input_file() + " defines " + num(n) + "."});
            stop();
        }
        for (int k = s + 1; k <= n; ++k) {
            const size_t ik = static_cast<size_t>(k - 1);
            if (debuglevel > 3) {
                out::line(" ");
                out::line(" Evaluate variable #" + num(k) + ":");
            }
            const std::string expression = values[ik];
            const int integer_flag = names[ik].compare(1, 4, "INT(") == 0 ? 1 : 0;
            std::vector<std::string> results;
            std::vector<evaluation> outcomes;
            std::vector<double> numbers;
            evaluatefunction(std::span<const std::string>(&expression, 1),
                             std::span<const int>(&integer_flag, 1), names, values, definition_lines,
                             debuglevel, results, outcomes, numbers);
            const int line_no = definition_lines[ik];
            if (outcomes[0] == evaluation::not_finite) {
                out::print(
                    {"Error ApplyMacro: The value of macro " + names[ik] + " is not a finite number:"});
                out::print({names[ik] + " = " + expression + " = " + non_finite_text(numbers[0])});
                out::print({"defined in line number = " + num(line_no) + " of input file " + input_file()});
                stop();
            }
            if (outcomes[0] == evaluation::integer_overflow) {
                out::print({"Error ApplyMacro: The value of macro " + names[ik] + " = " + expression + " =",
                            numbers[0]});
                out::print({"does not fit an integer (at most " + num(largest_integer) + " in magnitude);"});
                out::print({"defined in line number = " + num(line_no) + " of input file " + input_file()});
                stop();
            }
            if (outcomes[0] == evaluation::done) {
                std::string result(trim(results[0]));
                if (integer_flag == 0) result = with_exponent_letter(std::move(result));
                // The text is what later macros and the reader see: it must
                // read back as the number it shows.
                double check = 0.0;
                if (!read_macro_number(result, check) || !std::isfinite(check)) {
                    out::print({"Error ApplyMacro: The value of macro " + names[ik] + " = " + expression +
                                " cannot be written as a number: " + result});
                    out::print(
                        {"defined in line number = " + num(line_no) + " of input file " + input_file()});
                    stop();
                }
                values[ik] = result;
                out::line(" variable #" + num(k) + ": " + names[ik] + " = " + expression + " = " +
                          values[ik] + " (evaluated and replaced)");
            } else if (debuglevel > 3) {
                out::line(" variable #" + num(k) + ": " + names[ik] + " = " + expression +
                          " (not evaluated)");
            }
        }
    }

    countreplacevariables("replace", number_of_lines, special_macro_character, comment_sign, lines, count,
                          &names, &values, &definition_lines);
    out::line(" ");
}

} // namespace sq3::macroforinputfile
