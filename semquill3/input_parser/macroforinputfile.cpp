#include "input_parser/macroforinputfile.hpp"

#include "common/charactermanipulation.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/auxiliaries_input_parser/convert_int_character.hpp"
#include "input_parser/fparser.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/text_util.hpp"

#include <cmath>

namespace sq3::macroforinputfile {

namespace {

using input_parser::ltrim;
using input_parser::rtrim;
using input_parser::trim;

std::string num(long n) {
    return std::to_string(n);
}

// Replacements in one line beyond this count mean a substitution that feeds itself.
constexpr int max_replacements_per_line = 100000;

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
        out::print({"defined in line number = " + num(definition_line) + " of input file " +
                    std::string(trim(parameters::input_filenamec))});
        stop();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<int>(i) + 1 == definition_line) continue;
        std::string& line = lines[i];
        if (is_comment_line(line, comment_sign.front())) continue;
        if (line.find(n) == std::string::npos) continue;
        int in_line = 0;
        for (size_t p; (p = find_macro(line, n, longer_names, 0)) != std::string::npos;) {
            out::line(" Find:    " + std::string(rtrim(line)));
            std::string changed = line.substr(0, p);
            changed += v;
            changed += rtrim(std::string_view(line).substr(p + n.size()));
            line = std::move(changed);
            out::line(" Replace: " + line);
            ++replacements;
            if (++in_line > max_replacements_per_line) {
                out::print({"Error ReplaceVariableWithValue: The substitution of macro " + std::string(n) +
                            " does not come to an end"});
                out::print({"in line number = " + num(static_cast<long>(i) + 1) + " of input file " +
                            std::string(trim(parameters::input_filenamec))});
                stop();
            }
        }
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
            out::line(" Macro line: " + def);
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
        text = text.substr(0, text.find(comment));
        size_t eq = text.find('=');
        std::string name(trim(text.substr(0, eq == std::string_view::npos ? 0 : eq)));
        std::string value(eq == std::string_view::npos ? std::string_view() : trim(text.substr(eq + 1)));
        if (eq == std::string_view::npos || name.size() <= 1) {
            // Without a name the macro would match everywhere, at every position.
            out::print({"Error CountReplaceVariables: A macro line must read " + std::string(1, macro) +
                        "name = value."});
            out::print({"Macro line " + num(m) + " in line number = " + num(i + 1) + " of input file " +
                        std::string(trim(parameters::input_filenamec)) + ":"});
            out::print({std::string(trim(line))});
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
                      std::span<const std::string> names, std::span<const std::string> values, int debuglevel,
                      std::vector<std::string>& results, std::vector<bool>& success) {
    std::vector<double> numeric(values.size(), 0.0);
    for (size_t k = 0; k < values.size(); ++k) {
        std::string_view v = rtrim(values[k]);
        double r = 0.0;
        int ierror = 0, length = 0;
        charactermanipulation::s_to_r8(v, r, ierror, length);
        if (ierror == 0 && length == static_cast<int>(v.size()) && !v.empty()) {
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
    success.assign(f, false);
    for (size_t j = 0; j < f; ++j) {
        double value = fparser::evalf(static_cast<int>(j) + 1, numeric);
        if (fparser::evalerrtype > 0) {
            out::print({"*** Error: " + fparser::evalerrmsg()});
            continue;
        }
        std::string& result = results[j];
        if (integer_flags[j] != 0)
            charactermanipulation::i4_to_s_left(static_cast<int>(std::lround(value)), result);
        else
            charactermanipulation::r8_to_s_left(value, result);
        if (debuglevel > 3) {
            out::print(
                {" function = " + std::string(rtrim(functions[j])) + " = ", value, " (REAL(8)   variable)"});
            out::line(std::string(" ") + "          = " + result + " (character variable)");
        }
        success[j] = true;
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
            out::print({"but input file " + std::string(trim(parameters::input_filenamec)) + " defines " +
                        num(n) + "."});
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
            std::vector<bool> success;
            evaluatefunction(std::span<const std::string>(&expression, 1),
                             std::span<const int>(&integer_flag, 1), names, values, debuglevel, results,
                             success);
            if (success[0]) {
                std::string result(rtrim(results[0]));
                if (integer_flag == 0 && result.find_first_of("eEdD") == std::string::npos) {
                    result += "e0";
                    if (result.size() > 17) result.resize(17);
                }
                values[ik] = std::string(trim(result));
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
