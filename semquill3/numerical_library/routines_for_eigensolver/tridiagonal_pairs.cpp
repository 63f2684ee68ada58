#include "numerical_library/routines_for_eigensolver/tridiagonal_pairs.hpp"

#include "common/one_based.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <cblas.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace sq3::tridiagonal_pairs {

namespace {

constexpr double roundoff = DBL_EPSILON; // the spacing of doubles at 1
constexpr double safe_minimum = DBL_MIN;
// A pair is vouched for when its eigenvalue lies this many times u |T|
// away from every other eigenvalue.
constexpr double separation_factor = 1e6;
// Sweeps before the solve gives up (bisection alone needs about 60 for a
// double's range).
constexpr int sweep_limit = 400;
// Shifts evaluated in one sweep while the wanted eigenvalues are not yet
// separated: a sweep with fewer waits on the division's latency anyway.
constexpr int shifts_per_sweep = 12;
// The largest inner product of two returned vectors, as computed.
constexpr double overlap_tolerance = 1e-13;
// Matrices whose largest entry lies outside 2^-scale_exponent ..
// 2^scale_exponent are solved scaled by a power of two (exact), so that the
// squares of the off-diagonal entries and the pivots stay normal numbers.
constexpr int scale_exponent = 128;

std::size_t ix(int i) {
    return static_cast<std::size_t>(i);
}

struct sturm {
    std::span<const double> d, e2; // e2(i) = e(i)^2
    int n;
    double pivmin;
};

// For K shifts s(k): the number of eigenvalues below s(k), that is of
// negative pivots of T - s I = L D L^T (a pivot within pivmin of zero is
// taken as -pivmin), and the sum over all eigenvalues of 1 / (s - lambda),
// the derivative of log |det(T - s I)| in s, from the same recurrence: with
// q(i) the pivots and q'(i) their derivatives, the sum of q'(i) / q(i).
template <int K>
void sweep(const sturm& t, std::span<const double> s, std::span<int> count, std::span<double> sum) {
    // Counts are kept as doubles so that the K recurrences of a node form
    // one vector operation each.
    std::array<double, K> r{}, dq{}, acc{}, c{}, shift{};
    const double p = t.pivmin;
    for (int k = 1; k <= K; ++k) {
        at1(shift, k) = at1(s, k);
        double q = at1(t.d, 1) - at1(shift, k);
        at1(c, k) = q <= p ? 1.0 : 0.0;
        q = q <= p ? std::min(q, -p) : q;
        at1(r, k) = 1 / q;
        at1(dq, k) = -1;
        at1(acc, k) = -at1(r, k);
    }
    for (int i = 2; i <= t.n; ++i) {
        const double di = at1(t.d, i), b = at1(t.e2, i - 1);
        for (int k = 1; k <= K; ++k) {
            const double rk = at1(r, k);
            double q = (di - at1(shift, k)) - b * rk;
            at1(c, k) += q <= p ? 1.0 : 0.0;
            q = q <= p ? std::min(q, -p) : q;
            at1(dq, k) = b * rk * rk * at1(dq, k) - 1;
            at1(r, k) = 1 / q;
            at1(acc, k) += at1(dq, k) * at1(r, k);
        }
    }
    for (int k = 1; k <= K; ++k) {
        at1(count, k) = static_cast<int>(at1(c, k));
        at1(sum, k) = at1(acc, k);
    }
}

// The sweep of any number of shifts, in groups the kernels take.
void sweep_all(const sturm& t, std::span<const double> s, std::span<int> count, std::span<double> sum) {
    const int m = static_cast<int>(s.size());
    int k = 1;
    for (; k + 7 <= m; k += 8)
        sweep<8>(t, s.subspan(ix(k - 1), 8), count.subspan(ix(k - 1), 8), sum.subspan(ix(k - 1), 8));
    for (; k + 3 <= m; k += 4)
        sweep<4>(t, s.subspan(ix(k - 1), 4), count.subspan(ix(k - 1), 4), sum.subspan(ix(k - 1), 4));
    for (; k + 1 <= m; k += 2)
        sweep<2>(t, s.subspan(ix(k - 1), 2), count.subspan(ix(k - 1), 2), sum.subspan(ix(k - 1), 2));
    for (; k <= m; ++k)
        sweep<1>(t, s.subspan(ix(k - 1), 1), count.subspan(ix(k - 1), 1), sum.subspan(ix(k - 1), 1));
}

// An interval [lo, hi) with `below_lo` eigenvalues below lo and `below_hi`
// below hi, holding wanted eigenvalues not yet separated from each other.
struct interval {
    double lo, hi;
    int below_lo, below_hi;
};

// The bracket of eigenvalue j alone: j - 1 eigenvalues lie below lo, j below
// hi. x is the next point (the eigenvalue once converged), `last_step` the
// size of the last Newton step.
struct bracket {
    double lo, hi, x, last_step;
    int j;
    bool converged;
    int point; // x's place among the points of the sweep, 0 when not in it
};

// The eigenvalues il .. iu, each to within max(u |T|, 2 u |lambda|), into
// w(1 ..). Returns false where the counts of the sweeps contradict each
// other (rounding at a cluster of eigenvalues) or a bracket does not settle.
bool eigenvalues(const sturm& t, double gl, double gu, double tnorm, int il, int iu, std::span<double> w,
                 int& sweeps) {
    const double atol = std::max(roundoff * tnorm, t.pivmin);
    const auto width_reached = [atol](double lo, double hi) {
        return hi - lo <= std::max(atol, 2 * roundoff * std::max(std::abs(lo), std::abs(hi)));
    };
    std::vector<interval> open{{gl, gu, 0, t.n}}, next;
    std::vector<bracket> single;
    std::vector<double> s, sum;
    std::vector<int> count;
    for (int pass = 1;; ++pass) {
        int active = 0;
        for (const bracket& b : single)
            active += !b.converged;
        if (open.empty() && active == 0) break;
        if (pass > sweep_limit) return false;
        sweeps = pass;
        // The points of this sweep: each open interval divided evenly, then
        // the next point of every unsettled bracket.
        const int per_interval =
            open.empty() ? 0 : std::max(1, (shifts_per_sweep - active) / static_cast<int>(open.size()));
        s.clear();
        for (const interval& v : open) {
            // The first sweep over the bounds of the whole spectrum, when the
            // wanted eigenvalues are the lowest or the highest, takes points
            // at geometric distances from that end: the few wanted ones of a
            // large matrix lie within a tiny part of the bounds.
            const double w = v.hi - v.lo;
            const bool geometric = pass == 1 && (il == 1 || iu == t.n);
            for (int k = 1; k <= per_interval; ++k) {
                if (!geometric)
                    s.push_back(v.lo + w * k / (per_interval + 1));
                else if (il == 1)
                    s.push_back(v.lo + w * std::ldexp(1.0, -3 * (per_interval + 1 - k)));
                else
                    s.push_back(v.hi - w * std::ldexp(1.0, -3 * k));
            }
        }
        for (bracket& b : single)
            if (!b.converged) {
                s.push_back(b.x);
                b.point = static_cast<int>(s.size());
            }
        count.resize(s.size());
        sum.resize(s.size());
        sweep_all(t, s, count, sum);

        int at = 1; // the next point of an open interval
        next.clear();
        for (const interval& v : open) {
            double lo = v.lo;
            int below_lo = v.below_lo;
            for (int k = 1; k <= per_interval + 1; ++k, ++at) {
                const bool last = k == per_interval + 1;
                const double hi = last ? v.hi : at1(s, at);
                const int below_hi = last ? v.below_hi : at1(count, at);
                if (below_hi < below_lo) return false;
                const int first = std::max(below_lo + 1, il), final = std::min(below_hi, iu);
                if (first <= final) {
                    if (below_hi - below_lo == 1)
                        single.push_back({lo, hi, (lo + hi) / 2, 0.0, below_hi, false, 0});
                    else if (width_reached(lo, hi))
                        return false; // several eigenvalues within the tolerance
                    else
                        next.push_back({lo, hi, below_lo, below_hi});
                }
                lo = hi;
                below_lo = below_hi;
            }
            --at; // the interval's upper end was not a point of the sweep
        }
        open.swap(next);
        // Brackets that were in this sweep: their point's count moves one end,
        // then a Newton step from the point is taken when it stays inside and
        // at least halves the last one, else the bracket is halved.
        for (bracket& b : single) {
            if (b.point == 0) continue;
            const int c = at1(count, b.point);
            const double x = b.x, f = at1(sum, b.point);
            b.point = 0;
            if (c >= b.j) {
                if (c > b.j) return false;
                b.hi = x;
            } else {
                if (c < b.j - 1) return false;
                b.lo = x;
            }
            if (width_reached(b.lo, b.hi)) {
                b.x = (b.lo + b.hi) / 2;
                b.converged = true;
                continue;
            }
            const double newton = x - 1 / f;
            const double step = std::abs(newton - x);
            const bool usable = std::isfinite(newton) && (b.last_step == 0.0 || step <= b.last_step / 2);
            if (usable && newton >= b.lo && newton <= b.hi && width_reached(newton - step, newton + step)) {
                // A step within the tolerance ends the search also where it
                // rounds onto x, an end of the bracket now (an eigenvalue of
                // the size of |T| is found to its last bits from one side).
                b.x = newton;
                b.converged = true;
            } else if (usable && newton > b.lo && newton < b.hi) {
                b.x = newton;
                b.last_step = step;
            } else {
                b.x = (b.lo + b.hi) / 2;
                b.last_step = 0.0;
            }
        }
    }
    std::sort(single.begin(), single.end(), [](const bracket& a, const bracket& b) { return a.j < b.j; });
    if (static_cast<int>(single.size()) != iu - il + 1) return false;
    for (const bracket& b : single)
        at1(w, b.j - il + 1) = b.x;
    return true;
}

// The largest |z(:, j)^T z(:, k)|, j /= k, of the m columns of z, with the
// upper triangle of the Gram matrix z^T z in gram (m x m, column-major).
double largest_overlap(const double* z, int n, int m, int ldz, std::vector<double>& gram) {
    gram.assign(ix(m) * ix(m), 0.0);
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, m, n, 1.0, z, ldz, 0.0, gram.data(), m);
    double worst = 0.0;
    for (int k = 2; k <= m; ++k)
        for (int j = 1; j < k; ++j)
            worst = std::max(worst, std::abs(at1(gram, ix(k - 1) * ix(m) + ix(j))));
    return std::isfinite(worst) ? worst : HUGE_VAL;
}

