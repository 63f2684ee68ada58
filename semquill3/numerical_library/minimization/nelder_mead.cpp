/*
 * Minimises a function of several variables by a simplex search and, on request, fits a quadratic
 * surface about the minimum to estimate variances. minim builds a simplex from the non-zero steps,
 * moves its vertices until their values agree, and accepts the centroid after two successive
 * agreeing tests. fit_stage then works in the same minim_work and overwrites the simplex, so a fit
 * that asks for a restart sends minim back to build_simplex with halved steps. syminv, which
 * relies on chola for the factor, inverts the packed symmetric matrices of the fit.
 */
#include "numerical_library/minimization/nelder_mead.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace sq3::nelder_mead {

namespace {

using fortran_format::item;

// The spacing of doubles at 1, 2^-52; chola scales its rounding estimates by it.
constexpr double eps = 2.220446049250313e-16;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Position of element (i, j), j <= i, of a packed matrix, counted from 0.
std::size_t packed(int i, int j) {
    // The rows of the lower triangle follow one another: (1,1) is at 0, (2,1) at 1, (2,2) at 2 and
    // (3,2) at 3 + 2 - 1 = 4.
    return u(i * (i - 1) / 2 + j - 1);
}
// Accepts the indices in either order: (2,3) is read as (3,2), position 4.
std::size_t packed_sym(int i, int j) {
    return i >= j ? packed(i, j) : packed(j, i);
}

void emit(std::string_view format, std::span<const item> items) {
    for (const auto& rec : fortran_format::render(format, items))
        out::line(rec);
}

// Line P: evaluation count, value and the point, five coordinates a line.
void progress_line(int neval, double value, std::span<const double> point) {
    std::vector<item> items{neval, value};
    for (double x : point)
        items.emplace_back(x);
    emit("(/1X,I4,2X,G12.5,2X,5G11.4,3(/21X,5G11.4))", items);
}

// A point in value lines of six values each.
void value_lines(std::span<const double> point, int w, int d) {
    std::vector<item> items;
    for (double x : point)
        items.emplace_back(x);
    // w = 13 and d = 5 give the format (1X,6G13.5).
    emit("(1X,6G" + std::to_string(w) + "." + std::to_string(d) + ")", items);
}

void labelled_value(std::string_view text, double value) {
    out::write("(A,G14.6)", {text, value});
}

} // namespace

// Sized for the case that every parameter varies: n = 3 gives 12 vertex coordinates, 4 values and
// packed triangles of 6. The number of varied parameters is set by minim afterwards.
minim_work::minim_work(int n)
    : n_par(n), g(u((n + 1) * n)), h(u(n + 1)), pbar(u(n)), pstar(u(n)), pstst(u(n)), d(u(n)),
      b(u(n * (n + 1) / 2)), v(u(n * (n + 1) / 2)), p(u(n)), acc(u(n)) {}

