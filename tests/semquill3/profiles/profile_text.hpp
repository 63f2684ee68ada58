// Shared by the profile tests: the elementary charge their devices are set
// up with, and the numbers of a line of a written profile file.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace profile_test {

// C; energies of the test devices are given in eV times this.
inline constexpr double q = 1.602176634e-19;

// The whitespace-separated numbers of line, up to the first word that is
// not a number.
inline std::vector<double> numbers_of(const std::string& line) {
    std::istringstream s(line);
    std::vector<double> v;
    double x;
    while (s >> x)
        v.push_back(x);
    return v;
}

} // namespace profile_test
