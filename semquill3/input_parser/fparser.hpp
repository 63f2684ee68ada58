// Arithmetic expressions given as text, checked, compiled to a small byte code
// and evaluated for given values of their variables.
//
// Syntax: operands joined by the operators + - * / ^ (and ** for ^); an
// operand is a number (5, 5., .5, 1.5e-3, 1.5D+2), a variable from the
// caller's list, a function call name(expression) with one of abs, exp,
// log10, log, sqrt, sinh, cosh, tanh, sin, cos, tan, asin, acos, atan (any
// letter case), or a parenthesised expression. A sign may only open the
// expression or follow "(". Blanks are ignored everywhere. + and - bind
// weakest, then * and /, then ^; within one level the rightmost operator
// splits, so 2^3^2 is (2^3)^2 and -2^2 is -(2^2).
//
// A syntax error ends the run with a report that points at the offending
// character. Evaluation errors (division by zero, arguments outside a
// function's domain) return 0 and leave their code in evalerrtype.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace sq3::fparser {

// The largest number of variables one function may name: variable k is kept
// as the byte code 21 + k.
inline constexpr int max_variables = 127;

// Outcome of the last evalf: 0 none, 1 division by zero, 2 square root of a
// negative number, 3 logarithm of a non-positive number, 4 arcsine or
// arccosine outside [-1, 1].
extern int evalerrtype;

// Discards any earlier functions and makes room for functions 1..n.
void initf(int n);

// Checks `text` against the variable list `names` (exact, case-sensitive,
// trailing blanks ignored) and compiles it as function i.
void parsef(int i, std::string_view text, std::span<const std::string> names);

// Evaluates function i with values[k-1] as the value of variable k.
double evalf(int i, std::span<const double> values);

// The 32-character message of the current evalerrtype (blanks for none).
std::string evalerrmsg();

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::fparser
