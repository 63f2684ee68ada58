// Comparison of the result files of two runs of the same input by different
// builds: every ".dat" file below the reference's output folder exists below
// the other's with the same numeric rows, each number within `relative` of
// the larger magnitude of the two, or of `floor` times the largest magnitude
// of its file, for values that cancel to near zero. Files named in `skipped`
// (paths relative to the output folder) are left out, and so, with
// `skip_binary`, are binary files (those holding a zero byte), whose last
// bits no text comparison can weigh.
#pragma once

#include "column_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

// Returns the largest difference found, in the units of the bound above (the
// difference over the larger magnitude, or over the floor), so that a test
// can report how close the builds came. A file that differs is reported at
// its first difference.
inline bool is_binary_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find('\0') != std::string::npos;
}

inline double expect_same_results(const std::filesystem::path& reference, const std::filesystem::path& other,
                                  double relative, double floor, const std::vector<std::string>& skipped = {},
                                  bool skip_binary = false) {
    int files = 0;
    double worst = 0.0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(reference)) {
        if (!e.is_regular_file() || e.path().extension() != ".dat") continue;
        const auto rel = std::filesystem::relative(e.path(), reference);
        if (std::find(skipped.begin(), skipped.end(), rel.generic_string()) != skipped.end()) continue;
        if (skip_binary && is_binary_file(e.path())) continue;
        ++files;
        const auto expected = numeric_rows(e.path());
        const auto got = numeric_rows(other / rel);
        if (got.size() != expected.size()) {
            ADD_FAILURE() << rel << ": " << got.size() << " rows, expected " << expected.size();
            continue;
        }
        double largest = 0.0;
        for (const auto& row : expected)
            for (double v : row)
                largest = std::max(largest, std::abs(v));
        bool same = true;
        for (std::size_t i = 0; i < got.size() && same; ++i) {
            if (got[i].size() != expected[i].size()) {
                ADD_FAILURE() << rel << " row " << i << ": " << got[i].size() << " columns, expected "
                              << expected[i].size();
                break;
            }
            for (std::size_t k = 0; k < got[i].size() && same; ++k) {
                const double a = got[i][k], b = expected[i][k];
                const double scale = std::max({std::abs(a), std::abs(b), floor * largest});
                const double difference = a == b ? 0.0 : std::abs(a - b) / scale;
                worst = std::max(worst, std::isnan(difference) ? HUGE_VAL : difference);
                if (!(difference <= relative)) {
                    ADD_FAILURE() << rel << " row " << i << " column " << k << ": " << a << ", expected " << b
                                  << " (relative difference " << difference << ", allowed " << relative
                                  << ")";
                    same = false;
                }
            }
        }
    }
    EXPECT_GT(files, 0) << reference;
    return worst;
}

} // namespace test_support