// par_v is the start point, then the buffer for points to be evaluated, and at the end the result.
// step_v is changed too: each restart after a fit halves it. var_v is written only by a fit that
// gets as far as the variances.
void minim(std::span<double> par_v, std::span<double> step_v, int n_par, double& f_final, int max_eval,
           int print_ctl, double stop_tol, int test_every, int fit_ctl, double fit_excess,
           std::span<double> var_v, const objective_fn& objective, int& fault) {
    if (print_ctl > 0) {
        out::write("(A,I4,A)", {" Progress Report every", print_ctl, " function evaluations"});
        out::line(" EVAL.   FUNC.VALUE.          PARAMETER VALUES");
    }
    fault = n_par < 1 ? fault_no_parameters : fault_converged;
    // With both arguments wrong, this code replaces the one for missing parameters.
    if (test_every < 1) fault = fault_bad_test_interval;
    if (fault != fault_converged) return;

    const int n = n_par;
    int nv = 0;
    for (int j = 0; j < n; ++j)
        if (step_v[u(j)] != 0.0) ++nv;
    // With nothing to vary, the function is evaluated once at the start point and the run ends as
    // converged, without a fit.
    if (nv == 0) {
        objective(par_v.first(u(n)), f_final);
        return;
    }

    // All work storage lives here and goes with every return.
    minim_work w(n);
    w.nv = nv;
    // A zero step marks a fixed coordinate. Halving the steps keeps a zero at zero, so the choice
    // survives a restart.
    const auto varied = [&](int j) { return step_v[u(j - 1)] != 0.0; };
    // Fixed coordinates are returned with their exact start values.
    const std::vector<double> start(par_v.begin(), par_v.begin() + n);
    // A view of par_v itself: writing to par_v changes the point that evaluate receives.
    const auto point = par_v.first(u(n));
    int neval = 0;
    int loop = 0;
    bool confirmed = false;
    double savemn = 0.0;

    // Keeps neval in step with the calls, since both the budget and the progress interval depend
    // on it.
    const auto evaluate = [&](std::span<const double> x, double& value) {
        objective(x, value);
        ++neval;
        if (print_ctl > 0 && neval % print_ctl == 0) progress_line(neval, value, x);
    };

    // Vertex 1 is the current par_v; each varied coordinate adds a vertex displaced by its step.
    // The point (1, 2, 3) with steps (0.5, 0, 1) gives (1, 2, 3), (1.5, 2, 3) and (1, 2, 4). All
    // vertices are stored before the evaluations begin, because those reuse par_v, which ends up
    // holding the last vertex.
    const auto build_simplex = [&] {
        for (int j = 1; j <= n; ++j)
            w.vertex(1, j) = par_v[u(j - 1)];
        int irow = 2;
        for (int i = 1; i <= n; ++i) {
            if (!varied(i)) continue;
            for (int j = 1; j <= n; ++j)
                w.vertex(irow, j) = par_v[u(j - 1)];
            w.vertex(irow, i) = par_v[u(i - 1)] + step_v[u(i - 1)];
            ++irow;
        }
        for (int i = 1; i <= nv + 1; ++i) {
            for (int j = 1; j <= n; ++j)
                par_v[u(j - 1)] = w.vertex(i, j);
            objective(point, w.h[u(i - 1)]);
            ++neval;
            if (print_ctl > 0) progress_line(neval, w.h[u(i - 1)], point);
        }
    };

    build_simplex();
    for (;;) {
        ++loop;
        // Highest and lowest vertex; strict tests keep the earlier of a tie.
        int imax = 1;
        int imin = 1;
        double hmax = w.h[0];
        double hmin = w.h[0];
        for (int i = 2; i <= nv + 1; ++i) {
            if (w.h[u(i - 1)] > hmax) {
                imax = i;
                hmax = w.h[u(i - 1)];
            } else if (w.h[u(i - 1)] < hmin) {
                imin = i;
                hmin = w.h[u(i - 1)];
            }
        }
        // Centroid of the vertices without the highest one; nv of the nv + 1 remain, hence the
        // divisor.
        for (int j = 1; j <= n; ++j) {
            double s = 0.0;
            for (int i = 1; i <= nv + 1; ++i)
                if (i != imax) s += w.vertex(i, j);
            w.pbar[u(j - 1)] = s / nv;
        }
        // Coordinates and value are replaced together, as the later comparisons take h[i - 1] for
        // the value at vertex i.
        const auto replace_highest = [&](const std::vector<double>& x, double value) {
            for (int j = 1; j <= n; ++j)
                w.vertex(imax, j) = x[u(j - 1)];
            w.h[u(imax - 1)] = value;
        };
        // Reflects the highest vertex through the centroid: from 5 with the centroid at 3 to 1.
        for (int j = 0; j < n; ++j)
            w.pstar[u(j)] = (w.pbar[u(j)] - w.vertex(imax, j + 1)) + w.pbar[u(j)];
        double hstar = 0.0;
        evaluate(w.pstar, hstar);

        // A new lowest value invites a step twice as far in the same direction: 1 with the
        // centroid at 3 extends to -1.
        if (hstar < hmin) {
            for (int j = 0; j < n; ++j)
                w.pstst[u(j)] = 2.0 * (w.pstar[u(j)] - w.pbar[u(j)]) + w.pbar[u(j)];
            double hstst = 0.0;
            evaluate(w.pstst, hstst);
            // The extended point is measured against the old minimum, not against hstar, so it is
            // kept even when the reflected point was lower still.
            if (hstst < hmin)
                replace_highest(w.pstst, hstst);
            else
                replace_highest(w.pstar, hstar);
        } else {
            // The reflected point is accepted if some other vertex is higher, since it would then
            // not be the highest of the new simplex.
            bool done = false;
            for (int i = 1; i <= nv + 1 && !done; ++i) {
                if (i != imax && w.h[u(i - 1)] > hstar) {
                    replace_highest(w.pstar, hstar);
                    done = true;
                }
            }
            if (!done) {
                // The reflected point would be the highest again. It is still taken if it is no
                // worse than the old vertex, so that the contraction below starts from the better
                // of the two; hmax must follow it for the test of hstst.
                if (hstar <= hmax) {
                    replace_highest(w.pstar, hstar);
                    hmax = hstar;
                }
                // Contracts halfway to the centroid: 5 and 3 give 4.
                for (int j = 1; j <= n; ++j)
                    w.pstst[u(j - 1)] = 0.5 * w.vertex(imax, j) + 0.5 * w.pbar[u(j - 1)];
                double hstst = 0.0;
                evaluate(w.pstst, hstst);
                if (hstst <= hmax) {
                    replace_highest(w.pstst, hstst);
                } else {
                    // Shrink towards the lowest vertex.
                    for (int i = 1; i <= nv + 1; ++i) {
                        // The lowest vertex is the fixed point of the shrinking and keeps its
                        // value; the others move halfway to it and must be evaluated again.
                        if (i == imin) continue;
                        for (int j = 1; j <= n; ++j) {
                            if (varied(j)) w.vertex(i, j) = (w.vertex(i, j) + w.vertex(imin, j)) * 0.5;
                            par_v[u(j - 1)] = w.vertex(i, j);
                        }
                        evaluate(point, w.h[u(i - 1)]);
                    }
                }
            }
        }
        // loop counts the steps since the last test, so the spread is examined once in test_every
        // steps.
        if (loop < test_every) continue;

        // Stopping test on the spread of the vertex values.
        double hmean = 0.0;
        for (int i = 0; i <= nv; ++i)
            hmean += w.h[u(i)];
        hmean /= nv + 1;
        double hstd = 0.0;
        for (int i = 0; i <= nv; ++i)
            hstd += (w.h[u(i)] - hmean) * (w.h[u(i)] - hmean);
        // Root mean square deviation from the mean: the values 1, 2 and 3 give sqrt(2/3), about
        // 0.816.
        hstd = std::sqrt(hstd / (nv + 1));
        // A spread above the tolerance withdraws an earlier confirmation, so the two agreeing
        // tests must follow each other. A spent budget goes on to the centroid, so that the caller
        // gets a point and its value.
        if (hstd > stop_tol && neval <= max_eval) {
            confirmed = false;
            loop = 0;
            continue;
        }
        for (int j = 1; j <= n; ++j) {
            // Averaging equal values could round, so a fixed coordinate is copied back instead.
            if (!varied(j)) {
                par_v[u(j - 1)] = start[u(j - 1)];
                continue;
            }
            double s = 0.0;
            for (int i = 1; i <= nv + 1; ++i)
                s += w.vertex(i, j);
            par_v[u(j - 1)] = s / (nv + 1);
        }
        evaluate(point, f_final);
        // The evaluation at the centroid counts as well: with max_eval = 100 and neval = 100
        // before it, the run ends as fault_budget_spent even if the spread has passed.
        if (neval > max_eval) {
            fault = fault_budget_spent;
            if (print_ctl >= 0) {
                out::write("(A,I5)", {" No. of function evaluations > ", max_eval});
                out::write("(A,G14.6)", {" RMS of function values of last simplex =", hstd});
                out::line(" Centroid of last simplex =");
                value_lines(point, 13, 5);
                labelled_value(" Function value at centroid =", f_final);
            }
            return;
        }
        if (print_ctl >= 0) {
            out::line("");
            out::line(" EVIDENCE OF CONVERGENCE");
            out::line(" Centroid of last simplex =");
            value_lines(point, 13, 5);
            labelled_value(" Function value at centroid =", f_final);
        }
        // The first success only records the mean. After another test_every steps the mean must
        // have moved by less than stop_tol; otherwise the new mean becomes the reference and the
        // search goes on.
        if (!confirmed || std::abs(savemn - hmean) >= stop_tol) {
            confirmed = true;
            savemn = hmean;
            loop = 0;
            continue;
        }

        if (print_ctl >= 0) {
            out::line("");
            out::write("(A,I5,A)", {" Minimum found after", neval, " function evaluations"});
            out::line(" Minimum at");
            value_lines(point, 13, 6);
            labelled_value(" Function value at minimum =", f_final);
        }
        if (fit_ctl <= 0) return;
        const fit_outcome outcome =
            fit_stage(w, point, f_final, step_v, fit_excess, print_ctl, objective, neval, var_v, fault);
        // A completed or abandoned fit has already set fault.
        if (outcome != fit_outcome::restart) return;
        // No budget is left for a new search; fault keeps the value fault_not_positive from the
        // fit.
        if (neval > max_eval) return;
        out::line("");
        out::line("          Search restarting");
        out::line("");
        for (int j = 0; j < n; ++j)
            step_v[u(j)] *= 0.5;
        // par_v still holds the accepted centroid, because fit_stage only reads it; it becomes
        // vertex 1 of the smaller simplex.
        build_simplex();
    }
}

