// The correction equation of the Jacobi-Davidson QZ solver: its operator
// M = P K^-1 (b A - a B) with the projector P = I - K^-1 Z (Q^H K^-1 Z)^-1 Q^H,
// and two Krylov solvers for M t = -P K^-1 d from t = 0: restarted GMRES and
// BiCGstab(l) with reliable residual updates. Every iterate stays orthogonal
// to Q because P maps into its orthogonal complement.
//
// Breakdowns (a vanishing Krylov vector, a zero bi-orthogonality
// coefficient, a singular minimal-residual system) end the solve with the
// iterate reached and its residual, so no infinity reaches the caller.
#include "numerical_library/davidson/jdqz.hpp"
#include "numerical_library/davidson/jdqz_rotations.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace sq3::davidson {

namespace {

std::size_t sz(int n) {
    return static_cast<std::size_t>(std::max(n, 0));
}

// The first argument is the conjugated one, so dotc(n, v, w) is v^H w and the order of the
// arguments matters.
cplx dotc(int n, const cplx* x, const cplx* y) {
    cplx r;
    cblas_zdotc_sub(n, x, 1, y, 1, &r);
    return r;
}

// The Euclidean norm from the inner product: the solvers' vectors are far
// from overflow, and this is one pass without the library's scaling.
double nrm2(int n, const cplx* x) {
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += x[i].real() * x[i].real() + x[i].imag() * x[i].imag();
    return std::sqrt(s);
}

void axpy(int n, cplx a, const cplx* x, cplx* y) {
    cblas_zaxpy(n, &a, x, 1, y, 1);
}

bool finite(cplx v) {
    return std::isfinite(v.real()) && std::isfinite(v.imag());
}

} // namespace

// x, y and tmp must be three separate vectors: x is read by both operators, and A x has to survive
// in tmp until it is combined with B x in y.
void jdqzmv(const binding& ops, int matrix_id, int n, const cplx* x, cplx* y, cplx* tmp, cplx a, cplx b) {
    ops.amul(matrix_id, n, x, tmp);
    ops.bmul(n, x, y);
    for (int i = 0; i < n; ++i)
        y[i] = b * tmp[i] - a * y[i];
}

void psolve(const binding& ops, int n, cplx* x, const projector& p) {
    ops.precon(n, x);
    if (p.nq <= 0) return;
    const cplx one = 1, zero = 0, minus = -1;
    // f = Q^H K^-1 x, then the solve gives the coefficients of K^-1 Z whose subtraction makes Q^H
    // x zero. The shared scratch p.f is overwritten by every call. Without columns in Q the result
    // is just K^-1 x.
    cblas_zgemv(CblasColMajor, CblasConjTrans, n, p.nq, &one, p.q, n, x, 1, &zero, p.f, 1);
    LAPACKE_zgetrs(LAPACK_COL_MAJOR, 'N', p.nq, 1, p.lu, p.ld, p.ipiv, p.f, p.nq);
    cblas_zgemv(CblasColMajor, CblasNoTrans, n, p.nq, &minus, p.kz, n, p.f, 1, &one, x, 1);
}

