// Kernels of the Jacobi-Davidson QZ solver: ordering of a generalised Schur
// form, orthogonalisation, border updates of the projected matrices, vector
// helpers and the error writer.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/davidson/jdqz.hpp"
#include "numerical_library/davidson/jdqz_rotations.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace sq3::davidson {

namespace {

// Offset of the 1-based entry (i, j) in a column-major array: off(2, 3, 10) = 1 + 2 * 10 = 21. The
// widening comes before the product, so large blocks do not overflow int.
std::ptrdiff_t off(int i, int j, int ld) {
    return static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld;
}

std::string with_suffix(std::string_view text, std::string_view suffix) {
    return std::string(text) + std::string(suffix);
}

} // namespace

void error(std::string_view message) {
    out::write("(/,1x,'Error: ',a,/)", {message});
    stop();
}

int select(const binding& ops, int n, cplx sa, cplx sb, const cplx* a, const cplx* b, int order) {
    if (order < -2 || order > 2) error(with_suffix("unknown order in select", ops.suffix));
    // Orders 0, -1 and -2 minimise and start from +1e99; 1 and 2 maximise and start from -1e99. If
    // no pair improves on that, index stays 1, still a valid position.
    double best = order < 1 ? 1e99 : -1e99;
    int index = 1;
    const cplx goal = sb != cplx(0) ? sa / sb : cplx(1e99);
    for (int i = 1; i <= n; ++i) {
        const cplx ai = a[i - 1], bi = b[i - 1];
        // b = 0 stands for an infinite eigenvalue. Its lambda of 0 is only a placeholder: order 0
        // skips such a pair, and the other orders rank it by the sign of a.
        const bool finite = bi != cplx(0);
        const cplx lambda = finite ? ai / bi : cplx(0);
        switch (order) {
        case 0:
            if (finite && std::abs(lambda - goal) < best) {
                best = std::abs(lambda - goal);
                index = i;
            }
            break;
        case -1:
        case 1:
        case -2:
        case 2: {
            const bool re = order == -1 || order == 1;
            const bool smallest = order < 0;
            const double v = re ? lambda.real() : lambda.imag();
            const double av = re ? ai.real() : ai.imag();
            if (finite) {
                if (smallest ? v < best : v > best) {
                    best = v;
                    index = i;
                }
            } else if (smallest ? av < 0 : av > 0) {
                // An infinite value of the right sign is beyond the finite ones, so best goes to
                // the end of the range; only a later infinite pair of the same sign can still
                // replace it.
                best = smallest ? -1e99 : 1e99;
                index = i;
            }
            break;
        }
        }
    }
    return index;
}

// Moves the pair by swaps of neighbours, so the pairs it passes keep their relative order: ifst =
// 4, ilst = 1 swaps at h = 3, 2, 1. Each swap is one unitary rotation from the right (into q) and
// one from the left (into z), which leaves the products z s q^H and t's counterpart unchanged.
void myexc(int n, cplx* s, cplx* t, cplx* z, cplx* q, int ldz, int ifst, int ilst) {
    if (n == 1 || ifst == ilst) return;
    const auto swap = [&](int h) {
        cplx& s11 = s[off(h + 1, h + 1, ldz)];
        cplx& t11 = t[off(h + 1, h + 1, ldz)];
        const double f = std::max(std::abs(s11), std::abs(t11));
        const cplx fs = s11 / f, ft = t11 / f;
        const bool use_s = std::abs(fs) >= std::abs(ft);
        // Row h of ft * s - fs * t, whose entry (h+1, h+1) cancels. Rotating its columns so that
        // the entry at (h, h) vanishes turns column h into the eigenvector direction of the pair
        // at h+1, which brings that pair to the front.
        const cplx g = ft * s[off(h, h, ldz)] - fs * t[off(h, h, ldz)];
        const cplx p = ft * s[off(h, h + 1, ldz)] - fs * t[off(h, h + 1, ldz)];
        plane_rotation rot = zlartg(p, g);
        // Columns (h+1, h) of s and t over rows 1..h+1, of q over 1..n.
        zrot(h + 1, &s[off(1, h + 1, ldz)], 1, &s[off(1, h, ldz)], 1, rot.c, rot.s);
        zrot(h + 1, &t[off(1, h + 1, ldz)], 1, &t[off(1, h, ldz)], 1, rot.c, rot.s);
        zrot(n, &q[off(1, h + 1, ldz)], 1, &q[off(1, h, ldz)], 1, rot.c, rot.s);
        // Within rows h and h+1, column h of s and of t are now parallel, so one row rotation
        // clears both subdiagonal entries. It is built from the matrix whose scaled diagonal entry
        // was the larger.
        const cplx x = use_s ? s[off(h, h, ldz)] : t[off(h, h, ldz)];
        const cplx y = use_s ? s[off(h + 1, h, ldz)] : t[off(h + 1, h, ldz)];
        rot = zlartg(x, y);
        // Rows (h, h+1) of s and t over columns h..n, columns (h, h+1) of z.
        zrot(n - h + 1, &s[off(h, h, ldz)], ldz, &s[off(h + 1, h, ldz)], ldz, rot.c, rot.s);
        zrot(n - h + 1, &t[off(h, h, ldz)], ldz, &t[off(h + 1, h, ldz)], ldz, rot.c, rot.s);
        // The rows were multiplied by the rotation from the left, so z takes its conjugate
        // transpose from the right; hence conj(s).
        zrot(n, &z[off(1, h, ldz)], 1, &z[off(1, h + 1, ldz)], 1, rot.c, std::conj(rot.s));
    };
    if (ifst < ilst)
        for (int h = ifst; h <= ilst - 1; ++h)
            swap(h);
    else
        for (int h = ifst - 1; h >= ilst; --h)
            swap(h);
}

