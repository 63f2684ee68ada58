// Every copy of a degenerate level from a Krylov or Jacobi-Davidson
// eigensolver. An iteration from one start vector holds a single copy of
// each level of its operator: the further copies (the Kramers partners of
// the k.p and magnetic operators, the copies of a level of a symmetric
// structure or of a periodic cell) reach it only through rounding, and
// whether they do, and how many, is left to the processor; a preconditioner
// that commutes with the symmetry of the structure adds none. So once the
// k wanted pairs are converged, the iteration runs again on the complement
// of them (the solver's operator with them locked: P op P, or
// P op P + c L L^H with c beyond the wanted end, from a start vector of its
// own) for the complement's best pair. When that pair ranks before the last
// kept level it is a copy (or a level) the first run missed: it takes the
// place of a pair of the last level, and the next run looks for a further
// one. The look is loose: whether the best pair ranks shows in its value
// long before its vector converges; only a pair that ranks or lies near
// the last level is converged to the full accuracy, from the loose vector.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <concepts>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace sq3::locked_levels {

using cplx = std::complex<double>;

// The operator of a run on the complement of k orthonormal columns L
// (n x k, column-major; T double or complex): P op P, and with shift c
// (regular mode) the locked directions moved to c, P op P + c L L^H. The
// columns are converged eigenvectors of op, which therefore commutes with P
// to the accuracy of their pairs, so P op P x = P op x to that accuracy,
// and one projection of op's result does: `in` takes the coefficients
// L^H x that the shift needs from the vector op is applied to, `out` turns
// op's result into the complement operator's.
template <class T> class lock {
  public:
    lock(int n, const T* L, int k) : n_(n), k_(k), L_(L), t_(static_cast<std::size_t>(k)), s_(t_.size()) {}
    // The coefficients L^H x for the shift of the next `out`.
    void in(const T* x);
    // y := P y (+ c L L^H x of the last `in`).
    void out(T* y, double c, bool shifted);
    // x := P x.
    void project(T* x);

  private:
    int n_, k_;
    const T* L_;
    std::vector<T> t_, s_;
};

// The m columns of z (n x m) made orthonormal and orthogonal to the k
// orthonormal columns of L: the pairs of a run on the complement of L lie
// in it only to the accuracy of that run. A column that lay in the span of
// L and the columns before it (nothing is left of it but rounding, below
// 1e-8 of its norm) is set to zero; returns how many columns kept a norm.
template <class T> int orthonormalize(int n, const T* L, int k, T* z, int m);

// The scale of a solve's values: the largest of their magnitudes. Gaps and
// shifts drawn from it hold in whatever unit the values come (the
// contact-block reduction solves in joules, the others in eV).
double value_scale(std::span<const double> values);
// The gap below which values of a solve of tolerance tol (a relative
// residual; 0 for the dense drivers) are copies of one level: tol, at
// least 1e-8, of the scale of the values.
double copy_gap(double tol, double scale);
// The same for Jacobi-Davidson, whose residual is scaled by the norm of the
// pair (alpha, beta) of its pencil: that places a value v within
// tol sqrt(1 + v^2) of an eigenvalue.
double davidson_gap(double tol, double scale);
// The gap of a solve's own values: copy_gap, or davidson_gap for
// Jacobi-Davidson, at the scale of the values.
double values_gap(std::span<const double> values, double tol, bool davidson = false);
// The gap for a solver whose values say little of their accuracy (it_jam
// stops where they change little from one sweep to the next): from the
// residuals r_last and r_next of the count's last state and the state past
// it. Two copies of a level lie within r^2 / delta of it (r^2 the sum of
// both squares, delta the distance to the nearest other level), delta
// taken as the distance from the last value to the nearest of the `values`
// (from the wanted end outwards) farther than r, at least r.
double residual_gap(std::span<const double> values, int count, double r_last, double r_next);
// it_jam's gap: residual_gap, and at least copy_gap(0, scale) at the scale
// of the operator that it_jam solves, the largest magnitude of its
// Gershgorin bounds [low, high]: the rounding of its values, which does not
// vanish with them near 0 eV as their own scale does.
double it_jam_gap(std::span<const double> values, int count, double r_last, double r_next, double low,
                  double high);
