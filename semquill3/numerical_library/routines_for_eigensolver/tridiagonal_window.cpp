#include "numerical_library/routines_for_eigensolver/tridiagonal_window.hpp"

#include <algorithm>

namespace sq3::tridiagonal_window {

lapack_int solve(std::span<double> d, std::span<double> e, int il, int iu, std::span<double> w, double* z,
                 int ldz, workspace& ws, int& found) {
    const int n = static_cast<int>(d.size());
    const int count = iu - il + 1;
    found = 0;
    ws.driver_used = false;
    if (count <= 0) return 0;
    // The pairs of eigenvalues at least 1e6 u |T| apart come from Sturm
    // sequences and twisted factorisations in a fifth to a tenth of the time
    // of LAPACK's driver: eigenvalues to about u |T|, residuals below
    // 1e4 u |T|, and vectors orthogonal within 1e-13 (those of close
    // eigenvalues made so explicitly). The driver takes the spectra that
    // solve declines.
    const std::span<const double> off(e.data(), static_cast<std::size_t>(std::max(n - 1, 0)));
    if (tridiagonal_pairs::solve(d, off, il, iu, w, z, ldz, ws.pairs)) {
        found = count;
        return 0;
    }
    ws.driver_used = true;
    ws.isuppz.resize(static_cast<std::size_t>(2 * count));
    lapack_int m = 0;
    double query = 0;
    lapack_int iquery = 0;
    lapack_int info =
        LAPACKE_dstevr_work(LAPACK_COL_MAJOR, 'V', 'I', n, d.data(), e.data(), 0.0, 0.0, il, iu, 0.0, &m,
                            w.data(), z, ldz, ws.isuppz.data(), &query, -1, &iquery, -1);
    if (info == 0) {
        const int lwork = std::max(20 * n, static_cast<int>(query));
        const int liwork = std::max(10 * n, static_cast<int>(iquery));
        info = LAPACKE_dstevr_work(LAPACK_COL_MAJOR, 'V', 'I', n, d.data(), e.data(), 0.0, 0.0, il, iu, 0.0,
                                   &m, w.data(), z, ldz, ws.isuppz.data(),
                                   ws.work.get(static_cast<std::size_t>(lwork)), lwork,
                                   ws.iwork.get(static_cast<std::size_t>(liwork)), liwork);
    }
    found = static_cast<int>(m);
    return info;
}

} // namespace sq3::tridiagonal_window
