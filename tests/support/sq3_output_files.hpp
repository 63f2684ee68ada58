// Readers of the files that semquill3 writes: the position/value columns of
// a one-dimensional output and the rectilinear field files (".fld" header,
// ".coord" coordinates, ".dat" values) of two- and three-dimensional ones.
#pragma once

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Position -> value pairs of a two-column file after its header lines.
inline std::vector<std::pair<double, double>> columns(const std::filesystem::path& p) {
    std::vector<std::pair<double, double>> v;
    std::istringstream in(read_file(p));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        double x = 0, y = 0;
        if (l >> x >> y) v.emplace_back(x, y);
    }
    return v;
}

// The numeric rows of a column file (header lines skipped).
inline std::vector<std::vector<double>> numeric_rows(const std::filesystem::path& p) {
    std::vector<std::vector<double>> v;
    std::istringstream in(read_file(p));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::vector<double> r;
        double x = 0;
        while (l >> x)
            r.push_back(x);
        if (!r.empty() && l.eof()) v.push_back(r);
    }
    return v;
}

// The value at position `x` of such pairs; a missing position fails the test.
inline double value_at(const std::vector<std::pair<double, double>>& v, double x) {
    const auto it =
        std::find_if(v.begin(), v.end(), [&](const auto& p) { return std::abs(p.first - x) < 1e-6; });
    EXPECT_NE(it, v.end()) << "no point at " << x;
    return it == v.end() ? NAN : it->second;
}

// A scalar field on a rectilinear grid: the node count and the coordinates
// along each axis, and the values with the first axis running fastest.
struct field_file {
    std::vector<long> dims;
    std::vector<std::vector<double>> coords;
    std::vector<double> values;
};

// Reads the field written as `stem`.fld, `stem`.coord and `stem`.dat in
// `dir`. Failures (a missing dimension, a count that does not match) fail
// the test and leave the field short.
inline field_file read_field(const std::filesystem::path& dir, const std::string& stem) {
    field_file f;
    std::istringstream head(read_file(dir / (stem + ".fld")));
    std::string line;
    while (std::getline(head, line)) {
        std::istringstream l(line);
        std::string key, eq;
        long n = 0;
        if (l >> key >> eq >> n && eq == "=" && key.rfind("dim", 0) == 0 && key != "dim") f.dims.push_back(n);
    }
    EXPECT_FALSE(f.dims.empty()) << "no dimensions in " << stem << ".fld";
    std::vector<double> all;
    {
        std::istringstream in(read_file(dir / (stem + ".coord")));
        for (double v; in >> v;)
            all.push_back(v);
    }
    long total = 1, at = 0;
    for (const long n : f.dims) {
        total *= n;
        if (at + n > static_cast<long>(all.size())) break;
        f.coords.emplace_back(all.begin() + at, all.begin() + at + n);
        at += n;
    }
    EXPECT_EQ(at, static_cast<long>(all.size())) << stem << ".coord";
    std::istringstream in(read_file(dir / (stem + ".dat")));
    for (double v; in >> v;)
        f.values.push_back(v);
    EXPECT_EQ(static_cast<long>(f.values.size()), total) << stem << ".dat";
    return f;
}

} // namespace test_support
