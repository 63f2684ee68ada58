/*
 * Conjugate gradient iteration in two forms: a resumable step with the loop that serves its
 * requests, and a direct loop for a diagonal preconditioner. The step does part of the work,
 * stores where to resume in a shared record and returns a job number; the loop carries the job out
 * on columns of the work array and calls again. Data passes between them through those columns,
 * the column numbers, the two scalars and `info`, which brings the outcome of the convergence test
 * back. The direct loop keeps its state in local variables and does not touch the record.
 */
#include "numerical_library/templates/cg_templates.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/templates/revcom_driver.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::cg_templates {

namespace {

// The iteration state of the step, kept from one call to the next.
struct step_state {
    // The branch the next call enters; -1 means that no solve is in progress, and a resuming call
    // then only answers -1 again.
    int irlbl = -1;
    int maxit = 0;
    double tol = 0.0;
    // Column numbers in workm, counted from 1.
    int r = 1, z = 2, p = 3, q = 4;
    // The caller's col1 and col2 at the start, handed back with each convergence test; col1 names
    // the column to be tested.
    int need1 = 1, need2 = -1;
    double rho = 0.0, rho1 = 0.0, beta = 0.0, test_nonzero = 0.0, alpha = 0.0;
    // The sum of the squares of the residual r, formed as it is updated,
    // for the driver's test of that column (the sum nrm2 forms, in its order).
    double r_squares = 0.0;
    // Stays false until the first update of r, so that a sum not yet formed is not taken for a
    // norm.
    bool r_squares_set = false;
};
// One record serves every call of cgrevcom, so starting a second solve from inside matvec or
// psolve would overwrite the first one's state.
step_state st;

using revcom_driver::column;
using revcom_driver::dot;
using revcom_driver::nrm2;

} // namespace

void cgrevcom(std::span<const double> bv, std::span<double> xv, farray<double, 2>& workm, int& iter,
              double& resid, int& info, int& col1, int& col2, double& scalar1, double& scalar2, int& ijob) {
    auto finish = [&] {
        st.irlbl = -1;
        ijob = -1;
    };
    auto request = [&](int job, int resume) {
        ijob = job;
        st.irlbl = resume;
    };
    // A start ignores the stored branch. A product request also leaves ijob at 1, so the caller
    // must set it to another value before resuming, or the solve would begin again.
    int resume = ijob == 1 ? 1 : st.irlbl;
    if (resume == 1) {
        info = 0;
        st = step_state{};
        // iter and resid carry the limit and the tolerance only on entry; both are overwritten
        // during the solve, so they are saved here.
        st.maxit = iter;
        st.tol = resid;
        st.need1 = col1;
        st.need2 = col2;
        auto r = column(workm, st.r);
        std::copy(bv.begin(), bv.begin() + static_cast<std::ptrdiff_t>(r.size()), r.begin());
        // With x = 0 the residual is b itself and the product is saved. Otherwise r already holds
        // b, and the request with scalars -1 and 1 turns it into b - A x.
        if (nrm2(xv) != 0.0) {
            scalar1 = -1.0;
            scalar2 = 1.0;
            col2 = st.r;
            request(3, 2);
            return;
        }
        resume = 6; // start the iteration at once
    }
    if (resume == 2) {
        if (nrm2(column(workm, st.r)) < st.tol) {
            info = 0;
            finish();
            return;
        }
        resume = 6;
    }
    if (resume == 6) {
        iter = 1;
        col1 = st.z;
        col2 = st.r;
        request(2, 3);
        return;
    }
    if (resume == 3) {
        auto r = column(workm, st.r), z = column(workm, st.z), p = column(workm, st.p);
        st.rho = dot(r, z);
        if (iter > 1) {
            if (st.rho1 == 0.0) {
                // r . z vanished in the previous iteration: no new direction
                // can be formed. With r = 0 the solve has nothing left to do.
                if (nrm2(r) != 0.0) {
                    info = info_breakdown;
                    finish();
                    return;
                }
                // r is already zero here, so the old direction is dropped and p becomes z.
                st.beta = 0.0;
            } else {
                st.beta = st.rho / st.rho1;
            }
            // p := z + beta p in one pass; z is not read again before the
            // next preconditioner solve overwrites it.
            for (std::size_t i = 0; i < z.size(); ++i)
                p[i] = z[i] + st.beta * p[i];
        } else {
            std::copy(z.begin(), z.end(), p.begin());
        }
        scalar1 = 1.0;
        scalar2 = 0.0;
        col1 = st.p;
        col2 = st.q;
        request(1, 4);
        return;
    }
    if (resume == 4) {
        auto p = column(workm, st.p), q = column(workm, st.q), r = column(workm, st.r);
        st.test_nonzero = dot(p, q);
        if (st.test_nonzero == 0.0) {
            out::text("WARNING in cgrevcom - attempt to divide by 0 - ");
            out::text("because solution is 0. We reset ALPHA=RHO and finish");
            st.test_nonzero = 1.0;
        }
        // For A = 4, b = 8, M = 1 and x = 0: r = z = p = 8, rho = 64, q = 32 and p . q = 256, so
        // alpha = 0.25, x becomes 2 and r becomes 8 - 0.25 * 32 = 0.
        st.alpha = st.rho / st.test_nonzero;
        double squares = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            xv[i] += st.alpha * p[i];
            r[i] -= st.alpha * q[i];
            squares += r[i] * r[i];
        }
        st.r_squares = squares;
        st.r_squares_set = true;
        col1 = st.need1;
        col2 = st.need2;
        request(4, 5);
        return;
    }
    // On return from the test, info = 1 means passed and is turned into result code 0. This is
    // checked before the limit, so a solve that converges in its last allowed iteration still
    // counts as converged.
    if (resume == 5) {
        if (info == 1) {
            info = 0;
            finish();
            return;
        }
        if (iter == st.maxit) {
            info = 1;
            finish();
            return;
        }
        // Must be saved before branch 3 overwrites rho, since beta is the ratio of the new value
        // to this one.
        st.rho1 = st.rho;
        ++iter;
        col1 = st.z;
        col2 = st.r;
        request(2, 3);
        return;
    }
    finish();
}

