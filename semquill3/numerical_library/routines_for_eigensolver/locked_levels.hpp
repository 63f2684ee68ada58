// Every copy of a degenerate level from a Krylov eigensolver. An iteration
// from one start vector holds a single copy of each level of its operator:
// the further copies (the Kramers partner of a spin-degenerate state, the
// copies of a level of a symmetric structure) reach it only through
// rounding, and whether they do is left to the processor. The levels of an
// operator with time-reversal symmetry are Kramers pairs, so a level found
// with an odd count of copies is one found short (without that symmetry the
// levels are single, and their counts odd). For those levels the iteration
// runs again on the complement of the converged vectors (the solver's
// operator with them locked: P op P, or P op P + c L L^H with c beyond the
// wanted end), asked for one pair per such level; the pairs it finds that
// rank before the last kept pair replace the pairs ranked last. When no
// level found is a pair (an operator without the symmetry, or one whose
// pairs were all found single) that run is loose first: telling whether a
// copy is missing needs only the values of the complement's best pairs,
// which come long before their vectors converge; only when some of them
// rank among the kept pairs does it repeat to the full accuracy, for as
// many pairs as ranked. The repeats end when every
// level but the last holds an even count, or when no pair ranks before the
// kept ones.
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace sq3::locked_levels {

// x - L (L^H x) for the k orthonormal columns of L (n x k, column-major).
void project_out(int n, const double* L, int k, double* x);
void project_out(int n, const std::complex<double>* L, int k, std::complex<double>* x);
// x + c L (L^H x): the locked directions moved to the value c.
void add_locked(int n, const double* L, int k, double c, const double* x, double* y);
void add_locked(int n, const std::complex<double>* L, int k, double c, const std::complex<double>* x,
                std::complex<double>* y);

// The number of levels among the scores s (any order; values closer than
// gap are one level), other than the last (the worst score, which the last
// value asked for may cut), that hold an odd number of copies.
int odd_levels(std::vector<double> s, double gap);
// The number of levels that hold an even number of copies.
int even_levels(std::vector<double> s, double gap);

// One run on the complement of the k locked vectors L for `ask` pairs: it
// fills values (their eigenvalues) and vectors (n x found) and returns
// found, or a negative number when the run failed.
template <class T>
using solve_fn = int(int ask, const T* L, int k, bool loose, std::vector<double>& values,
                     std::vector<T>& vectors);

// Completes the k converged pairs (values, vectors n x k, in any order) of
// the wanted end: score(value) ranks them, smaller wanted. On return they
// are the k best pairs found, in the order of their scores. The result of
// a failed run on the complement is ignored. A level of four copies found
// twice by rounding stays so.
template <class T, class Score, class Solve>
void complete(int n, int k, std::vector<double>& values, std::vector<T>& vectors, double gap,
              const Score& score, const Solve& solve) {
    const std::size_t len = static_cast<std::size_t>(n);
    std::vector<double> scores(values.begin(), values.begin() + k);
    for (double& s : scores)
        s = score(s);
    int ask = odd_levels(scores, gap);
    const bool kramers = even_levels(scores, gap) > 0;
    std::vector<double> dn;
    std::vector<T> zn, zk(len * static_cast<std::size_t>(k));
    std::vector<double> dk(static_cast<std::size_t>(k));
    for (int round = 0; ask > 0 && round < k; ++round) {
        const double worst = *std::max_element(scores.begin(), scores.end());
        const auto ranks = [&](int j) { return score(dn[static_cast<std::size_t>(j)]) < worst - gap; };
        // Pairs among the kept levels tell of Kramers pairs: then the odd
        // levels lack a copy and the run goes to the full accuracy at once.
        int ranked = ask;
        if (!kramers) {
            const int found = solve(ask, vectors.data(), k, true, dn, zn);
            if (found <= 0) return;
            ranked = 0;
            for (int j = 0; j < found; ++j)
                ranked += ranks(j) ? 1 : 0;
            if (ranked == 0) return;
        }
        // The pairs that rank are the complement's best ones: the full run
        // converges those only.
        const int found = solve(ranked, vectors.data(), k, false, dn, zn);
        if (found <= 0) return;
        // The candidates, kept pairs first so that they win ties: (score,
        // index), new pairs at k + j.
        std::vector<std::pair<double, int>> order;
        std::vector<double> entered;
        for (int i = 0; i < k; ++i)
            order.emplace_back(scores[static_cast<std::size_t>(i)], i);
        for (int j = 0; j < found; ++j)
            if (ranks(j)) {
                order.emplace_back(score(dn[static_cast<std::size_t>(j)]), k + j);
                entered.push_back(score(dn[static_cast<std::size_t>(j)]));
            }
        if (entered.empty()) return;
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int i = 0; i < k; ++i) {
            const int c = order[static_cast<std::size_t>(i)].second;
            dk[static_cast<std::size_t>(i)] =
                c < k ? values[static_cast<std::size_t>(c)] : dn[static_cast<std::size_t>(c - k)];
            const T* src = c < k ? vectors.data() + len * static_cast<std::size_t>(c)
                                 : zn.data() + len * static_cast<std::size_t>(c - k);
            std::copy(src, src + len,
                      zk.begin() + static_cast<std::ptrdiff_t>(len * static_cast<std::size_t>(i)));
        }
        std::copy(dk.begin(), dk.end(), values.begin());
        std::copy(zk.begin(), zk.end(), vectors.begin());
        for (int i = 0; i < k; ++i)
            scores[static_cast<std::size_t>(i)] = order[static_cast<std::size_t>(i)].first;
        ask = odd_levels(scores, gap);
    }
}

} // namespace sq3::locked_levels
