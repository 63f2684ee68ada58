// The eigen drivers on the 5-point Laplacian of a g x g grid (default 300 x 300) with Dirichlet borders: the
// 8 lowest eigenpairs by the Chebyshev-filtered iteration (degree 15) on the real matrix, and by the
// shift-inverted iteration (shift -0.01, LDL-preconditioned inner solves) on the complex twin whose x
// couplings carry a phase. Prints the operator and product counts, the time and the largest eigenvalue error.
// Then the matrix members the quantum solvers call: SparseMatrix::arpack with the plain polynomial filter
// (order 15) for the 10 lowest of the 100 x 100 operator, and SparseMatrix::eigtridiag for the 10 lowest of
// tridiag(-1, 2, -1) of order 10^4.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "driver/output.hpp"
#include "numerics/arpack_drivers.hpp"
#include "numerics/blas_threads.hpp"
#include "numerics/sparse_factor.hpp"
#include "numerics/sparse_library.hpp"
#include "numerics/sparse_matrix.hpp"

using namespace semquill;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A real value is returned unchanged, since std::conj of a double yields a complex number that
// would not convert back to T.
template <class T> T conjugate(const T& v) {
    if constexpr (std::is_same_v<T, complex8>) {
        return std::conj(v);
    } else {
        return v;
    }
}

// Points are numbered from 1 along x first: with g = 300 the point x = 0, y = 1 is row 301. The
// border tests drop missing neighbours; without the tests on x, row 300 would couple to row 301,
// which is the start of the next grid line. The two x couplings are conjugates of each other,
// which keeps the matrix Hermitian when xCoupling is complex.
template <class T> void fillLaplacian(SparseMatrix<T>& m, int g, double diagonal, T xCoupling) {
    for (int y = 0; y < g; ++y)
        for (int x = 0; x < g; ++x) {
            const int r = 1 + x + g * y;
            m.setCurrentRow(r);
            m.setColVal(r, T(diagonal));
            if (x + 1 < g) m.setColVal(r + 1, -xCoupling);
            if (x > 0) m.setColVal(r - 1, -conjugate(xCoupling));
            if (y + 1 < g) m.setColVal(r + g, T(-1.0));
            if (y > 0) m.setColVal(r - g, T(-1.0));
        }
}

// Kept at namespace scope because the product callback's parameter list has no room for a shift.
// It must equal the amount added to the matrix's diagonal.
double shiftBack = 0;
// The product of the unshifted matrix: the stored (shifted) product minus the shift.
void unshiftedProduct(void* const& a1, void* const& a2, void* const& a3, const int& n, const complex8* x,
                      complex8* y) {
    // x is read again after y is filled, so the two must not overlap. A stored diagonal of 4.01
    // with shiftBack = 0.01 acts as a diagonal of 4.
    spch_matmul(a1, a2, a3, n, x, y);
    for (int i = 0; i < n; ++i)
        y[i] -= shiftBack * x[i];
}

} // namespace

