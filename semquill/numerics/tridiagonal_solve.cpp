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

template <int S> void dispatch(int n, TridiagonalSystem* systems, TridiagonalWork& work, bool* swaps) {
    if (systems[0].columns == 1)
        interleaved<S, 1>(n, systems, work, swaps);
    else
        interleaved<S, 2>(n, systems, work, swaps);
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
        dispatch<1>(n, systems, work, swaps);
    else
        dispatch<2>(n, systems, work, swaps);
    for (int s = 0; s < count; ++s)
        if (swaps[s]) info[s] = byLapack(n, systems[s], work);
}

} // namespace semquill
