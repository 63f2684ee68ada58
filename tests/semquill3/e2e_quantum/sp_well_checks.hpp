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
#include <vector>

namespace sp_well {

// The numbers of the last eigenvalue listing under `header` (eV), read up
// to the first line that is not a list of numbers.
inline std::vector<double> last_listing(const std::string& out,
                                        const std::string& header = " Eigenvalues (dir):") {
    const auto lines = test_support::lines_of(out);
    std::vector<double> values;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != header) continue;
        values.clear();
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            std::istringstream s(lines[j]);
            std::vector<double> row;
            double v = 0.0;
            while (s >> v)
                row.push_back(v);
            if (row.empty() || !s.eof()) break;
            values.insert(values.end(), row.begin(), row.end());
        }
    }
    return values;
}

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
