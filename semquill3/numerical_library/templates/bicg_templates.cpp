#include "numerical_library/templates/bicg_templates.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/templates/revcom_driver.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::bicg_templates {

namespace {

constexpr double breakdown_tolerance = 4.930380657631324e-32; // 2^-104
constexpr double norm_floor = 2.220446049250313e-16;          // 2^-52

// The iteration state of the step, kept from one call to the next.
struct step_state {
    int irlbl = -1;
    int maxit = 0;
    double tol = 0.0;
    int r = 1, rtld = 2, p = 3, v = 4, t = 5, phat = 6, shat = 7, s = 1;
    int need1 = 1, need2 = -1;
    double rhotol = breakdown_tolerance, omegatol = breakdown_tolerance;
    double bnrm2 = 1.0, bound = 0.0;
    double rho = 0.0, rho1 = 0.0, alpha = 0.0, beta = 0.0, omega = 0.0, test_nonzero = 0.0;
    // rtld . r of the new residual, summed while r is formed, and whether
    // it stands for the next iteration's rho.
    double rho_next = 0.0;
    bool rho_known = false;
    // |r| of the new residual, summed as nrm2 sums it while r is formed, for
    // the convergence test that follows.
    double r_norm = 0.0;
};
step_state st;

using revcom_driver::column;
using revcom_driver::dot;
using revcom_driver::nrm2;

// ||b||, taken as 1 when it is below 2^-52: the scale of the driver's
// convergence test.
double floored_norm(std::span<const double> b) {
    const double nb = nrm2(b);
    return nb < norm_floor ? 1.0 : nb;
}

// The bound of the step's two tests on a residual, ||r|| <= bound. They are
// absolute tests, ||r|| <= tol. Where 2^-52 <= ||b|| < 1 an absolute test
// ends a solve whose residual relative to ||b||, the measure `resid` returns
// and the driver's test takes, still lies above the tolerance, and reports
// it converged: there the bound is tol ||b||, the driver's own measure.
double residual_bound(double tol, std::span<const double> b) {
    return tol * std::min(1.0, floored_norm(b));
}

} // namespace