// Takes the function at the nv + 1 vertices and at the midpoints of all edges, exactly as many
// values as a quadratic in nv variables has coefficients: 3 + 3 = 6 for nv = 2. The coefficients
// are expressed along the edges from vertex 1, and the inverse of their matrix gives the minimum
// and the variances. On return the vertices and their values in w no longer describe a simplex.
fit_outcome fit_stage(minim_work& w, std::span<const double> par_v, double f_final,
                      std::span<const double> step_v, double fit_excess, int print_ctl,
                      const objective_fn& objective, int& neval, std::span<double> var_v, int& fault) {
    const int n = w.n_par;
    const int nv = w.nv;
    const auto varied = [&](int j) { return step_v[u(j - 1)] != 0.0; };
    const auto H = [&](int i) -> double& { return w.h[u(i - 1)]; };
    const auto D = [&](int i) -> double& { return w.d[u(i - 1)]; };
    // B and V store one triangle, so (i, j) and (j, i) are the same element and writing one
    // changes both.
    const auto B = [&](int i, int j) -> double& { return w.b[packed_sym(i, j)]; };
    const auto V = [&](int i, int j) -> double& { return w.v[packed_sym(i, j)]; };
    int nmore = 0;
    // Evaluations of the fit also count against the budget of minim.
    const auto count = [&] {
        ++nmore;
        ++neval;
    };

    if (print_ctl >= 0) {
        out::line("");
        out::line(" Fitting quadratic surface about supposed minimum");
        out::line("");
    }
    double hmin = f_final;

    // Move every vertex that lies too close in value to the centroid's out to
    // twice its distance, until the function has risen by fit_excess.
    for (int i = 1; i <= nv + 1; ++i) {
        int doublings = 0;
        while (std::abs(H(i) - f_final) < fit_excess) {
            // Without this bound a flat function, or a vertex that coincides with the centroid,
            // would keep the loop running for ever.
            if (doublings == max_spreading_doublings) {
                out::print({"Error minim: the function does not change by fit_excess = ", fit_excess});
                out::print({"about the minimum although vertex", i, " was moved out", max_spreading_doublings,
                            " times to twice its distance."});
                out::print({"No quadratic surface is fitted."});
                fault = fault_fit_flat;
                return fit_outcome::abandoned;
            }
            ++doublings;
            for (int j = 1; j <= n; ++j) {
                // Twice the vertex minus the centroid: 1.5 about the centroid 1 moves to 2.
                if (varied(j)) w.vertex(i, j) = (w.vertex(i, j) - par_v[u(j - 1)]) + w.vertex(i, j);
                w.pstst[u(j - 1)] = w.vertex(i, j);
            }
            objective(w.pstst, H(i));
            count();
            // hmin serves only the progress lines: a value below the supposed minimum is shown,
            // but the fit goes on about par_v.
            if (H(i) < hmin) {
                hmin = H(i);
                if (print_ctl >= 0) progress_line(neval, hmin, w.pstst);
            }
        }
    }

    // Values at the midpoints of the edges from vertex 1.
    for (int i = 1; i <= nv; ++i) {
        for (int j = 1; j <= n; ++j)
            w.pstar[u(j - 1)] = (w.vertex(1, j) + w.vertex(i + 1, j)) * 0.5;
        objective(w.pstar, D(i));
        count();
    }
    // With t measured in edges from vertex 1 the surface is a0 + 2 D.t + t.B t. For one edge with
    // the values 4 and 1 at its ends and 2.25 at its midpoint, B = 2 (1 + 4 - 4.5) = 1 and D = 4.5
    // - 13/2 = -2, which is (t - 2)^2.
    const double a0 = H(1);
    for (int i = 1; i <= nv; ++i) {
        for (int j = 1; j < i; ++j) {
            for (int k = 1; k <= n; ++k)
                w.pstst[u(k - 1)] = (w.vertex(i + 1, k) + w.vertex(j + 1, k)) * 0.5;
            double fij = 0.0;
            objective(w.pstst, fij);
            count();
            B(i, j) = 2.0 * (fij + a0 - D(i) - D(j));
        }
    }
    for (int i = 1; i <= nv; ++i)
        B(i, i) = 2.0 * (H(i + 1) + a0 - 2.0 * D(i));
    // Turns the midpoint values in D into linear coefficients in place, so it must come after both
    // loops for B, which need the values themselves.
    for (int i = 1; i <= nv; ++i)
        D(i) = 2.0 * D(i) - (H(i + 1) + 3.0 * a0) / 2.0;

    // P starts at vertex 1; the rows of Q are the edges from it.
    for (int j = 1; j <= n; ++j)
        w.p[u(j - 1)] = w.vertex(1, j);
    // Row i is overwritten only after it has been read for row i - 1, and vertex 1 is already
    // saved in P.
    for (int i = 1; i <= nv; ++i)
        for (int j = 1; j <= n; ++j)
            w.vertex(i, j) = w.vertex(i + 1, j) - w.p[u(j - 1)];
    const auto Q = [&](int i, int j) -> double& { return w.vertex(i, j); };

    int nullity = 0;
    double acc_max = 0.0;
    // Inverts B in its own storage, which chola allows.
    syminv(w.b, nv, w.b, w.acc, nullity, fault, acc_max);
    if (fault != 0) {
        if (print_ctl >= 0) {
            out::line("");
            out::line(" MATRIX OF ESTIMATED SECOND DERIVATIVES NOT +VE DEFN.");
            out::line(" MINIMUM PROBABLY NOT FOUND");
            out::line("");
        }
        // Replaces the code of syminv; minim answers with a smaller simplex.
        fault = fault_not_positive;
        return fit_outcome::restart;
    }
    w.rank = nv - nullity;

    // The minimum of the fitted surface and its value.
    w.ymin = 0.0;
    // H now receives B^-1 D, and the minimum lies at t = -H. In the example above H = -2, so t = 2
    // and ymin = 4 - (-2)(-2) = 0.
    for (int i = 1; i <= nv; ++i) {
        double s = 0.0;
        for (int j = 1; j <= nv; ++j)
            s += B(i, j) * D(j);
        H(i) = s;
        w.ymin += s * D(i);
    }
    w.ymin = a0 - w.ymin;
    // Converts the step from edge units to coordinates and subtracts it from vertex 1.
    for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int j = 1; j <= nv; ++j)
            s += H(j) * Q(j, i);
        w.p[u(i - 1)] -= s;
    }
    if (print_ctl >= 0) {
        out::write("(A,G14.6,A)", {" Minimum of quadratic surface =", w.ymin, " at"});
        value_lines(w.p, 13, 5);
        out::line(" IF THIS DIFFERS BY MUCH FROM THE MINIMUM ESTIMATED FROM THE MINIMIZATION,");
        out::line(" THE MINIMUM MAY BE FALSE &/OR THE INFORMATION MATRIX MAY BE INACCURATE");
        out::line("");
    }

    // V = 1/2 Q^T B^-1 Q; the derivative estimates are no longer needed, so
    // their storage holds the column z.
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= nv; ++j) {
            double s = 0.0;
            for (int k = 1; k <= nv; ++k)
                s += B(j, k) * Q(k, i) * 0.5;
            D(j) = s;
        }
        for (int j = i; j <= n; ++j) {
            double s = 0.0;
            for (int k = 1; k <= nv; ++k)
                s += D(k) * Q(k, j);
            V(j, i) = s;
        }
    }
    // The variances must be copied now, as the correlation step below overwrites V.
    for (int i = 1; i <= n; ++i)
        var_v[u(i - 1)] = V(i, i);
    if (print_ctl < 0) {
        fault = 0;
        return fit_outcome::completed;
    }

    out::write("(A,I3)", {" Rank of information matrix =", w.rank});
    out::line(" Inverse of information matrix:-");
    print_tri_matrix(w.v, n, out::stream());
    out::line("");
    out::line(" If the function minimized was -LOG(LIKELIHOOD),");
    out::line(" this is the covariance matrix of the parameters.");
    out::line(" If the function was a sum of squares of residuals,");
    out::line(" this matrix must be multiplied by twice the estimated residual variance");
    out::line(" to obtain the covariance matrix.");
    out::line("");

    syminv(w.v, nv, w.b, w.acc, nullity, fault, acc_max);
    out::line(" INFORMATION MATRIX:-");
    out::line("");
    print_tri_matrix(w.b, n, out::stream());

    // Each diagonal element becomes 1 / sqrt(variance) before its row is scaled, and those of
    // earlier rows already have that form. Variances 4 and 9 with covariance 3 give 3 * 1/3 * 1/2
    // = 0.5. A variance that is not positive gives 0 and so clears its correlations.
    for (int i = 1; i <= n; ++i) {
        const double dd = V(i, i);
        V(i, i) = dd > 0.0 ? 1.0 / std::sqrt(dd) : 0.0;
        for (int j = 1; j < i; ++j)
            V(i, j) = V(i, j) * V(i, i) * V(j, j);
    }
    out::line("");
    out::line(" CORRELATION MATRIX:-");
    // The diagonal still holds the reciprocal deviations needed for the scaling; only now can it
    // become 1.
    for (int i = 1; i <= n; ++i)
        if (V(i, i) != 0.0) V(i, i) = 1.0;
    print_tri_matrix(w.v, n, out::stream());
    out::line("");
    out::write("(A,I4,A)", {" A further", nmore, " function evaluations have been used"});
    out::line("");
    return fit_outcome::completed;
}