// A value beyond the wanted values [low, high] on the side above them
// (below: above = false) by their width and their scale, where the
// locked vectors of a run on the complement do not compete with the pairs
// it looks for.
double far_value(double low, double high, bool above);

// The copies of its last level among the first `count` of the `values`
// (ordered from the wanted end outwards) when the count ends inside that
// level, else 0: value count + 1 is a copy of value count (closer than gap)
// or, when the count takes every value, `beyond` says the solver found
// further copies past it.
int copies_cut(std::span<const double> values, int count, bool beyond, double gap);
// The warning of a solve whose count of states cuts a level: the routine,
// the count, the level's energy (eV) and its copies among the count.
void warn_cut(std::string_view routine, int count, double energy, int kept);
// The word of every solve on its count: copies_cut of the values, and the
// warning of the routine when the count cuts the last level. Returns
// whether it warned.
bool warn_if_cut(std::string_view routine, std::span<const double> values, int count, bool beyond,
                 double gap);
// The warning of a solve whose completion ended on a run that failed: its
// states may lack copies of a level.
void warn_failed(std::string_view routine);
// The warning of a solve whose completion ended on its bound of rounds
// while runs still found copies: its states may lack further copies.
void warn_bounded(std::string_view routine, int rounds);

// What one run on the complement found: its best pair, no pair because
// the complement is too small for the run (nothing is missing then), or
// nothing because the run failed (it stopped at its iteration limit, or
// the solver reported an error).
enum class run { pair, no_room, failed };

// One run on the complement of the k locked vectors L for the best pair:
// loose or to the full accuracy, from the vector `start` (n entries) or,
// without one, from a start vector of its own. It fills value and vector
// (n entries) when it returns run::pair.
template <class Solve, class T>
concept complement_solve = requires(Solve s, const T* L, int k, bool loose, const T* start, double& v,
                                    std::vector<T>& z) {
    { s(L, k, loose, start, v, z) } -> std::convertible_to<run>;
};

// The loose look of a completion for a solver whose run converges on the
// pair nearest a target of its own (Jacobi-Davidson): `look(target, value,
// vector)` is one loose run on the complement. A run stops on the first
// pair that converges, and the pairs nearest the target t on its two sides
// converge at their own pace: a level of many copies on one side (20
// copies of -1.3986 eV at 1.60 eV from the target in a GaAs supercell) can
// converge before a lone copy a little nearer on the other side (1.69 eV,
// at 1.49 eV) has drawn the search. So after the run at t a second one
// runs on the other side of its pair, its target a quarter of `far` (the
// distance of the farthest wanted value) into that side, where every pair
// of that side within that distance lies nearer than any pair beyond it on
// either side; the nearer of the two pairs to t is returned, and `target`
// receives the target of the run that found it, from which the full run
// converges it.
template <class T, class Look>
run nearest_of_both_sides(double t, double far, const Look& look, double& value, std::vector<T>& vector,
                          double& target) {
    target = t;
    const run first = look(t, value, vector);
    if (first != run::pair || far == 0) return first;
    const double across = t + (value < t ? 0.25 : -0.25) * far;
    double v = 0;
    std::vector<T> other;
    const run second = look(across, v, other);
    if (second == run::failed) return second;
    if (std::abs(v - t) < std::abs(value - t)) {
        value = v;
        vector.swap(other);
        target = across;
    }
    return run::pair;
}

// How a completion ended: every copy is there and the last level holds no
// further one beyond the k pairs (or that was not asked), the count cuts
// the last level, a run on the complement failed, or the completion used
// its rounds while runs still found copies; in the last two a copy may be
// missing.
enum class completion { whole, cut, failed, bounded };

// The rounds a completion of k pairs may take: each run enters at most one
// pair, and an entered pair may still give way to a better copy, so twice
// the count bounds the runs a completion needs (a level of m copies found
// once takes m - 1 of them).
constexpr int completion_rounds(int k) {
    return 2 * k;
}