void qzsort(const binding& ops, cplx ta, cplx tb, int k, cplx* s, cplx* t, cplx* z, cplx* q, int ldz,
            int order) {
    std::vector<cplx> alpha(static_cast<std::size_t>(std::max(k, 1))), beta(alpha.size());
    // Selection sort: pass i brings the best of the pairs i..k to position i and leaves 1..i-1
    // alone. The diagonals are read again in each pass because the exchanges change them.
    for (int i = 1; i <= k; ++i) {
        for (int j = 1; j <= k; ++j) {
            alpha[static_cast<std::size_t>(j - 1)] = s[off(j, j, ldz)];
            beta[static_cast<std::size_t>(j - 1)] = t[off(j, j, ldz)];
        }
        // select counts from 1 within the tail, so i - 1 is added: at i = 3 a result of 2 means
        // pair 4.
        const int j = select(ops, k - i + 1, ta, tb, &alpha[static_cast<std::size_t>(i - 1)],
                             &beta[static_cast<std::size_t>(i - 1)], order) +
                      i - 1;
        myexc(k, s, t, z, q, ldz, j, i);
    }
}

void zortho(const binding& ops, int n, const cplx* v, cplx* w, double& s0, double& s1, cplx& znrm) {
    cblas_zdotc_sub(n, v, 1, w, 1, &znrm);
    const cplx minus = -znrm;
    cblas_zaxpy(n, &minus, v, 1, w, 1);
    s1 = cblas_dznrm2(n, w, 1);
    // Losing more than 99 % of the norm means heavy cancellation, after which w may still contain
    // a part along v. From s0 = 1, an s1 of 0.005 leads to the second projection, whose
    // coefficient is added to znrm.
    if (s1 > s0 / 100) return;
    s0 = s1;
    cplx t;
    cblas_zdotc_sub(n, v, 1, w, 1, &t);
    znrm += t;
    const cplx mt = -t;
    cblas_zaxpy(n, &mt, v, 1, w, 1);
    s1 = cblas_dznrm2(n, w, 1);
    // A second such drop means that w lies numerically in the span of v. The negated test also
    // stops on a NaN and on a zero w, since 0 > 0 is false.
    if (!(s1 > s0 / 100)) error(with_suffix("zero vector in zmgs", ops.suffix));
}

void zmgs(const binding& ops, int n, int k, const cplx* v, cplx* w, int job) {
    double s1 = cblas_dznrm2(n, w, 1);
    for (int i = 1; i <= k; ++i) {
        // The norm left by one column is the starting norm for the next, so w is not measured
        // again. zortho may overwrite s0, hence the local copy.
        double s0 = s1;
        cplx znrm;
        zortho(ops, n, v + static_cast<std::ptrdiff_t>(i - 1) * n, w, s0, s1, znrm);
    }
    if (job != 0) {
        const cplx f(1 / s1, 0);
        cblas_zscal(n, &f, w, 1);
    }
}

void makemm(int n, int k, const cplx* w, const cplx* v, cplx* m, cplx* zm, int ldm) {
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= k; ++j) {
            // Only the border is computed, 2k - 1 inner products (7 of 16 entries at k = 4). The
            // leading block of order k - 1 must therefore already match the current w and v, which
            // is why the caller rewrites m after a deflation or restart.
            if (i == k || j == k)
                cblas_zdotc_sub(n, w + static_cast<std::ptrdiff_t>(i - 1) * n, 1,
                                v + static_cast<std::ptrdiff_t>(j - 1) * n, 1, &m[off(i, j, ldm)]);
            // The whole block is copied, not just the border, because the caller's factorisation
            // overwrites zm.
            zm[off(i, j, ldm)] = m[off(i, j, ldm)];
        }
}

void mkqkz(const binding& ops, int n, int k, const cplx* q, const cplx* kz, cplx* mqkz, cplx* invqkz,
           int ldqkz, int* ipiv) {
    makemm(n, k, q, kz, mqkz, invqkz, ldqkz); // the same border update, then LU of the copy
    // Only invqkz is factored; mqkz keeps the plain products, which the next border update copies
    // again.
    const lapack_int info = LAPACKE_zgetrf(LAPACK_COL_MAJOR, k, k, invqkz, ldqkz, ipiv);
    // A singular Q^H K^-1 Z leaves the projector undefined: never go on with it.
    if (info != 0)
        error(with_suffix("jdqz", ops.suffix) + ": zgetrf of Q^H KZ failed, info = " + std::to_string(info));
}

void zxpay(int n, const cplx* x, int incx, cplx a, cplx* y, int incy) {
    if (n <= 0) return;
    // With a negative stride the walk starts at the far end: n = 4 and incx = -1 visit offsets 3,
    // 2, 1, 0.
    std::ptrdiff_t ix = incx < 0 ? static_cast<std::ptrdiff_t>(1 - n) * incx : 0;
    std::ptrdiff_t iy = incy < 0 ? static_cast<std::ptrdiff_t>(1 - n) * incy : 0;
    for (int i = 0; i < n; ++i, ix += incx, iy += incy)
        y[iy] = x[ix] + a * y[iy];
}

void zones(int n, cplx* x) {
    std::fill(x, x + std::max(n, 0), cplx(1, 0));
}

void zzeros(int n, cplx* x) {
    std::fill(x, x + std::max(n, 0), cplx(0));
}

} // namespace sq3::davidson
