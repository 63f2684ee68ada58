// The Jacobi-Davidson QZ iteration: search and test spaces grown one vector
// per step, the generalised Schur form of the projected pencil, selection of
// the Schur pair nearest the target, deflation of converged pairs into Q and
// Z, restarts at jmax, and the final eigenvectors from the small pencil
// Z^H (A, B) Q. The correction equation is shifted by the selected pair from
// the first step, or on request by the sort target until the pair's residual
// is small (see jdqz.hpp). The small matrices
// are sized from jmax and kmax, so no limit on them applies; a seed fixed
// per call makes every run reproducible.
#include "numerical_library/davidson/jdqz.hpp"

#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"

#include <cblas.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace sq3::davidson {

namespace {

std::size_t sz(long long n) {
    return static_cast<std::size_t>(std::max(n, 0LL));
}

// A small column-major matrix with leading dimension ld.
struct small {
    int ld;
    std::vector<cplx> v;
    explicit small(int ld_, int cols) : ld(std::max(ld_, 1)), v(sz(ld) * sz(std::max(cols, 1))) {}
    cplx& operator()(int i, int j) { return v[sz(i - 1) + sz(ld) * sz(j - 1)]; }
    cplx* data() { return v.data(); }
    void identity(int j) {
        std::fill(v.begin(), v.end(), cplx(0));
        for (int i = 1; i <= j; ++i)
            (*this)(i, i) = 1;
    }
};

// dst(:, 1..cols) = src(:, 1..inner) * m(:, first..first+cols-1).
void basis_product(int n, const cplx* src, int inner, small& m, int first, int cols, cplx* dst) {
    const cplx one = 1, zero = 0;
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, cols, inner, &one, src, n, &m(1, first), m.ld,
                &zero, dst, n);
}

void lapack_failed(const binding& ops, const char* routine, lapack_int info) {
    error("jdqz" + std::string(ops.suffix) + ": " + routine + " failed, info = " + std::to_string(info));
}

const binding complex_ops{mod_precond_ilu_davidson::amul, mod_precond_ilu_davidson::bmul,
                          mod_precond_ilu_davidson::precon, ""};
const binding real_ops{mod_precond_ilu_davidson::amul_real, mod_precond_ilu_davidson::bmul_real,
                       mod_precond_ilu_davidson::precon_real, "_real"};

} // namespace

const binding& complex_binding() {
    return complex_ops;
}

const binding& real_binding() {
    return real_ops;
}

