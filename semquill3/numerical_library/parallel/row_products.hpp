// The two ways the sparse matrix-vector products share their rows among
// threads (thread_region.hpp). Rows are numbered 1 .. n; `y` and the
// accumulators are 1-based accessors, `y` zeroed by the caller.
//
// Private vectors: row(i, acc) adds row i's terms into acc, its own entry
// and the entries of other rows it reaches (the mirrored half of a
// symmetric store). On one thread the rows accumulate straight into y in
// row order. On several, each thread collects its block of rows in a
// zero-filled vector of its own and, when done, adds it into y under the
// routine's lock, one thread at a time; the sums can then differ from the
// one-thread ones in the last bits.
//
// Row split: each y(i) = row_value(i) is written by one thread only, so the
// result does not depend on the number of threads.
#pragma once

#include "numerical_library/parallel/thread_region.hpp"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

namespace sq3::row_products {

// The partial vectors of the products that the calling thread runs, one per
// thread of its team, kept between calls: after the first product of a size
// a product allocates nothing.
template <class T> std::vector<std::vector<T>>& partial_vectors(int team) {
    thread_local std::vector<std::vector<T>> partial;
    if (partial.size() < static_cast<std::size_t>(team)) partial.resize(static_cast<std::size_t>(team));
    return partial;
}

template <class T, class Y, class Row> void private_vectors(int n, Y y, std::mutex& lock, Row row) {
    if (n < 1) return;
    const int limit = thread_region::team_limit();
    if (limit <= 1) {
        for (int i = 1; i <= n; ++i)
            row(i, y);
        return;
    }
    auto& partial = partial_vectors<T>(limit);
    thread_region::run([&](int t, int team) {
        const auto block = thread_region::row_block(n, t, team);
        if (block.first > block.last) return;
        auto& p = partial[static_cast<std::size_t>(t)];
        if (p.size() < static_cast<std::size_t>(n)) p.resize(static_cast<std::size_t>(n));
        std::fill(p.begin(), p.begin() + n, T{});
        const auto acc = [d = p.data() - 1](int i) -> T& { return d[i]; };
        for (int i = block.first; i <= block.last; ++i)
            row(i, acc);
        const std::lock_guard<std::mutex> hold(lock);
        for (int i = 1; i <= n; ++i)
            y(i) += acc(i);
    });
}

template <class Y, class RowValue> void row_split(int n, Y y, RowValue row_value) {
    if (n < 1) return;
    thread_region::run([&](int t, int team) {
        const auto block = thread_region::row_block(n, t, team);
        for (int i = block.first; i <= block.last; ++i)
            y(i) = row_value(i);
    });
}

} // namespace sq3::row_products
