/*
 * Computes singular values, a QR factorisation and its least-squares solution through LAPACKE, and
 * turns LAPACK's status into the positive codes of the header. dqrsl_coefficients needs x and
 * qraux exactly as dqrdc left them.
 */
#include "numerical_library/linpack/linpack.hpp"

#include "numerical_library/lapack_interface.hpp"

#include <algorithm>
#include <new>
#include <vector>

namespace sq3::linpack {

int dsvdc(double* x, int ldx, int n, int p, double* s) {
    const int mn = std::min(n, p);
    // The code stays positive for negative sizes: n = -3 gives mn + 1 = -2, so 1 is returned.
    if (n < 1 || p < 1 || ldx < n) return mn + 1 > 0 ? mn + 1 : 1;
    try {
        // There are mn - 1 superdiagonals; one entry is kept when that is 0.
        std::vector<double> superb(static_cast<std::size_t>(std::max(mn - 1, 1)));
        const lapack_int info = LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'N', 'N', n, p, x, ldx, s, nullptr, 1,
                                               nullptr, 1, superb.data());
        if (info == 0) return 0;
        return info > 0 ? static_cast<int>(info) : mn + 1;
    } catch (const std::bad_alloc&) {
        return mn + 1;
    }
}

int dqrdc(double* x, int ldx, int n, int p, double* qraux) {
    if (n < 1 || p < 1 || p > n || ldx < n) return 1;
    const lapack_int info = LAPACKE_dgeqrf(LAPACK_COL_MAJOR, n, p, x, ldx, qraux);
    return info == 0 ? 0 : 1;
}

int dqrsl_coefficients(const double* x, int ldx, int n, int k, const double* qraux, const double* y,
                       double* b) {
    if (n < 1 || k < 1 || k > n || ldx < n) return k + 1 > 0 ? k + 1 : 1;
    // A zero on R's diagonal is reported before any work is done on y.
    for (int j = 0; j < k; ++j)
        if (x[static_cast<std::size_t>(j) * static_cast<std::size_t>(ldx) + static_cast<std::size_t>(j)] ==
            0.0)
            return j + 1;
    try {
        // Q^T y, then R b = (Q^T y)(1 .. k).
        std::vector<double> qty(y, y + n);
        lapack_int info = LAPACKE_dormqr(LAPACK_COL_MAJOR, 'L', 'T', n, 1, k, x, ldx, qraux, qty.data(), n);
        if (info != 0) return k + 1;
        info = LAPACKE_dtrtrs(LAPACK_COL_MAJOR, 'U', 'N', 'N', k, 1, x, ldx, qty.data(), n);
        if (info != 0) return info > 0 ? static_cast<int>(info) : k + 1;
        // b is written only on success.
        std::copy(qty.begin(), qty.begin() + k, b);
        return 0;
    } catch (const std::bad_alloc&) {
        return k + 1;
    }
}

} // namespace sq3::linpack
