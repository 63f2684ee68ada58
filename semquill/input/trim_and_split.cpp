/*
 * Trims, splits, prints and rounds for the input language, each function working on its arguments
 * alone.
 */
#include "input/trim_and_split.hpp"

#include <cmath>
#include <cstdio>

namespace semquill {

std::string trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    const std::size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

std::string formatG(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// unit is the weight of the sixth significant digit: for 1234.567 the logarithm floors to 3, unit
// is 0.01, and the result is 1234.56 or, with up, 1234.57. Zero, negative, infinite and NaN values
// come back unchanged.
double roundedToPrinted(double value, bool up) {
    if (!(value > 0) || !std::isfinite(value)) return value;
    const double unit = std::pow(10.0, std::floor(std::log10(value)) - 5);
    return (up ? std::ceil(value / unit) : std::floor(value / unit)) * unit;
}

std::vector<std::string> splitAtBlanks(const std::string& s) {
    std::vector<std::string> words;
    std::size_t begin = s.find_first_not_of(' ');
    while (begin != std::string::npos) {
        const std::size_t end = s.find(' ', begin);
        words.push_back(s.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = s.find_first_not_of(' ', end);
    }
    return words;
}

} // namespace semquill
