#include "numerics/tridiagonal_solve.hpp"

#include "numerics/lapacke_cpp.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"

namespace semquill {

namespace {

// Entries 1..n of plain storage. The checked build stops on an index outside them.
template <class T> class Rows {
  public:
    Rows() = default;
    Rows(T* first, int n) : first_(first), n_(n) {}
    T& operator()(int i) const {
#ifdef SQ3_BOUNDS_CHECK
        if (i < 1 || i > n_)
            fatalMessage("solveTridiagonal: row " + std::to_string(i) + " outside 1.." + std::to_string(n_));
#endif
        return first_[i - 1];
    }

  private:
    T* first_ = nullptr;
    int n_ = 0;
};

// The elimination and back substitution of S systems with C right-hand sides each, row by row for all of
// them, in dgtsv's operations for rows that swap nothing: with the pivot p(i) and the carried right-hand
// side y(i), fact = l(i) / p(i), p(i + 1) = d(i + 1) - fact u(i), y(i + 1) = b(i + 1) - fact y(i); then
// x(n) = y(n) / p(n), x(n - 1) = (y(n - 1) - u(n - 1) x(n)) / p(n - 1) and x(i) = (y(i) - u(i) x(i + 1) -
// 0 x(i + 2)) / p(i), the 0 being the lower entry that dgtsv's elimination has set to zero. swaps[s] tells
// that system s would have swapped a row or met a zero pivot: its solutions are then to be done by dgtsv.
template <int S, int C>
void interleaved(int n, const TridiagonalSystem* systems, TridiagonalWork& work, bool* swaps) {
    Rows<const double> lower[S], diagonal[S], upper[S], rhs[S][C];
    Rows<double> pivots[S], x[S][C];
    double pivot[S], carried[S][C];
    bool swap[S];
    for (int s = 0; s < S; ++s) {
        const TridiagonalSystem& t = systems[s];
        lower[s] = {t.lower, n - 1};
        diagonal[s] = {t.diagonal, n};
        upper[s] = {t.upper, n - 1};
        std::vector<double>& p = work.pivots[s];
        if (p.size() < std::size_t(n)) p.resize(std::size_t(n));
        pivots[s] = {p.data(), n};
        pivot[s] = diagonal[s](1);
        pivots[s](1) = pivot[s];
        swap[s] = false;
        for (int c = 0; c < C; ++c) {
            rhs[s][c] = {t.rhs[c], n};
            x[s][c] = {t.solution[c], n};
            carried[s][c] = rhs[s][c](1);
            x[s][c](1) = carried[s][c];
        }
    }
    for (int i = 1; i < n; ++i)
        for (int s = 0; s < S; ++s) {
            const double below = lower[s](i);
            // Written so that a pivot that is not a number asks for dgtsv.
            swap[s] = swap[s] | !(std::abs(pivot[s]) >= std::abs(below)) | (pivot[s] == 0);
            const double fact = below / pivot[s];
            pivot[s] = diagonal[s](i + 1) - fact * upper[s](i);
            pivots[s](i + 1) = pivot[s];
            for (int c = 0; c < C; ++c) {
                carried[s][c] = rhs[s][c](i + 1) - fact * carried[s][c];
                x[s][c](i + 1) = carried[s][c];
            }
        }
    double next[S][C], after[S][C];
    for (int s = 0; s < S; ++s) {
        swap[s] = swap[s] | (pivot[s] == 0);
        swaps[s] = swap[s];
        for (int c = 0; c < C; ++c) {
            next[s][c] = x[s][c](n) / pivots[s](n);
            x[s][c](n) = next[s][c];
            after[s][c] = 0;
        }
    }
    if (n > 1)
        for (int s = 0; s < S; ++s)
            for (int c = 0; c < C; ++c) {
                after[s][c] = next[s][c];
                next[s][c] = (x[s][c](n - 1) - upper[s](n - 1) * next[s][c]) / pivots[s](n - 1);
                x[s][c](n - 1) = next[s][c];
            }
    for (int i = n - 2; i >= 1; --i)
        for (int s = 0; s < S; ++s) {
            const double u = upper[s](i), p = pivots[s](i);
            for (int c = 0; c < C; ++c) {
                const double v = (x[s][c](i) - u * next[s][c] - 0.0 * after[s][c]) / p;
                x[s][c](i) = v;
                after[s][c] = next[s][c];
                next[s][c] = v;
            }
        }
}

// The elimination and back substitution of one system with C right-hand sides, without row swaps, from
// both ends at once: two chains of dependent divisions of half the length, which overlap. The rows above
// the meeting row k = max(1, n / 2) are eliminated downwards, with the pivots p(1) = d(1),
// p(i + 1) = d(i + 1) - l(i) / p(i) u(i) and the carried right-hand sides y(i + 1) = b(i + 1) - l(i) / p(i)
// y(i); the rows below it upwards, with q(n) = d(n), q(i - 1) = d(i - 1) - u(i - 1) / q(i) l(i - 1) and z
// likewise. Row k takes both: its pivot is d(k) - l(k - 1) / p(k - 1) u(k - 1) - u(k) / q(k + 1) l(k). Then
// x(k) = y(k) / p(k), and from it upwards x(i) = (y(i) - u(i) x(i + 1)) / p(i) and downwards
// x(i) = (z(i) - l(i - 1) x(i - 1)) / q(i). The result tells that the system would have swapped a row (a
// pivot smaller in magnitude than the entry it eliminates, or not a number) or met a zero pivot: its
// solutions are then to be done by dgtsv.
template <int C> bool fromBothEnds(int n, const TridiagonalSystem& t, TridiagonalWork& work) {
    const Rows<const double> lower(t.lower, n - 1), diagonal(t.diagonal, n), upper(t.upper, n - 1);
    Rows<const double> rhs[C];
    Rows<double> x[C];
    std::vector<double>& storage = work.pivots[0];
    if (storage.size() < std::size_t(n)) storage.resize(std::size_t(n));
    const Rows<double> pivots(storage.data(), n);
    const int k = std::max(1, n / 2);
    double top = diagonal(1), bottom = diagonal(n), carriedTop[C], carriedBottom[C];
    for (int c = 0; c < C; ++c) {
        rhs[c] = {t.rhs[c], n};
        x[c] = {t.solution[c], n};
        carriedTop[c] = rhs[c](1);
        carriedBottom[c] = rhs[c](n);
    }
    bool swap = false;
    // Row i eliminated into the next one down (or up, with the upper entry): its pivot and right-hand sides
    // are stored, and the next row's are carried on.
    const auto eliminate = [&](int i, int next, double& pivot, double(&carried)[C], double eliminated,
                               double against) {
        pivots(i) = pivot;
        for (int c = 0; c < C; ++c)
            x[c](i) = carried[c];
        // Written so that a pivot that is not a number asks for dgtsv.
        swap = swap | !(std::abs(pivot) >= std::abs(eliminated)) | (pivot == 0);
        const double fact = eliminated / pivot;
        pivot = diagonal(next) - fact * against;
        for (int c = 0; c < C; ++c)
            carried[c] = rhs[c](next) - fact * carried[c];
    };
    // Downwards through rows 1..k - 1 and upwards through rows n..k + 2, together: the upward elimination
    // takes as many steps as the downward or one more.
    for (int step = 1; step <= n - k - 1; ++step) {
        if (step <= k - 1) eliminate(step, step + 1, top, carriedTop, lower(step), upper(step));
        const int i = n + 1 - step;
        eliminate(i, i - 1, bottom, carriedBottom, upper(i - 1), lower(i - 1));
    }
    // Row k + 1 ends the upward elimination, and row k takes it in.
    if (n > 1) {
        pivots(k + 1) = bottom;
        for (int c = 0; c < C; ++c)
            x[c](k + 1) = carriedBottom[c];
        swap = swap | !(std::abs(bottom) >= std::abs(upper(k))) | (bottom == 0);
        const double fact = upper(k) / bottom;
        top -= fact * lower(k);
        for (int c = 0; c < C; ++c)
            carriedTop[c] -= fact * carriedBottom[c];
    }
    pivots(k) = top;
    swap = swap | !(top != 0);
    double above[C], below[C];
    for (int c = 0; c < C; ++c) {
        above[c] = below[c] = carriedTop[c] / top;
        x[c](k) = above[c];
    }
    // Upwards from row k - 1 to 1 and downwards from row k + 1 to n, together.
    for (int step = 1; step <= std::max(k - 1, n - k); ++step) {
        if (step <= k - 1) {
            const int i = k - step;
            for (int c = 0; c < C; ++c) {
                above[c] = (x[c](i) - upper(i) * above[c]) / pivots(i);
                x[c](i) = above[c];
            }
        }
        if (step <= n - k) {
            const int i = k + step;
            for (int c = 0; c < C; ++c) {
                below[c] = (x[c](i) - lower(i - 1) * below[c]) / pivots(i);
                x[c](i) = below[c];
            }
        }
    }
    return swap;
}

// dgtsv itself on copies of the system, one right-hand side after the other; its info.
int byLapack(int n, const TridiagonalSystem& t, TridiagonalWork& work) {
    int info = 0;
    for (int c = 0; c < t.columns && info == 0; ++c) {
        work.diagonal.assign(t.diagonal, t.diagonal + n);
        work.upper.assign(t.upper, t.upper + std::max(n - 1, 0));
        work.lower.assign(t.lower, t.lower + std::max(n - 1, 0));
        std::copy(t.rhs[c], t.rhs[c] + n, t.solution[c]);
        info = int(LAPACKE_dgtsv_work(LAPACK_COL_MAJOR, n, 1, work.lower.data(), work.diagonal.data(),
                                      work.upper.data(), t.solution[c], n));
    }
    return info;
}

} // namespace

void solveTridiagonal(int n, TridiagonalSystem* systems, int count, TridiagonalWork& work, int* info) {
    for (int s = 0; s < count; ++s) {
        info[s] = 0;
        const TridiagonalSystem& t = systems[s];
        if (t.columns < 1 || t.columns > 2)
            fatalMessage("solveTridiagonal: 1 or 2 right-hand sides a system");
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < t.columns; ++c)
                for (int k = 0; k < systems[r].columns; ++k)
                    if (t.solution[c] == systems[r].rhs[k])
                        fatalMessage("solveTridiagonal: a solution may not overwrite a right-hand side");
    }
    if (n <= 0 || count <= 0) return;
    if (count > 2 || (count == 2 && systems[0].columns != systems[1].columns)) {
        for (int s = 0; s < count; ++s)
            solveTridiagonal(n, systems + s, 1, work, info + s);
        return;
    }
    bool swaps[2] = {false, false};
    if (count == 1)
        swaps[0] = systems[0].columns == 1 ? fromBothEnds<1>(n, systems[0], work)
                                           : fromBothEnds<2>(n, systems[0], work);
    else if (systems[0].columns == 1)
        interleaved<2, 1>(n, systems, work, swaps);
    else
        interleaved<2, 2>(n, systems, work, swaps);
    for (int s = 0; s < count; ++s)
        if (swaps[s]) info[s] = byLapack(n, systems[s], work);
}

} // namespace semquill
