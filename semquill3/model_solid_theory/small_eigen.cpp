/*
 * Diagonalises small Hermitian and real symmetric matrices with LAPACK, using stack buffers of
 * fixed size. Each driver checks the order, then asks its length helper how much of the work
 * buffer to declare. The helper queries LAPACK at the first use of an order and answers from a
 * static table afterwards.
 */
#include "model_solid_theory/small_eigen.hpp"

#include "numerical_library/lapack_interface.hpp"

#include <cmath>

namespace sq3::small_eigen {

namespace {

constexpr int max_order = 6;
// Room for the optimal workspace of any order up to max_order; the query of
// each order tells how much of it to hand over.
constexpr int max_work = 64 * max_order;

int complex_work_length(int n) {
    static std::array<int, max_order + 1> length{};
    if (length[static_cast<std::size_t>(n)] == 0) {
        std::complex<double> query;
        std::array<std::complex<double>, max_order * max_order> a{};
        std::array<double, max_order> w{};
        std::array<double, 3 * max_order> rwork{};
        LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', n, a.data(), n, w.data(), &query, -1, rwork.data());
        const int l = static_cast<int>(query.real());
        // A reply below 1 falls back to 2 n, just above LAPACK's minimum of 2 n - 1 (12 against 11
        // for n = 6). A reply above 384 is cut to the size of the stack buffer.
        length[static_cast<std::size_t>(n)] = l < 1 ? 2 * n : (l > max_work ? max_work : l);
    }
    return length[static_cast<std::size_t>(n)];
}

int real_work_length(int n) {
    static std::array<int, max_order + 1> length{};
    if (length[static_cast<std::size_t>(n)] == 0) {
        double query = 0;
        std::array<double, max_order * max_order> a{};
        std::array<double, max_order> w{};
        LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', n, a.data(), n, w.data(), &query, -1);
        const int l = static_cast<int>(query);
        length[static_cast<std::size_t>(n)] = l < 1 ? 3 * n : (l > max_work ? max_work : l);
    }
    return length[static_cast<std::size_t>(n)];
}

} // namespace

int zheev(int n, std::complex<double>* a, double* w) {
    // This check must come before the length lookup, whose table ends at order 6. A refused order
    // returns -1 and leaves a and w untouched.
    if (n < 1 || n > max_order) return -1;
    std::array<std::complex<double>, max_work> work;
    std::array<double, 3 * max_order> rwork;
    return LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', n, a, n, w, work.data(), complex_work_length(n),
                              rwork.data());
}

int dsyev(int n, double* a, double* w) {
    if (n < 1 || n > max_order) return -1;
    std::array<double, max_work> work;
    return LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', n, a, n, w, work.data(), real_work_length(n));
}

} // namespace sq3::small_eigen
