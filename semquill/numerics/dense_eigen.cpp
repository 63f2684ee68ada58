/*
 * Solves dense symmetric and Hermitian eigenproblems through the LAPACKE work-level routines,
 * which leave the workspaces to the caller. Each solver is called twice: first with a workspace
 * length of -1, which only reports sizes, then with buffers of those sizes. The lapack_diagonalize
 * overloads do both on every call and compute eigenvectors, while HermitianEigenvalues makes the
 * size query in its constructor and keeps the buffers for repeated solve calls. The former read
 * the lower triangle and the latter the upper one, so a caller switching between them must fill
 * the matching half. Failures end in eigenStop, which does not return.
 */
#include "numerics/dense_eigen.hpp"

#include "numerics/lapacke_cpp.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/fatal.hpp"

namespace semquill {

namespace {

[[noreturn]] void eigenStop(const char* type, const char* what) {
    fatalStop(std::string("\n\nlapack_diagonalize<") + type + ">: " + what + "\n");
}

// The info test comes first because the count means little after a failed call. More eigenvalues
// than wanted is not an error; type only labels the message.
void checkResult(const char* type, lapack_int info, lapack_int found, int wanted) {
    if (info != 0) eigenStop(type, "LAPACK failure.");
    if (found < wanted) eigenStop(type, "Not all eigenvalues converged.");
}

// The optimal sizes LAPACK reports, never below the documented minimum.
lapack_int workSize(double query, lapack_int minimum) {
    // LAPACK reports the size as a floating-point number, hence the conversion. For n = 100 and a
    // minimum of 2600, a query of 3300.0 gives 3300 and one of 2000.0 gives 2600.
    return std::max(lapack_int(query), minimum);
}

} // namespace

// Only the count is compared: for n = 10, 1..10 gives 10 and 'A', while 3..5 gives 3 and 'I'.
// Under 'A', LAPACK ignores lo and hi.
char eigenRange(int n, int lo, int hi) {
    return hi - lo + 1 == n ? 'A' : 'I';
}

// rrr selects dsyevr, otherwise dsyevx runs. The matrix order n serves as leading dimension of
// both A and Z, so neither may have padded columns.
int lapack_diagonalize(int n, double* A, int lo, int hi, double abstol, double* values, double* Z, bool rrr) {
    const char range = eigenRange(n, lo, hi);
    const int wanted = hi - lo + 1;
    lapack_int found = 0;
    lapack_int info = 0;
    double workQuery = 0;
    if (rrr) {
        lapack_int iworkQuery = 0;
        // Two entries per eigenvector, the first and last row of its nonzero part; LAPACK requires
        // the array, but it is not used afterwards.
        std::vector<lapack_int> isuppz(std::size_t(2 * std::max(1, n)));
        // The two zeros are the bounds of a value interval, which LAPACK reads only for range 'V'.
        // The -1 lengths make this a size query, so A is still intact for the real call.
        info = LAPACKE_dsyevr_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, A, n, 0, 0, lo, hi, abstol, &found,
                                   values, Z, n, isuppz.data(), &workQuery, -1, &iworkQuery, -1);
        // Checked before the reported sizes are used, since a rejected argument leaves them
        // without meaning.
        if (info != 0) eigenStop("double", "LAPACK failure.");
        std::vector<double> work(std::size_t(workSize(workQuery, std::max(1, 26 * n))));
        // The integer size arrives as an integer, so a plain maximum replaces workSize.
        std::vector<lapack_int> iwork(std::size_t(std::max(iworkQuery, lapack_int(std::max(1, 10 * n)))));
        info = LAPACKE_dsyevr_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, A, n, 0, 0, lo, hi, abstol, &found,
                                   values, Z, n, isuppz.data(), work.data(), lapack_int(work.size()),
                                   iwork.data(), lapack_int(iwork.size()));
    } else {
        // This driver has a fixed integer workspace of 5n, so only the floating-point one is
        // queried.
        std::vector<lapack_int> iwork(std::size_t(5 * std::max(1, n)));
        // Receives the indices of eigenvectors that failed to converge. They are not inspected,
        // because a nonzero info already stops the program in checkResult.
        std::vector<lapack_int> ifail(std::size_t(std::max(1, n)));
        info = LAPACKE_dsyevx_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, A, n, 0, 0, lo, hi, abstol, &found,
                                   values, Z, n, &workQuery, -1, iwork.data(), ifail.data());
        if (info != 0) eigenStop("double", "LAPACK failure.");
        std::vector<double> work(std::size_t(workSize(workQuery, std::max(1, 8 * n))));
        info = LAPACKE_dsyevx_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, A, n, 0, 0, lo, hi, abstol, &found,
                                   values, Z, n, work.data(), lapack_int(work.size()), iwork.data(),
                                   ifail.data());
    }
    checkResult("double", info, found, wanted);
    return int(found);
}