int main(int argc, char** argv) {
    // As the program: the library's kernels on the calling thread.
    useOneBlasThread();
    const int g = argc > 1 ? std::atoi(argv[1]) : 300;
    const int n = g * g, nev = 8, ncv = 20, degree = 15;
    std::vector<double> exact;
    // Both cosine terms grow with their index, so the 9 smallest sums come from low i and j. Pairs
    // such as (1,2) and (2,1) both enter, so double eigenvalues are listed twice.
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j)
            exact.push_back(4 - 2 * std::cos(i * M_PI / (g + 1)) - 2 * std::cos(j * M_PI / (g + 1)));
    std::sort(exact.begin(), exact.end());
    // Midway between the 8th and 9th eigenvalue, to part the wanted ones from the rest. For g =
    // 300 these are about 0.00142 and 0.00185, which gives about 0.00163.
    const double cutoff = (exact[nev - 1] + exact[nev]) / 2;
    Array<int> ioff(0, 3);
    ioff(1) = 1;
    ioff(2) = g;
    std::vector<int> iparam(11), ipntr(14);
    std::vector<double> d(nev);
    std::ostringstream captured;
    {
        SparseMatrix<double> m;
        m.setup(n, 2, ioff, true);
        m.activate();
        m = 0.0;
        fillLaplacian(m, g, 4.0, 1.0);
        void* v = m.values().data();
        void* io = const_cast<int*>(m.ioffTable().data());
        void* pt = const_cast<int*>(m.ptrInUse().data());
        // The least workspace ARPACK accepts for its symmetric iteration, 560 for ncv = 20.
        const int lworkl = ncv * (ncv + 8);
        std::vector<double> fwork(3 * n), resid(n), vv(std::size_t(n) * ncv), workd(3 * n), workl(lworkl),
            z(std::size_t(n) * nev);
        int info = 0, nconv = 0;
        const auto start = std::chrono::steady_clock::now();
        // The 8.0 bounds the spectrum from above, because each cosine term adds at most 2 to the
        // diagonal 4. It has to follow any change of the stencil's coefficients.
        arpack_rs_poly(n, nev, 1e-10, 20000, degree, ncv, cutoff, 8.0, 1, v, io, pt, spr_matmul, 1, info,
                       iparam.data(), ipntr.data(), fwork.data(), resid.data(), vv.data(), workd.data(),
                       lworkl, workl.data());
        // The extraction works from the basis and workspaces the iteration left, so they must stay
        // untouched in between. With a negative info it is skipped, nconv stays 0 and the printed
        // error is 0 without saying anything about accuracy.
        if (info >= 0)
            arpack_rs_vec(n, nev, 1e-10, ncv, nconv, d.data(), z.data(), v, io, pt, spr_matmul, 0,
                          iparam.data(), ipntr.data(), resid.data(), vv.data(), workd.data(), lworkl,
                          workl.data());
        const double t = seconds(start, std::chrono::steady_clock::now());
        double err = 0;
        for (int j = 0; j < nconv; ++j)
            err = std::max(err, std::abs(d[j] - exact[j]));
        std::printf(
            "arpack_rs_poly (Chebyshev, degree %d), %d x %d: info %d, converged %d, %.3f s, max error %.2e\n",
            degree, g, g, info, nconv, t, err);
        m.release();
    }
    {
        SparseMatrix<complex8> m;
        m.setup(n, 2, ioff, true);
        m.activate();
        m = 0.0;
        shiftBack = 0.01;
        // The coupling has modulus 1 and its phase can be absorbed into the vectors, as the grid
        // does not close on itself, so the spectrum stays that of the real matrix and the same
        // exact values apply. For g = 300 the lowest eigenvalue, about 0.00022, is stored as
        // 0.01022 with an inverse near 98, while the inverse at the top end is near 0.125.
        fillLaplacian(m, g, 4.0 + shiftBack, std::polar(1.0, 0.7));
        std::vector<complex8> F(m.s1());
        // The factor has its own values but is used with the matrix's offset and pointer tables,
        // so both share one layout. It is computed before the clock starts and is not part of the
        // printed time.
        spch_factudu_core(n, 2, m.values().data(), F.data(), m.ioffTable().data(), m.ptrInUse().data(), 0,
                          0.0, 0.0);
        void* v = m.values().data();
        void* io = const_cast<int*>(m.ioffTable().data());
        void* pt = const_cast<int*>(m.ptrInUse().data());
        void* f = F.data();
        const int lworkl = ncv * (3 * ncv + 5);
        std::vector<complex8> cgwork(4 * n), resid(n), vv(std::size_t(n) * ncv), workd(3 * n), workl(lworkl),
            z(std::size_t(n) * nev);
        std::vector<double> rwork(ncv);
        int info = 0, nconv = 0;
        const auto start = std::chrono::steady_clock::now();
        arpack_ch_inv(n, nev, 1e-10, 2000, ncv, 0.0, 1e-12, 5000, 0, v, io, pt, f, io, pt, spch_matmul,
                      spc_ldl, 1, info, iparam.data(), ipntr.data(), cgwork.data(), resid.data(), vv.data(),
                      workd.data(), rwork.data(), lworkl, workl.data());
        // The iteration multiplies by the shifted matrix, but the extraction gets
        // unshiftedProduct, so that d can be compared with the eigenvalues of the unshifted one.
        if (info >= 0)
            arpack_ch_vec(n, nev, 1e-10, ncv, nconv, d.data(), z.data(), v, io, pt, unshiftedProduct, 0,
                          iparam.data(), ipntr.data(), resid.data(), vv.data(), workd.data(), rwork.data(),
                          lworkl, workl.data());
        const double t = seconds(start, std::chrono::steady_clock::now());
        double err = 0;
        for (int j = 0; j < nconv; ++j)
            err = std::max(err, std::abs(d[j] - exact[j]));
        std::printf(
            "arpack_ch_inv (shift -0.01, LDL), %d x %d: info %d, converged %d, %.3f s, max error %.2e\n", g,
            g, info, nconv, t, err);
        m.release();
    }
    ioff.undefine();
    {
        const int h = 100, order = h * h, k = 10;
        // Ten values end on a complete pair, (1,4) and (4,1), so no double eigenvalue is cut in
        // half.
        std::vector<double> lowest;
        for (int i = 1; i <= 12; ++i)
            for (int j = 1; j <= 12; ++j)
                lowest.push_back(4 - 2 * std::cos(i * M_PI / (h + 1)) - 2 * std::cos(j * M_PI / (h + 1)));
        std::sort(lowest.begin(), lowest.end());
        Array<int> offsets(0, 3);
        offsets(1) = 1;
        offsets(2) = h;
        SparseMatrix<double> m;
        m.setup(order, 2, offsets, true);
        m.activate();
        m = 0.0;
        fillLaplacian(m, h, 4.0, 1.0);
        Array<double> values(1, k), vectors(1, order * k);
        int nconv = 0;
        const auto start = std::chrono::steady_clock::now();
        const int status = m.arpack(order, k, 1e-10, 100000, 15, 0, 0, false, 0, nconv, values, vectors, 0);
        const double t = seconds(start, std::chrono::steady_clock::now());
        double err = 0;
        for (int j = 0; j < nconv; ++j)
            err = std::max(err, std::abs(values[j] - lowest[std::size_t(j)]));
        std::printf(
            "SparseMatrix::arpack (plain polynomial, order 15), %d x %d, 10 lowest: status %d, converged %d, "
            "%.3f s, max error %.2e\n",
            h, h, status, nconv, t, err);
        values.undefine();
        vectors.undefine();
        m.release();
        offsets.undefine();
    }
    {
        const int order = 10000, k = 10;
        Array<int> offsets(0, 2);
        offsets(1) = 1;
        SparseMatrix<double> m;
        m.setup(order, 1, offsets, true);
        m.activate();
        m = 0.0;
        // Row 1 gets 2 in column 1 and -1 in column 2. Only the coupling to the next row is
        // written, unlike in fillLaplacian, which writes both sides.
        for (int r = 1; r <= order; ++r) {
            m.setCurrentRow(r);
            m.setColVal(r, 2.0);
            if (r < order) m.setColVal(r + 1, -1.0);
        }
        Array<double> values(1, k), vectors(1, order * k);
        const auto start = std::chrono::steady_clock::now();
        m.eigtridiag(order, k, false, values, vectors, 0);
        const double t = seconds(start, std::chrono::steady_clock::now());
        // The index j starts at 0 but the formula counts from 1, hence j + 1. The lowest
        // eigenvalue is only about 9.87e-8, so the absolute error must be read against that size.
        double err = 0;
        for (int j = 0; j < k; ++j)
            err = std::max(err, std::abs(values[j] - (2 - 2 * std::cos((j + 1) * M_PI / (order + 1)))));
        std::printf("SparseMatrix::eigtridiag, %d points, 10 lowest: %.4f s, max error %.2e\n", order, t,
                    err);
        values.undefine();
        vectors.undefine();
        m.release();
        offsets.undefine();
    }
    out::flush();
    return 0;
}
