/*
 * Solves a linear system iteratively with preconditioned conjugate gradients (one vector sequence)
 * or biconjugate gradients (a second sequence for the dual system), where an iteration may take
 * two steps at once. Each iteration builds the residual a plain step would give, preconditions it
 * into the next direction, multiplies that by the matrix and only then decides between the plain
 * and the composite step. The scalars rho, sigma, theta and eta carry the inner products from one
 * iteration to the next, so the order of solves, products and swaps matters. The public entries at
 * the end only choose the scalar type, the matrix family and the texts. They overwrite the
 * right-hand side with the residual and return results through maxit, tol and ierr.
 */
#include "numerical_library/LinEquPCG/cscg.hpp"

#include "numerical_library/LinEquPCG/amult.hpp"
#include "numerical_library/LinEquPCG/sweep_plan.hpp"

#include "common/output.hpp"
#include "common/system_specific_module.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sq3::mod_cscg {

using lin_equ_pcg::family;

namespace {

// Overloads for both scalar types let the solver templates test their coefficients with one
// spelling; a complex value passes only if both parts are finite.
bool finite(double v) {
    return std::isfinite(v);
}
bool finite(const complex8& v) {
    return std::isfinite(v.real()) && std::isfinite(v.imag());
}

// The operations of one family member.
template <class T, family F> struct ops;

// The norms take their length from the span, so the solvers first cut x and r to n entries;
// otherwise a longer caller array would count in full.
template <> struct ops<double, family::r> {
    static double nrm(std::span<const double> x) { return mod_norms::rl2nrm(static_cast<int>(x.size()), x); }
    static double nrm_of_sum(std::span<const double> x, double s) {
        return mod_norms::rl2nrm_of_sum(static_cast<int>(x.size()), x, s);
    }
    static void amult(int it, int n, std::span<const int> ja, std::span<const double> a,
                      std::span<const double> x, std::span<double> y) {
        mod_amult::amult_r(it, n, ja, a, x, y);
    }
    static double amult_ip(int it, int n, std::span<const int> ja, std::span<const double> a,
                           std::span<const double> x, std::span<double> y, std::span<const double> w) {
        return mod_amult::amult_ip_r(it, n, ja, a, x, y, w);
    }
    static double two(int n, double rho, double theta, double sigma, double eta, std::span<const double> r,
                      std::span<const double> apr, std::span<const double> azr) {
        return r2x2nrm(n, rho, theta, sigma, eta, r, apr, azr);
    }
};

// The norms and the two-step residual are the same for both complex families. They differ in the
// product, where h conjugates the mirrored entry and the first factor of the inner product and c
// conjugates nothing.
template <family F> struct complex_ops {
    static double nrm(std::span<const complex8> x) {
        return mod_norms::cl2nrm(static_cast<int>(x.size()), x);
    }
    static double nrm_of_sum(std::span<const complex8> x, double s) {
        return mod_norms::cl2nrm_of_sum(static_cast<int>(x.size()), x, s);
    }
    static void amult(int it, int n, std::span<const int> ja, std::span<const complex8> a,
                      std::span<const complex8> x, std::span<complex8> y) {
        if constexpr (F == family::h)
            mod_amult::amult_h(it, n, ja, a, x, y);
        else
            mod_amult::amult_c(it, n, ja, a, x, y);
    }
    static complex8 amult_ip(int it, int n, std::span<const int> ja, std::span<const complex8> a,
                             std::span<const complex8> x, std::span<complex8> y,
                             std::span<const complex8> w) {
        if constexpr (F == family::h)
            return mod_amult::amult_ip_h(it, n, ja, a, x, y, w);
        else
            return mod_amult::amult_ip_c(it, n, ja, a, x, y, w);
    }
    static double two(int n, complex8 rho, complex8 theta, complex8 sigma, complex8 eta,
                      std::span<const complex8> r, std::span<const complex8> apr,
                      std::span<const complex8> azr) {
        return c2x2nrm(n, rho, theta, sigma, eta, r, apr, azr);
    }
};
template <> struct ops<complex8, family::c> : complex_ops<family::c> {};
template <> struct ops<complex8, family::h> : complex_ops<family::h> {};

// The entries at the end fill this by position, so a change in the order of the fields must be
// made there too.
struct texts {
    const char* result;     // the result line's text
    const char* count;      // the product-count line's text
    const char* iteration;  // the line at the start of every iteration, or nullptr
    const char* allocation; // the stop when the work vectors cannot be had
};

// The status of a solve that ends without convergence: never 0.
int failure_status(int nstep) {
    // A breakdown in the first iteration comes with nstep = 0, which the caller would read as
    // success; it is reported as 1.
    return std::max(nstep, 1);
}

// r enters as the right-hand side, which is the residual of the start x = 0, and is then updated
// by recurrence; b - A x is not formed again. maxit limits the steps on entry and returns the
// number of iterations; tol is the relative residual wanted and returns the one reached. A caller
// that solves again must therefore set both anew.
template <class T, family F>
void cscg(const texts& tx, int n, int& maxit, double& tol, int itrans, std::span<const int> ja,
          std::span<const int> ju, std::span<const T> a, std::span<const T> u, std::span<T> x, std::span<T> r,
          int& ierr) {
    using op = ops<T, F>;
    const bool debug = F == family::r && system_specific_module::debuglevel > 10;
    const double tol0 = tol;
    ierr = 0;
    int products = 0;
    // A negative n becomes an empty system, which leaves through the zero-norm exit below.
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    x = x.first(un);
    r = r.first(un);
    std::fill(x.begin(), x.end(), T{});
    const double bnrm = op::nrm(r);
    // Written as a negated comparison so that NaN enters as well. A zero right-hand side is solved
    // by x = 0 with ierr = 0; maxit and tol keep their input values and no result line is printed.
    if (!(bnrm > 0.0)) {
        if (std::isnan(bnrm)) ierr = 1;
        return;
    }
    if (debug) out::print({"cscg_R: compute initial norm of b done."});
    std::vector<T> pr, apr, zr, azr;
    lin_equ_pcg::allocate_or_stop(tx.allocation, [&] {
        pr.resize(un);
        apr.resize(un);
        zr.resize(un);
        azr.resize(un);
    });
    // Built after the exit above and used for all solves of this run.
    const mod_ilus::sweep_plan<T, F> plan(itrans, n, ju, u, tx.allocation);
    // rho = (pr, r) comes with the solve that makes pr.
    T rho = plan.apply(pr, r, 1.0, r);
    if (debug) out::print({"cscg_R: ilus_R done (initial pr)."});
    // sigma = (pr, apr) comes with every product that makes apr, and after a
    // plain step it is the eta of the vectors swapped in.
    T sigma = op::amult_ip(itrans, n, ja, a, pr, apr, pr);
    if (debug) out::print({"cscg_R: amult_R done."});
    products = 1;
    if (debug) out::print({"cscg_R: compute initial pr and apr done."});
    // nstep counts plain steps as one and composite steps as two, iter counts passes of the loop.
    // A plain, a composite and a plain pass give iter = 3 and nstep = 4, with 1 + 3 + 1 = 5
    // products.
    int nstep = 0, iter = 1;
    double rnorm = bnrm;
    bool next_ready = false;
    double next_squares = 0.0;
    if (maxit > 0) {
        for (;;) {
            if (tx.iteration != nullptr) out::print({tx.iteration, iter, nstep});
            // A bad value would spread into all vectors through azr. Leaving here keeps x as the
            // last completed step left it.
            if (!finite(sigma) || !finite(rho)) {
                ierr = failure_status(nstep);
                break;
            }
            // azr = sigma r - rho apr, made by the plain step before, or now.
            double squares = next_ready ? next_squares : 0.0;
            if (!next_ready)
                for (std::size_t i = 0; i < un; ++i) {
                    // This is sigma times the residual after a plain step, r - (rho / sigma) apr,
                    // formed without a division.
                    azr[i] = sigma * r[i] - rho * apr[i];
                    squares += mod_norms::square_of(azr[i]);
                }
            next_ready = false;
            // zr = M^-1 (azr / zeta) and theta = (zr, azr / zeta) zeta / sigma;
            // azr itself is not needed scaled (the product overwrites it).
            const double zeta = op::nrm_of_sum(azr, squares);
            // Dividing by the norm hands the solve a vector of length one, however large or small
            // the factors sigma and rho have made azr. A zero norm is replaced by 1 to avoid 0 /
            // 0.
            const T zr_azr = plan.apply(zr, azr, zeta > 0.0 ? zeta : 1.0, azr);
            if (debug) out::print({"cscg_R: ilus_R done."});
            // theta is the inner product of zr with the residual after a plain step, azr / sigma.
            // It becomes the next rho if that step is taken.
            const T theta = zeta > 0.0 ? zr_azr / sigma : zr_azr * zeta / sigma;
            const T theta_rho = theta / rho;
            // Adding the old direction makes zr conjugate to pr. The length of zr is arbitrary,
            // since the step theta / eta along it cancels the scale.
            for (std::size_t i = 0; i < un; ++i)
                zr[i] += theta_rho * pr[i];
            const T eta = op::amult_ip(itrans, n, ja, a, zr, azr, zr);
            if (debug) out::print({"cscg_R: amult_R done."});
            ++products;
            // Catches the divisions above as well: sigma = 0 makes theta infinite or NaN, before x
            // has been touched.
            if (!finite(eta) || !finite(theta)) {
                ierr = failure_status(nstep);
                break;
            }
            // The plain step would leave a residual of norm zeta / |sigma|. Only if that exceeds
            // the present norm is the two-step residual formed, and it wins if it is smaller
            // still. Both sides carry the factor |sigma eta|, which avoids dividing by a small
            // sigma. With zeta = 3, sigma = 0.5, eta = 2 and rnorm = 4 the plain step gives 6 > 4,
            // so the composite one is taken if its scaled norm is below 6.
            bool composite = false;
            if (zeta > std::abs(sigma) * rnorm)
                composite = op::two(n, rho, theta, sigma, eta, r, apr, azr) < std::abs(zeta * eta);
            double measure;
            squares = 0.0;
            if (composite) {
                nstep += 2;
                // alpha is the step along pr and beta the following one along zr, so x arrives
                // where two plain steps would lead, without stopping at the larger residual
                // between them.
                const T alpha = rho / sigma, beta = theta / eta;
                for (std::size_t i = 0; i < un; ++i) {
                    x[i] += alpha * pr[i] + beta * zr[i];
                    r[i] -= alpha * apr[i] + beta * azr[i];
                    squares += mod_norms::square_of(r[i]);
                }
                rnorm = op::nrm_of_sum(r, squares);
                measure = rnorm / bnrm;
                tol = measure;
                // A new direction is needed only if the loop goes on; at convergence this saves a
                // solve and a product.
                if (measure > tol0) {
                    // apr is free after the update and serves as scratch for the preconditioned
                    // residual, until the product below fills it again.
                    rho = plan.apply(apr, r, 1.0, r);
                    // theta belongs to zr as rho belongs to pr, so the new direction continues
                    // from zr, the last one used.
                    const T rho_theta = rho / theta;
                    for (std::size_t i = 0; i < un; ++i)
                        pr[i] = rho_theta * zr[i] + apr[i];
                    sigma = op::amult_ip(itrans, n, ja, a, pr, apr, pr);
                    ++products;
                }
            } else {
                nstep += 1;
                const T alpha = rho / sigma;
                // The same pass makes the next iteration's azr = eta r - theta
                // azr (after the swap below: sigma r - rho apr) in the place
                // of apr, which this step reads for the last time.
                next_squares = 0.0;
                // ri is kept in a local because the next azr needs the updated residual, while
                // apr(i) must be read before it is overwritten.
                for (std::size_t i = 0; i < un; ++i) {
                    x[i] += alpha * pr[i];
                    const T ri = r[i] - alpha * apr[i];
                    r[i] = ri;
                    squares += mod_norms::square_of(ri);
                    const T next = eta * ri - theta * azr[i];
                    apr[i] = next;
                    next_squares += mod_norms::square_of(next);
                }
                // next_squares belongs to the vector that the swap below turns into azr; the flag
                // lets the next pass skip its own loop. A composite step leaves the flag false, so
                // azr is then formed anew.
                next_ready = true;
                // The buffers change hands without copying: zr and its product become pr and apr.
                // theta and eta must move along with them, since they are the inner products of
                // these vectors.
                std::swap(pr, zr);
                std::swap(apr, azr);
                rho = theta;
                sigma = eta;
                rnorm = op::nrm_of_sum(r, squares);
                measure = rnorm / bnrm;
                tol = measure;
            }
            // NaN fails this comparison and is caught by the next test. Convergence is tested
            // before the step limit, so a solve that reaches the tolerance on its last allowed
            // step still returns ierr = 0.
            if (measure <= tol0) break;
            if (!std::isfinite(measure)) {
                ierr = failure_status(nstep);
                break;
            }
            // A composite step can pass the limit by one: with maxit = 10 and nstep = 9 it ends at
            // 11, which is also the ierr returned.
            if (nstep >= maxit) {
                ierr = nstep;
                break;
            }
            ++iter;
        }
    }
    // Reached after a breakdown or with maxit <= 0 too; if no step was completed, tol is still the
    // input value and iter is 1.
    out::write("(A,I8,I8,EN24.12)", {tx.result, iter, nstep, tol});
    maxit = iter;
    out::print({tx.count, products});
}

// Follows cscg, but carries a second set of vectors (names ending in l) for the system with itrans
// reversed, and pairs left with right vectors in the inner products, so the matrix need not be
// symmetric. The dual recurrences use the same coefficients without conjugation, in keeping with
// the products of families r and c, the two it is instantiated for.
template <class T, family F>
void csbcg(const texts& tx, int n, int& maxit, double& tol, int itrans, std::span<const int> ja,
           std::span<const int> ju, std::span<const T> a, std::span<const T> u, std::span<T> x,
           std::span<T> r, int& ierr) {
    using op = ops<T, F>;
    const double tol0 = tol;
    const int dual = itrans == 0 ? 1 : 0;
    ierr = 0;
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    x = x.first(un);
    r = r.first(un);
    std::fill(x.begin(), x.end(), T{});
    std::vector<T> rl;
    // The dual residual starts as a copy of the right-hand side, taken before r is first updated.
    lin_equ_pcg::allocate_or_stop(tx.allocation, [&] { rl.assign(r.begin(), r.end()); });
    const double bnrm = op::nrm(r);
    const double blnrm = op::nrm(rl);
    if (!(std::min(bnrm, blnrm) > 0.0)) {
        if (std::isnan(bnrm)) ierr = 1;
        return;
    }
    std::vector<T> pr, apr, zr, azr, pl, apl, zl, azl;
    lin_equ_pcg::allocate_or_stop(tx.allocation, [&] {
        for (auto* v : {&pr, &apr, &zr, &azr, &pl, &apl, &zl, &azl})
            v->resize(un);
    });
    const mod_ilus::sweep_plan<T, F> plan(itrans, n, ju, u, tx.allocation);
    const mod_ilus::sweep_plan<T, F> plan_dual(dual, n, ju, u, tx.allocation);
    // The returned value is dropped because rho pairs pl, not pr, with r.
    plan.apply(pr, r, 1.0, {});
    // rho = (pl, r) comes with the solve that makes pl.
    T rho = plan_dual.apply(pl, rl, 1.0, r);
    // sigma = (pl, apr) comes with every product that makes apr, and after a
    // plain step it is the eta of the vectors swapped in.
    T sigma = op::amult_ip(itrans, n, ja, a, pr, apr, pl);
    op::amult(dual, n, ja, a, pl, apl);
    int products = 2;
    int nstep = 0, iter = 1;
    double rnorm = bnrm;
    if (maxit > 0) {
        for (;;) {
            if (tx.iteration != nullptr) out::print({tx.iteration, iter, nstep});
            if (!finite(sigma) || !finite(rho)) {
                ierr = failure_status(nstep);
                break;
            }
            double squares = 0.0;
            for (std::size_t i = 0; i < un; ++i) {
                azr[i] = sigma * r[i] - rho * apr[i];
                azl[i] = sigma * rl[i] - rho * apl[i];
                squares += mod_norms::square_of(azr[i]);
            }
            // zr, zl = M^-1 of azr / zeta, azl / zeta and theta = (zl, azr /
            // zeta) zeta / sigma; the products overwrite azr and azl.
            const double zeta = op::nrm_of_sum(azr, squares);
            // One scale, taken from azr alone, serves both sides; theta / rho and the inner
            // products with zr and zl are consistent only if both directions are scaled alike.
            const double scale = zeta > 0.0 ? zeta : 1.0;
            plan.apply(zr, azr, scale, {});
            const T zl_azr = plan_dual.apply(zl, azl, scale, azr);
            const T theta = zeta > 0.0 ? zl_azr / sigma : zl_azr * zeta / sigma;
            const T theta_rho = theta / rho;
            for (std::size_t i = 0; i < un; ++i) {
                zr[i] += theta_rho * pr[i];
                // Both directions take the same factor, which keeps zl conjugate to apr and zr to
                // apl.
                zl[i] += theta_rho * pl[i];
            }
            const T eta = op::amult_ip(itrans, n, ja, a, zr, azr, zl);
            op::amult(dual, n, ja, a, zl, azl);
            products += 2;
            if (!finite(eta) || !finite(theta)) {
                ierr = failure_status(nstep);
                break;
            }
            bool composite = false;
            // The choice looks at the right residual only; the dual one follows with the same
            // step.
            if (zeta > std::abs(sigma) * rnorm)
                composite = op::two(n, rho, theta, sigma, eta, r, apr, azr) < std::abs(zeta * eta);
            double measure;
            squares = 0.0;
            double squares_l = 0.0;
            if (composite) {
                nstep += 2;
                const T alpha = rho / sigma, beta = theta / eta;
                for (std::size_t i = 0; i < un; ++i) {
                    x[i] += alpha * pr[i] + beta * zr[i];
                    r[i] -= alpha * apr[i] + beta * azr[i];
                    rl[i] -= alpha * apl[i] + beta * azl[i];
                    squares += mod_norms::square_of(r[i]);
                    squares_l += mod_norms::square_of(rl[i]);
                }
                rnorm = op::nrm_of_sum(r, squares);
                // The larger of the two relative residuals decides, so the dual system must have
                // converged as well before the loop ends.
                measure = std::max(rnorm / bnrm, op::nrm_of_sum(rl, squares_l) / blnrm);
                tol = measure;
                if (measure > tol0) {
                    // apr and apl hold the two preconditioned residuals for a moment; the products
                    // below replace them.
                    plan.apply(apr, r, 1.0, {});
                    rho = plan_dual.apply(apl, rl, 1.0, r);
                    const T rho_theta = rho / theta;
                    for (std::size_t i = 0; i < un; ++i) {
                        pr[i] = rho_theta * zr[i] + apr[i];
                        pl[i] = rho_theta * zl[i] + apl[i];
                    }
                    sigma = op::amult_ip(itrans, n, ja, a, pr, apr, pl);
                    op::amult(dual, n, ja, a, pl, apl);
                    products += 2;
                }
            } else {
                nstep += 1;
                const T alpha = rho / sigma;
                // Unlike cscg, this pass does not prepare the next azr, which is formed at the top
                // of each iteration together with azl.
                for (std::size_t i = 0; i < un; ++i) {
                    x[i] += alpha * pr[i];
                    r[i] -= alpha * apr[i];
                    rl[i] -= alpha * apl[i];
                    squares += mod_norms::square_of(r[i]);
                    squares_l += mod_norms::square_of(rl[i]);
                }
                // Four pairs of buffers change places, and all must do so together with rho and
                // sigma: a pair left behind would combine vectors of different steps.
                std::swap(pr, zr);
                std::swap(pl, zl);
                std::swap(apr, azr);
                std::swap(apl, azl);
                rho = theta;
                sigma = eta;
                rnorm = op::nrm_of_sum(r, squares);
                measure = std::max(rnorm / bnrm, op::nrm_of_sum(rl, squares_l) / blnrm);
                tol = measure;
            }
            if (measure <= tol0) break;
            if (!std::isfinite(measure)) {
                ierr = failure_status(nstep);
                break;
            }
            if (nstep >= maxit) {
                ierr = nstep;
                break;
            }
            ++iter;
        }
    }
    out::write("(A,I8,I8,EN24.12)", {tx.result, iter, nstep, tol});
    maxit = iter;
    out::print({tx.count, products});
}

} // namespace