// The states a completion put found pairs in place of: how many, and the
// first of them, state k of the k (the one that ranked last), its value
// and the value that took its place.
struct replacement {
    int count = 0;
    int state = 0;
    double listed = 0, found = 0;
};

// The states that later passes of a solve changed: `before` and `after`
// hold the values of the first pass and the listed ones from the wanted
// end outwards (the first `count` of each are compared); a state changed
// where they differ by more than gap. Its count, and the first of them:
// its place from the wanted end, its value before and after.
replacement changed_states(std::span<const double> before, std::span<const double> after, int count,
                           double gap);

// The warning of a solve whose search for further copies put a found pair
// in place of a listed state: the routine, the state, its value and the
// level found, as the values of the solver's operator (eV for most, joules
// for the contact-block reduction, shifted by a box-integration solve).
// Said once in a run for each routine; returns whether it warned.
bool warn_replaced(std::string_view routine, int k, const replacement& r);

// What the end of a completion of k pairs tells the solver's caller: with
// `cut` given, whether the count cuts the last level; the routine's warning
// when a run failed or the rounds ran out.
void report_end(completion ended, std::string_view routine, int k, bool* cut);

// Completes the k converged pairs (values, vectors n x k, in any order) of
// the wanted end: score(value) ranks them, smaller wanted; values closer
// than gap are copies of one level, and a loose run places a value within
// margin of the level it belongs to. On return they are the k best pairs
// found, in any order. A failed run on the complement ends the completion.
// A pair of the complement ranks where its score is better than that of
// every value within the gap of the last level; one whose score lies among
// theirs ranks with the last level: a copy of it, or, where the score is a
// distance from a target, a pair as near the target on its other side.
// With check_cut such a pair makes the result completion::cut: the count
// ends inside the pairs of that rank, and which of them it holds is left
// to the solver. A pair whose vector lies in the span of the k vectors
// (nothing of it is left after the projection) is none of the
// complement's: the completion ends there. `replaced`, when given, receives
// the states put in place of listed ones.
template <class T, class Score, complement_solve<T> Solve>
completion complete(int n, int k, std::vector<double>& values, std::vector<T>& vectors, double gap,
                    double margin, const Score& score, const Solve& solve, bool check_cut = false,
                    replacement* replaced = nullptr) {
    const std::size_t len = static_cast<std::size_t>(n);
    std::vector<T> z, start;
    for (int round = 0; round < completion_rounds(k); ++round) {
        std::size_t last = 0;
        for (std::size_t i = 1; i < static_cast<std::size_t>(k); ++i)
            if (score(values[i]) > score(values[last])) last = i;
        const double worst = values[last];
        // The scores of the values within `width` of the last level: a
        // score is monotonic on either side of the last value, as a
        // distance from a target is away from the target.
        const auto band = [&](double width) {
            const double a = score(worst - width), b = score(worst + width);
            return std::pair{std::min(a, b), std::max(a, b)};
        };
        const auto [rank_low, rank_high] = band(gap);
        double v = 0;
        const run loose = solve(vectors.data(), k, true, nullptr, v, z);
        if (loose != run::pair) return loose == run::failed ? completion::failed : completion::whole;
        // A loose value that close may still rank, or rank with the last level.
        if (!(score(v) <= band(margin).second)) return completion::whole;
        start = z;
        const run full = solve(vectors.data(), k, false, start.data(), v, z);
        if (full != run::pair) return full == run::failed ? completion::failed : completion::whole;
        if (!(score(v) < rank_low))
            return check_cut && score(v) <= rank_high ? completion::cut : completion::whole;
        if (orthonormalize(n, vectors.data(), k, z.data(), 1) == 0) return completion::whole;
        if (replaced && replaced->count++ == 0) {
            replaced->state = k;
            replaced->listed = values[last];
            replaced->found = v;
        }
        values[last] = v;
        std::copy(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(len),
                  vectors.begin() + static_cast<std::ptrdiff_t>(len * last));
    }
    // Every round entered a copy: the next might have found a further one.
    return completion::bounded;
}

} // namespace sq3::locked_levels
