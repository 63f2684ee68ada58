/*
 * Supplies the arithmetic behind the search for missed copies of degenerate levels. The lock
 * projects vectors off a block of converged columns and can move those columns to a shift, and
 * orthonormalize builds on it to clean new columns. The gap functions turn tolerances, residuals
 * or operator bounds into the distance below which two values count as one level; the cut and
 * change tests compare against such a gap, and the warnings report their outcome. The set of
 * routines that have already warned is state shared across solves.
 */
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <string>

namespace sq3::locked_levels {

namespace {

// y := alpha op(A) x + beta y for the column-major n x k block A, op the
// conjugate transpose (trans) or A itself: the two products of the lock.
void gemv(bool trans, int n, int k, double alpha, const double* A, const double* x, double beta, double* y) {
    // With k = 0, as for the first column in orthonormalize, BLAS returns at once and leaves y
    // alone; that suits the product that updates x, whose beta is 1.
    cblas_dgemv(CblasColMajor, trans ? CblasTrans : CblasNoTrans, n, k, alpha, A, n, x, 1, beta, y, 1);
}
void gemv(bool trans, int n, int k, double alpha, const cplx* A, const cplx* x, double beta, cplx* y) {
    // cblas_zgemv takes its scalars by address, so the real factors need complex objects to point
    // at.
    const cplx a = alpha, b = beta;
    cblas_zgemv(CblasColMajor, trans ? CblasConjTrans : CblasNoTrans, n, k, &a, A, n, x, 1, &b, y, 1);
}

// The routines that said a replacement in this run.
std::set<std::string, std::less<>> replacements_said;
// Hands run_state the callback that empties the set, after which warn_replaced can speak again for
// each routine.
const run_state::registrar registered{[] { replacements_said.clear(); }};

double norm2(double x) {
    return x * x;
}
// std::norm is already the squared modulus, so both overloads return |x|^2.
double norm2(const cplx& x) {
    return std::norm(x);
}

} // namespace

// The result stays in t_ and not in s_, because project and out overwrite s_; t_ holds until the
// next call of in.
template <class T> void lock<T>::in(const T* x) {
    gemv(true, n_, k_, 1, L_, x, 0, t_.data());
}

template <class T> void lock<T>::project(T* x) {
    gemv(true, n_, k_, 1, L_, x, 0, s_.data());
    gemv(false, n_, k_, -1, L_, s_.data(), 1, x);
}

template <class T> void lock<T>::out(T* y, double c, bool shifted) {
    // A shifted call needs in to have run on the vector the operator was applied to. For one
    // column with L^H y = 3, t = 2 and c = 10, the coefficient becomes 20 - 3 = 17, and y ends
    // with the component 20 = c t along L.
    gemv(true, n_, k_, 1, L_, y, 0, s_.data());
    // y - L (L^H y) + c L t in one product.
    for (std::size_t j = 0; j < s_.size(); ++j)
        s_[j] = (shifted ? c * t_[j] : T(0)) - s_[j];
    gemv(false, n_, k_, 1, L_, s_.data(), 1, y);
}

template <class T> int orthonormalize(int n, const T* L, int k, T* z, int m) {
    const std::size_t len = static_cast<std::size_t>(n);
    const auto squared_norm = [n](const T* x) {
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += norm2(x[i]);
        return s;
    };
    int kept = 0;
    for (int j = 0; j < m; ++j) {
        T* x = z + len * static_cast<std::size_t>(j);
        const double before = squared_norm(x);
        // Twice, as the classical Gram-Schmidt step needs for a vector that
        // lay mostly in the locked space.
        for (int pass = 0; pass < 2; ++pass) {
            lock<T>(n, L, k).project(x);
            // Only the j columns already treated are locked here; those set to zero among them add
            // nothing to the projection, so they can stay in place.
            lock<T>(n, z, j).project(x);
        }
        // Both norms are squared, so the factor 1e-16 means 1e-8 in length. The negated test also
        // drops a column that was zero from the start (0 > 0 is false) and one whose norm is NaN.
        const double s = squared_norm(x);
        // What is left of a vector of the locked space is rounding, of no
        // direction of its own: it is no state.
        if (!(s > 1e-16 * before)) {
            std::fill(x, x + n, T(0));
            continue;
        }
        ++kept;
        const double f = 1 / std::sqrt(s);
        for (int i = 0; i < n; ++i)
            x[i] *= f;
    }
    return kept;
}

template class lock<double>;
template class lock<cplx>;
template int orthonormalize<double>(int, const double*, int, double*, int);
template int orthonormalize<cplx>(int, const cplx*, int, cplx*, int);

int copies_cut(std::span<const double> values, int count, bool beyond, double gap) {
    const int n = static_cast<int>(values.size());
    if (count < 1 || count > n) return 0;
    const double last = at1(values, count);
    const bool cut = count < n ? std::abs(at1(values, count + 1) - last) <= gap : beyond;
    if (!cut) return 0;
    // The last value matches itself, so a cut returns at least 1 and 0 is free to mean no cut.
    // Values 1.0, 1.2, 1.2, 1.2 with count 3 give 2.
    int kept = 0;
    for (int i = 1; i <= count; ++i)
        if (std::abs(at1(values, i) - last) <= gap) ++kept;
    return kept;
}

void warn_cut(std::string_view routine, int count, double energy, int kept) {
    out::write("(1X,A,A,A,I0,A,ES17.9,A,I0,A)",
               {"Warning ", routine, ": the ", count, " states asked for cut the degenerate level at", energy,
                " eV (", kept, " of its copies among them): sums over the states depend on the solver."});
}

bool warn_if_cut(std::string_view routine, std::span<const double> values, int count, bool beyond,
                 double gap) {
    const int kept = copies_cut(values, count, beyond, gap);
    if (kept > 0) warn_cut(routine, count, at1(values, count), kept);
    return kept > 0;
}

void warn_failed(std::string_view routine) {
    out::write("(1X,A,A,A)", {"Warning ", routine,
                              ": a run that looks for further copies of the degenerate levels failed; the "
                              "states may lack copies of a level."});
}

void warn_bounded(std::string_view routine, int rounds) {
    out::write("(1X,A,A,A,I0,A)",
               {"Warning ", routine, ": the search for further copies of the degenerate levels ended after ",
                rounds,
                " rounds, each of which found a copy; further copies were not looked for: the states may "
                "lack copies of a level."});
}

replacement changed_states(std::span<const double> before, std::span<const double> after, int count,
                           double gap) {
    replacement r;
    const std::size_t compared =
        std::min({before.size(), after.size(), static_cast<std::size_t>(std::max(count, 0))});
    // Values are compared place by place, so one inserted level shifts those after it: 1, 2, 3
    // against 1, 1, 2 with gap 0.1 gives count 2 and records state 2, listed 2, found 1.
    for (std::size_t i = 0; i < compared; ++i)
        if (std::abs(after[i] - before[i]) > gap && r.count++ == 0) {
            r.state = static_cast<int>(i) + 1;
            r.listed = before[i];
            r.found = after[i];
        }
    return r;
}

bool warn_replaced(std::string_view routine, int k, const replacement& r) {
    if (r.count == 0 || replacements_said.contains(routine)) return false;
    replacements_said.emplace(routine);
    out::write("(1X,A,A,A,ES17.9,A,I0,A,I0,A,ES17.9,A)",
               {"Warning ", routine,
                ": the search for further copies of the degenerate levels found a state of the level at",
                r.found, " that the solve had missed; it takes the place of state ", r.state, " of the ", k,
                ", at", r.listed, " (the values of the solver's operator; said once in the run)."});
    return true;
}

void report_end(completion ended, std::string_view routine, int k, bool* cut) {
    // Written for every ending, so a failed or bounded completion leaves false here.
    if (cut) *cut = ended == completion::cut;
    if (ended == completion::failed) warn_failed(routine);
    if (ended == completion::bounded) warn_bounded(routine, completion_rounds(k));
}

double value_scale(std::span<const double> values) {
    double scale = 0;
    for (const double v : values)
        scale = std::max(scale, std::abs(v));
    return scale;
}

double copy_gap(double tol, double scale) {
    return std::max(tol, 1e-8) * scale;
}

// The 1 under the root keeps the gap at 1e-8 or more even when the values are all near zero.
double davidson_gap(double tol, double scale) {
    return std::max(tol, 1e-8) * std::sqrt(1 + scale * scale);
}

double values_gap(std::span<const double> values, double tol, bool davidson) {
    const double scale = value_scale(values);
    return davidson ? davidson_gap(tol, scale) : copy_gap(tol, scale);
}

double residual_gap(std::span<const double> values, int count, double r_last, double r_next) {
    const double r2 = r_last * r_last + r_next * r_next, r = std::sqrt(r2);
    if (count < 1 || count > static_cast<int>(values.size()) || r == 0) return 0;
    const double last = at1(values, count);
    double delta = 0;
    for (const double v : values) {
        const double d = std::abs(v - last);
        // Zero marks delta as unset, which is unambiguous since an accepted d exceeds r > 0.
        // Values 1.0, 1.001, 1.5 with count 2 and residuals 0.003 and 0.004 have r = 0.005: 1.0 is
        // too near to count, delta is 0.499 and the gap about 5e-5. If no value qualifies, the gap
        // is r itself.
        if (d > r && (delta == 0 || d < delta)) delta = d;
    }
    return r2 / std::max(delta, r);
}

double it_jam_gap(std::span<const double> values, int count, double r_last, double r_next, double low,
                  double high) {
    return std::max(residual_gap(values, count, r_last, r_next),
                    copy_gap(0, std::max(std::abs(low), std::abs(high))));
}

double far_value(double low, double high, bool above) {
    // Values that are all zero give no scale: the unit then.
    double scale = std::max(std::abs(low), std::abs(high));
    if (scale == 0) scale = 1;
    // For [-1.5, -1.0] the scale is 1.5 and the width 2.0, giving 1.0 above or -3.5 below; the
    // scale term keeps the result outside even when low equals high.
    const double width = (high - low) + scale;
    return above ? high + width : low - width;
}

} // namespace sq3::locked_levels