int lapack_diagonalize(int n, complex8* A, int lo, int hi, double abstol, double* values, complex8* Z,
                       bool rrr) {
    const char range = eigenRange(n, lo, hi);
    const int wanted = hi - lo + 1;
    lapack_int found = 0;
    lapack_int info = 0;
    lapack_complex_double workQuery{};
    // LAPACKE's complex type and complex8 both store the real part followed by the imaginary part,
    // so the arrays are passed without copying.
    auto* a = reinterpret_cast<lapack_complex_double*>(A);
    auto* z = reinterpret_cast<lapack_complex_double*>(Z);
    // The size is in the real part. Reading it through a double pointer works whether LAPACKE's
    // type is a C or a C++ complex.
    auto querySize = [](const lapack_complex_double& q) {
        return double(reinterpret_cast<const double*>(&q)[0]);
    };
    if (rrr) {
        double rworkQuery = 0;
        lapack_int iworkQuery = 0;
        std::vector<lapack_int> isuppz(std::size_t(2 * std::max(1, n)));
        info = LAPACKE_zheevr_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, a, n, 0, 0, lo, hi, abstol, &found,
                                   values, z, n, isuppz.data(), &workQuery, -1, &rworkQuery, -1, &iworkQuery,
                                   -1);
        if (info != 0) eigenStop("complex8", "LAPACK failure.");
        std::vector<lapack_complex_double> work(
            std::size_t(workSize(querySize(workQuery), std::max(1, 2 * n))));
        // The complex driver needs a third, real workspace, with its own queried size.
        std::vector<double> rwork(std::size_t(workSize(rworkQuery, std::max(1, 24 * n))));
        std::vector<lapack_int> iwork(std::size_t(std::max(iworkQuery, lapack_int(std::max(1, 10 * n)))));
        info = LAPACKE_zheevr_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, a, n, 0, 0, lo, hi, abstol, &found,
                                   values, z, n, isuppz.data(), work.data(), lapack_int(work.size()),
                                   rwork.data(), lapack_int(rwork.size()), iwork.data(),
                                   lapack_int(iwork.size()));
    } else {
        // Unlike in the zheevr branch, the real and integer workspaces have fixed sizes here, and
        // only the complex one is queried.
        std::vector<double> rwork(std::size_t(7 * std::max(1, n)));
        std::vector<lapack_int> iwork(std::size_t(5 * std::max(1, n)));
        std::vector<lapack_int> ifail(std::size_t(std::max(1, n)));
        info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, a, n, 0, 0, lo, hi, abstol, &found,
                                   values, z, n, &workQuery, -1, rwork.data(), iwork.data(), ifail.data());
        if (info != 0) eigenStop("complex8", "LAPACK failure.");
        std::vector<lapack_complex_double> work(
            std::size_t(workSize(querySize(workQuery), std::max(1, 2 * n))));
        info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, 'V', range, 'L', n, a, n, 0, 0, lo, hi, abstol, &found,
                                   values, z, n, work.data(), lapack_int(work.size()), rwork.data(),
                                   iwork.data(), ifail.data());
    }
    checkResult("complex8", info, found, wanted);
    return int(found);
}

// The real workspace has the fixed size 3n - 2, held at 1 or more for n = 0. The local matrix and
// value array serve only as arguments for the size query and are freed on return.
HermitianEigenvalues::HermitianEigenvalues(int n) : n_(n), rwork_(std::size_t(std::max(1, 3 * n - 2))) {
    std::vector<complex8> A(std::size_t(n * n));
    std::vector<double> values(static_cast<std::size_t>(n));
    lapack_complex_double query{};
    const lapack_int info =
        LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'N', 'U', n, reinterpret_cast<lapack_complex_double*>(A.data()),
                           n, values.data(), &query, -1, rwork_.data());
    if (info != 0) eigenStop("complex8", "LAPACK failure.");
    // Counted in complex elements, not doubles; solve passes this same length back to LAPACK.
    work_.resize(std::size_t(workSize(reinterpret_cast<const double*>(&query)[0], std::max(1, 2 * n - 1))));
}

// Every call overwrites work_ and rwork_, so one object must not be used by two threads at once. A
// must have the order given to the constructor, as the buffers are sized for it.
void HermitianEigenvalues::solve(complex8* A, double* values) {
    const lapack_int info = LAPACKE_zheev_work(
        LAPACK_COL_MAJOR, 'N', 'U', n_, reinterpret_cast<lapack_complex_double*>(A), n_, values,
        reinterpret_cast<lapack_complex_double*>(work_.data()), lapack_int(work_.size()), rwork_.data());
    if (info != 0) eigenStop("complex8", "LAPACK failure.");
}

} // namespace semquill
