// Small writers shared by the NEGF result files: tables of rows in the
// modes' column format, each row built from a function of its indices, so
// that no result routine builds its rows by hand. Indices count from 1.
#pragma once

#include "common/fortran_format.hpp"
#include "common/result_stream.hpp"
#include "green/negf_files.hpp"

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::negf_result_tables {

// `rows` records, record r holding value(r, c) for c = 1..cols.
template <class F> void write_rows(result_stream& f, int rows, int cols, F&& value) {
    std::vector<fortran_format::item> row;
    row.reserve(static_cast<std::size_t>(cols > 0 ? cols : 0));
    for (int r = 1; r <= rows; ++r) {
        row.clear();
        for (int c = 1; c <= cols; ++c)
            row.emplace_back(value(r, c));
        negf_files::write_row(f, row);
    }
}

// The same into a file created anew (an existing one is replaced).
template <class F>
void write_rows(const std::string& name, const char* routine, int rows, int cols, F&& value) {
    result_stream f = negf_files::replace_file(name, routine);
    write_rows(f, rows, cols, value);
}

// One row of three values per pair (outer index p = 1..np, inner
// q = 1..nq), row(p, q) giving them: the "_ij" layout of the
// energy-resolved maps (position, energy, value).
template <class R> void write_ij(const std::string& name, const char* routine, int np, int nq, R&& row) {
    result_stream f = negf_files::replace_file(name, routine);
    for (int p = 1; p <= np; ++p)
        for (int q = 1; q <= nq; ++q) {
            const std::array<double, 3> v = row(p, q);
            negf_files::write_row(f, {v[0], v[1], v[2]});
        }
}

} // namespace sq3::negf_result_tables
