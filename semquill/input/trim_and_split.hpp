// Small text helpers of the input language.
#pragma once

#include <string>
#include <vector>

namespace semquill {

inline bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Removes spaces and tabs at both ends.
std::string trim(const std::string& s);
// A number in the C "%g" form: six significant digits, exponent only when needed.
std::string formatG(double value);
// A positive value rounded down (or up) to the six significant digits formatG prints, so that the printed
// number lies on that side of the value; others are returned as they are.
double roundedToPrinted(double value, bool up);
// The words of s separated by runs of spaces; tabs are not separators.
std::vector<std::string> splitAtBlanks(const std::string& s);

} // namespace semquill
