#include "numerical_library/templates/band_cholesky.hpp"

#include "common/one_based.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sq3 {

namespace {

// The widest band factored: its factor costs n w^2 operations and each
// solve 4 n w, against some 20 n per step with the diagonal preconditioner,
// of which a junction takes hundreds or thousands.
constexpr int widest_band = 32;

// Breadth-first sweep from `start` over the nodes not yet placed, the
// neighbours of a node in order of rising degree; appends them to `order`
// and returns the first node of the last level.
int sweep(int start, const std::vector<int>& first, const std::vector<int>& next,
          const std::vector<int>& degree, std::vector<char>& placed, std::vector<int>& order) {
    const std::size_t begin = order.size();
    order.push_back(start);
    at1(placed, start) = 1;
    int last_level = start;
    std::size_t level_end = order.size();
    for (std::size_t k = begin; k < order.size(); ++k) {
        if (k == level_end) {
            last_level = order[k];
            level_end = order.size();
        }
        const int node = order[k];
        const std::size_t added = order.size();
        for (int p = at1(first, node); p < at1(first, node + 1); ++p) {
            const int m = at1(next, p);
            if (at1(placed, m)) continue;
            at1(placed, m) = 1;
            order.push_back(m);
        }
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(added), order.end(),
                  [&](int a, int b) { return at1(degree, a) < at1(degree, b); });
    }
    return last_level;
}

} // namespace

bool band_cholesky::fits(int n, std::span<const int> rows, std::span<const int> columns) {
    if (n == ordered_n_ && std::ranges::equal(rows, ordered_rows_) &&
        std::ranges::equal(columns, ordered_columns_))
        return ordered_fits_;
    ordered_n_ = n;
    ordered_rows_.assign(rows.begin(), rows.end());
    ordered_columns_.assign(columns.begin(), columns.end());
    ordered_width_ = 0;
    ordered_fits_ = false;
    order_.clear();
    position_.clear();
    if (n == 0) return false;
    const int entries = static_cast<int>(rows.size());

    // The lower triangle of the pattern by rows, each row in the order of
    // the entries (a pair given twice stays twice).
    std::vector<int> start(static_cast<std::size_t>(n) + 2, 0);
    for (int e = 1; e <= entries; ++e) {
        const int r = at1(rows, e), c = at1(columns, e);
        if (r != c) ++at1(start, std::max(r, c) + 2);
    }
    at1(start, 1) = 1;
    at1(start, 2) = 1;
    for (int i = 2; i <= n + 1; ++i)
        at1(start, i + 1) += at1(start, i);
    std::vector<int> column(static_cast<std::size_t>(at1(start, n + 2) - 1));
    for (int e = 1; e <= entries; ++e) {
        const int r = at1(rows, e), c = at1(columns, e);
        if (r != c) at1(column, at1(start, std::max(r, c) + 1)++) = std::min(r, c);
    }
    // start(i) .. start(i + 1) - 1 now hold row i.

    // Both triangles of the pattern, node by node.
    std::vector<int> degree(static_cast<std::size_t>(n), 0);
    for (int i = 1; i <= n; ++i)
        for (int p = at1(start, i); p < at1(start, i + 1); ++p) {
            ++at1(degree, i);
            ++at1(degree, at1(column, p));
        }
    std::vector<int> first(static_cast<std::size_t>(n) + 1, 1);
    for (int i = 1; i <= n; ++i)
        at1(first, i + 1) = at1(first, i) + at1(degree, i);
    std::vector<int> next(column.size() * 2), fill(first.begin(), first.end() - 1);
    for (int i = 1; i <= n; ++i)
        for (int p = at1(start, i); p < at1(start, i + 1); ++p) {
            const int j = at1(column, p);
            at1(next, at1(fill, i)++) = j;
            at1(next, at1(fill, j)++) = i;
        }

    // Reverse Cuthill-McKee: each connected part swept from a far node (the
    // last level of a sweep from its first node), then reversed.
    std::vector<char> placed(static_cast<std::size_t>(n), 0);
    order_.reserve(static_cast<std::size_t>(n));
    for (int s = 1; s <= n; ++s) {
        if (at1(placed, s)) continue;
        const std::size_t begin = order_.size();
        const int far = sweep(s, first, next, degree, placed, order_);
        for (std::size_t k = begin; k < order_.size(); ++k)
            placed[static_cast<std::size_t>(order_[k]) - 1] = 0;
        order_.resize(begin);
        sweep(far, first, next, degree, placed, order_);
    }
    std::reverse(order_.begin(), order_.end());
    position_.assign(static_cast<std::size_t>(n), 0);
    for (int k = 1; k <= n; ++k)
        at1(position_, at1(order_, k)) = k;
    for (int i = 1; i <= n; ++i)
        for (int p = at1(start, i); p < at1(start, i + 1); ++p)
            ordered_width_ =
                std::max(ordered_width_, std::abs(at1(position_, i) - at1(position_, at1(column, p))));
    ordered_fits_ = ordered_width_ <= widest_band;
    return ordered_fits_;
}

bool band_cholesky::factor(std::span<const double> diag, std::span<const double> extra,
                           std::span<const int> rows, std::span<const int> columns,
                           std::span<const double> values) {
    n_ = static_cast<int>(diag.size());
    width_ = 0;
    if (!fits(n_, rows, columns)) return false;
    const int entries = static_cast<int>(values.size());
    diagonal_.assign(diag.begin(), diag.end());
    if (!extra.empty())
        for (int i = 1; i <= n_; ++i)
            at1(diagonal_, i) += at1(extra, i);

    // Upper band storage: AB(w + 1 + r - c, c) = A(r, c), r <= c, column-major.
    // The entries of one pair are summed in their order, an entry on the
    // diagonal counting twice.
    const int width = ordered_width_;
    const int band_rows = width + 1;
    band_.assign(static_cast<std::size_t>(band_rows) * static_cast<std::size_t>(n_), 0.0);
    const auto at = [&](int r, int c) -> double& {
        return band_[static_cast<std::size_t>(width + r - c) + static_cast<std::size_t>(band_rows) * (c - 1)];
    };
    for (int e = 1; e <= entries; ++e) {
        const int r = at1(rows, e), c = at1(columns, e);
        if (r == c) {
            at1(diagonal_, r) += 2.0 * at1(values, e);
            continue;
        }
        const int a = at1(position_, r), b = at1(position_, c);
        at(std::min(a, b), std::max(a, b)) += at1(values, e);
    }
    for (int i = 1; i <= n_; ++i)
        at(at1(position_, i), at1(position_, i)) += at1(diagonal_, i);
    if (LAPACKE_dpbtrf(LAPACK_COL_MAJOR, 'U', n_, width, band_.data(), band_rows) != 0) return false;
    width_ = width;
    permuted_.resize(static_cast<std::size_t>(n_));
    return true;
}

void band_cholesky::solve(std::span<double> x, std::span<const double> b) const {
    for (int i = 1; i <= n_; ++i)
        at1(permuted_, at1(position_, i)) = at1(b, i);
    // The factor was accepted, so the solve of its triangles cannot fail.
    LAPACKE_dpbtrs(LAPACK_COL_MAJOR, 'U', n_, width_, 1, band_.data(), width_ + 1, permuted_.data(), n_);
    for (int i = 1; i <= n_; ++i)
        at1(x, i) = at1(permuted_, at1(position_, i));
}

} // namespace sq3