void cg(int n, std::vector<double>& xv, int& iter, double& resid, int& info, std::span<const double> bv,
        const matvec_procedure& matvec, const psolve_procedure& psolve) {
    if (!revcom_driver::arguments_valid(n, xv, iter, info, bv)) return;
    // The procedures work on the columns of the work array directly.
    farray<double, 2> workm = revcom_driver::work_array(n, 4);
    // resid is overwritten by each test, so the tolerance is kept apart.
    const double tolerance = resid;
    bool first_test = true;
    double bnrm2 = 1.0;
    int ijob = 1, col1 = 1, col2 = -1;
    double scalar1 = 0.0, scalar2 = 0.0;
    for (;;) {
        cgrevcom(bv, xv, workm, iter, resid, info, col1, col2, scalar1, scalar2, ijob);
        switch (ijob) {
        case 1:
            matvec(scalar1, column(workm, col1), scalar2, column(workm, col2));
            break;
        case 2:
            psolve(column(workm, col1), column(workm, col2));
            break;
        case 3:
            matvec(scalar1, xv, scalar2, column(workm, col2));
            break;
        case 4:
            // ||b|| is formed once, at the first test. A tiny or zero b is scaled by 1, which
            // avoids a division by zero: with b = 0, resid is simply ||r||.
            if (first_test) {
                bnrm2 = nrm2(bv);
                if (bnrm2 < 2.220446049250313e-16) bnrm2 = 1.0;
                first_test = false;
            }
            // The residual column's norm as the step formed it, else in a pass of its own.
            resid = (col1 == st.r && st.r_squares_set ? std::sqrt(st.r_squares) : nrm2(column(workm, col1))) /
                    bnrm2;
            info = resid <= tolerance ? 1 : 0;
            break;
        default:
            return;
        }
        // Any value but 1 makes the step resume at its stored branch.
        ijob = 2;
    }
}

void cg_diagonal(int n, std::vector<double>& xv, int& iter, double& resid, int& info,
                 std::span<const double> bv, const matvec_procedure& matvec,
                 const product_dot_procedure& product_dot, std::span<const double> d) {
    if (!revcom_driver::arguments_valid(n, xv, iter, info, bv)) return;
    // The columns of cgrevcom's work array, and its steps in their order.
    farray<double, 2> workm = revcom_driver::work_array(n, 4);
    const auto r = column(workm, 1), z = column(workm, 2), p = column(workm, 3), q = column(workm, 4);
    const double tolerance = resid;
    const int maxit = iter;
    info = 0;
    std::copy(bv.begin(), bv.begin() + n, r.begin());
    if (nrm2(xv) != 0.0) {
        matvec(-1.0, xv, 1.0, r);
        if (nrm2(r) < tolerance) return;
    }
    iter = 1;
    double rho = 0.0;
    // z = r / d and r . z in one pass; the entries of d are divisors and must not be zero.
    for (std::size_t i = 0; i < r.size(); ++i) {
        z[i] = r[i] / d[i];
        rho += r[i] * z[i];
    }
    double rho1 = 0.0, squares = 0.0, bnrm2 = 0.0;
    for (;;) {
        if (iter > 1) {
            double beta = 0.0;
            // squares still belongs to the current r, formed at the end of the previous pass, so
            // its root replaces the norm that cgrevcom computes at this point.
            if (rho1 == 0.0) {
                if (std::sqrt(squares) != 0.0) {
                    info = info_breakdown;
                    return;
                }
            } else {
                beta = rho / rho1;
            }
            for (std::size_t i = 0; i < z.size(); ++i)
                p[i] = z[i] + beta * p[i];
        } else {
            std::copy(z.begin(), z.end(), p.begin());
        }
        double test_nonzero = product_dot(p, q);
        if (test_nonzero == 0.0) {
            out::text("WARNING in cgrevcom - attempt to divide by 0 - ");
            out::text("because solution is 0. We reset ALPHA=RHO and finish");
            test_nonzero = 1.0;
        }
        const double alpha = rho / test_nonzero;
        // The next solve of the preconditioner and its r . z come along;
        // they are used only where the iteration goes on.
        double next_rho = 0.0;
        squares = 0.0;
        // The order inside the loop matters: r[i] must be updated before the sum of squares, z[i]
        // and next_rho read it.
        for (std::size_t i = 0; i < p.size(); ++i) {
            xv[i] += alpha * p[i];
            r[i] -= alpha * q[i];
            squares += r[i] * r[i];
            z[i] = r[i] / d[i];
            next_rho += r[i] * z[i];
        }
        // Set in the first iteration, before the division below first uses it.
        if (iter == 1) {
            bnrm2 = nrm2(bv);
            if (bnrm2 < 2.220446049250313e-16) bnrm2 = 1.0;
        }
        resid = std::sqrt(squares) / bnrm2;
        if (resid <= tolerance) return;
        if (iter == maxit) {
            info = 1;
            return;
        }
        // The old rho moves to rho1 before next_rho replaces it; the next beta needs both.
        rho1 = rho;
        rho = next_rho;
        ++iter;
    }
}

void reset() {
    st = step_state{};
}

const run_state::registrar registered{reset};

} // namespace sq3::cg_templates
