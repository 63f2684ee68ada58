// The two dense diagonalisers of generalmath, through LAPACK. The matrix is
// copied into a contiguous local array that the driver overwrites; LAPACKE
// sizes the workspaces from n. A failed driver call stops the run: its output
// is never taken as a result.
#include "numerical_library/integration/generalmath.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/mod_checkhermiticity.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <vector>

namespace sq3::generalmath {

namespace {

// The matrix and the output arrays must hold at least n x n (n) elements.
template <class A, class B>
void check_sizes(const char* routine, int n, const A& matrixM, std::size_t n_eigenvalues,
                 const B& eigenvectors) {
    // The test for a negative n comes first, so the cast of n to size_t is reached only with n at
    // 0 or above. Views larger than n x n are accepted; the work is then done on the leading n x n
    // block.
    if (n < 0 || matrixM.rows() < n || matrixM.cols() < n || n_eigenvalues < static_cast<std::size_t>(n) ||
        eigenvectors.rows() < n || eigenvectors.cols() < n) {
        out::print({std::string("Error ") + routine + ": arrays are smaller than the order of the matrix."});
        out::print({"n = ", n});
        out::print({"SIZE(matrixM)      = ", matrixM.rows(), " x ", matrixM.cols()});
        out::print({"SIZE(eigenvalues)  = ", static_cast<int>(n_eigenvalues)});
        out::print({"SIZE(eigenvectors) = ", eigenvectors.rows(), " x ", eigenvectors.cols()});
        stop();
    }
}

// A positive INFO means that the eigenvalue iteration did not converge, a negative one that the
// call failed before it started.
[[noreturn]] void driver_failed(const char* routine, const char* driver, lapack_int info) {
    out::print({std::string("Error ") + routine + ": Error in " + driver + "."});
    out::print({"INFO = ", static_cast<int>(info)});
    stop();
}

// Packs the leading n x n block with leading dimension n, the layout the LAPACK calls below are
// told to expect. For n = 3 element (2, 3) lands at index 1 + 2 * 3 = 7. The view may have more
// rows than n, so its own storage could not be passed with that leading dimension.
template <class T> std::vector<T> local_copy(int n, const matrix_view<const T>& m) {
    std::vector<T> a(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            a[static_cast<std::size_t>(i - 1) +
              static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n)] = m(i, j);
    return a;
}

// Inverse of local_copy; rows and columns of m beyond n keep their contents.
template <class T> void copy_out(int n, const std::vector<T>& a, const matrix_view<T>& m) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            m(i, j) = a[static_cast<std::size_t>(i - 1) +
                        static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n)];
}

// Shared body of both real overloads. An empty imaginary_parts span means that the caller does not
// want them.
void diagonalize_r(int n, matrix_view<const double> matrixM, std::span<double> eigenvalues,
                   matrix_view<double> eigenvectors, std::span<double> imaginary_parts) {
    check_sizes("DiagonalizeMatrix_r", n, matrixM, eigenvalues.size(), eigenvectors);
    // LAPACK requires leading dimensions of at least 1, so an empty matrix must return before n is
    // passed as one.
    if (n == 0) return;
    std::vector<double> a = local_copy(n, matrixM);
    std::vector<double> wi(static_cast<std::size_t>(n));
    std::vector<double> vr(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    double vl_unused = 0.0;
    // Only right eigenvectors are requested, so the left array is a one-element dummy whose
    // leading dimension must still be 1. The real parts go straight into the caller's span, the
    // imaginary parts into wi first.
    lapack_int info = LAPACKE_dgeev(LAPACK_COL_MAJOR, 'N', 'V', n, a.data(), n, eigenvalues.data(), wi.data(),
                                    &vl_unused, 1, vr.data(), n);
    if (info != 0) driver_failed("DiagonalizeMatrix_r", "DGEEV", info);
    copy_out(n, vr, eigenvectors);
    // Bounded by both lengths: an empty span receives nothing, and a span longer than n keeps its
    // tail.
    for (std::size_t k = 0; k < imaginary_parts.size() && k < wi.size(); ++k)
        imaginary_parts[k] = wi[k];
}

} // namespace

void diagonalizematrix_c(int n, matrix_view<const std::complex<double>> matrixM,
                         std::span<double> eigenvalues, matrix_view<std::complex<double>> eigenvectors) {
    // Tests the whole view, not just the leading n x n block, so a non-square view stops the run
    // here even if that block would be usable.
    mod_checkhermiticity::checkhermiticity(matrixM, "Hermiticity test: subroutine DiagonalizeMatrix_c");
    check_sizes("DiagonalizeMatrix_c", n, matrixM, eigenvalues.size(), eigenvectors);
    if (n == 0) return;
    std::vector<std::complex<double>> a = local_copy(n, matrixM);
    // The driver reads only the upper triangle, so a differing lower one would go unnoticed
    // without the test above. On return a holds the eigenvectors in place of the matrix, which is
    // why a itself is copied out.
    lapack_int info = LAPACKE_zheev(LAPACK_COL_MAJOR, 'V', 'U', n, a.data(), n, eigenvalues.data());
    if (info != 0) driver_failed("DiagonalizeMatrix_c", "ZHEEV", info);
    copy_out(n, a, eigenvectors);
}

void diagonalizematrix_r(int n, matrix_view<const double> matrixM, std::span<double> eigenvalues,
                         matrix_view<double> eigenvectors) {
    // Without the imaginary parts a complex pair shows up only as two equal real parts.
    diagonalize_r(n, matrixM, eigenvalues, eigenvectors, {});
}

void diagonalizematrix_r(int n, matrix_view<const double> matrixM, std::span<double> eigenvalues,
                         matrix_view<double> eigenvectors, std::span<double> imaginary_parts) {
    // Checked here because diagonalize_r would quietly copy fewer values into a span that is too
    // short.
    if (imaginary_parts.size() < static_cast<std::size_t>(n)) {
        out::print({"Error DiagonalizeMatrix_r: SIZE(imaginary parts) < n"});
        out::print({"n = ", n});
        stop();
    }
    diagonalize_r(n, matrixM, eigenvalues, eigenvectors, imaginary_parts);
}

} // namespace sq3::generalmath
