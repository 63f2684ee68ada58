// Text macros of the input file. A line whose first non-blank character is
// the macro character ("%") defines a macro: its name (with the "%") is
// replaced by its value everywhere in the file, above and below the
// definition. After a macro line "%FunctionParser = yes" the values of the
// following macro lines are arithmetic expressions, evaluated with the
// function parser (the other macros are its variables), and the number
// replaces the expression. Definition lines come back as comment lines.
//
// Names are matched as plain text, but an occurrence that is the start of a
// longer macro name belongs to that longer name ("%n" does not touch "%n2").
// An expanded line is held to the line width: when its text in front of the
// comment passes it, the run stops with the over-long line's place.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::macroforinputfile {

// The whole pass over the lines of the input file (changed in place).
// macro_flag: 1 when the file holds a macro line, else 0.
void applymacro(std::string_view special_macro_character, std::string_view comment_sign, int debuglevel,
                int number_of_lines, std::vector<std::string>& lines, int& macro_flag);

// One walk over the lines: "count" the macro lines, "get" their names and
// values (and the line of each definition), or "replace" every macro and
// comment out its definition line.
void countreplacevariables(std::string_view action, int number_of_lines, std::string_view macro_character,
                           std::string_view comment_sign, std::vector<std::string>& lines, int& count,
                           std::vector<std::string>* names = nullptr,
                           std::vector<std::string>* values = nullptr,
                           std::vector<int>* definition_lines = nullptr);

// Replaces every occurrence of the name by the value in all lines except the
// definition line (1-based) and comment lines; `longer_names` are the macro
// names that begin with this name. Each changed line is echoed once.
void replacevariablewithvalue(std::string_view name, std::string_view value, int definition_line,
                              std::string_view comment_sign, std::vector<std::string>& lines,
                              int& replacements, std::span<const std::string> longer_names = {});

// Outcome of evaluating one expression.
enum class evaluation {
    done,             // the result text holds the value
    failed,           // an evaluation error, reported with its message
    not_finite,       // the value is infinite or undefined
    integer_overflow, // the value of an integer variable does not fit 32 bits
};

// Evaluates the expressions with the macro names as variables and the
// numeric form of their values; results are 17-character texts, `numbers`
// the values. `definition_lines` (1-based, in the order of the names) place
// a value that reads as a number beyond the largest real, which stops the run.
void evaluatefunction(std::span<const std::string> functions, std::span<const int> integer_flags,
                      std::span<const std::string> names, std::span<const std::string> values,
                      std::span<const int> definition_lines, int debuglevel,
                      std::vector<std::string>& results, std::vector<evaluation>& outcomes,
                      std::vector<double>& numbers);

} // namespace sq3::macroforinputfile