void jdqz_with(const binding& ops, int matrix_id, std::span<cplx> alpha, std::span<cplx> beta,
               std::span<cplx> eivec, bool wanted, int n, cplx target, double eps, int& kmax, int jmax,
               int jmin, int method, int m, int l, int mxmv, int maxstep, double lock, int order,
               int testspace, std::span<cplx> zwork, int lwork, std::array<int, 4> start,
               std::span<const cplx> first, correction shift) {
    if (kmax > jmax) error("jdqz: kmax greater than jmax");
    if (jmax > std::max(3 * kmax, 20)) error("jdqz: jmax greater than MAX(3*kmax,20)");
    if (method != 1 && method != 2) error("jdqz: illegal choice for solution method");
    if (order < -2 || order > 2) error("illegal value for order, must be between -2 and 2");
    const int tp = method == 1 ? m + 4 : 2 * l + 9;
    if (lwork < tp + 5 * jmax + 3 * kmax - 1 || zwork.size() < sz(n) * sz(lwork)) error("qz: memory fault");
    if (jmin < 1 || jmin >= jmax || kmax < 1 || n < 1)
        error("jdqz: needs 1 <= jmin < jmax, kmax >= 1 and n >= 1, jmin = " + std::to_string(jmin) +
              ", jmax = " + std::to_string(jmax) + ", kmax = " + std::to_string(kmax));
    if (eivec.size() < sz(n) * sz(kmax) || alpha.size() < sz(kmax) || beta.size() < sz(kmax))
        error("jdqz: alpha, beta and eivec need room for kmax pairs");

    const auto col = [&](int c) { return zwork.data() + static_cast<std::ptrdiff_t>(c - 1) * n; };
    cplx* const d = col(1);
    cplx* const tmp = col(2);
    cplx* const solver_work = col(3);
    // Block starts of V, W, A V, B V and the spare block (permuted by the
    // deflation and the restart), and of the fixed blocks Q, Z, K^-1 Z.
    int iv = tp, iw = tp + jmax, iav = tp + 2 * jmax, ibv = tp + 3 * jmax, isp = tp + 4 * jmax;
    const int iq = tp + 5 * jmax, iz = iq + kmax, ikz = iz + kmax;
    const auto V = [&](int i) { return col(iv + i - 1); };
    const auto W = [&](int i) { return col(iw + i - 1); };
    const auto AV = [&](int i) { return col(iav + i - 1); };
    const auto BV = [&](int i) { return col(ibv + i - 1); };
    const auto Q = [&](int i) { return col(iq + i - 1); };
    const auto Z = [&](int i) { return col(iz + i - 1); };
    const auto KZ = [&](int i) { return col(ikz + i - 1); };

    small ma(jmax, jmax), mb(jmax, jmax), zma(jmax, jmax), zmb(jmax, jmax), vsl(jmax, jmax), vsr(jmax, jmax);
    small mqkz(kmax, kmax), invqkz(kmax, kmax);
    std::vector<int> ipiv(sz(kmax));
    std::vector<cplx> ab(sz(jmax)), bb(sz(jmax)), conv_alpha(sz(kmax)), conv_beta(sz(kmax)), f(sz(kmax));

    const double c = std::sqrt(std::norm(target) + 1);
    const cplx sa = target / c, sb = 1 / c;
    cplx ta = sa, tb = sb, zalpha = sa, zbeta = sb;
    double deps = 1;
    // Scaled residual of the pair selected last, and the value below which
    // the correction equation of correction::target_until_near takes that
    // pair instead of the sort target.
    double selected_residual = 1;
    constexpr double shift_switch = 1e-2;
    bool ok = true;
    int k = 0, j = 0, step = 0, solvestep = 0;
    lapack_int seed[4] = {start[0], start[1], start[2], start[3]};

    // The deflation (first = 2, cols = j - 1) and the restart (first = 1,
    // cols = jmin) transform the four bases into the spare block in turn and
    // then pass the roles round, so no basis is copied.
    const auto transform_bases = [&](int first, int cols) {
        basis_product(n, V(1), j, vsr, first, cols, col(isp));
        basis_product(n, AV(1), j, vsr, first, cols, col(iv));
        basis_product(n, BV(1), j, vsr, first, cols, col(iav));
        basis_product(n, W(1), j, vsl, first, cols, col(ibv));
        const int old_v = iv, old_av = iav, old_bv = ibv, old_w = iw, old_sp = isp;
        iv = old_sp;
        iav = old_v;
        ibv = old_av;
        iw = old_bv;
        isp = old_w;
    };

    while (k < kmax && step < maxstep) {
        ++step;
        ++solvestep;
        if (j == 0) {
            LAPACKE_zlarnv(2, seed, n, V(1));
            LAPACKE_zlarnv(2, seed, n, W(1));
            for (int i = 0; i < n; ++i) {
                V(1)[i] = V(1)[i].real();
                W(1)[i] = W(1)[i].real();
            }
            if (first.size() >= sz(n)) std::copy(first.begin(), first.begin() + n, V(1));
        } else {
            deps = std::pow(2.0, -solvestep);
            const projector p{k + 1, Q(1), KZ(1), invqkz.data(), invqkz.ld, ipiv.data(), f.data()};
            // The correction equation of the selected pair; on request, while
            // that pair is still far from an eigenpair, of the sort target
            // instead: shifted by the pair itself it pulls the search space
            // towards whatever value the first steps happened to select, and
            // a target inside a gap can then gather the eigenvalues of one
            // side only.
            const bool near = shift == correction::selected_pair || selected_residual < shift_switch;
            const cplx ca = near ? zalpha : ta, cb = near ? zbeta : tb;
            if (j < jmin) {
                int budget = 1;
                zgmres(ops, matrix_id, n, V(j + 1), d, m, deps, budget, ca, cb, p, solver_work, tmp);
            } else if (method == 1) {
                int budget = m;
                zgmres(ops, matrix_id, n, V(j + 1), d, m, deps, budget, ca, cb, p, solver_work, tmp);
            } else {
                int budget = mxmv;
                zcgstabl(ops, matrix_id, n, V(j + 1), d, l, deps, budget, ca, cb, p, solver_work, 2 * l + 6);
            }
        }
        ++j;
        zmgs(ops, n, j - 1, V(1), V(j), 0);
        zmgs(ops, n, k, Q(1), V(j), 1);
        // Test vector.
        if (testspace == 1)
            jdqzmv(ops, matrix_id, n, V(j), W(j), tmp, -std::conj(sb), std::conj(sa));
        else if (testspace == 2)
            jdqzmv(ops, matrix_id, n, V(j), W(j), tmp, -std::conj(zbeta), std::conj(zalpha));
        else if (testspace == 3)
            jdqzmv(ops, matrix_id, n, V(j), W(j), tmp, sa, sb);
        zmgs(ops, n, j - 1, W(1), W(j), 0);
        zmgs(ops, n, k, Z(1), W(j), 1);
        ops.amul(matrix_id, n, V(j), AV(j));
        ops.bmul(n, V(j), BV(j));
        makemm(n, j, W(1), AV(1), ma.data(), zma.data(), jmax);
        makemm(n, j, W(1), BV(1), mb.data(), zmb.data(), jmax);
        lapack_int sdim = 0;
        const lapack_int qz =
            LAPACKE_zgges(LAPACK_COL_MAJOR, 'V', 'V', 'N', nullptr, j, zma.data(), jmax, zmb.data(), jmax,
                          &sdim, ab.data(), bb.data(), vsl.data(), jmax, vsr.data(), jmax);
        if (qz != 0) lapack_failed(ops, "zgges", qz);

        bool found = true;
        while (found) {
            qzsort(ops, ta, tb, j, zma.data(), zmb.data(), vsl.data(), vsr.data(), jmax, order);
            zalpha = zma(1, 1);
            zbeta = zmb(1, 1);
            const double nu = std::sqrt(std::norm(zalpha) + std::norm(zbeta));
            const cplx one = 1, zero = 0;
            cblas_zgemv(CblasColMajor, CblasNoTrans, n, j, &one, V(1), n, &vsr(1, 1), 1, &zero, Q(k + 1), 1);
            zmgs(ops, n, k, Q(1), Q(k + 1), 1);
            cblas_zgemv(CblasColMajor, CblasNoTrans, n, j, &one, W(1), n, &vsl(1, 1), 1, &zero, Z(k + 1), 1);
            zmgs(ops, n, k, Z(1), Z(k + 1), 1);
            std::copy(Z(k + 1), Z(k + 1) + n, KZ(k + 1));
            ops.precon(n, KZ(k + 1));
            mkqkz(ops, n, k + 1, Q(1), KZ(1), mqkz.data(), invqkz.data(), kmax, ipiv.data());
            jdqzmv(ops, matrix_id, n, Q(k + 1), d, tmp, zalpha, zbeta);
            zmgs(ops, n, k, Z(1), d, 0);
            const double rnrm = cblas_dznrm2(n, d, 1) / nu;
            selected_residual = rnrm;
            if (rnrm < lock && ok) {
                ta = zalpha;
                tb = zbeta;
                ok = false;
            }
            found = rnrm < eps && (j > 1 || k == kmax - 1);
            if (!found) break;
            ++k;
            conv_alpha[sz(k - 1)] = zalpha;
            conv_beta[sz(k - 1)] = zbeta;
            solvestep = 0;
            if (k == kmax) break;
            // Deflation of the accepted pair.
            transform_bases(2, j - 1);
            --j;
            for (int jj = 1; jj <= j; ++jj)
                for (int ii = 1; ii <= j; ++ii) {
                    ma(ii, jj) = zma(ii, jj) = zma(ii + 1, jj + 1);
                    mb(ii, jj) = zmb(ii, jj) = zmb(ii + 1, jj + 1);
                }
            vsr.identity(j);
            vsl.identity(j);
            ta = sa;
            tb = sb;
            ok = true;
        }
        if (k == kmax) break;
        if (j == jmax) { // restart with the jmin best Schur vectors
            transform_bases(1, jmin);
            j = jmin;
            for (int jj = 1; jj <= j; ++jj)
                for (int ii = 1; ii <= j; ++ii) {
                    ma(ii, jj) = zma(ii, jj);
                    mb(ii, jj) = zmb(ii, jj);
                }
            vsr.identity(j);
            vsl.identity(j);
        }
    }

    kmax = k;
    if (k == 0) return;
    if (wanted) {
        small ra(k, k), rb(k, k), y(k, k), yl(1, 1);
        const cplx one = 1, zero = 0;
        for (int i = 1; i <= k; ++i) {
            ops.amul(matrix_id, n, Q(i), tmp);
            cblas_zgemv(CblasColMajor, CblasConjTrans, n, i, &one, Z(1), n, tmp, 1, &zero, &ra(1, i), 1);
            ops.bmul(n, Q(i), tmp);
            cblas_zgemv(CblasColMajor, CblasConjTrans, n, i, &one, Z(1), n, tmp, 1, &zero, &rb(1, i), 1);
        }
        const lapack_int info = LAPACKE_zggev(LAPACK_COL_MAJOR, 'N', 'V', k, ra.data(), k, rb.data(), k,
                                              alpha.data(), beta.data(), yl.data(), 1, y.data(), k);
        if (info != 0) lapack_failed(ops, "zggev", info);
        const cplx* q = Q(1);
        const cplx one2 = 1;
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, k, k, &one2, q, n, y.data(), k, &zero,
                    eivec.data(), n);
    } else {
        std::copy(Q(1), Q(1) + static_cast<std::ptrdiff_t>(n) * k, eivec.begin());
        std::copy(conv_alpha.begin(), conv_alpha.begin() + k, alpha.begin());
        std::copy(conv_beta.begin(), conv_beta.begin() + k, beta.begin());
    }
}

void jdqz(int matrix_id, std::span<cplx> alpha, std::span<cplx> beta, std::span<cplx> eivec, bool wanted,
          int n, cplx target, double eps, int& kmax, int jmax, int jmin, int method, int m, int l, int mxmv,
          int maxstep, double lock, int order, int testspace, std::span<cplx> zwork, int lwork) {
    jdqz_with(complex_ops, matrix_id, alpha, beta, eivec, wanted, n, target, eps, kmax, jmax, jmin, method, m,
              l, mxmv, maxstep, lock, order, testspace, zwork, lwork);
}

void jdqz_real(int matrix_id, std::span<cplx> alpha, std::span<cplx> beta, std::span<cplx> eivec, bool wanted,
               int n, cplx target, double eps, int& kmax, int jmax, int jmin, int method, int m, int l,
               int mxmv, int maxstep, double lock, int order, int testspace, std::span<cplx> zwork,
               int lwork) {
    jdqz_with(real_ops, matrix_id, alpha, beta, eivec, wanted, n, target, eps, kmax, jmax, jmin, method, m, l,
              mxmv, maxstep, lock, order, testspace, zwork, lwork);
}

} // namespace sq3::davidson