// v needs max(mxm, 1) + 1 columns: one basis vector per step and one for the newest product. The
// true residual after each cycle also needs two.
void zgmres(const binding& ops, int matrix_id, int n, cplx* x, cplx* r, int mxm, double& eps, int& mxmv,
            cplx a, cplx b, const projector& p, cplx* v, cplx* tmp) {
    if (mxm > 99) error("mxm larger than maxm (zgmres" + std::string(ops.suffix) + ")");
    const auto col = [&](int j) { return v + static_cast<std::ptrdiff_t>(j - 1) * n; };
    std::fill(x, x + n, cplx(0));
    for (int i = 0; i < n; ++i)
        r[i] = -r[i];
    // From here r is the fixed right-hand side of the preconditioned equation. With x = 0 it is
    // also the first residual, and later cycles subtract M x from it, so it must not be changed.
    psolve(ops, n, r, p);
    const double r0 = nrm2(n, r);
    const double tol = eps * r0;
    std::copy(r, r + n, col(1));
    int nmv = 0;
    double rho = r0;
    if (mxmv <= 0 || !(r0 > tol)) {
        eps = r0 / r0;
        mxmv = 0;
        return;
    }
    const int dim = std::max(mxm, 1);
    std::vector<cplx> hh(sz(dim + 1) * sz(dim)), rs(sz(dim + 1)), sn(sz(dim));
    std::vector<double> cs(sz(dim));
    const auto h = [&](int i, int j) -> cplx& { return hh[sz(i - 1) + sz(dim + 1) * sz(j - 1)]; };
    bool broken = false;
    do {
        // rho exceeds tol on the way in and at every restart, so this does not divide by zero.
        const cplx scale(1 / rho, 0);
        cblas_zscal(n, &scale, col(1), 1);
        rs[0] = rho;
        int jj = 0;
        // The budget counts the steps of this loop. With mxmv = 1 a single step is taken and the
        // outer loop ends after it.
        while (nmv < mxmv && jj < mxm && rho > tol && !broken) {
            ++jj;
            jdqzmv(ops, matrix_id, n, col(jj), col(jj + 1), tmp, a, b);
            psolve(ops, n, col(jj + 1), p);
            ++nmv;
            for (int i = 1; i <= jj; ++i) {
                h(i, jj) = dotc(n, col(i), col(jj + 1));
                axpy(n, -h(i, jj), col(i), col(jj + 1));
            }
            const double sub = nrm2(n, col(jj + 1));
            h(jj + 1, jj) = sub;
            // A vanishing new vector: the Krylov space is invariant and the
            // solution of the jj steps is the best there is.
            if (sub > 0) {
                const cplx inv(1 / sub, 0);
                cblas_zscal(n, &inv, col(jj + 1), 1);
            } else {
                broken = true;
            }
            // The earlier rotations bring the new column up to date, then a new one clears its
            // subdiagonal entry, so the Hessenberg matrix is triangular after every step. With rho
            // = 10 and a first column (3, 4): c = 0.6, s = 0.8, the diagonal becomes 5 and rs
            // becomes (6, -8).
            for (int i = 1; i <= jj - 1; ++i)
                zrot(1, &h(i, jj), 1, &h(i + 1, jj), 1, cs[sz(i - 1)], sn[sz(i - 1)]);
            const plane_rotation g = zlartg(h(jj, jj), h(jj + 1, jj));
            cs[sz(jj - 1)] = g.c;
            sn[sz(jj - 1)] = g.s;
            h(jj, jj) = g.r;
            h(jj + 1, jj) = 0;
            rs[sz(jj)] = 0;
            zrot(1, &rs[sz(jj - 1)], 1, &rs[sz(jj)], 1, g.c, g.s);
            // A zero on the diagonal would make the triangular solve divide by zero. The rotation
            // is the identity here, so the earlier entries of rs remain valid for the remaining jj
            // steps.
            if (g.r == cplx(0)) { // singular Hessenberg matrix: drop this step
                --jj;
                broken = true;
                break;
            }
            // The last entry of rs is the residual norm of the least-squares problem, so
            // convergence is tested without forming x; 8 in the example above.
            rho = std::abs(rs[sz(jj)]);
        }
        if (jj > 0) {
            std::vector<cplx> y(rs.begin(), rs.begin() + jj);
            cblas_ztrsv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, jj, hh.data(), dim + 1,
                        y.data(), 1);
            const cplx one = 1;
            cblas_zgemv(CblasColMajor, CblasNoTrans, n, jj, &one, v, n, y.data(), 1, &one, x, 1);
        }
        // True residual b - M x into v(:,1).
        jdqzmv(ops, matrix_id, n, x, col(2), tmp, a, b);
        // The basis has already been folded into x, so its second column is free as scratch.
        psolve(ops, n, col(2), p);
        for (int i = 0; i < n; ++i)
            col(1)[i] = r[i] - col(2)[i];
        // The recomputed norm replaces the estimate from the rotations, both for the restart and
        // for the reported eps.
        rho = nrm2(n, col(1));
        if (jj == 0) broken = true; // no step possible (mxm = 0): nothing more to gain
    } while (nmv < mxmv && rho > tol && !broken);
    eps = rho / r0;
    mxmv = nmv;
}

