// What the self-consistent well runs are checked by: the last precision the
// Schroedinger-Poisson iteration reports, and the sheet density of a
// one-dimensional density file.
#pragma once

#include "run_program.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace sp_well {

// The achieved and the required precision of the last line
// " achieved precision = a, required = r"; -1 for both without one.
inline std::pair<double, double> last_precision(const std::string& out) {
    double achieved = -1.0, required = -1.0;
    for (const auto& l : test_support::lines_of(out))
        if (l.rfind(" achieved precision = ", 0) == 0) {
            std::string t = l;
            std::replace(t.begin(), t.end(), ',', ' ');
            std::istringstream s(t.substr(22));
            std::string word;
            s >> achieved >> word >> word >> required;
        }
    return {achieved, required};
}

// The sheet density (cm^-2) of the total density in a column file (a
// header, then position in nm and density in 1e18 cm^-3), by trapezoids;
// -1 when the file cannot be read.
inline double sheet_density(const std::filesystem::path& file) {
    std::ifstream f(file);
    if (!f) return -1.0;
    std::string line;
    std::getline(f, line); // the header
    double x0 = 0, n0 = 0, sheet = 0;
    bool first = true;
    while (std::getline(f, line)) {
        std::istringstream columns(line); // position, then the total density
        double x = 0, n = 0;
        if (!(columns >> x >> n)) continue;
        if (!first) sheet += 0.5 * (n + n0) * (x - x0);
        x0 = x;
        n0 = n;
        first = false;
    }
    return sheet * 1e18 * 1e-7;
}

} // namespace sp_well