void bicgstabrevcom(std::span<const double> bv, std::span<double> xv, farray<double, 2>& workm, int& iter,
                    double& resid, int& info, int& col1, int& col2, double& scalar1, double& scalar2,
                    int& ijob) {
    auto finish = [&] {
        st.irlbl = -1;
        ijob = -1;
    };
    auto request = [&](int job, int resume) {
        ijob = job;
        st.irlbl = resume;
    };
    int resume = ijob == 1 ? 1 : st.irlbl;
    if (resume == 1) {
        st = step_state{};
        st.maxit = iter;
        st.tol = resid;
        st.need1 = col1;
        st.need2 = col2;
        st.bound = residual_bound(st.tol, bv);
        auto r = column(workm, st.r);
        std::copy(bv.begin(), bv.begin() + static_cast<std::ptrdiff_t>(r.size()), r.begin());
        if (nrm2(xv) != 0.0) {
            scalar1 = -1.0;
            scalar2 = 1.0;
            col2 = st.r;
            request(3, 2);
            return;
        }
        resume = 0; // no product and no test: start the iteration at once
    }
    if (resume == 2) {
        if (nrm2(column(workm, st.r)) <= st.bound) {
            info = 0;
            finish();
            return;
        }
        resume = 0;
    }
    if (resume == 0) {
        auto r = column(workm, st.r), rtld = column(workm, st.rtld);
        std::copy(r.begin(), r.end(), rtld.begin());
        const double nb = nrm2(bv);
        st.bnrm2 = nb == 0.0 ? 1.0 : nb;
        iter = 0;
        resume = 8; // the head of an iteration
    }
    if (resume == 7) {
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
        if (std::abs(st.omega) >= st.omegatol) {
            st.rho1 = st.rho;
            resume = 8; // the next iteration
        } else {
            info = std::abs(st.rho) < st.rhotol ? info_rho_breakdown : info_omega_breakdown;
            finish();
            return;
        }
    }
    if (resume == 8) {
        ++iter;
        auto r = column(workm, st.r), rtld = column(workm, st.rtld), p = column(workm, st.p),
             v = column(workm, st.v);
        st.rho = st.rho_known ? st.rho_next : dot(rtld, r);
        st.rho_known = false;
        if (std::abs(st.rho) < st.rhotol) {
            info = info_rho_breakdown;
            finish();
            return;
        }
        if (iter > 1) {
            st.beta = (st.rho / st.rho1) * (st.alpha / st.omega);
            for (std::size_t i = 0; i < p.size(); ++i)
                p[i] = r[i] + st.beta * (p[i] - st.omega * v[i]);
        } else {
            std::copy(r.begin(), r.end(), p.begin());
        }
        col1 = st.phat;
        col2 = st.p;
        request(2, 3);
        return;
    }
    if (resume == 3) {
        scalar1 = 1.0;
        scalar2 = 0.0;
        col1 = st.phat;
        col2 = st.v;
        request(1, 4);
        return;
    }
    if (resume == 4) {
        auto r = column(workm, st.r), rtld = column(workm, st.rtld), v = column(workm, st.v),
             phat = column(workm, st.phat);
        st.test_nonzero = dot(rtld, v);
        if (st.test_nonzero == 0.0) {
            out::text("WARNING in BICGSTAB - attempt to divide by 0 - ");
            out::text("occurs probably because solution is 0. Reset ALPHA=RHO which is not guaranteed to be "
                      "correct");
            st.test_nonzero = 1.0;
        }
        st.alpha = st.rho / st.test_nonzero;
        // s = r - alpha v overwrites r; |s|^2 is summed as nrm2 sums it.
        double squares = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            r[i] -= st.alpha * v[i];
            squares += r[i] * r[i];
        }
        const double snorm = std::sqrt(squares);
        if (snorm <= st.bound) {
            for (std::size_t i = 0; i < xv.size(); ++i)
                xv[i] += st.alpha * phat[i];
            resid = snorm / st.bnrm2;
            info = 0;
            finish();
            return;
        }
        col1 = st.shat;
        col2 = st.s;
        request(2, 5);
        return;
    }
    if (resume == 5) {
        scalar1 = 1.0;
        scalar2 = 0.0;
        col1 = st.shat;
        col2 = st.t;
        request(1, 6);
        return;
    }
    if (resume == 6) {
        auto s = column(workm, st.s), t = column(workm, st.t), phat = column(workm, st.phat),
             shat = column(workm, st.shat), rtld = column(workm, st.rtld);
        // t . t and t . s in one pass, each summed as dot sums it.
        double tt = 0.0, ts = 0.0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            tt += t[i] * t[i];
            ts += t[i] * s[i];
        }
        if (tt == 0.0) {
            // A M^-1 s vanished although s did not: no omega can be formed.
            // Keep the half step, which is sound, and report the breakdown.
            for (std::size_t i = 0; i < xv.size(); ++i)
                xv[i] += st.alpha * phat[i];
            resid = nrm2(s) / st.bnrm2;
            info = info_omega_breakdown;
            finish();
            return;
        }
        st.omega = ts / tt;
        // The next iteration's rho = rtld . r, summed as dot sums it while
        // r is formed: nothing changes r before that iteration starts.
        double rho_next = 0.0, squares = 0.0;
        for (std::size_t i = 0; i < xv.size(); ++i) {
            xv[i] += st.alpha * phat[i] + st.omega * shat[i];
            s[i] -= st.omega * t[i]; // r := s - omega t, in the same column
            rho_next += rtld[i] * s[i];
            squares += s[i] * s[i];
        }
        st.rho_next = rho_next;
        st.rho_known = true;
        st.r_norm = std::sqrt(squares);
        col1 = st.need1;
        col2 = st.need2;
        request(4, 7);
        return;
    }
    finish();
}

void bicgstab_modified(int n, std::vector<double>& xv, int& iter, double& resid, int& info,
                       std::span<const double> bv, const matvec_procedure& matvec,
                       const psolve_procedure& psolve) {
    if (!revcom_driver::arguments_valid(n, xv, iter, info, bv)) return;
    // The procedures work on the columns of the work array directly: the
    // two columns of a request are always distinct, so no copies are needed.
    farray<double, 2> workm = revcom_driver::work_array(n, 7);
    const double tolerance = resid;
    const double bnorm = floored_norm(bv);
    int products = 0;
    int ijob = 1, col1 = 1, col2 = -1;
    double scalar1 = 0.0, scalar2 = 0.0;
    for (;;) {
        bicgstabrevcom(bv, xv, workm, iter, resid, info, col1, col2, scalar1, scalar2, ijob);
        if (ijob == 1) {
            matvec(scalar1, column(workm, col1), scalar2, column(workm, col2));
            ++products;
        } else if (ijob == 2) {
            psolve(column(workm, col1), column(workm, col2));
        } else if (ijob == 3) {
            matvec(scalar1, xv, scalar2, column(workm, col2));
            ++products;
        } else if (ijob == 4) {
            // The test follows the step that formed the residual (column
            // need1 = 1) and its norm.
            resid = (col1 == st.s ? st.r_norm : nrm2(column(workm, col1))) / bnorm;
            info = resid <= tolerance ? 1 : 0;
        } else {
            break;
        }
        ijob = 2;
    }
    out::print({"BICGSTAB_modified: Number of matrix-vector products = ", products});
}

void reset() {
    st = step_state{};
}

const run_state::registrar registered{reset};

} // namespace sq3::bicg_templates