void zcgstabl(const binding& ops, int matrix_id, int n, cplx* x, cplx* r, int l, double& eps, int& mxmv,
              cplx a, cplx b, const projector& p, cplx* work, int nwork) {
    if (mxmv == 0) return;
    const std::string suffix(ops.suffix);
    if (l > 32) error("l exceeds mxl (zcgstabl" + suffix + ")");
    if (nwork < 2 * l + 6) error("workspace too small (zcgstabl" + suffix + ")");
    const auto col = [&](int c) { return work + static_cast<std::ptrdiff_t>(c - 1) * n; };
    // Layout for l = 2: u(0..2) in columns 1 to 3, rr(0..2) in 4 to 6, then rt, xp, bp and tmp in
    // 7 to 10, which is 2 l + 6 columns.
    const auto u = [&](int i) { return col(i + 1); };
    const auto rr = [&](int i) { return col(l + 2 + i); };
    cplx* const rt = col(2 * l + 3);
    cplx* const xp = col(2 * l + 4);
    cplx* const bp = col(2 * l + 5);
    cplx* const tmp = col(2 * l + 6);
    const auto apply = [&](const cplx* in, cplx* outv) {
        jdqzmv(ops, matrix_id, n, in, outv, tmp, a, b);
        psolve(ops, n, outv, p);
    };

    std::fill(x, x + n, cplx(0));
    for (int i = 0; i < n; ++i)
        r[i] = -r[i];
    // The shadow vector is the negated d before preconditioning; it stays fixed for the whole
    // solve.
    std::copy(r, r + n, rt);
    psolve(ops, n, r, p);
    const double r0 = nrm2(n, r);
    const double tol = eps * r0;
    // The solution is kept in two parts, xp + x, with bp the residual that belongs to xp alone.
    // Both start from the zero solution.
    std::fill(xp, xp + n, cplx(0));
    std::copy(r, r + n, bp);
    for (int i = 0; i <= l; ++i) {
        std::fill(u(i), u(i) + n, cplx(0));
        std::fill(rr(i), rr(i) + n, cplx(0));
    }
    std::copy(r, r + n, rr(0));
    cplx alpha = 1, sigma = 1, omega = 1;
    int nmv = 0;
    double mxnrmr = 0, rnrm = r0;
    // At l = 1 the small system is empty; the lower bound keeps its arrays and leading dimension
    // valid.
    const int ml = std::max(l - 1, 1);
    std::vector<cplx> z(sz(ml) * sz(ml)), y0(sz(l + 1)), yl(sz(l + 1));
    std::vector<lapack_int> ipiv(sz(ml));
    const auto zz = [&](int i, int m) -> cplx& { return z[sz(i - 1) + sz(ml) * sz(m - 1)]; };
    bool broken = false;
    do {
        sigma = -omega * sigma;
        // BiCG part.
        for (int j = 0; j <= l - 1 && !broken; ++j) {
            const cplx rho1 = dotc(n, rt, rr(j));
            const cplx beta = alpha * rho1 / sigma;
            // The test comes before u, rr or x is touched in this step, so x and rnrm still belong
            // together when the loop is left.
            if (sigma == cplx(0) || !finite(beta)) {
                broken = true;
                break;
            }
            sigma = rho1;
            // Keeps u(i) = M^i u(0) and rr(i) = M^i rr(0) for the levels built so far. The same
            // combination is applied to each level, and the two products below add the next one.
            for (int i = 0; i <= j; ++i)
                zxpay(n, rr(i), 1, -beta, u(i), 1);
            apply(u(j), u(j + 1));
            const cplx gamma = dotc(n, rt, u(j + 1));
            if (gamma == cplx(0) || !finite(rho1 / gamma)) {
                broken = true;
                break;
            }
            alpha = rho1 / gamma;
            for (int i = 0; i <= j; ++i)
                axpy(n, -alpha, u(i + 1), rr(i));
            apply(rr(j), rr(j + 1));
            axpy(n, alpha, u(0), x);
            rnrm = nrm2(n, rr(0));
            mxnrmr = std::max(mxnrmr, rnrm);
        }
        // A sweep is charged in full and the budget is tested only after it, so the count can pass
        // mxmv: l = 4 with mxmv = 10 ends at 16.
        nmv += 2 * l;
        if (broken) break;
        // Minimal-residual part.
        for (int i = 1; i <= l - 1; ++i) {
            for (int m = 1; m <= i; ++m) {
                zz(i, m) = dotc(n, rr(i), rr(m));
                zz(m, i) = std::conj(zz(i, m));
            }
            y0[sz(i)] = dotc(n, rr(i), rr(0));
            yl[sz(i)] = dotc(n, rr(i), rr(l));
        }
        if (l > 1) {
            // Neither x nor rr(0) has changed since the BiCG part, so stopping here returns a
            // consistent iterate.
            if (LAPACKE_zgetrf(LAPACK_COL_MAJOR, l - 1, l - 1, z.data(), ml, ipiv.data()) != 0) {
                broken = true;
                break;
            }
            LAPACKE_zgetrs(LAPACK_COL_MAJOR, 'N', l - 1, 1, z.data(), ml, ipiv.data(), &y0[1], l - 1);
            LAPACKE_zgetrs(LAPACK_COL_MAJOR, 'N', l - 1, 1, z.data(), ml, ipiv.data(), &yl[1], l - 1);
        }
        // r and rr(l) are both made orthogonal to rr(1..l-1). What remains is a one-dimensional
        // choice, how much of rr(l) to take from r.
        std::copy(rr(0), rr(0) + n, r);
        for (int i = 1; i <= l - 1; ++i) {
            axpy(n, -y0[sz(i)], rr(i), r);
            axpy(n, -yl[sz(i)], rr(i), rr(l));
        }
        const double kappa0 = nrm2(n, r), kappal = nrm2(n, rr(l));
        if (!(kappal > 0)) {
            broken = true;
            break;
        }
        const cplx varrho = dotc(n, rr(l), r) / (kappa0 * kappal);
        const double avr = std::abs(varrho);
        // varrho is the cosine between the two vectors. Its modulus is raised to at least 0.7 with
        // the phase kept (0.1 becomes 0.7, 0.9 stays), since a tiny omega would spoil the next
        // sigma, by which beta is divided. The NaN case covers kappa0 = 0, where c becomes 0.
        const cplx hatgamma = std::isnan(avr) || avr == 0 ? cplx(0.7) : varrho / avr * std::max(avr, 0.7);
        y0[sz(l)] = 0;
        // With these two end values the loop below also covers i = l, where y0 becomes c.
        yl[sz(l)] = -1;
        const cplx c = hatgamma * kappa0 / kappal;
        for (int i = 1; i <= l; ++i)
            y0[sz(i)] -= c * yl[sz(i)];
        omega = y0[sz(l)];
        // x needs the old rr(0), so this has to run before r is copied over it.
        for (int i = 1; i <= l; ++i) {
            axpy(n, y0[sz(i)], rr(i - 1), x);
            axpy(n, -y0[sz(i)], u(i), u(0));
        }
        axpy(n, -c, rr(l), r);
        std::copy(r, r + n, rr(0));
        rnrm = nrm2(n, rr(0));
        mxnrmr = std::max(mxnrmr, rnrm);
        // Reliable update.
        const bool xpdt = rnrm < 0.01 * r0 && mxnrmr > r0;
        // With r0 = 1 and mxnrmr = 50, rnrm = 0.4 is below 0.5 and only recomputes the residual;
        // 0.005 is also below 0.01 and moves x into xp as well.
        const bool rcmp = (rnrm < 0.01 * mxnrmr && mxnrmr > r0) || xpdt;
        if (rcmp) {
            apply(x, rr(0));
            for (int i = 0; i < n; ++i)
                rr(0)[i] = bp[i] - rr(0)[i];
            mxnrmr = rnrm;
            if (xpdt) {
                // The current residual becomes the new right-hand side and x restarts from zero,
                // so later products M x involve only the small remaining correction.
                axpy(n, 1, x, xp);
                std::fill(x, x + n, cplx(0));
                std::copy(rr(0), rr(0) + n, bp);
            }
        }
    } while (nmv < mxmv && rnrm > tol);
    // Runs after a breakdown too, so the part already moved to xp is not lost.
    axpy(n, 1, xp, x);
    eps = rnrm / r0;
    mxmv = nmv;
}

} // namespace sq3::davidson
