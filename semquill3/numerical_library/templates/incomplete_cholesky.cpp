#include "numerical_library/templates/incomplete_cholesky.hpp"

#include "common/one_based.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sq3 {

namespace {

// A pivot at or below this part of its diagonal counts as broken down.
constexpr double smallest_pivot_part = 1e-12;

// The widest band factored completely: its factor costs n w^2 and each solve
// 4 n w operations, against some tens to hundreds of steps of about 20 n
// with the incomplete factor.
constexpr int widest_complete_band = 32;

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

void incomplete_cholesky::factor(std::span<const double> diag, std::span<const double> extra,
                                 std::span<const int> rows, std::span<const int> columns,
                                 std::span<const double> values) {
    n_ = static_cast<int>(diag.size());
    replaced_ = 0;
    const int entries = static_cast<int>(values.size());
    pivot_.assign(diag.begin(), diag.end());
    if (!extra.empty())
        for (int i = 1; i <= n_; ++i)
            at1(pivot_, i) += at1(extra, i);

    // The lower triangle by rows: count, place, then order each row and sum
    // entries that name the same pair.
    start_.assign(static_cast<std::size_t>(n_) + 2, 0);
    for (int e = 1; e <= entries; ++e) {
        const int r = at1(rows, e), c = at1(columns, e);
        if (r != c) ++at1(start_, std::max(r, c) + 2);
    }
    at1(start_, 1) = 1;
    at1(start_, 2) = 1;
    for (int i = 2; i <= n_ + 1; ++i)
        at1(start_, i + 1) += at1(start_, i);
    const int stored = at1(start_, n_ + 2) - 1;
    column_.resize(static_cast<std::size_t>(stored));
    lower_.resize(static_cast<std::size_t>(stored));
    for (int e = 1; e <= entries; ++e) {
        const int r = at1(rows, e), c = at1(columns, e);
        if (r == c) {
            at1(pivot_, r) += 2.0 * at1(values, e);
            continue;
        }
        const int p = at1(start_, std::max(r, c) + 1)++;
        at1(column_, p) = std::min(r, c);
        at1(lower_, p) = at1(values, e);
    }
    // start_(i) .. start_(i + 1) - 1 now hold row i, not yet in order.
    int kept = 0; // the entries stored in order so far
    int begin = 1;
    for (int i = 1; i <= n_; ++i) {
        const int end = at1(start_, i + 1);
        // Insertion sort: a grid's row holds a handful of entries.
        for (int p = begin + 1; p < end; ++p) {
            const int c = at1(column_, p);
            const double v = at1(lower_, p);
            int q = p;
            for (; q > begin && at1(column_, q - 1) > c; --q) {
                at1(column_, q) = at1(column_, q - 1);
                at1(lower_, q) = at1(lower_, q - 1);
            }
            at1(column_, q) = c;
            at1(lower_, q) = v;
        }
        at1(start_, i) = kept + 1;
        for (int p = begin; p < end; ++p) {
            if (kept >= at1(start_, i) && at1(column_, kept) == at1(column_, p)) {
                at1(lower_, kept) += at1(lower_, p);
                continue;
            }
            ++kept;
            at1(column_, kept) = at1(column_, p);
            at1(lower_, kept) = at1(lower_, p);
        }
        begin = end;
    }
    at1(start_, n_ + 1) = kept + 1;
    column_.resize(static_cast<std::size_t>(kept));
    lower_.resize(static_cast<std::size_t>(kept));

    if (factor_band()) return;

    // Row by row: l(i, j) = (a(i, j) - sum_k<j l(i, k) l(j, k)) / l(j, j),
    // l(i, i) = sqrt(a(i, i) - sum_j<i l(i, j)^2), on the pattern of A.
    for (int i = 1; i <= n_; ++i) {
        const int first = at1(start_, i), last = at1(start_, i + 1);
        double square = 0.0;
        for (int p = first; p < last; ++p) {
            const int j = at1(column_, p);
            double s = at1(lower_, p);
            int q = first;
            int t = at1(start_, j);
            const int t_end = at1(start_, j + 1);
            while (q < p && t < t_end) {
                const int cq = at1(column_, q), ct = at1(column_, t);
                if (cq == ct) {
                    s -= at1(lower_, q) * at1(lower_, t);
                    ++q;
                    ++t;
                } else if (cq < ct) {
                    ++q;
                } else {
                    ++t;
                }
            }
            const double l = s / at1(pivot_, j);
            at1(lower_, p) = l;
            square += l * l;
        }
        const double d = at1(pivot_, i);
        const double left = d - square;
        if (left > smallest_pivot_part * std::abs(d)) {
            at1(pivot_, i) = std::sqrt(left);
        } else {
            ++replaced_;
            at1(pivot_, i) = d != 0.0 ? std::sqrt(std::abs(d)) : 1.0;
            // The row then stands alone, as in the diagonal preconditioner.
            for (int p = first; p < last; ++p)
                at1(lower_, p) = 0.0;
        }
    }

    inverse_pivot_.resize(static_cast<std::size_t>(n_));
    for (int i = 1; i <= n_; ++i)
        at1(inverse_pivot_, i) = 1.0 / at1(pivot_, i);
    // The transpose: row j of L^T holds l(i, j) of every row i > j.
    upper_start_.assign(static_cast<std::size_t>(n_) + 1, 0);
    for (int c : column_)
        ++at1(upper_start_, c + 1);
    at1(upper_start_, 1) = 1;
    for (int j = 1; j <= n_; ++j)
        at1(upper_start_, j + 1) += at1(upper_start_, j);
    upper_column_.resize(column_.size());
    upper_.resize(column_.size());
    std::vector<int>& next = permuted_positions_;
    next.assign(upper_start_.begin(), upper_start_.end() - 1);
    for (int i = 1; i <= n_; ++i)
        for (int p = at1(start_, i); p < at1(start_, i + 1); ++p) {
            const int q = at1(next, at1(column_, p))++;
            at1(upper_column_, q) = i;
            at1(upper_, q) = at1(lower_, p);
        }
}

bool incomplete_cholesky::factor_band() {
    band_width_ = 0;
    if (n_ == 0) return false;
    // Both triangles of the pattern, node by node.
    std::vector<int> degree(static_cast<std::size_t>(n_), 0);
    for (int i = 1; i <= n_; ++i)
        for (int p = at1(start_, i); p < at1(start_, i + 1); ++p) {
            ++at1(degree, i);
            ++at1(degree, at1(column_, p));
        }
    std::vector<int> first(static_cast<std::size_t>(n_) + 1, 1);
    for (int i = 1; i <= n_; ++i)
        at1(first, i + 1) = at1(first, i) + at1(degree, i);
    std::vector<int> next(column_.size() * 2), fill(first.begin(), first.end() - 1);
    for (int i = 1; i <= n_; ++i)
        for (int p = at1(start_, i); p < at1(start_, i + 1); ++p) {
            const int j = at1(column_, p);
            at1(next, at1(fill, i)++) = j;
            at1(next, at1(fill, j)++) = i;
        }

    // Reverse Cuthill-McKee: each connected part swept from a far node (the
    // last level of a sweep from its node of least degree), then reversed.
    std::vector<char> placed(static_cast<std::size_t>(n_), 0);
    order_.clear();
    order_.reserve(static_cast<std::size_t>(n_));
    for (int s = 1; s <= n_; ++s) {
        if (at1(placed, s)) continue;
        const std::size_t begin = order_.size();
        const int far = sweep(s, first, next, degree, placed, order_);
        for (std::size_t k = begin; k < order_.size(); ++k)
            placed[static_cast<std::size_t>(order_[k]) - 1] = 0;
        order_.resize(begin);
        sweep(far, first, next, degree, placed, order_);
    }
    std::reverse(order_.begin(), order_.end());
    position_.assign(static_cast<std::size_t>(n_), 0);
    for (int k = 1; k <= n_; ++k)
        at1(position_, at1(order_, k)) = k;
    int width = 0;
    for (int i = 1; i <= n_; ++i)
        for (int p = at1(start_, i); p < at1(start_, i + 1); ++p)
            width = std::max(width, std::abs(at1(position_, i) - at1(position_, at1(column_, p))));
    if (width > widest_complete_band) return false;

    // Upper band storage: AB(w + 1 + r - c, c) = A(r, c), r <= c, column-major.
    const int rows = width + 1;
    band_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n_), 0.0);
    const auto at = [&](int r, int c) -> double& {
        return band_[static_cast<std::size_t>(width + r - c) + static_cast<std::size_t>(rows) * (c - 1)];
    };
    for (int i = 1; i <= n_; ++i) {
        at(at1(position_, i), at1(position_, i)) = at1(pivot_, i);
        for (int p = at1(start_, i); p < at1(start_, i + 1); ++p) {
            const int a = at1(position_, i), b = at1(position_, at1(column_, p));
            at(std::min(a, b), std::max(a, b)) = at1(lower_, p);
        }
    }
    if (LAPACKE_dpbtrf(LAPACK_COL_MAJOR, 'U', n_, width, band_.data(), rows) != 0) return false;
    band_width_ = width;
    permuted_.resize(static_cast<std::size_t>(n_));
    return true;
}