// Cholesky factor L with A = L L^T, row by row: the packed matrix 4, 2, 5 gives 2, 1, 2. A running
// estimate of the rounding error separates a pivot that is truly zero, counted in nullity, from a
// negative one, which ends the work. fault is 1 for an order below 1, 2 for a matrix that is not
// positive semidefinite and 0 on success.
void chola(std::span<const double> packed_in, int order, std::span<double> factor_out, int& nullity,
           int& fault, double& acc_max, std::span<double> acc_v) {
    std::fill(acc_v.begin(), acc_v.end(), 0.0);
    // With shared storage every element of L replaces the element of A at the
    // same position once that has been read.
    const bool shared = packed_in.data() == factor_out.data();
    if (!shared) std::fill(factor_out.begin(), factor_out.end(), 0.0);
    fault = 1;
    if (order < 1) return;
    // Holds for each early return in the loop; only a complete factorisation clears it.
    fault = 2;
    nullity = 0;
    acc_max = eps;
    acc_v[0] = eps;
    const auto L = [&](int i, int j) { return factor_out[packed(i, j)]; };
    for (int i = 1; i <= order; ++i) {
        for (int j = 1; j <= i; ++j) {
            const double a = packed_in[packed(i, j)];
            double wv = a;
            for (int m = 1; m < j; ++m)
                wv -= L(j, m) * L(i, m);
            if (j < i) {
                if (L(j, j) != 0.0) {
                    factor_out[packed(i, j)] = wv / L(j, j);
                } else {
                    factor_out[packed(i, j)] = 0.0;
                    // Under a zero pivot the rest of the column must vanish too, up to rounding.
                    // The matrix with rows (0, 1) and (1, 0) fails here, since 1 is far above eps.
                    if (std::abs(wv) > std::abs(acc_max * a)) return;
                }
                continue;
            }
            // Estimates the absolute error of the pivot from the rounding of a and the relative
            // errors of the earlier pivots.
            double rho = (a * eps) * (a * eps);
            for (int m = 1; m < i; ++m) {
                const double t = L(i, m) * L(i, m) * acc_v[u(m - 1)];
                rho += t * t;
            }
            rho = std::sqrt(rho);
            // A pivot within five error estimates counts as zero: a 2 x 2 matrix of ones leaves 1
            // - 1 = 0 and has nullity 1.
            if (std::abs(wv) > 5.0 * rho) {
                if (wv < 0.0) return;
                factor_out[packed(i, i)] = std::sqrt(wv);
                acc_v[u(i - 1)] = rho / wv;
                acc_max = std::max(acc_max, acc_v[u(i - 1)]);
            } else {
                factor_out[packed(i, i)] = 0.0;
                ++nullity;
            }
        }
    }
    fault = 0;
}

