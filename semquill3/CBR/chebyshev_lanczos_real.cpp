/*
 * Finds eigenpairs of A by letting ARPACK iterate on a Chebyshev-filtered operator and then going
 * back to A itself. dsaupd_ hands out vectors by reverse communication, rtcheby_mul applies the
 * filter to each through matvec, and dseupd_ extracts the converged vectors. A last unfiltered
 * matvec on each vector yields its eigenvalue. The filter's buffers must exist before the loop
 * starts, and dseupd_ needs the work arrays just as dsaupd_ left them.
 */
#include "CBR/chebyshev_lanczos_real.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chebyshev_filter.hpp"
#include "numerical_library/eigensolver_driver/arpack_entries.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_eigensolver_real_arpack2 {

namespace {

// Widening before the multiplication keeps products such as n * ncv from overflowing int.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Releases the filter's buffers however the solver is left.
struct filter_buffers {
    explicit filter_buffers(int n) { mod_rtcheby::rtcheby_allocate(n); }
    ~filter_buffers() { mod_rtcheby::rtcheby_deallocate(); }
    filter_buffers(const filter_buffers&) = delete;
    filter_buffers& operator=(const filter_buffers&) = delete;
};

} // namespace

// nev = 15 gives 30 and nev = 16 gives 32. ARPACK requires the basis to be no larger than n, so
// the operator needs at least 30 rows.
int basis_size(int nev) {
    return 2 * nev > 28 ? 2 * nev : 30;
}

void eigensolver_real_arpack2(int id, int n, bool rvec, std::string_view which, int nev, double tol,
                              int maxiter, double sigma, int mode, int& nconv, std::span<double> eigenvalues,
                              array2<double>& eigenvectors, std::span<const double> data,
                              const mod_eigensolver_arpack::matvec_callback<double>& matvec, int m, double a,
                              double b) {
    const arpack_entries::solve_guard hold(n);
    if (nev > n / 2) {
        out::print({"ERROR arnoldi, too many eigenvalues requested, "});
        out::print({"reset max_eigval to ", n / 2});
        stop();
    }
    const int ncv = basis_size(nev);
    out::print({"basis space used:", ncv});
    // The smallest workspace ARPACK accepts for the symmetric problem; ncv = 30 gives 1140.
    const int lworkl = ncv * (ncv + 8);
    std::vector<double> v, resid, workd, workl, x, y, d, z;
    std::vector<int> select;
    try {
        v.assign(u(n) * u(ncv), 0.0);
        resid.assign(u(n), 0.0);
        workd.assign(3 * u(n), 0.0);
        workl.assign(u(lworkl), 0.0);
        x.assign(u(n), 0.0);
        y.assign(u(n), 0.0);
        select.assign(u(ncv), 0);
        d.assign(u(nev), 0.0);
        z.assign(u(n) * u(nev), 0.0);
    } catch (const std::bad_alloc&) {
        stop("error eigensolver_real_arpack: alloc. failed");
    }
    const filter_buffers buffers(n);
    // The leading 1 selects ARPACK's exact shifts, and maxiter limits the restarts. ARPACK
    // overwrites the third and fifth entries with the restarts taken and the number of converged
    // values.
    int iparam[11] = {1, 0, maxiter, 0, 0, 0, mode, 0, 0, 0, 0};
    int ipntr[11] = {};
    // ido = 0 starts a new solve; info = 0 makes ARPACK choose a random start vector, so the zeros
    // in resid are not used as one.
    int ido = 0, info = 0;
    const std::string wh(which.substr(0, 2));
    for (;;) {
        dsaupd_(&ido, "I", &n, wh.c_str(), &nev, &tol, resid.data(), &ncv, v.data(), &n, iparam, ipntr,
                workd.data(), workl.data(), &lworkl, &info, 1, 2);
        // ido of -1 or 1 asks for another product; 99 reports the end of the iteration.
        if (ido != -1 && ido != 0 && ido != 1) break;
        // ipntr holds 1-based Fortran positions in workd, hence the - 1: the input vector starts
        // at the first, and the result must go to the second.
        std::copy_n(workd.begin() + (ipntr[0] - 1), n, x.begin());
        if (mode == 3)
            std::fill(y.begin(), y.end(), 0.0);
        else
            mod_rtcheby::rtcheby_mul(n, x, y, m, a, b, data, id, matvec);
        std::copy_n(y.begin(), n, workd.begin() + (ipntr[1] - 1));
    }
    // Only negative codes are fatal. Positive ones, such as 1 for the restart limit, go on so that
    // the pairs already converged are still returned, and are reported at the end.
    if (info < 0) {
        out::print({"ARNOLDI: ERROR in saupd, initialize_and_info = ", info});
        stop();
    }
    const int rv = rvec ? 1 : 0;
    int ierr = 0;
    // d receives eigenvalues of the filtered operator and z the vectors. The loop below works from
    // z, so rvec must be true for usable results.
    dseupd_(&rv, "A", select.data(), d.data(), z.data(), &n, &sigma, "I", &n, wh.c_str(), &nev, &tol,
            resid.data(), &ncv, v.data(), &n, iparam, ipntr, workd.data(), workl.data(), &lworkl, &ierr, 1, 1,
            2);
    if (ierr != 0) {
        out::print({"ARNOLDI: ERROR in seupd, ierr = ", ierr});
        stop();
    }
    nconv = iparam[4];
    if (nconv != nev)
        out::write("(2x,\"ARNOLDI:\",i6,\" eigenvalues out of\",i6,        \" requested converged\")",
                   {nconv, nev});
    // The eigenvalues of A: Rayleigh quotients of the converged vectors.
    for (int k = 1; k <= std::min(nconv, nev); ++k) {
        const std::span<const double> zk(z.data() + u(k - 1) * u(n), u(n));
        matvec(n, data, zk, id, y);
        double num = 0.0, den = 0.0;
        for (int i = 1; i <= n; ++i) {
            num += at1(zk, i) * at1(y, i);
            den += at1(zk, i) * at1(zk, i);
        }
        // A and its filter share eigenvectors, but the filtered value cannot be inverted uniquely:
        // T_2(x) = 2x^2 - 1 is 7 at both x = 2 and x = -2. Pairs stay in the order dseupd_ gave
        // them, so these eigenvalues need not ascend.
        at1(eigenvalues, k) = num / den;
        for (int i = 1; i <= n; ++i)
            eigenvectors(i, k) = at1(zk, i);
    }
    if (info == 1)
        out::write("(2x,\"ARNOLDI: Maximum number of iterations reached,\"/11x,\"increase max_iterations or "
                   "decrease tolerance\")",
                   {});
    if (info == 3)
        out::write("(2x,\"ARNOLDI: No shifts could be applied during implicit\"/11x,\"update, try increasing "
                   "max_basvec. This requires\", \" redimensioning several arrays in the code\")",
                   {});
}

} // namespace sq3::mod_eigensolver_real_arpack2