void incomplete_cholesky::solve(std::span<double> x, std::span<const double> b) const {
    if (band_width_ > 0) {
        for (int i = 1; i <= n_; ++i)
            at1(permuted_, at1(position_, i)) = at1(b, i);
        // The factor was accepted, so the solve of its triangles cannot fail.
        LAPACKE_dpbtrs(LAPACK_COL_MAJOR, 'U', n_, band_width_, 1, band_.data(), band_width_ + 1,
                       permuted_.data(), n_);
        for (int i = 1; i <= n_; ++i)
            at1(x, i) = at1(permuted_, at1(position_, i));
        return;
    }
    for (int i = 1; i <= n_; ++i) {
        double s = at1(b, i);
        for (int p = at1(start_, i); p < at1(start_, i + 1); ++p)
            s -= at1(lower_, p) * at1(x, at1(column_, p));
        at1(x, i) = s * at1(inverse_pivot_, i);
    }
    for (int i = n_; i >= 1; --i) {
        double s = at1(x, i);
        for (int p = at1(upper_start_, i); p < at1(upper_start_, i + 1); ++p)
            s -= at1(upper_, p) * at1(x, at1(upper_column_, p));
        at1(x, i) = s * at1(inverse_pivot_, i);
    }
}

} // namespace sq3