// Inverts through the factor L, working from the last column to the first, because column r needs
// only inverse elements whose indices are both at least r, or those of column r found just before.
// Input and output may share storage. work_v first takes the error estimates of chola and then one
// column of L at a time.
void syminv(std::span<const double> packed_in, int order, std::span<double> inverse_out,
            std::span<double> work_v, int& nullity, int& fault, double& acc_max) {
    fault = 1;
    if (order < 1) return;
    fault = 0;
    chola(packed_in, order, inverse_out, nullity, fault, acc_max, work_v);
    if (fault != 0) return;
    const int n = order;
    const auto W = [&](int k) -> double& { return work_v[u(k - 1)]; };
    for (int r = n; r >= 1; --r) {
        // A zero pivot gets a zero row and column, so a singular matrix yields a generalised
        // inverse.
        if (inverse_out[packed(r, r)] == 0.0) {
            for (int j = r; j <= n; ++j)
                inverse_out[packed(j, r)] = 0.0;
            continue;
        }
        // The column of L is saved first, as the inverse is written over it.
        for (int k = r; k <= n; ++k)
            W(k) = inverse_out[packed(k, r)];
        // c runs downwards so that the diagonal element, computed last, finds the elements below
        // it ready. For the 1 x 1 matrix 4, L is 2 and the result (1/2)/2 = 1/4.
        for (int c = n; c >= r; --c) {
            double x = c == r ? 1.0 / W(r) : 0.0;
            for (int k = n; k > r; --k)
                x -= W(k) * inverse_out[packed_sym(k, c)];
            inverse_out[packed(c, r)] = x / W(r);
        }
    }
}

void print_tri_matrix(std::span<const double> packed_in, int order, std::ostream& out_unit) {
    std::vector<item> items;
    // Prints the triangle in blocks of six columns: order 8 gives rows 1 to 8 with columns 1 to 6,
    // then rows 7 and 8 with columns 7 and 8.
    for (int l = 1; l <= order; l += 6) {
        for (int i = l; i <= order; ++i) {
            items.clear();
            for (int j = l; j <= std::min(i, l + 5); ++j)
                items.emplace_back(packed_in[packed(i, j)]);
            for (const auto& rec : fortran_format::render("(1X,6G13.5)", items))
                out_unit << rec << '\n';
        }
    }
}

} // namespace sq3::nelder_mead
