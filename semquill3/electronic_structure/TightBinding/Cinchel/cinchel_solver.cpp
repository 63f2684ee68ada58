// The dense Hermitian eigen solvers of the superlattice driver.
#include "electronic_structure/TightBinding/Cinchel/superlattice_run.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <algorithm>
#include <new>

namespace sq3::cinchel {

namespace {

// A solver that reports failure leaves nothing to take as a result.
[[noreturn]] void lapack_failed(int info, const char* failure = "WARNING, lapack failed with ...") {
    // The text is printed as the label of the LAPACK info code, so a caller's own failure text
    // appears with the code that caused the stop.
    out::print({failure, info});
    stop();
}

} // namespace

// Sizes the work arrays for one fixed dimension so that repeated zheev calls allocate nothing.
// With lwork -1 LAPACK only reports the best length in the real part of `query`, so a one-column
// dummy matrix is enough. For n = 4, rwork_ gets 10 entries and work_ at least 8.
eigen_solver::eigen_solver(int n) : n_(n), rwork_(static_cast<std::size_t>(std::max(1, 3 * n - 2))) {
    // The work length LAPACK asks for, once for this dimension.
    complex query;
    farray<complex, 2> a({std::max(n, 1), 1});
    double w = 0.0;
    const int info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'L', n, a.data(), std::max(n, 1), &w, &query,
                                        -1, rwork_.data());
    if (info != 0) lapack_failed(info);
    work_.resize(static_cast<std::size_t>(std::max<double>(query.real(), std::max(1, 2 * n))));
}

// Reads only the lower triangle of h, which must be n_ x n_, and overwrites h in either mode: with
// 'V' it ends up holding the eigenvectors by column. e needs n_ entries and comes back ascending.
// A nonzero info, failed convergence included, stops the run.
void eigen_solver::zheev(char jobz, farray<complex, 2>& h, std::vector<double>& e, const char* failure) {
    const int info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, jobz, 'L', n_, h.data(), n_, e.data(), work_.data(),
                                        static_cast<int>(work_.size()), rwork_.data());
    if (info != 0) lapack_failed(info, failure);
}

// Finds the eigenvalues numbered lower..upper, counted from 1 in ascending order, and returns how
// many eigenvectors did not converge. Values and vectors go to the positions of their own numbers
// in e and h, so other entries of e stay as they were. The h passed in is destroyed.
int eigen_solver::zheevx(char jobz, int lower, int upper, farray<complex, 2>& h, std::vector<double>& e) {
    const int count = upper - lower + 1;
    out::write("(A,I8,A,I8,A)", {" Calculate eigenvalues in interval [", lower, ",", upper, "]."});
    farray<complex, 2> z;
    try {
        z.allocate({n_, count});
    } catch (const std::bad_alloc&) {
        out::print({"Error cinchel: Allocation failed. (zham_temp)"});
        stop();
    }
    std::vector<int> ifail(static_cast<std::size_t>(n_), 0), iwork(static_cast<std::size_t>(5 * n_), 0);
    std::vector<double> rwork(static_cast<std::size_t>(7 * n_)), w(static_cast<std::size_t>(n_), 0.0);
    complex query;
    int found = 0;
    int info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, jobz, 'I', 'L', n_, h.data(), n_, 0.0, 0.0, lower, upper,
                                   2.0 * LAPACKE_dlamch('S'), &found, w.data(), z.data(), n_, &query, -1,
                                   rwork.data(), iwork.data(), ifail.data());
    if (info != 0) lapack_failed(info);
    std::vector<complex> work(static_cast<std::size_t>(std::max<double>(query.real(), 2 * n_)));
    // The 0.0, 0.0 pair is an energy window that range 'I' ignores; lower and upper do the
    // selecting.
    info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, jobz, 'I', 'L', n_, h.data(), n_, 0.0, 0.0, lower, upper,
                               2.0 * LAPACKE_dlamch('S'), &found, w.data(), z.data(), n_, work.data(),
                               static_cast<int>(work.size()), rwork.data(), iwork.data(), ifail.data());
    // INFO > 0 counts eigenvectors that failed to converge; they are
    // listed in IFAIL and reported below, the run goes on.
    if (info < 0) lapack_failed(info);
    out::print({"number of eigenvalues found:     ", found});
    if (found < count) {
        out::print({"number of eigenvalues requested: ", count});
        out::print({"Suggestion: Use ZHEEV eigenvalue solver instead."});
        stop();
    }
    int bad = 0;
    for (int j = 1; j <= found; ++j) {
        if (jobz == 'V' && at1(ifail, j) != 0) {
            out::print({"Eigenvector ", lower + j - 1, " is not converged."});
            ++bad;
        }
        // LAPACK numbers its results from 1, so with lower = 3 the first one goes to e(3), and its
        // vector to column 3 of h.
        at1(e, lower + j - 1) = at1(w, j);
    }
    if (jobz == 'V')
        for (int j = 1; j <= found; ++j)
            std::copy(&z(1, j), &z(n_, j) + 1, &h(1, lower + j - 1));
    return bad;
}

} // namespace sq3::cinchel
