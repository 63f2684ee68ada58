// The numeric rows of a column file (".dat" of a one-dimensional field): every line that holds numbers, as
// those numbers; header and text lines are skipped.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::vector<double>> numeric_rows(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::vector<double> row;
        double v;
        while (s >> v)
            row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

// The first number of every such line: the values of a field's data file,
// one per node.
inline std::vector<double> first_column(const std::filesystem::path& file) {
    std::vector<double> v;
    for (const auto& row : numeric_rows(file))
        v.push_back(row.front());
    return v;
}

// Column 1 of rows (ascending in column 0) interpolated linearly at x; not a number beyond the last row.
inline double interpolated(const std::vector<std::vector<double>>& rows, double x) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i][0] >= x) {
            const double f = (x - rows[i - 1][0]) / (rows[i][0] - rows[i - 1][0]);
            return rows[i - 1][1] + f * (rows[i][1] - rows[i - 1][1]);
        }
    return std::nan("");
}

// Half a unit of the last digit of x printed with `significant` digits
// (6 for E14.6, 9 for ES16.8): how far a printed number can lie from the
// value it stands for. Bounds on sums and means of printed numbers add up
// these halves; nothing finer can be asked of them.
inline double printed_half_unit(double x, int significant) {
    if (x == 0.0) return 0.0;
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(x))) + 1 - significant);
}

} // namespace test_support
