// Random matrices in the row-indexed sparse store of semquill3, for the tests
// and the benchmark of the sparse products: n rows, the diagonal at
// positions 1..n, position n + 1 free, then per row up to `per_row`
// off-diagonal entries at distinct columns, increasing within the row. An
// upper store keeps columns above the diagonal only (a symmetric or
// Hermitian matrix), a full store columns on both sides. Columns lie within
// `band` of the diagonal, as in a grid of points.
#pragma once

#include "numerical_library/sparse_matrices/sparse_record.hpp"

#include <algorithm>
#include <complex>
#include <random>
#include <set>
#include <vector>

namespace test_support {

template <class T> T random_value(std::mt19937& gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    if constexpr (std::is_same_v<T, double>)
        return u(gen);
    else
        return T(u(gen), u(gen));
}

template <class T>
sq3::sparse_store::record<T> random_store(int n, int per_row, bool upper, int band, unsigned seed) {
    std::mt19937 gen(seed);
    sq3::sparse_store::record<T> m;
    m.sa.assign(static_cast<std::size_t>(n) + 1, T{});
    m.ija.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i)
        m.sa[static_cast<std::size_t>(i) - 1] = T(4.0 + double(i % 7)) + random_value<T>(gen) * 0.5;
    m.ija[0] = n + 2;
    for (int i = 1; i <= n; ++i) {
        const int lo = upper ? i + 1 : std::max(1, i - band), hi = std::min(n, i + band);
        std::set<int> columns;
        if (hi >= lo) {
            std::uniform_int_distribution<int> column(lo, hi);
            const int available = hi - lo + 1 - (upper ? 0 : 1);
            while (static_cast<int>(columns.size()) < std::min(per_row, available)) {
                const int c = column(gen);
                if (c != i) columns.insert(c);
            }
        }
        for (int c : columns) {
            m.ija.push_back(c);
            m.sa.push_back(random_value<T>(gen));
        }
        m.ija[static_cast<std::size_t>(i)] = static_cast<int>(m.ija.size()) + 1;
    }
    m.stored = static_cast<int>(m.ija.size()) - n - 1;
    m.allocatedl = true;
    return m;
}

// The same matrix in the arrays of the linear-equation package: a(n + 1)
// holds the kind marker, and a positive marker adds the values of the
// mirrored entries (j, i) in a second block behind the first.
struct package_matrix {
    std::vector<int> ja;
    std::vector<double> a;
};
inline package_matrix package_form(const sq3::sparse_store::record<double>& m, double marker, unsigned seed) {
    package_matrix p{m.ija, m.sa};
    const int n = m.ija[0] - 2;
    p.a[static_cast<std::size_t>(n)] = marker;
    if (marker >= 1.0) {
        std::mt19937 gen(seed);
        const std::size_t nnz = m.sa.size() - static_cast<std::size_t>(n) - 1;
        for (std::size_t k = 0; k < nnz; ++k)
            p.a.push_back(random_value<double>(gen));
    }
    return p;
}

} // namespace test_support