// The pairs of a matrix whose entries are finite and of moderate size (see
// scale_exponent); as solve.
bool moderate_pairs(std::span<const double> d, std::span<const double> e, int il, int iu, std::span<double> w,
                    double* z, int ldz, workspace& ws) {
    const int n = static_cast<int>(d.size());
    const int m = iu - il + 1;
    // No off-diagonal negligible against its neighbours (the matrix would
    // split into blocks whose eigenvalues may coincide).
    ws.e2.resize(ix(n - 1));
    double e2max = 0.0;
    for (int i = 1; i <= n - 1; ++i) {
        const double ei = at1(e, i), e2 = ei * ei;
        if (!std::isfinite(e2) ||
            e2 <= std::abs(at1(d, i) * at1(d, i + 1)) * roundoff * roundoff + safe_minimum)
            return false;
        at1(ws.e2, i) = e2;
        e2max = std::max(e2max, e2);
    }
    const sturm t{d, ws.e2, n, safe_minimum * std::max(1.0, e2max)};
    double gl = at1(d, 1), gu = at1(d, 1);
    for (int i = 1; i <= n; ++i) {
        const double r = (i > 1 ? std::abs(at1(e, i - 1)) : 0.0) + (i < n ? std::abs(at1(e, i)) : 0.0);
        gl = std::min(gl, at1(d, i) - r);
        gu = std::max(gu, at1(d, i) + r);
    }
    const double tnorm = std::max(std::abs(gl), std::abs(gu));
    const double widen = 2.1 * tnorm * roundoff * n + 4.2 * t.pivmin;
    if (!std::isfinite(tnorm + widen)) return false;
    if (!eigenvalues(t, gl - widen, gu + widen, tnorm, il, iu, w, ws.sweeps)) return false;

    // Separation: exactly the wanted eigenvalue within g of each value.
    const double g = separation_factor * roundoff * tnorm;
    const double residual_limit = 1e-2 * g;
    std::vector<double> s(ix(2 * m)), sum(ix(2 * m));
    std::vector<int> count(ix(2 * m));
    for (int j = 1; j <= m; ++j) {
        at1(s, 2 * j - 1) = at1(w, j) - g;
        at1(s, 2 * j) = at1(w, j) + g;
    }
    sweep_all(t, s, count, sum);
    ++ws.sweeps;
    for (int j = 1; j <= m; ++j)
        if (at1(count, 2 * j - 1) != il + j - 2 || at1(count, 2 * j) != il + j - 1) return false;

    // Vectors: T - lambda I = L+ D+ L+^T from the top and U- D- U-^T from the
    // bottom; at the node r where the twisted pivot gamma(r) = D+(r) + D-(r) -
    // (d(r) - lambda) is smallest in magnitude, z(r) = 1 and the two
    // factorisations carry z up and down. Column j of z first holds the
    // multipliers of L+, `upper` (node-major, m per node) those of U-. All
    // m factorisations run in one pass over the nodes.
    const std::size_t col = ix(ldz);
    std::vector<std::span<double>> columns;
    for (int j = 1; j <= m; ++j)
        columns.emplace_back(z + col * ix(j - 1), ix(n));
    ws.upper.resize(ix(n) * ix(m));
    std::vector<double> pivot(ix(m)), best(ix(m));
    std::vector<int> twist(ix(m));
    const auto guarded = [p = t.pivmin](double q) { return std::abs(q) < p ? -p : q; };
    for (int j = 1; j <= m; ++j)
        at1(pivot, j) = guarded(at1(d, 1) - at1(w, j));
    for (int i = 1; i <= n - 1; ++i) {
        const double ei = at1(e, i), dn = at1(d, i + 1);
        for (int j = 1; j <= m; ++j) {
            const double l = ei / at1(pivot, j);
            at1(at1(columns, j), i) = l;
            at1(pivot, j) = guarded((dn - at1(w, j)) - ei * l);
        }
    }
    const auto up = [&](int i, int j) -> double& { return at1(ws.upper, ix(i - 1) * ix(m) + ix(j)); };
    for (int j = 1; j <= m; ++j) {
        at1(pivot, j) = guarded(at1(d, n) - at1(w, j));
        at1(best, j) = std::abs(at1(d, n) - at1(w, j) - at1(e, n - 1) * at1(at1(columns, j), n - 1));
        at1(twist, j) = n;
    }
    for (int i = n - 1; i >= 1; --i) {
        const double ei = at1(e, i), di = at1(d, i), el = i > 1 ? at1(e, i - 1) : 0.0;
        for (int j = 1; j <= m; ++j) {
            const double u = ei / at1(pivot, j), below = (di - at1(w, j)) - ei * u;
            up(i, j) = u;
            at1(pivot, j) = guarded(below);
            const double gamma = std::abs(below - (i > 1 ? el * at1(at1(columns, j), i - 1) : 0.0));
            if (gamma < at1(best, j)) {
                at1(best, j) = gamma;
                at1(twist, j) = i;
            }
        }
    }
    for (int j = 1; j <= m; ++j) {
        const std::span<double> v = at1(columns, j);
        const int r = at1(twist, j);
        // v(i) for i < r still holds the multiplier l(i) it replaces.
        at1(v, r) = 1.0;
        for (int i = r - 1; i >= 1; --i)
            at1(v, i) = -at1(v, i) * at1(v, i + 1);
        for (int i = r; i <= n - 1; ++i)
            at1(v, i + 1) = -up(i, j) * at1(v, i);
        double norm2 = 0.0, largest = -1.0;
        int where = 1;
        for (int i = 1; i <= n; ++i) {
            const double a = std::abs(at1(v, i));
            norm2 += a * a;
            if (a > largest) {
                largest = a;
                where = i;
            }
        }
        // The residual |(T - lambda) v| / |v| is |gamma(r)| / |v|.
        const double norm = std::sqrt(norm2);
        if (!std::isfinite(norm) || !(at1(best, j) / norm <= residual_limit)) return false;
        at1(best, j) /= norm;
        const double scale = (at1(v, where) < 0 ? -1.0 : 1.0) / norm;
        for (int i = 1; i <= n; ++i)
            at1(v, i) *= scale;
    }

    // Orthogonality. The vector of an eigenvalue at distance gap from the
    // next is accurate to about u |T| / gap, and so are the inner products of
    // two such vectors: up to 1e-6 for the closest pairs taken. Where a
    // computed inner product exceeds the tolerance, Z becomes Z R^-1 with R
    // the Cholesky factor of Z^T Z (so z(:, j) gains only multiples of the
    // columns before it), once and, should that leave any inner product
    // above the tolerance, once more. With X = R^-1, column j is
    // sum_k X(k, j) z(:, k), and its residual is at most sum_k |X(k, j)|
    // (rho(k) + |w(k) - w(j)|), rho the residuals before: a multiple of a
    // vector of an eigenvalue a gap away adds that gap times its coefficient,
    // which is of the size of u |T|. A pair whose bound exceeds the limit,
    // or whose vectors stay non-orthogonal, is declined.
    if (m == 1) return true;
    double worst = largest_overlap(z, n, m, ldz, ws.gram);
    if (worst <= overlap_tolerance) return true;
    for (int pass = 1; pass <= 2 && worst > overlap_tolerance; ++pass) {
        if (LAPACKE_dpotrf(LAPACK_COL_MAJOR, 'U', m, ws.gram.data(), m) != 0) return false;
        if (LAPACKE_dtrtri(LAPACK_COL_MAJOR, 'U', 'N', m, ws.gram.data(), m) != 0) return false;
        const auto x = [&](int k, int j) { return at1(ws.gram, ix(j - 1) * ix(m) + ix(k)); };
        ws.residual.assign(best.begin(), best.end());
        for (int j = 1; j <= m; ++j) {
            double bound = 0.0;
            for (int k = 1; k <= j; ++k)
                bound += std::abs(x(k, j)) * (at1(ws.residual, k) + std::abs(at1(w, k) - at1(w, j)));
            if (!(bound <= residual_limit)) return false;
            at1(best, j) = bound;
        }
        cblas_dtrmm(CblasColMajor, CblasRight, CblasUpper, CblasNoTrans, CblasNonUnit, n, m, 1.0,
                    ws.gram.data(), m, z, ldz);
        worst = largest_overlap(z, n, m, ldz, ws.gram);
    }
    if (worst > overlap_tolerance) return false;
    // The entry of largest magnitude positive again (a correction can tip
    // the balance between two entries of nearly equal magnitude).
    for (int j = 1; j <= m; ++j) {
        double* v = z + col * ix(j - 1);
        const std::size_t where = cblas_idamax(n, v, 1);
        if (v[where] < 0) cblas_dscal(n, -1.0, v, 1);
    }
    return true;
}

} // namespace

