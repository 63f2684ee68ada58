/*
 * Minimises a smooth function from its values and gradients by a truncated Newton iteration, with
 * or without simple bounds on the variables. An outer step searches along the current direction,
 * tests convergence and then runs a preconditioned conjugate-gradient iteration for the next
 * direction, taking Hessian products from gradient differences. The steps and gradient changes
 * feed a limited-memory BFGS preconditioner, and the diagonal refined during one inner iteration
 * starts the next. Several work vectors double as scratch space, so the order of the calls
 * matters. With bounds, ipivot marks the held variables, whose components are zeroed in gradients
 * and directions.
 */
#include "numerical_library/minimization/truncated_newton.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace sq3::truncated_newton {

namespace {

constexpr double epsmch = 2.220446049250313e-16; // 2^-52
constexpr double small = epsmch * epsmch;        // 2^-104
constexpr double rteps = 1.4901161193847656e-08; // 2^-26

// The argument must not be negative: the cast would wrap it to a huge size.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The length comes from a, so b must be at least as long; empty input gives 0.
double dot(std::span<const double> a, std::span<const double> b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// Values shared by the outer iteration and the direction finder.
struct shared_state {
    // True until the first step that fills yk and sk. While it holds, the preconditioner is the
    // bare diagonal, since no step has been recorded yet.
    bool upd1 = true;
    // True when the preconditioner uses the last step alone, false when the accumulated pair sr,
    // yr is applied before it.
    bool lreset = false;
    // yksk and yrsr are divisors in msolve and initpc, so the outer loop sets them before it calls
    // modlnp.
    double yksk = 0.0;
    double gsk = 0.0;
    double yrsr = 0.0;
    int nlincg = 0; // inner iterations
    int nhv = 0;    // Hessian-vector products
    // One inner iteration: the first-call flag, the difference step and the
    // preconditioner's inner products computed by its first solve.
    bool first = true;
    double delta = 0.0;
    double yksr = 0.0, ykhyr = 0.0, yrhyr = 0.0, ykhyk = 0.0;
};

// The span refers to the caller's ipivot, so variables held or freed later are seen without
// rebuilding the view.
struct bounds_view {
    bool on = false;
    std::span<const int> ipivot;
};

// Zeroes the components of held variables and does nothing without bounds. Applied to each vector
// of the inner iteration, it keeps that iteration in the space of the free variables.
void project(std::vector<double>& v, const bounds_view& bv) {
    if (bv.on) ztime(static_cast<int>(v.size()), v, bv.ipivot);
}

// result = gamma Hv + zeta s + xi Hy, the self-scaled BFGS update of H
// applied to v; result may be the storage of hv.
void ssbfgs(double gamma, std::span<const double> s, std::span<const double> hv, std::span<const double> hy,
            double ys, double yhy, double vs, double vhy, std::span<double> result) {
    // The coefficients make the updated matrix map y to s. For v = y, vs equals ys and vhy equals
    // yhy, so zeta is 1 and xi is -gamma, and gamma Hy + s - gamma Hy leaves s.
    const double zeta = (1.0 + gamma * yhy / ys) * vs / ys - gamma * vhy / ys;
    const double xi = -gamma * vs / ys;
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = gamma * hv[i] + zeta * s[i] + xi * hy[i];
}

// y = M^-1 g: the diagonal, updated by one or two limited-memory BFGS steps.
void msolve(std::span<const double> g, std::span<double> y, tn_work& w, shared_state& st) {
    const std::size_t n = g.size();
    // With no step recorded the solve is a plain division by the diagonal. This uses diagb, not
    // emat, so the preconditioner stays the same throughout one inner iteration while ndia3
    // refines emat.
    if (st.upd1) {
        for (std::size_t i = 0; i < n; ++i)
            y[i] = g[i] / w.diagb[i];
        return;
    }
    st.gsk = dot(g, w.sk);
    for (std::size_t i = 0; i < n; ++i)
        w.hg[i] = g[i] / w.diagb[i];
    if (st.lreset) {
        // hyk and ykhyk do not depend on g, so the first solve computes them and later solves of
        // the same inner iteration reuse them. Nothing in between may overwrite hyk.
        if (st.first) {
            for (std::size_t i = 0; i < n; ++i)
                w.hyk[i] = w.yk[i] / w.diagb[i];
            st.ykhyk = dot(w.yk, w.hyk);
        }
        const double ghyk = dot(g, w.hyk);
        ssbfgs(1.0, w.sk, w.hg, w.hyk, st.yksk, st.ykhyk, st.gsk, ghyk, y);
        return;
    }
    // Two updates: first with the accumulated pair sr, yr, then with the last step sk, yk.
    // Products of the diagonal with yk and yr are again formed once per inner iteration.
    if (st.first) {
        for (std::size_t i = 0; i < n; ++i) {
            w.hyk[i] = w.yk[i] / w.diagb[i];
            w.hyr[i] = w.yr[i] / w.diagb[i];
        }
        st.yksr = dot(w.yk, w.sr);
        st.ykhyr = dot(w.yk, w.hyr);
        st.yrhyr = dot(w.yr, w.hyr);
    }
    const double gsr = dot(g, w.sr);
    const double ghyr = dot(g, w.hyr);
    // hg is both input and result here, which works because ssbfgs reads an element before it
    // writes the same one.
    ssbfgs(1.0, w.sr, w.hg, w.hyr, st.yrsr, st.yrhyr, gsr, ghyr, w.hg);
    if (st.first) {
        // The second update needs yk multiplied by the matrix that already contains the first
        // update, so hyk is carried through that update too. ykhyk must be taken after this, not
        // from the diagonal product.
        ssbfgs(1.0, w.sr, w.hyk, w.hyr, st.yrsr, st.yrhyr, st.yksr, st.ykhyr, w.hyk);
        st.ykhyk = dot(w.hyk, w.yk);
    }
    const double ghyk = dot(w.hyk, g);
    ssbfgs(1.0, w.sk, w.hg, w.hyk, st.yksk, st.ykhyk, st.gsk, ghyk, y);
}

// gv = H v by a forward difference of gradients; the step is fixed by the
// first product of an inner iteration.
void gtims(std::span<const double> v, std::span<double> gv, std::span<const double> x,
           std::span<const double> g, const sfun_fn& sfun, tn_work& w, shared_state& st, double accrcy,
           double xnorm) {
    const int n = static_cast<int>(x.size());
    if (st.first) {
        // The step grows with the size of x. With accrcy = 2.2e-14 and xnorm = 3 it is about
        // 1.5e-7 * 4 = 6e-7. It does not scale with v.
        st.delta = std::sqrt(accrcy) * (1.0 + xnorm);
        // Clearing the flag here also tells msolve that its cached products are ready. That works
        // because modlnp calls msolve before gtims in its first pass.
        st.first = false;
    }
    const double dinv = 1.0 / st.delta;
    // hg is free as the trial point because msolve refills it at its next two-step or one-step
    // solve.
    for (std::size_t i = 0; i < x.size(); ++i)
        w.hg[i] = x[i] + st.delta * v[i];
    double f = 0.0;
    // sfun writes the gradient at the shifted point into gv, which is then differenced in place;
    // the function value is discarded. These calls are counted in nhv and not in the evaluations
    // compared with maxfun.
    sfun(n, w.hg, f, gv);
    for (std::size_t i = 0; i < x.size(); ++i)
        gv[i] = (gv[i] - g[i]) * dinv;
}

// The refined diagonal emat from diagb and the last step(s).
void initpc(tn_work& w, const shared_state& st, int modet) {
    const std::size_t n = w.diagb.size();
    if (st.upd1) {
        w.emat = w.diagb;
    } else if (st.lreset) {
        // hyk serves as scratch for the diagonal times the step. This is allowed because initpc
        // runs before the first msolve, which fills hyk afresh.
        for (std::size_t i = 0; i < n; ++i)
            w.hyk[i] = w.diagb[i] * w.sk[i];
        // What follows is the diagonal of the BFGS update of the Hessian approximation: subtract
        // (Ds)^2 / s.Ds and add y^2 / y.s, element by element.
        const double c = dot(w.sk, w.hyk);
        for (std::size_t i = 0; i < n; ++i)
            w.emat[i] =
                w.diagb[i] - w.diagb[i] * w.diagb[i] * w.sk[i] * w.sk[i] / c + w.yk[i] * w.yk[i] / st.yksk;
    } else {
        // Here hyk holds the diagonal times sr; the loop below replaces it by the once-updated
        // matrix times sk, which the second update needs.
        for (std::size_t i = 0; i < n; ++i)
            w.hyk[i] = w.diagb[i] * w.sr[i];
        const double c1 = dot(w.sr, w.hyk);
        const double c2 = dot(w.sk, w.hyk);
        const double c3 = dot(w.yr, w.sk);
        for (std::size_t i = 0; i < n; ++i) {
            const double d = w.diagb[i];
            // The old hyk[i] is read before it is overwritten. c2 and c3 are the inner products
            // that the rank-two terms of the first update contribute when it multiplies sk.
            w.hyk[i] = d * w.sk[i] - w.hyk[i] * c2 / c1 + w.yr[i] * c3 / st.yrsr;
            w.emat[i] = d - d * d * w.sr[i] * w.sr[i] / c1 + w.yr[i] * w.yr[i] / st.yrsr;
        }
        const double c4 = dot(w.sk, w.hyk);
        for (std::size_t i = 0; i < n; ++i)
            w.emat[i] = w.emat[i] - w.hyk[i] * w.hyk[i] / c4 + w.yk[i] * w.yk[i] / st.yksk;
    }
    // The check on n keeps min_element and max_element from being dereferenced on an empty range.
    if (modet >= 1 && n > 0) {
        const double dmin = *std::min_element(w.emat.begin(), w.emat.end());
        const double dmax = *std::max_element(w.emat.begin(), w.emat.end());
        out::line("");
        out::line("");
        out::write("(8X,'DMIN =',G12.4,'  DMAX =',G12.4,' COND =',G12.4)", {dmin, dmax, dmax / dmin});
        out::line("");
    }
}

// Diagonal update after one conjugate-gradient step.
void ndia3(tn_work& w, double vgv, int modet) {
    // This must run before modlnp changes r, since the update pairs the residual the direction was
    // built from with the product gv of that direction. The curvature test has already ruled out a
    // vgv that is zero or negative.
    const double vr = dot(w.v, w.r);
    for (std::size_t i = 0; i < w.emat.size(); ++i) {
        w.emat[i] = w.emat[i] - w.r[i] * w.r[i] / vr + w.gv[i] * w.gv[i] / vgv;
        // A diagonal that falls to 1e-6 or below is reset to 1, because emat becomes diagb, the
        // divisor of later solves.
        if (w.emat[i] <= 1.0e-6) {
            if (modet >= -1) out::write("(A,G16.8)", {" *** EMAT NEGATIVE:  ", w.emat[i]});
            w.emat[i] = 1.0;
        }
    }
}

// The search direction zsol and its slope g.zsol by a truncated,
// preconditioned conjugate-gradient iteration on H p = -g.
void modlnp(int modet, tn_work& w, std::span<const double> x, std::span<const double> g, int maxit,
            shared_state& st, const sfun_fn& sfun, const bounds_view& bv, double accrcy, double& gtp,
            double gnorm, double xnorm) {
    const std::size_t n = x.size();
    if (modet > 0) {
        out::line(" ");
        out::line("");
        out::line(" ENTERING MODLNP");
    }
    if (maxit == 0) {
        // No inner iteration: the first step of a minimisation has no earlier
        // direction to keep, so it takes steepest descent.
        if (st.upd1) {
            for (std::size_t i = 0; i < n; ++i)
                w.zsol[i] = -g[i];
            project(w.zsol, bv);
            gtp = dot(w.zsol, g);
        }
        // After the first step, maxit = 0 leaves zsol and gtp as they were.
        return;
    }
    // Marks a new inner iteration, so that msolve recomputes its products from the current steps
    // and gtims chooses a new difference step.
    st.first = true;
    const double rhsnrm = gnorm;
    constexpr double tol = 1.0e-12;
    double qold = 0.0;
    double rzold = 0.0;
    double alpha = 0.0;
    // Forms emat from diagb and the recorded steps before the loop; ndia3 then goes on refining
    // it.
    initpc(w, st, modet);
    for (std::size_t i = 0; i < n; ++i) {
        // zsol starts at zero, so the residual of H p = -g is -g itself.
        w.r[i] = -g[i];
        w.v[i] = 0.0;
        w.zsol[i] = 0.0;
    }
    enum class exit_kind { truncated, positive_slope, curvature, preconditioner };
    exit_kind how = exit_kind::truncated;
    int k = 1;
    for (;; ++k) {
        // k is set back to maxit so that the message reports the iterations done.
        if (k > maxit) {
            k = maxit;
            break;
        }
        ++st.nlincg;
        if (modet > 1) {
            out::line(" ");
            out::line("");
            out::write("(' ### ITERATION ',I2,' ###')", {k});
        }
        project(w.r, bv);
        msolve(w.r, w.zk, w, st);
        project(w.zk, bv);
        const double rz = dot(w.r, w.zk);
        // Preconditioned and curvature products are compared with the gradient norm, so the 1e-12
        // limit is relative. It also rejects negative values, for which the conjugate-gradient
        // formulas do not hold.
        if (rz / rhsnrm < tol) {
            how = exit_kind::preconditioner;
            break;
        }
        // In the first pass there is no earlier rz, so beta is 0 and the direction is the
        // preconditioned residual.
        const double beta = k == 1 ? 0.0 : rz / rzold;
        for (std::size_t i = 0; i < n; ++i)
            w.v[i] = w.zk[i] + beta * w.v[i];
        project(w.v, bv);
        gtims(w.v, w.gv, x, g, sfun, w, st, accrcy, xnorm);
        project(w.gv, bv);
        ++st.nhv;
        const double vgv = dot(w.v, w.gv);
        // A curvature this small or negative would make alpha huge or reverse its sign. The loop
        // ends before zsol is touched, keeping what earlier passes built.
        if (vgv / rhsnrm < tol) {
            how = exit_kind::curvature;
            break;
        }
        ndia3(w, vgv, modet);
        alpha = rz / vgv;
        if (modet >= 1) out::write("(A,G16.8)", {" ALPHA", alpha});
        for (std::size_t i = 0; i < n; ++i) {
            w.zsol[i] += alpha * w.v[i];
            w.r[i] -= alpha * w.gv[i];
        }
        gtp = dot(w.zsol, g);
        const double pr = dot(w.r, w.zsol);
        const double qnew = 0.5 * (gtp + pr);
        // The test compares the progress of this pass with the average so far. In pass 1 qold is 0
        // and qtest is 1, so the loop goes on. In pass 2, going from -1 to -1.2 gives 2(1 - 1/1.2)
        // = 0.33 and stops, while going to -2 gives 1 and continues.
        const double qtest = k * (1.0 - qold / qnew);
        // A negative qtest means qnew is nearer zero than qold, so the last pass made no progress.
        if (qtest < 0.0) break;
        qold = qnew;
        if (qtest <= 0.5) break;
        if (gtp > 0.0) {
            how = exit_kind::positive_slope;
            break;
        }
        rzold = rz;
    }
    switch (how) {
    case exit_kind::positive_slope:
        if (modet >= -1) {
            out::write("(' G(T)Z POSITIVE AT ITERATION ',I2,' - TRUNCATING METHOD')", {k});
            out::line("");
        }
        // Takes back the last step, which turned the slope positive, and recomputes gtp for the
        // direction that remains.
        for (std::size_t i = 0; i < n; ++i)
            w.zsol[i] -= alpha * w.v[i];
        gtp = dot(w.zsol, g);
        w.diagb = w.emat;
        return;
    case exit_kind::curvature:
        if (modet >= -1) out::line("           HESSIAN NOT POSITIVE-DEFINITE");
        if (k == 1) {
            // With no pass completed zsol is still zero, so the preconditioned steepest-descent
            // direction is used instead. The flag first is already cleared, so this solve reuses
            // the products of the one above.
            msolve(g, w.zsol, w, st);
            negvec(static_cast<int>(n), w.zsol);
            project(w.zsol, bv);
            gtp = dot(w.zsol, g);
        }
        break;
    case exit_kind::preconditioner:
        if (modet >= -1) out::line(" PRECONDITIONING NOT POSITIVE-DEFINITE");
        // The preconditioner has failed in the very first pass, so this fallback does without it
        // and takes the plain negative gradient.
        if (k == 1) {
            for (std::size_t i = 0; i < n; ++i)
                w.zsol[i] = -g[i];
            project(w.zsol, bv);
            gtp = dot(w.zsol, g);
        }
        break;
    case exit_kind::truncated:
        break;
    }
    if (modet >= -1) {
        out::line("");
        out::write("(8X,'MODLAN TRUNCATED AFTER ',I3,' ITERATIONS','  GTP = ',G14.6)", {k, gtp});
    }
    // The refined diagonal becomes the starting point for the next call's initpc and the divisor
    // in its solves.
    w.diagb = w.emat;
}

// One step of the safeguarded cubic-interpolation search. Returns 0 success,
// 1 evaluate at xmin + u, 2 bad input, 3 no lower point found.
int getptc(ptc_state& s) {
    // The first entry checks the input and sets up the state; fu and gu must then be the value and
    // slope at the start. From then on a, b, xw, u and scxbnd are offsets from xmin, not
    // positions.
    if (s.ientry == 1) {
        if (s.u <= 0.0 || s.xbnd <= s.tnytol || s.gu > 0.0) return 2;
        if (s.xbnd < s.abstol) s.abstol = s.xbnd;
        s.tol = s.abstol;
        s.a = s.xw = s.xmin = 0.0;
        s.oldf = s.fmin = s.fw = s.fu;
        s.gw = s.gmin = s.gu;
        s.step = s.u;
        s.factor = 5.0;
        s.braktd = false;
        s.scxbnd = s.xbnd;
        // The right end lies slightly beyond the step bound, so a minimum at the bound itself is
        // still inside the interval.
        s.b = s.scxbnd + s.reltol * std::abs(s.scxbnd) + s.abstol;
        s.e = s.b + s.b;
        s.b1 = s.b;
        // gu is not positive here, so both limits are non-negative. With a slope of -2 and rmu =
        // 1e-4, gtest1 is 2e-4, and a trial at distance 1 must lower the value by at least 0.0002.
        s.gtest1 = -s.rmu * s.gu;
        s.gtest2 = -s.eta * s.gu;
        s.ientry = 2;
    } else {
        bool lower_point = false;
        if (s.fu <= s.fmin) {
            const double chordu = s.oldf - (s.xmin + s.u) * s.gtest1;
            if (s.fu > chordu) {
                // Not a sufficient decrease: replace the value by that of a
                // quadratic through xmin with the chord's slope.
                const double chordm = s.oldf - s.xmin * s.gtest1;
                s.gu = -s.gmin;
                double denom = chordm - s.fmin;
                if (std::abs(denom) < 1.0e-15) denom = std::copysign(1.0e-15, denom);
                if (s.xmin != 0.0) s.gu = s.gmin * (chordu - s.fu) / denom;
                // This is the quadratic's value at u, fmin plus u times the mean of the two end
                // slopes. When xmin is 0 the slopes are opposite and it equals fmin. The trial
                // then narrows the interval below like any other point that is not better.
                s.fu = 0.5 * s.u * (s.gmin + s.gu) + s.fmin;
                if (s.fu < s.fmin) s.fu = s.fmin;
            } else {
                // The trial becomes the best point. The old best is saved before it is
                // overwritten, and the offsets are moved to the new origin. With xmin = 1, u = 0.5
                // and b = 4, the result is xmin = 1.5, b = 3.5 and xw = -0.5.
                s.fw = s.fmin;
                s.fmin = s.fu;
                s.gw = s.gmin;
                s.gmin = s.gu;
                s.xmin += s.u;
                s.a -= s.u;
                s.b -= s.u;
                s.xw = -s.u;
                s.scxbnd -= s.u;
                // The slope at the new best point tells on which side the minimum lies, so that
                // point becomes one end of the interval. A positive slope means the minimum is
                // behind it and hence bracketed.
                if (s.gu <= 0.0) {
                    s.a = 0.0;
                } else {
                    s.b = 0.0;
                    s.braktd = true;
                }
                s.tol = std::abs(s.xmin) * s.reltol + s.abstol;
                lower_point = true;
            }
        }
        if (!lower_point) {
            // The trial is no better than xmin, so it becomes the end of the interval on its own
            // side. On the right this closes the bracket.
            if (s.u < 0.0) {
                s.a = s.u;
            } else {
                s.b = s.u;
                s.braktd = true;
            }
            s.xw = s.u;
            s.fw = s.fu;
            s.gw = s.gu;
        }
        const double xmidpt = 0.5 * (s.a + s.b);
        // The search ends when the interval has shrunk to the tolerance, or when the slope at a
        // lower point has fallen to the eta fraction of the starting slope.
        if (std::abs(xmidpt) <= 2.0 * s.tol - 0.5 * (s.b - s.a) ||
            (std::abs(s.gmin) <= s.gtest2 && s.fmin < s.oldf &&
             (std::abs(s.xmin - s.xbnd) > s.tol || !s.braktd))) {
            // At xmin = 0 no lower point has been accepted. If the values differ by no more than
            // rounding the search gives up. Otherwise it retries with tolerances ten times
            // smaller, until tol falls below tnytol.
            if (s.xmin != 0.0) return 0;
            if (std::abs(s.oldf - s.fw) <= s.fpresn * (1.0 + std::abs(s.oldf))) return 3;
            s.tol *= 0.1;
            if (s.tol < s.tnytol) return 3;
            s.reltol *= 0.1;
            s.abstol *= 0.1;
        }

        // Cubic through xmin and xw.
        double r = 0.0, q = 0.0, sn = 0.0;
        bool fitted = false;
        // If the cubic is skipped, r, q and sn stay 0, the test further down rejects it and the
        // safeguard step is taken.
        if (std::abs(s.e) > s.tol) {
            fitted = true;
            r = 3.0 * (s.fmin - s.fw) / s.xw + s.gmin + s.gw;
            q = std::abs(r);
            if (s.gw != 0.0 && s.gmin != 0.0) {
                const double abgw = std::abs(s.gw);
                const double abgmin = std::abs(s.gmin);
                sn = std::sqrt(abgmin) * std::sqrt(abgw);
                // With slopes of equal sign the root is sqrt(r^2 - sn^2), written as a product so
                // that r is not squared: r = 5, sn = 3 gives sqrt(8) sqrt(2) = 4. For |r| < sn the
                // cubic has no stationary point and is dropped.
                if ((s.gw / abgw) * s.gmin > 0.0) {
                    q = std::sqrt(std::abs(r + sn)) * std::sqrt(std::abs(r - sn));
                    if (!(r >= sn || r <= -sn)) {
                        r = 0.0;
                        q = 0.0;
                        fitted = false;
                    }
                } else {
                    // sqrt(r^2 + s^2) without overflow
                    const double sumsq_h = std::max(std::abs(r), sn);
                    const double sumsq_l = std::min(std::abs(r), sn);
                    double ww = 1.0 + (sumsq_l / sumsq_h) * (sumsq_l / sumsq_h);
                    if (sumsq_h > s.rtsmll && sumsq_l < sumsq_h * s.rtsmll) ww = 1.0;
                    const double root = std::sqrt(ww);
                    q = sumsq_h < s.big / root ? sumsq_h * root : s.big;
                }
            }
            if (fitted) {
                // The cubic step is sn/q. Both are kept apart with q made non-negative, so the
                // range checks below can be done by multiplication, without dividing by a q that
                // may be zero.
                if (s.xw < 0.0) q = -q;
                sn = s.xw * (s.gmin - r - q);
                q = s.gw - s.gmin + q + q;
                if (q > 0.0) sn = -sn;
                q = std::abs(q);
                // r now takes the older step length for the size test below, and e records the
                // latest one. e is left alone when the last step was an unbracketed one at its
                // limit.
                r = s.e;
                if (s.b1 != s.step || s.braktd) s.e = s.step;
            }
        }
        // Safeguard interval for the step.
        double a1 = s.a;
        s.b1 = s.b;
        s.step = xmidpt;
        if (!s.braktd) {
            // Without a bracket the step extrapolates past the best point. After a forward step of
            // 1, xw is -1 and the step is 5; the factor then grows fivefold for the next time,
            // until scxbnd limits it.
            s.step = -s.factor * s.xw;
            if (s.step > s.scxbnd) s.step = s.scxbnd;
            if (s.step != s.scxbnd) s.factor *= 5.0;
            if (s.step <= 0.0) a1 = s.step;
            if (s.step > 0.0) s.b1 = s.step;
        } else if (!((s.a != 0.0 || s.xw >= 0.0) && (s.b != 0.0 || s.xw <= 0.0))) {
            const double d2 = s.a == 0.0 ? s.b : s.a;
            const double uu = -s.xw / d2;
            s.step = uu < 1.0 ? 0.5 * d2 * std::sqrt(uu) : 5.0 * d2 * (0.1 + 1.0 / uu) / 11.0;
            if (s.step <= 0.0) a1 = s.step;
            if (s.step > 0.0) s.b1 = s.step;
        }
        // The cubic step is used only if it is longer than half of r and lies strictly between a1
        // and b1. Otherwise the safeguard step already in s.step stands and e restarts from the
        // interval length.
        if (std::abs(sn) <= std::abs(0.5 * q * r) || sn <= q * a1 || sn >= q * s.b1) {
            s.e = s.b - s.a;
        } else {
            s.step = sn / q;
            // A cubic step within 2 tol of either end is replaced by a step of tol towards the
            // midpoint.
            if (!(s.step - s.a >= 2.0 * s.tol && s.b - s.step >= 2.0 * s.tol))
                s.step = xmidpt > 0.0 ? s.tol : -s.tol;
        }
    }
    // A step that reaches the bound is cut to it, and the bound is then drawn in slightly.
    if (s.step >= s.scxbnd) {
        s.step = s.scxbnd;
        s.scxbnd -= (s.reltol * std::abs(s.xbnd) + s.abstol) / (1.0 + s.reltol);
    }
    // A trial closer to xmin than tol could not be told apart from it, so a shorter step is
    // lengthened to tol with its sign kept.
    s.u = s.step;
    if (std::abs(s.step) < s.tol && s.step < 0.0) s.u = -s.tol;
    if (std::abs(s.step) < s.tol && s.step >= 0.0) s.u = s.tol;
    return 1;
}

// Line search along p from x. On success x, f and alpha are those of the best
// point and iflag is 0; on failure x and f are unchanged and iflag is 1.
void linder(int n, const sfun_fn& sfun, double reltol, double abstol, double tnytol, double eta, double xbnd,
            std::span<const double> p, double gtp, std::span<double> x, double& f, double& alpha,
            std::span<double> g, int& nftotl, int& iflag, std::vector<double>& lx, std::vector<double>& lg) {
    ptc_state s{};
    s.big = 1.0 / small;
    s.rtsmll = std::sqrt(small);
    s.reltol = reltol;
    s.abstol = abstol;
    s.tnytol = tnytol;
    s.fpresn = 10.0 * epsmch;
    s.eta = eta;
    s.rmu = 1.0e-4;
    s.xbnd = xbnd;
    s.u = alpha;
    // The first getptc call reads these as the data at the start, so they must be set before the
    // loop. That call evaluates nothing and just returns the first trial.
    s.fu = f;
    s.fmin = f;
    s.gu = gtp;
    s.ientry = 1;
    int numf = 0;
    for (;;) {
        iflag = 0;
        const int itest = getptc(s);
        if (itest == 1) {
            // Trials are formed from the unchanged x, so a failed search has nothing to undo.
            const double ualpha = s.xmin + s.u;
            for (std::size_t i = 0; i < u(n); ++i)
                lx[i] = x[i] + ualpha * p[i];
            sfun(n, lx, s.fu, lg);
            ++numf;
            s.gu = dot(lg, p);
            // The same test getptc will use to accept the trial. It is made here because getptc
            // then moves xmin and may replace fu and gu. Copying at this moment makes g match the
            // point returned on success; after a failure g may hold the gradient of a trial point.
            if (s.fu <= s.fmin && s.fu <= s.oldf - ualpha * s.gtest1)
                std::copy(lg.begin(), lg.end(), g.begin());
            iflag = 1;
            // At most 20 evaluations are made; reaching the limit counts as failure even if lower
            // points were found.
            if (numf >= 20) {
                nftotl = numf;
                return;
            }
            continue;
        }
        nftotl = numf;
        if (itest != 0) {
            iflag = 1;
            return;
        }
        f = s.fmin;
        alpha = s.xmin;
        for (std::size_t i = 0; i < u(n); ++i)
            x[i] += alpha * p[i];
        return;
    }
}

// Checks the parameters; -1 on bad input.
int chkucp(int maxfun, int n, double eta, double stepmx, double xtol, double accrcy, double& tau,
           double& rtolsq, double& peps) {
    // A tolerance below the accuracy of the function cannot be met, so it is replaced by 10 rteps,
    // about 1.5e-7. rtolsq and peps are set only when the check succeeds.
    tau = xtol;
    if (std::abs(xtol) < accrcy) tau = 10.0 * rteps;
    if (n <= 0 || tau < 0.0 || eta >= 1.0 || eta < 0.0 || stepmx < tau || maxfun <= 0) return -1;
    rtolsq = tau * tau;
    peps = std::pow(accrcy, 0.6666);
    return 0;
}

void header(bool bounded) {
    out::line("");
    out::line("");
    // The bounded title starts one column further right because monit prints its first number one
    // column wider than row does.
    out::write("(A,21X,A)", {bounded ? "  NIT   NF   CG         F" : " NIT   NF   CG         F", "GTG"});
    out::line("");
    out::line("");
}

// One row of the iteration table of the bounded minimiser.
void monit(int n, double f, std::span<const double> g, int niter, int nftotl, int nhv,
           std::span<const int> ipivot) {
    double gtg = 0.0;
    for (std::size_t i = 0; i < u(n); ++i)
        if (ipivot[i] == 0) gtg += g[i] * g[i];
    out::write("(1X,I4,1X,I4,1X,I4,1X,G22.15,2X,G15.8)", {niter, nftotl, nhv, f, gtg});
}

void row(int niter, int nftotl, int nlincg, double f, double gtg) {
    out::write("(1X,I3,1X,I4,1X,I4,1X,G22.15,2X,G15.8)", {niter, nftotl, nlincg, f, gtg});
}

// Largest step along p that keeps the free variables within their bounds.
double stpmax(double stepmx, double pe, int n, std::span<const double> x, std::span<const double> p,
              std::span<const int> ipivot, std::span<const double> low, std::span<const double> up) {
    // Starts from the limit on the step length and takes the smallest ratio to a bound. With
    // stepmx = 10 and pe = 5 the start is 2; a variable at 1 with upper bound 2 and p = 2 lowers
    // it to 0.5.
    double spe = stepmx / pe;
    for (std::size_t i = 0; i < u(n); ++i) {
        if (ipivot[i] != 0 || p[i] == 0.0) continue;
        const double t = p[i] > 0.0 ? (up[i] - x[i]) / p[i] : (low[i] - x[i]) / p[i];
        if (t < spe) spe = t;
    }
    return spe;
}

// A line search that ended on a bound: hold the variables that reached one.
void modz(int n, std::span<double> x, std::span<const double> p, std::span<int> ipivot,
          std::span<const double> low, std::span<const double> up) {
    // The new x is rounded, so a variable that reached its bound may miss it by a few units in the
    // last place. Within this relative tolerance it is held and set exactly onto the bound,
    // provided p moved it that way.
    const double tol = 10.0 * epsmch;
    for (std::size_t i = 0; i < u(n); ++i) {
        if (ipivot[i] != 0 || p[i] == 0.0) continue;
        if (p[i] < 0.0 && x[i] - low[i] <= tol * (std::abs(low[i]) + 1.0)) {
            ipivot[i] = -1;
            x[i] = low[i];
        } else if (p[i] > 0.0 && up[i] - x[i] <= tol * (std::abs(up[i]) + 1.0)) {
            ipivot[i] = 1;
            x[i] = up[i];
        }
    }
}

struct settings {
    double tau = 0.0, rtolsq = 0.0, peps = 0.0;
};

// The outer iteration of both minimisers; bounds_on selects the bounded one.
void minimise(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun,
              bool bounds_on, std::span<const double> low, std::span<const double> up, std::span<int> ipivot,
              int msglvl, int maxit, int maxfun, double eta, double stepmx, double accrcy, double xtol) {
    f = 0.0;
    if (bounds_on) {
        int ier = 0;
        // Moves x into the bounds before the first evaluation and fills ipivot: -1 at the lower
        // bound, 1 at the upper, 2 where both are equal, 0 when free.
        crash(n, x, ipivot, low, up, ier);
        if (ier != 0) {
            out::line(" THERE IS NO FEASIBLE POINT; TERMINATING ALGORITHM");
            ifail = tn_infeasible;
            return;
        }
        if (msglvl >= 1) header(true);
    } else if (msglvl >= -2) {
        header(false);
    }
    // Work storage of this call only; it goes with every return.
    tn_work w(n);
    shared_state st;
    const bounds_view bv{bounds_on, ipivot};
    settings cs;
    if (chkucp(maxfun, n, eta, stepmx, xtol, accrcy, cs.tau, cs.rtolsq, cs.peps) != 0) {
        ifail = tn_bad_parameters;
        return;
    }
    const auto xs = x.first(u(n));
    const auto gs = g.first(u(n));
    // Comes after chkucp, which has ensured n is positive.
    double xnorm = dnrm2(n, xs, 1);
    const double toleps = cs.tau + rteps;

    double fnew = 0.0;
    sfun(n, xs, fnew, gs);
    int nftotl = 1;
    int niter = 0;
    double oldf = fnew;
    double flast = fnew;
    double gtg = 0.0;
    if (bounds_on) {
        // Frees a variable that would lower f by moving inwards. At a lower bound (-1) that means
        // a negative gradient component, at an upper bound (1) a positive one. Mark 2 is left out,
        // as such a variable has no room to move.
        for (std::size_t i = 0; i < u(n); ++i)
            if (ipivot[i] != 2 && ipivot[i] * gs[i] > 0.0) ipivot[i] = 0;
        ztime(n, gs, ipivot);
        gtg = dot(gs, gs);
        if (msglvl >= 1) monit(n, fnew, gs, niter, nftotl, st.nhv, ipivot);
    } else {
        gtg = dot(gs, gs);
        if (msglvl >= 1) row(niter, nftotl, st.nlincg, fnew, gtg);
    }
    double ftest = 1.0 + std::abs(fnew);
    // A start with a negligible gradient counts as converged, without any line search.
    if (gtg < 1.0e-4 * epsmch * ftest * ftest) {
        ifail = tn_converged;
        f = fnew;
        return;
    }
    double gnorm = std::sqrt(gtg);
    double difnew = 0.0;
    double difold = 0.0;
    // epsred, fkeep and icycle decide when the accumulated pair is restarted. Starting icycle at n
    // - 1 makes the first ordinary step a reset, since sr and yr hold nothing yet.
    double epsred = 0.05;
    double fkeep = fnew;
    int icycle = n - 1;
    std::fill(w.diagb.begin(), w.diagb.end(), 1.0);
    // The inner iteration's warnings appear from msglvl 2 on, its details from 4 on.
    const int modet = msglvl - 3;
    double gtp = 0.0;
    modlnp(modet, w, xs, gs, maxit, st, sfun, bv, accrcy, gtp, gnorm, xnorm);

    for (;;) {
        // The old gradient is kept in hyr because the line search overwrites gs. It must be used
        // for yk before modlnp runs, as msolve overwrites hyr.
        std::copy(gs.begin(), gs.end(), w.hyr.begin());
        const double pnorm = dnrm2(n, w.zsol, 1);
        oldf = fnew;
        // The added epsmch keeps the quotients below finite when the direction is zero.
        const double pe = pnorm + epsmch;
        const double spe = bounds_on ? stpmax(stepmx, pe, n, xs, w.zsol, ipivot, low, up) : stepmx / pe;
        const double reltol = rteps * (xnorm + 1.0) / pe;
        // gtp is negative for a descent direction, so this is positive; subtracting epsmch avoids
        // a division by zero at gtp = 0.
        const double abstol = -epsmch * ftest / (gtp - epsmch);
        const double tnytol = epsmch * (xnorm + 1.0) / pe;
        double alpha = step1(fnew, 0.0, gtp, spe);
        int numf = 0;
        int iflag = 0;
        linder(n, sfun, reltol, abstol, tnytol, eta, spe, w.zsol, gtp, xs, fnew, alpha, gs, numf, iflag, w.lx,
               w.lg);
        bool newcon = false;
        if (bounds_on) {
            // The step ran to its limit spe, so the code of the search is dropped and modz holds
            // the variables that reached a bound. flast restarts the measure of decrease for the
            // new active set.
            if (std::abs(alpha - spe) <= 10.0 * epsmch) {
                newcon = true;
                iflag = 0;
                modz(n, xs, w.zsol, ipivot, low, up);
                flast = fnew;
            }
            if (msglvl >= 3)
                out::write("(A,2G12.4)", {"        LINESEARCH RESULTS:  ALPHA,PNORM", alpha, pnorm});
        }
        ++niter;
        nftotl += numf;
        gtg = dot(gs, gs);
        if (!bounds_on && msglvl >= 1) row(niter, nftotl, st.nlincg, fnew, gtg);
        if (iflag != 0) {
            ifail = tn_line_search_failed;
            f = fnew;
            if (bounds_on && msglvl >= 1) monit(n, f, gs, niter, nftotl, st.nhv, ipivot);
            return;
        }
        if (nftotl > maxfun) {
            ifail = tn_too_many_evaluations;
            f = oldf;
            if (bounds_on && msglvl >= 1) monit(n, f, gs, niter, nftotl, st.nhv, ipivot);
            return;
        }
        if (bounds_on && msglvl >= 1) monit(n, fnew, gs, niter, nftotl, st.nhv, ipivot);
        difold = difnew;
        difnew = oldf - fnew;
        // Right after a reset the threshold adapts: it doubles if the last decrease was more than
        // twice the one before, and halves if it was less than half.
        if (icycle == 1) {
            if (difnew > 2.0 * difold) epsred += epsred;
            if (difnew < 0.5 * difold) epsred *= 0.5;
        }
        ftest = 1.0 + std::abs(fnew);
        xnorm = dnrm2(n, xs, 1);
        bool conv = false;
        if (bounds_on) {
            // The test needs the gradient of the free variables alone, while the search for a
            // variable to free below needs the held components. The projection is therefore made
            // in the scratch vector gv and gs stays whole.
            std::copy(gs.begin(), gs.end(), w.gv.begin());
            ztime(n, w.gv, ipivot);
            gtg = dot(w.gv, w.gv);
            gnorm = std::sqrt(gtg);
            // Either the step, the change of f and the gradient are all small, or the gradient
            // alone is very small.
            const bool passed =
                (alpha * pnorm < toleps * (1.0 + xnorm) && std::abs(difnew) < (cs.rtolsq + epsmch) * ftest &&
                 gtg < cs.peps * ftest * ftest) ||
                gtg < 1.0e-4 * accrcy * ftest * ftest;
            // A held variable whose multiplier has the wrong sign (f falls
            // when it leaves its bound) is freed, the most negative first,
            // once f has fallen by more than half the predicted amount since
            // the last change of the active set. A point with such a variable
            // is never taken as the minimum: when the test above passes there,
            // the variable is freed instead.
            int imax = -1;
            double cmax = 0.0;
            if (flast - fnew > -0.5 * gtp || passed) {
                for (std::size_t i = 0; i < u(n); ++i) {
                    if (ipivot[i] != -1 && ipivot[i] != 1) continue;
                    // Negative when f falls on leaving the bound: at a lower bound, ipivot = -1
                    // and a gradient of -3 give t = -3. Fixed variables, marked 2, are skipped
                    // above.
                    const double t = -ipivot[i] * gs[i];
                    if (t < cmax) {
                        cmax = t;
                        imax = static_cast<int>(i);
                    }
                }
            }
            if (imax >= 0) {
                ipivot[u(imax)] = 0;
                flast = fnew;
            } else {
                conv = passed;
            }
            // Comes after the choice, so the component of a freed variable survives and enters the
            // next direction.
            ztime(n, gs, ipivot);
        } else {
            gnorm = std::sqrt(gtg);
            conv = (alpha * pnorm < toleps * (1.0 + xnorm) &&
                    std::abs(difnew) < (cs.rtolsq + epsmch) * ftest && gtg < cs.peps * ftest * ftest) ||
                   gtg < 1.0e-4 * accrcy * ftest * ftest;
        }
        if (conv) {
            ifail = tn_converged;
            f = fnew;
            return;
        }
        // A step cut short by a limit is not recorded: yk, sk, the accumulated pair and icycle
        // stay as they were, and the next direction uses the earlier preconditioner data.
        if (newcon) {
            if (msglvl >= 3) {
                if (st.upd1) out::line(" UPD1 IS TRUE - TRIVIAL PRECONDITIONING");
                out::line(" NEWCON IS TRUE - CONSTRAINT ADDED IN LINESEARCH");
            }
            modlnp(modet, w, xs, gs, maxit, st, sfun, bv, accrcy, gtp, gnorm, xnorm);
            continue;
        }
        for (std::size_t i = 0; i < u(n); ++i) {
            w.yk[i] = gs[i] - w.hyr[i];
            w.sk[i] = alpha * w.zsol[i];
        }
        st.yksk = dot(w.yk, w.sk);
        // The accumulated pair is dropped after a full cycle, or when the last step brought too
        // small a share of the decrease since the last reset. With epsred = 0.05 and a total of
        // 10, a step gaining 0.4 is below 0.5 and forces a reset.
        st.lreset = icycle == n - 1 || difnew < epsred * (fkeep - fnew);
        if (!st.lreset) {
            st.yrsr = dot(w.yr, w.sr);
            // msolve and initpc divide by yrsr, and a pair without positive curvature would spoil
            // the preconditioner.
            if (st.yrsr <= 0.0) st.lreset = true;
        }
        st.upd1 = false;
        modlnp(modet, w, xs, gs, maxit, st, sfun, bv, accrcy, gtp, gnorm, xnorm);
        // The sums are updated after modlnp on purpose: the direction applies the steps since the
        // reset and then the latest one, which would otherwise count twice.
        if (!st.lreset) {
            for (std::size_t i = 0; i < u(n); ++i) {
                w.sr[i] += w.sk[i];
                w.yr[i] += w.yk[i];
            }
            ++icycle;
        } else {
            w.sr = w.sk;
            w.yr = w.yk;
            fkeep = fnew;
            icycle = 1;
        }
    }
}

void print_result(int ifail, int n, std::span<const double> x, double f) {
    if (ifail != 0) {
        out::line("");
        out::line("");
        out::write("(A,I3)", {" ERROR CODE =", ifail});
    }
    out::line("");
    out::line("");
    out::write("(A,G22.15)", {" OPTIMAL FUNCTION VALUE = ", f});
    out::write("(10X,A)", {"CURRENT SOLUTION IS (AT MOST 10 COMPONENTS)"});
    out::write("(14X,A)", {"I           X(I)"});
    for (int i = 1; i <= std::min(n, 10); ++i)
        out::write("(10X,I5,2X,G22.15)", {i, x[u(i - 1)]});
}

struct driver_settings {
    // maxit is half of n held between 1 and 50: n = 7 gives 3 and n = 200 gives 50. xtol comes to
    // about 1.5e-7, the square root of accrcy.
    int maxit, maxfun;
    double eta = 0.25, stepmx = 10.0, accrcy = 100.0 * epsmch, xtol;
    explicit driver_settings(int n)
        : maxit(std::clamp(n / 2, 1, 50)), maxfun(150 * n), xtol(std::sqrt(100.0 * epsmch)) {}
};

} // namespace

// The other vectors are copies of gv, so gv must stay declared before them in tn_work. A negative
// n gives empty vectors, since the object is built before chkucp rejects such an n.
tn_work::tn_work(int n)
    : gv(u(std::max(n, 0))), r(gv), zk(gv), v(gv), sk(gv), yk(gv), diagb(gv), sr(gv), yr(gv), hyr(gv), hg(gv),
      hyk(gv), zsol(gv), emat(gv), lx(gv), lg(gv) {}

// Sums squares directly while they can neither underflow nor overflow, and otherwise sums squares
// of ratios to the largest value so far. For 3e200 and 4e200 the sum is 1, then 1 + 0.75^2 =
// 1.5625, and the result is 4e200 * 1.25 = 5e200.
double dnrm2(int n, std::span<const double> x, int incx) {
    if (n <= 0 || incx <= 0) return 0.0;
    constexpr double cutlo = 1.0010415475915505e-146;
    constexpr double cuthi = 1.3407807929942596e+154;
    // Dividing by n leaves room for the whole sum: n squares below hitest^2 add up to less than
    // cuthi^2, about the largest double.
    const double hitest = cuthi / n;
    enum class phase { zeros, small, plain, large };
    phase ph = phase::zeros;
    double sum = 0.0;
    double xmax = 0.0;
    for (int k = 0; k < n; ++k) {
        const double xi = x[u(k * incx)];
        const double a = std::abs(xi);
        if (ph == phase::zeros) {
            if (a == 0.0) continue;
            if (a > cutlo) {
                ph = phase::plain;
            } else {
                ph = phase::small;
                xmax = a;
                sum += 1.0;
                continue;
            }
        } else if (ph == phase::small) {
            if (a > cutlo) {
                // Turns the scaled sum back into a true one; the current element is then added by
                // the branch below.
                sum = sum * xmax * xmax;
                ph = phase::plain;
            } else {
                if (a > xmax) {
                    sum = 1.0 + sum * (xmax / a) * (xmax / a);
                    xmax = a;
                } else {
                    sum += (a / xmax) * (a / xmax);
                }
                continue;
            }
        }
        if (ph == phase::plain) {
            if (a < hitest) {
                sum += xi * xi;
                continue;
            }
            // Two separate divisions avoid forming a * a, which could overflow. The 1 added below
            // stands for the current element, now the scale.
            sum = (sum / a) / a;
            xmax = a;
            ph = phase::large;
            sum += 1.0;
            continue;
        }
        // large values: scaled sum
        if (a > xmax) {
            sum = 1.0 + sum * (xmax / a) * (xmax / a);
            xmax = a;
        } else {
            sum += (a / xmax) * (a / xmax);
        }
    }
    return ph == phase::plain || ph == phase::zeros ? std::sqrt(sum) : xmax * std::sqrt(sum);
}

double step1(double fnew, double fm, double gtp, double smax) {
    const double d = std::abs(fnew - fm);
    double alpha = 1.0;
    // A quadratic with slope gtp that falls by d in total has its minimum at 2d / |gtp|. For fnew
    // = 3, fm = 0 and gtp = -12 that is 0.5. It replaces the full step of 1 when it is no longer
    // than that and d is not negligible.
    if (-gtp >= 2.0 * d && d >= epsmch) alpha = -2.0 * d / gtp;
    if (alpha >= smax) alpha = smax;
    return alpha;
}

void crash(int n, std::span<double> x, std::span<int> ipivot, std::span<const double> low,
           std::span<const double> up, int& ier) {
    ier = 0;
    for (int i = 1; i <= n; ++i) {
        const std::size_t k = u(i - 1);
        if (x[k] < low[k]) x[k] = low[k];
        if (x[k] > up[k]) x[k] = up[k];
        ipivot[k] = 0;
        if (x[k] == low[k]) ipivot[k] = -1;
        if (x[k] == up[k]) ipivot[k] = 1;
        // Comes last because it must override the marks for a single bound.
        if (up[k] == low[k]) ipivot[k] = 2;
        // The loop runs on, so ier names the last variable with crossed bounds, counted from 1.
        if (low[k] > up[k]) ier = -i;
    }
}

void lsout(int itest, const ptc_state& s) {
    // A label, then its values on the next line.
    const auto values = [](std::string_view label, std::initializer_list<double> v) {
        out::write("(2X,A)", {label});
        const std::vector<out::item> items(v.begin(), v.end());
        for (const std::string& l : fortran_format::render("(3ES24.14)", items))
            out::line(l);
    };
    out::line("");
    out::line("");
    out::line(" OUTPUT FROM LINEAR SEARCH");
    out::write("(2X,A,I2,A,I2)", {"ENTRY", s.ientry, "   RESULT", itest});
    values("TOLERANCE, RELATIVE AND ABSOLUTE TOLERANCE", {s.tol, s.reltol, s.abstol});
    // The state holds offsets, so xmin is added to print positions along the search direction.
    values("INTERVAL OF UNCERTAINTY", {s.xmin + s.a, s.xmin + s.b});
    values("STEP BOUND LEFT AND LARGEST STEP", {s.xmin + s.scxbnd, s.xbnd});
    values("NEXT TRIAL POINT", {s.xmin + s.u});
    values("BEST POINT: POSITION, VALUE, SLOPE", {s.xmin, s.fmin, s.gmin});
    values("SECOND-BEST POINT: POSITION, VALUE, SLOPE", {s.xmin + s.xw, s.fw, s.gw});
    values("VALUE AT THE START", {s.oldf});
    out::line(s.braktd ? "  THE MINIMUM IS BRACKETED" : "  THE MINIMUM IS NOT BRACKETED YET");
}

double mchpr1() {
    return epsmch;
}

void negvec(int n, std::span<double> v) {
    for (std::size_t i = 0; i < u(n); ++i)
        v[i] = -v[i];
}

void ztime(int n, std::span<double> v, std::span<const int> ipivot) {
    // Mark 2 counts as held just like -1 and 1.
    for (std::size_t i = 0; i < u(n); ++i)
        if (ipivot[i] != 0) v[i] = 0.0;
}

void lmqn(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun,
          int msglvl, int maxit, int maxfun, double eta, double stepmx, double accrcy, double xtol) {
    // The empty spans are not read, since each use of the bounds and of ipivot depends on
    // bounds_on being true.
    minimise(ifail, n, x, f, g, sfun, false, {}, {}, {}, msglvl, maxit, maxfun, eta, stepmx, accrcy, xtol);
}

void lmqnbc(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun,
            std::span<const double> low, std::span<const double> up, std::span<int> ipivot, int msglvl,
            int maxit, int maxfun, double eta, double stepmx, double accrcy, double xtol) {
    minimise(ifail, n, x, f, g, sfun, true, low, up, ipivot, msglvl, maxit, maxfun, eta, stepmx, accrcy,
             xtol);
}

void tn(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun) {
    const driver_settings s(n);
    lmqn(ifail, n, x, f, g, sfun, 1, s.maxit, s.maxfun, s.eta, s.stepmx, s.accrcy, s.xtol);
    print_result(ifail, n, x, f);
}

void tnbc(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun,
          std::span<const double> low, std::span<const double> up, std::span<int> ipivot) {
    const driver_settings s(n);
    lmqnbc(ifail, n, x, f, g, sfun, low, up, ipivot, 1, s.maxit, s.maxfun, s.eta, s.stepmx, s.accrcy, s.xtol);
    print_result(ifail, n, x, f);
}

} // namespace sq3::truncated_newton