// The norm of the composite residual times |sigma eta|. With r = 5, apr = 1, azr = 2, rho = 4,
// theta = 1, sigma = 2 and eta = 3 it is 30 - 12 - 4 = 14, and 14 / 6 equals 5 - 2 * 1 - 2 / 3.
// The caller must scale its other side alike.
double r2x2nrm(int n, double rho, double theta, double sigma, double eta, std::span<const double> r,
               std::span<const double> apr, std::span<const double> azr) {
    if (n <= 0) return 0.0;
    const double se = sigma * eta, re = rho * eta, st = sigma * theta;
    double s = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const double v = se * r[i] - re * apr[i] - st * azr[i];
        s += v * v;
    }
    return std::sqrt(s);
}

double c2x2nrm(int n, complex8 rho, complex8 theta, complex8 sigma, complex8 eta, std::span<const complex8> r,
               std::span<const complex8> apr, std::span<const complex8> azr) {
    if (n <= 0) return 0.0;
    const complex8 se = sigma * eta, re = rho * eta, st = sigma * theta;
    double s = 0.0;
    // std::norm is the squared modulus, so the root is taken once, over the whole sum.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        s += std::norm(se * r[i] - re * apr[i] - st * azr[i]);
    return std::sqrt(s);
}

void cscg_r(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
            std::span<const double> a, std::span<const double> u, std::span<double> x, std::span<double> b,
            int& ierr) {
    // The null iteration text leaves the real solvers without a line per iteration; the complex
    // ones print one.
    cscg<double, family::r>(
        {" cscg_R: iter,nstep,tol: ", "PCG_Drem (cscg_R): Number of matrix-vector products = ", nullptr,
         "Error cscg_R: Allocation of pr, apr, zr and azr failed."},
        n, maxit, tol, itrans, ja, ju, a, u, x, b, ierr);
}
void cscg_c(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
            std::span<const complex8> a, std::span<const complex8> u, std::span<complex8> x,
            std::span<complex8> b, int& ierr) {
    cscg<complex8, family::c>(
        {" cscg_C: iter,nstep,tol: ", "PCG_Drem (cscg_C): Number of matrix-vector products = ",
         "cscg_C iter,nstep..", "Error cscg_C: Allocation of pr, apr, zr and azr failed."},
        n, maxit, tol, itrans, ja, ju, a, u, x, b, ierr);
}
void cscg_h(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
            std::span<const complex8> a, std::span<const complex8> u, std::span<complex8> x,
            std::span<complex8> b, int& ierr) {
    // Differs from cscg_c in the family alone, which selects the conjugating product and inner
    // product; swapping the two would compile without complaint.
    cscg<complex8, family::h>(
        {" cscg_H: iter,nstep,tol: ", "PCG_Drem (cscg_H): Number of matrix-vector products = ",
         "cscg_H iter,nstep..", "Error cscg_H: Allocation of pr, apr, zr and azr failed."},
        n, maxit, tol, itrans, ja, ju, a, u, x, b, ierr);
}
// Needs about twice the work and storage of cscg_r per iteration: two solves and two products,
// counted as two in the printed total.
void csbcg_r(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
             std::span<const double> a, std::span<const double> u, std::span<double> x, std::span<double> b,
             int& ierr) {
    csbcg<double, family::r>(
        {" csbcg_R: iter,nstep,tol: ", "PCG_Drem (csbcg_R): Number of matrix-vector products = ", nullptr,
         "Error csbcg_R: Allocation of pr,apr,pl,apl,azr,azl,zr,zl,dl,bl failed."},
        n, maxit, tol, itrans, ja, ju, a, u, x, b, ierr);
}
void csbcg_c(int n, int& maxit, double& tol, int itrans, std::span<const int> ja, std::span<const int> ju,
             std::span<const complex8> a, std::span<const complex8> u, std::span<complex8> x,
             std::span<complex8> b, int& ierr) {
    // As in cscg_c no inner product conjugates, and the dual product takes the plain transpose.
    csbcg<complex8, family::c>(
        {" csbcg_C: iter,nstep,tol: ", "PCG_Drem (csbcg_C): Number of matrix-vector products = ",
         "csbcg_C iter,nstep..", "Error csbcg_C: Allocation of pr,apr,pl,apl,azr,azl,zr,zl,dl,bl failed."},
        n, maxit, tol, itrans, ja, ju, a, u, x, b, ierr);
}

} // namespace sq3::mod_cscg