bool solve(std::span<const double> d, std::span<const double> e, int il, int iu, std::span<double> w,
           double* z, int ldz, workspace& ws) {
    const int n = static_cast<int>(d.size());
    const int m = iu - il + 1;
    ws.sweeps = 0;
    if (n < 2 || il < 1 || iu > n || m < 1 || ldz < n || static_cast<int>(e.size()) < n - 1 ||
        static_cast<int>(w.size()) < m)
        return false;
    const std::span<const double> off = e.first(ix(n - 1));
    double largest = 0.0;
    for (const std::span<const double> entries : {d, off})
        for (const double x : entries) {
            if (!std::isfinite(x)) return false;
            largest = std::max(largest, std::abs(x));
        }
    if (largest == 0.0) return false; // every eigenvalue 0
    int exponent = 0;
    std::frexp(largest, &exponent);
    if (std::abs(exponent) <= scale_exponent) return moderate_pairs(d, off, il, iu, w, z, ldz, ws);
    // T = 2^exponent S with the largest entry of S in [1/2, 1): the pairs of
    // S, whose vectors are those of T.
    ws.scaled_d.resize(ix(n));
    ws.scaled_e.resize(ix(n - 1));
    for (int i = 1; i <= n; ++i)
        at1(ws.scaled_d, i) = std::ldexp(at1(d, i), -exponent);
    for (int i = 1; i <= n - 1; ++i)
        at1(ws.scaled_e, i) = std::ldexp(at1(off, i), -exponent);
    if (!moderate_pairs(ws.scaled_d, ws.scaled_e, il, iu, w, z, ldz, ws)) return false;
    for (int j = 1; j <= m; ++j) {
        at1(w, j) = std::ldexp(at1(w, j), exponent);
        if (!std::isfinite(at1(w, j))) return false;
    }
    return true;
}

} // namespace sq3::tridiagonal_pairs
