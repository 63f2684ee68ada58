#include "current_poisson/current_poisson_coupled/setup/jacobian_solves.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/templates/bicg_templates.hpp"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace sq3::jacobian_solves {

namespace {
using jacobian_rows::matrix;

[[noreturn]] void allocation_failed() {
    out::print({"Error newton_corr_coupled: Allocation for the solve of the Newton correction failed."});
    stop();
}

// The largest |entry| of row i.
double row_size(const matrix& a, int i) {
    double m = 0.0;
    for (int e = at1(a.start, i); e < at1(a.start, i + 1); ++e)
        m = std::max(m, std::abs(at1(a.value, e)));
    return m;
}

// The pattern of level `levels` by rows: the columns of every row ascending,
// and the level of every entry.
void symbolic(const matrix& a, int levels, incomplete_lu& f, std::vector<int>& level_of) {
    const int n = a.n;
    f.start.assign(static_cast<std::size_t>(n) + 1, 0);
    f.diagonal.assign(static_cast<std::size_t>(n), 0);
    f.column.clear();
    level_of.clear();
    f.column.reserve(a.column.size() * 2);
    level_of.reserve(a.column.size() * 2);
    // The row being formed as a sorted linked list: next(c) follows column c
    // (0 ends it), level(c) its level, stamp(c) = i while c is in row i.
    std::vector<int> next(static_cast<std::size_t>(n), 0), level(static_cast<std::size_t>(n), 0),
        stamp(static_cast<std::size_t>(n), 0);
    for (int i = 1; i <= n; ++i) {
        int head = 0, tail = 0;
        for (int e = at1(a.start, i); e < at1(a.start, i + 1); ++e) {
            const int c = at1(a.column, e);
            at1(stamp, c) = i;
            at1(level, c) = 0;
            at1(next, c) = 0;
            if (tail == 0)
                head = c;
            else
                at1(next, tail) = c;
            tail = c;
        }
        for (int k = head; k != 0 && k < i; k = at1(next, k)) {
            const int lik = at1(level, k);
            if (lik >= levels) continue; // every fill through it would exceed the level
            int after = k;
            for (int e = at1(f.diagonal, k) + 1; e < at1(f.start, k + 1); ++e) {
                const int j = at1(f.column, e);
                const int l = lik + at1(level_of, e) + 1;
                if (l > levels) continue;
                if (at1(stamp, j) == i) {
                    at1(level, j) = std::min(at1(level, j), l);
                    continue;
                }
                // j > k and the columns of row k ascend: search on from the last insertion.
                while (at1(next, after) != 0 && at1(next, after) < j)
                    after = at1(next, after);
                at1(stamp, j) = i;
                at1(level, j) = l;
                at1(next, j) = at1(next, after);
                at1(next, after) = j;
                after = j;
            }
        }
        at1(f.start, i) = static_cast<int>(f.column.size()) + 1;
        for (int c = head; c != 0; c = at1(next, c)) {
            f.column.push_back(c);
            level_of.push_back(at1(level, c));
            if (c == i) at1(f.diagonal, i) = static_cast<int>(f.column.size());
        }
    }
    at1(f.start, n + 1) = static_cast<int>(f.column.size()) + 1;
}

// A reverse Cuthill-McKee ordering of the groups of `group` consecutive rows
// (the grid addresses of the interleaved matrix): the place of every row in
// the new numbering, the rows of a group kept together and in order. The
// ordering numbers the grid in waves from one end, so that the factor of a
// long device meets every coupling within a narrow band, where the
// numbering along its length would drop the fill of every cross-section.
std::vector<int> grouped_order(const matrix& a, int group) {
    const int nodes = a.n / group;
    const auto node_of = [group](int row) { return (row - 1) / group + 1; };
    // The neighbours of every node, each once.
    std::vector<int> start(static_cast<std::size_t>(nodes) + 1, 0), neighbours,
        stamp(static_cast<std::size_t>(nodes), 0);
    neighbours.reserve(a.column.size() / static_cast<std::size_t>(group));
    for (int u = 1; u <= nodes; ++u) {
        at1(start, u) = static_cast<int>(neighbours.size()) + 1;
        at1(stamp, u) = u;
        for (int r = (u - 1) * group + 1; r <= u * group; ++r)
            for (int e = at1(a.start, r); e < at1(a.start, r + 1); ++e) {
                const int v = node_of(at1(a.column, e));
                if (at1(stamp, v) == u) continue;
                at1(stamp, v) = u;
                neighbours.push_back(v);
            }
    }
    at1(start, nodes + 1) = static_cast<int>(neighbours.size()) + 1;
    const auto degree = [&](int u) { return at1(start, u + 1) - at1(start, u); };
    // Breadth-first levels from `root` over the unplaced nodes into `order`
    // (from position `from`), neighbours by increasing degree; returns the
    // number of levels.
    std::vector<int> order(static_cast<std::size_t>(nodes), 0), visited(static_cast<std::size_t>(nodes), 0);
    int sweep = 0;
    std::vector<int> level_start;
    const auto levels = [&](int root, int from) {
        ++sweep;
        level_start.assign(1, from);
        int end = from;
        at1(order, end++) = root;
        at1(visited, root) = sweep;
        for (int head = from; head < end;) {
            const int level_end = end;
            for (; head < level_end; ++head) {
                const int u = at1(order, head);
                const int first = end;
                for (int e = at1(start, u); e < at1(start, u + 1); ++e) {
                    const int v = at1(neighbours, e);
                    if (at1(visited, v) == sweep || at1(visited, v) < 0) continue;
                    at1(visited, v) = sweep;
                    at1(order, end++) = v;
                }
                std::sort(order.begin() + (first - 1), order.begin() + (end - 1),
                          [&](int x, int y) { return degree(x) < degree(y); });
            }
            if (end > level_end) level_start.push_back(level_end);
        }
        level_start.push_back(end);
        return static_cast<int>(level_start.size()) - 1;
    };
    int placed = 1;
    for (int seed = 1; seed <= nodes; ++seed) {
        if (at1(visited, seed) < 0) continue;
        // A pseudo-peripheral root: the node of least degree on the last
        // level, as long as that lengthens the level structure.
        int root = seed, depth = levels(root, placed);
        for (int tries = 0; tries < 8; ++tries) {
            int best = 0;
            for (int q = level_start[level_start.size() - 2]; q < level_start.back(); ++q)
                if (best == 0 || degree(at1(order, q)) < degree(best)) best = at1(order, q);
            const int d = levels(best, placed);
            if (d <= depth) {
                levels(root, placed);
                break;
            }
            root = best;
            depth = d;
        }
        const int end = level_start.back();
        for (int q = placed; q < end; ++q)
            at1(visited, at1(order, q)) = -1;
        placed = end;
    }
    std::vector<int> new_row(static_cast<std::size_t>(a.n));
    for (int q = 1; q <= nodes; ++q) {
        const int u = at1(order, nodes + 1 - q);
        for (int p = 1; p <= group; ++p)
            at1(new_row, (u - 1) * group + p) = (q - 1) * group + p;
    }
    return new_row;
}

// P A P^T for new_row(i) = the place of row i.
matrix permuted(const matrix& a, const std::vector<int>& new_row) {
    const int n = a.n;
    std::vector<int> old_row(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        at1(old_row, at1(new_row, i)) = i;
    matrix b;
    b.n = n;
    b.start.assign(static_cast<std::size_t>(n) + 1, 0);
    b.column.reserve(a.column.size());
    b.value.reserve(a.value.size());
    std::vector<std::pair<int, double>> row;
    for (int i = 1; i <= n; ++i) {
        const int r = at1(old_row, i);
        row.clear();
        for (int e = at1(a.start, r); e < at1(a.start, r + 1); ++e)
            row.emplace_back(at1(new_row, at1(a.column, e)), at1(a.value, e));
        std::sort(row.begin(), row.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        at1(b.start, i) = static_cast<int>(b.column.size()) + 1;
        for (const auto& [c, v] : row) {
            b.column.push_back(c);
            b.value.push_back(v);
        }
    }
    at1(b.start, n + 1) = static_cast<int>(b.column.size()) + 1;
    return b;
}

// The complete LU of a band matrix by LAPACK, with partial pivoting, on the
// rows divided by their largest entries: the pivots are then chosen among
// rows of one size, and the solve is accurate in the small rows too (the
// current rows of a minority carrier stand twenty orders below the others).
struct band_lu {
    int n = 0, kl = 0, ku = 0, ldab = 0;
    std::vector<double> ab, row_scale;
    std::vector<lapack_int> ipiv;
};

// Bands with fewer entries beside the diagonal than this (kl + ku) are
// factored and solved below rather than by LAPACK: LAPACK's band LU of such
// a band is its unblocked elimination, whose calls of a vector routine per
// column and per row (to find the pivot, scale the column, update the rows
// beside it and substitute) cost many times the few multiply-adds they do.
// The elimination below takes the same steps: each entry of a step is
// updated by one product and one sum, pivots are the first largest
// magnitude of their column, and the substitution divides by the pivots.
// Its arithmetic is not the library's: the library's kernels, chosen for
// the processor, may fuse the product into the sum, so the factors and
// solutions agree with the library's to rounding, not bit for bit, and a
// Newton solve that ends at the rounding floor of its rows may end at
// another point within it.
constexpr int narrow_limit = 16;

bool any_not_a_number(std::span<const double> v) {
    return std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
}

// The LU with partial pivoting of the band f.ab (LAPACK's storage, widths
// f.kl and f.ku), in place, with the pivot rows in f.ipiv (1-based, as
// LAPACK gives them); returns LAPACK's info: 0, or the first zero pivot.
int factor_narrow(band_lu& f) {
    const int n = f.n, kl = f.kl, ku = f.ku, kv = kl + ku;
    const auto ld = static_cast<std::size_t>(f.ldab);
    double* ab = f.ab.data();
    // Entry (r, c), 0-based, of the factored matrix.
    const auto at = [ab, ld, kv](int r, int c) -> double& {
        return ab[static_cast<std::size_t>(c) * ld + static_cast<std::size_t>(kv + r - c)];
    };
    // The fill above the first columns' entries, and that of column j + kv
    // before step j, start at zero.
    for (int c = ku + 1; c < std::min(kv, n); ++c)
        std::fill_n(ab + static_cast<std::size_t>(c) * ld + (kv - c), c - ku, 0.0);
    int info = 0, last = 0; // last: the last column a step has reached
    for (int j = 0; j < n; ++j) {
        if (j + kv < n) std::fill_n(ab + static_cast<std::size_t>(j + kv) * ld, kl, 0.0);
        const int below = std::min(kl, n - 1 - j);
        double* column = &at(j, j);
        int pivot = 0;
        double largest = std::abs(column[0]);
        for (int i = 1; i <= below; ++i)
            if (std::abs(column[i]) > largest) {
                largest = std::abs(column[i]);
                pivot = i;
            }
        at1(f.ipiv, j + 1) = j + pivot + 1;
        if (column[pivot] == 0.0) {
            if (info == 0) info = j + 1;
            continue;
        }
        last = std::max(last, std::min(j + ku + pivot, n - 1));
        if (pivot != 0)
            for (int c = j; c <= last; ++c)
                std::swap(at(j + pivot, c), at(j, c));
        if (below == 0) continue;
        const double inverse = 1.0 / column[0];
        for (int i = 1; i <= below; ++i)
            column[i] *= inverse;
        for (int c = j + 1; c <= last; ++c) {
            const double u = -at(j, c);
            double* rows = &at(j + 1, c);
            for (int i = 0; i < below; ++i)
                rows[i] += u * column[i + 1];
        }
    }
    return info;
}

// x := (L U)^-1 x for the factor of factor_narrow.
void solve_narrow(const band_lu& f, std::span<double> x) {
    const int n = f.n, kl = f.kl, kv = f.kl + f.ku;
    const auto ld = static_cast<std::size_t>(f.ldab);
    const double* ab = f.ab.data();
    const auto column = [ab, ld](int c, int row) {
        return ab + static_cast<std::size_t>(c) * ld + static_cast<std::size_t>(row);
    };
    if (kl > 0)
        for (int j = 0; j < n - 1; ++j) {
            const int below = std::min(kl, n - 1 - j);
            const int l = at1(f.ipiv, j + 1) - 1;
            if (l != j) std::swap(x[static_cast<std::size_t>(l)], x[static_cast<std::size_t>(j)]);
            const double t = -x[static_cast<std::size_t>(j)];
            const double* m = column(j, kv + 1);
            double* y = x.data() + j + 1;
            for (int i = 0; i < below; ++i)
                y[i] += t * m[i];
        }
    for (int i = n - 1; i >= 0; --i) {
        double& xi = x[static_cast<std::size_t>(i)];
        xi /= *column(i, kv);
        const int above = std::min(i, kv);
        if (above == 0) continue;
        const double t = -xi;
        const double* u = column(i, kv - above);
        double* y = x.data() + (i - above);
        for (int k = 0; k < above; ++k)
            y[k] += t * u[k];
    }
}

void band_widths(const matrix& a, int& kl, int& ku) {
    kl = ku = 0;
    for (int i = 1; i <= a.n; ++i)
        for (int e = at1(a.start, i); e < at1(a.start, i + 1); ++e) {
            kl = std::max(kl, i - at1(a.column, e));
            ku = std::max(ku, at1(a.column, e) - i);
        }
}

// Divides every row of the band f.ab (widths f.kl, f.ku) by its largest
// entry and factors it; returns LAPACK's info (0: factored).
int scale_and_factor(band_lu& f) {
    const int n = f.n;
    try {
        f.row_scale.assign(static_cast<std::size_t>(n), 1.0);
        f.ipiv.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        allocation_failed();
    }
    // Entry (i, c) is AB(kl + ku + 1 + i - c, c), column-major.
    const int offset = f.kl + f.ku + 1;
    bool not_a_number = false;
    for (int i = 1; i <= n; ++i) {
        const int first = std::max(1, i - f.kl), last = std::min(n, i + f.ku);
        double size = 0.0;
        for (int c = first; c <= last; ++c)
            size = std::max(size, std::abs(at1(f.ab, (c - 1) * f.ldab + offset + i - c)));
        const double s = size > 0.0 ? 1.0 / size : 1.0;
        at1(f.row_scale, i) = s;
        for (int c = first; c <= last; ++c) {
            double& v = at1(f.ab, (c - 1) * f.ldab + offset + i - c);
            v *= s;
            not_a_number = not_a_number || std::isnan(v);
        }
    }
    if (f.kl + f.ku >= narrow_limit)
        return static_cast<int>(
            LAPACKE_dgbtrf(LAPACK_COL_MAJOR, n, n, f.kl, f.ku, f.ab.data(), f.ldab, f.ipiv.data()));
    // LAPACKE refuses a band with a value that is not a number (argument 6);
    // the loop above has seen every entry that can hold one.
    if (not_a_number) return -6;
    return factor_narrow(f);
}

// Returns LAPACK's info (0: factored).
int factor_band(const matrix& a, band_lu& f) {
    const int n = a.n;
    f.n = n;
    band_widths(a, f.kl, f.ku);
    f.ldab = 2 * f.kl + f.ku + 1;
    try {
        f.ab.assign(static_cast<std::size_t>(f.ldab) * static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        allocation_failed();
    }
    for (int i = 1; i <= n; ++i)
        for (int e = at1(a.start, i); e < at1(a.start, i + 1); ++e) {
            const int c = at1(a.column, e);
            at1(f.ab, (c - 1) * f.ldab + f.kl + f.ku + 1 + i - c) = at1(a.value, e);
        }
    return scale_and_factor(f);
}

// x := the solution for the right-hand side x, whose rows are already scaled.
void solve_band(const band_lu& f, std::span<double> x) {
    if (f.kl + f.ku >= narrow_limit) {
        LAPACKE_dgbtrs(LAPACK_COL_MAJOR, 'N', f.n, f.kl, f.ku, 1, f.ab.data(), f.ldab, f.ipiv.data(),
                       x.data(), f.n);
        return;
    }
    // LAPACKE leaves x as it came where x or the factor holds a value that
    // is not a number. Every entry of the factor enters the solution, so
    // the factor is searched only where the solution holds one.
    const auto rows = x.first(static_cast<std::size_t>(f.n));
    if (any_not_a_number(rows)) return;
    thread_local std::vector<double> given;
    given.assign(rows.begin(), rows.end());
    solve_narrow(f, rows);
    if (any_not_a_number(rows) && any_not_a_number(f.ab)) std::copy(given.begin(), given.end(), rows.begin());
}

// Whether the complete band LU of a is cheap enough to serve as the
// preconditioner: its storage and its work, bounded.
bool narrow_band(const matrix& a) {
    int kl = 0, ku = 0;
    band_widths(a, kl, ku);
    const double n = a.n;
    return n * (2.0 * kl + ku + 1.0) <= band_storage_limit && n * kl * (kl + ku + 1.0) <= band_work_limit;
}

} // namespace

namespace {

int solve_factored(band_lu& f, int info, std::span<const double> b, std::span<double> x) {
    if (info == 0) {
        for (int i = 1; i <= f.n; ++i)
            at1(x, i) = at1(f.row_scale, i) * at1(b, i);
        solve_band(f, x);
    } else {
        std::fill(x.begin(), x.begin() + f.n, 0.0);
    }
    return info;
}

} // namespace

int band_solve(const matrix& a, std::span<const double> b, std::span<double> x) {
    band_lu f;
    const int info = factor_band(a, f);
    return solve_factored(f, info, b, x);
}

int band_solve(jacobian_rows::band&& a, std::span<const double> b, std::span<double> x) {
    band_lu f;
    f.n = a.n;
    f.kl = a.kl;
    f.ku = a.ku;
    f.ldab = a.ldab;
    f.ab = std::move(a.ab);
    const int info = scale_and_factor(f);
    return solve_factored(f, info, b, x);
}

void factor(const matrix& a, int levels, incomplete_lu& f) {
    const int n = a.n;
    f.n = n;
    std::vector<int> level_of, stamp;
    std::vector<double> w;
    try {
        symbolic(a, levels, f, level_of);
        f.value.assign(f.column.size(), 0.0);
        stamp.assign(static_cast<std::size_t>(n), 0);
        w.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        allocation_failed();
    }
    for (int i = 1; i <= n; ++i) {
        const int first = at1(f.start, i), last = at1(f.start, i + 1) - 1, d = at1(f.diagonal, i);
        for (int e = first; e <= last; ++e)
            at1(stamp, at1(f.column, e)) = i;
        for (int e = at1(a.start, i); e < at1(a.start, i + 1); ++e)
            at1(w, at1(a.column, e)) = at1(a.value, e);
        for (int e = first; e < d; ++e) {
            const int k = at1(f.column, e);
            const double lik = at1(w, k) / at1(f.value, at1(f.diagonal, k));
            at1(w, k) = lik;
            if (lik == 0.0) continue;
            for (int q = at1(f.diagonal, k) + 1; q < at1(f.start, k + 1); ++q) {
                const int j = at1(f.column, q);
                if (at1(stamp, j) == i) at1(w, j) -= lik * at1(f.value, q);
            }
        }
        for (int e = first; e <= last; ++e) {
            const int c = at1(f.column, e);
            at1(f.value, e) = at1(w, c);
            at1(w, c) = 0.0;
        }
        const double size = row_size(a, i);
        const double small = 1e-12 * (size > 0.0 ? size : 1.0);
        double& pivot = at1(f.value, d);
        if (!(std::abs(pivot) >= small)) pivot = pivot < 0.0 ? -small : small;
    }
}

void apply(const incomplete_lu& f, std::span<const double> b, std::span<double> x) {
    const int n = f.n;
    for (int i = 1; i <= n; ++i) {
        double s = at1(b, i);
        for (int e = at1(f.start, i); e < at1(f.diagonal, i); ++e)
            s -= at1(f.value, e) * at1(x, at1(f.column, e));
        at1(x, i) = s;
    }
    for (int i = n; i >= 1; --i) {
        const int d = at1(f.diagonal, i);
        double s = at1(x, i);
        for (int e = d + 1; e < at1(f.start, i + 1); ++e)
            s -= at1(f.value, e) * at1(x, at1(f.column, e));
        at1(x, i) = s / at1(f.value, d);
    }
}

int preconditioned_bicgstab(const matrix& a, std::span<const double> b, std::span<double> x, int& iterations,
                            double& residual) {
    const int n = a.n;
    std::vector<double> rhs(static_cast<std::size_t>(n)), solution(static_cast<std::size_t>(n), 0.0);
    std::vector<int> new_row;
    matrix scaled;
    try {
        new_row = grouped_order(a, a.per_address);
        scaled = permuted(a, new_row);
        for (int i = 1; i <= n; ++i)
            at1(rhs, at1(new_row, i)) = at1(b, i);
    } catch (const std::bad_alloc&) {
        allocation_failed();
    }
    double norm = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double size = row_size(scaled, i);
        const double s = size > 0.0 ? 1.0 / size : 1.0;
        for (int e = at1(scaled.start, i); e < at1(scaled.start, i + 1); ++e)
            at1(scaled.value, e) *= s;
        at1(rhs, i) *= s;
        norm += at1(rhs, i) * at1(rhs, i);
    }
    norm = std::sqrt(norm);
    if (norm == 0.0) {
        std::fill(x.begin(), x.begin() + n, 0.0);
        iterations = 0;
        residual = 0.0;
        return 0;
    }
    for (double& v : rhs)
        v /= norm;
    // The preconditioner: the complete LU where the band of the ordered
    // matrix is narrow (BiCGSTAB then ends at once), else the incomplete one.
    band_lu complete;
    incomplete_lu f;
    const bool direct = narrow_band(scaled) && factor_band(scaled, complete) == 0;
    if (!direct) factor(scaled, fill_levels, f);
    std::vector<double> product(static_cast<std::size_t>(n));
    const auto matvec = [&](double s1, std::span<const double> v, double s2, std::span<double> y) {
        jacobian_rows::multiply(scaled, v, product);
        for (int i = 1; i <= n; ++i)
            at1(y, i) = s2 == 0.0 ? s1 * at1(product, i) : s1 * at1(product, i) + s2 * at1(y, i);
    };
    const auto psolve = [&](std::span<double> z, std::span<const double> r) {
        if (direct) {
            for (int i = 1; i <= n; ++i)
                at1(z, i) = at1(complete.row_scale, i) * at1(r, i);
            solve_band(complete, z);
        } else {
            apply(f, r, z);
        }
    };
    int info = 0;
    bicg_templates::bicgstab_modified(n, solution, iterations, residual, info, rhs, matvec, psolve);
    for (int i = 1; i <= n; ++i)
        at1(x, i) = norm * at1(solution, at1(new_row, i));
    return info;
}

} // namespace sq3::jacobian_solves
