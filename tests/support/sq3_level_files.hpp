// What a run writes per level, read from its column files: the levels of
// an eigenvalue table (runs of energies closer than 1e-7 eV) with the band
// shares summed over each level's copies, and the number rows of files, as
// text that a golden copy holds. A state inside a degenerate level is any
// vector of its space, whichever basis a solve takes: sums over a level's
// copies are what two solves share.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support::level_files {

namespace fs = std::filesystem;

// The rows of a column file whose fields are all numbers (headings skipped).
inline std::vector<std::vector<double>> rows_of(const fs::path& file) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::vector<double> row;
        std::string field;
        bool numbers = true;
        while (s >> field) {
            char* end = nullptr;
            const double v = std::strtod(field.c_str(), &end);
            if (end == field.c_str() || *end != '\0') {
                numbers = false;
                break;
            }
            row.push_back(v);
        }
        if (numbers && !row.empty()) rows.push_back(row);
    }
    return rows;
}

inline std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10e", v);
    return text;
}

// The states of a level: runs of energies closer than 1e-7 eV.
inline std::vector<std::vector<int>> levels_of(const std::vector<double>& energies) {
    std::vector<std::vector<int>> levels;
    for (std::size_t i = 0; i < energies.size(); ++i) {
        if (i == 0 || std::abs(energies[i] - energies[i - 1]) > 1e-7) levels.emplace_back();
        levels.back().push_back(static_cast<int>(i) + 1);
    }
    return levels;
}

// What a run writes per level of one carrier: the energies of an
// eigenvalue table (state number, energy, then the band shares of the
// state), the copies of each level and (with `shares`) their shares summed.
struct carrier_levels {
    std::vector<double> energies;
    std::vector<std::vector<int>> levels;
    std::string text;
};

inline carrier_levels table_levels(const fs::path& table, const std::string& name, bool shares = true) {
    carrier_levels c;
    const auto rows = rows_of(table);
    for (const auto& r : rows)
        c.energies.push_back(r.at(1));
    c.levels = levels_of(c.energies);
    for (std::size_t l = 0; l < c.levels.size(); ++l) {
        c.text += name + " level " + std::to_string(l + 1) + ": " + std::to_string(c.levels[l].size()) +
                  " states at";
        for (const int s : c.levels[l])
            c.text += " " + number(c.energies[static_cast<std::size_t>(s - 1)]);
        if (!shares) {
            c.text += "\n";
            continue;
        }
        c.text += "\n shares";
        for (std::size_t k = 2; k < rows.front().size(); ++k) {
            double sum = 0;
            for (const int s : c.levels[l])
                sum += rows[static_cast<std::size_t>(s - 1)].at(k);
            c.text += " " + number(sum);
        }
        c.text += "\n";
    }
    return c;
}

// Every number row of the files, their names before them.
inline std::string files_text(const fs::path& dir, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) {
        text += n + "\n";
        for (const auto& r : rows_of(dir / n)) {
            for (std::size_t k = 0; k < r.size(); ++k)
                text += (k ? " " : "") + number(r[k]);
            text += "\n";
        }
    }
    return text;
}

} // namespace test_support::level_files
