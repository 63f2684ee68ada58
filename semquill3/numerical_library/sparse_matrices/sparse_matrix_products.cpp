#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/parallel/row_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include <algorithm>
#include <mutex>

#include <string>

namespace sq3::sparse_matrix_products {

namespace {

inline double conj_value(double v) {
    return v;
}
inline std::complex<double> conj_value(std::complex<double> v) {
    return std::conj(v);
}

// a b without the library's recovery of infinities from not-a-number
// products: for finite operands the same two products and sums, one pass
// through the eigensolvers' inner loops without a branch per element.
inline double times(double a, double b) {
    return a * b;
}
inline std::complex<double> times(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The stored matrix, laid out, after the dimension test of the products.
template <class T>
const sparse_store::record<T>& checked(sparse_store::record<T>& m, int n, std::size_t nx, std::size_t ny,
                                       const char* message) {
    sparse_store::lay_out(m);
    const int ija1 = m.ija.empty() ? 0 : m.ija[0];
    if (ija1 - 2 != n || nx < static_cast<std::size_t>(n) || ny < static_cast<std::size_t>(n)) {
        out::print({message});
        out::print({"sparseV(id)%ija(1) = ", ija1});
        out::print({"N = ", n});
        stop();
    }
    return m;
}

template <class T> void zero(std::span<T> y) {
    std::fill(y.begin(), y.end(), T{});
}
template <class T> void zero(strided_vector<T> y) {
    for (int i = 1; i <= y.n; ++i)
        y(i) = T{};
}

// y = A x of a store whose stored elements each also act, conjugated for
// complex values, at their transposed place (a symmetric or Hermitian upper
// triangle): each thread collects its rows' terms, the mirrored ones
// included, in a vector of its own (private vectors).
template <class T, class X, class Y>
void mirrored_product(const sparse_store::record<T>& m, int n, X x, Y y, std::mutex& lock) {
    const T* sa = m.sa.data() - 1; // sa[p] is sa(p)
    const int* ija = m.ija.data() - 1;
    row_products::private_vectors<T>(n, y, lock, [=](int i, auto acc) {
        const T xi = x(i);
        T yi = acc(i) + times(sa[i], xi);
        const int end = ija[i + 1];
        for (int p = ija[i]; p < end; ++p) {
            const int c = ija[p];
            yi += times(sa[p], x(c));
            acc(c) += times(conj_value(sa[p]), xi);
        }
        acc(i) = yi;
    });
}

// y = A x applying the stored rows only, each row on one thread (row
// split); with `mirror` the calling thread then adds, row after row, each
// stored element (conjugated for complex values) at its transposed place.
template <class T, class X, class Y>
void row_split_product(const sparse_store::record<T>& m, int n, X x, Y y, bool mirror) {
    const T* sa = m.sa.data() - 1;
    const int* ija = m.ija.data() - 1;
    row_products::row_split(n, y, [=](int i) {
        T yi = y(i) + times(sa[i], x(i));
        const int end = ija[i + 1];
        for (int p = ija[i]; p < end; ++p)
            yi += times(sa[p], x(ija[p]));
        return yi;
    });
    if (!mirror) return;
    for (int i = 1; i <= n; ++i) {
        const T xi = x(i);
        for (int p = ija[i]; p < ija[i + 1]; ++p)
            y(ija[p]) += times(conj_value(sa[p]), xi);
    }
}

template <class T> auto one_based(std::span<T> v) {
    return [d = v.data() - 1](int i) -> T& { return d[i]; };
}

template <class T> void shift(sparse_store::record<T>& m, T sigma) {
    sparse_store::lay_out(m);
    const int n = m.ija[0] - 2;
    for (int i = 0; i < n; ++i)
        m.sa[static_cast<std::size_t>(i)] -= sigma;
}

} // namespace

} // namespace sq3::sparse_matrix_products

namespace sq3::sparse_matrix_rout_real {

using namespace sparse_matrix_products;

void matvec_sparse_real(int n, std::span<const double> x, bool only_upperl, int id, std::span<double> y) {
    const auto& m =
        checked(sparse_matrix_real::sparsev(id), n, x.size(), y.size(),
                "Error matvec_sparse_real: Vector has wrong dimension (sparseV(id)%ija(1) - 2 /= N).");
    zero(y);
    static std::mutex lock;
    if (only_upperl)
        mirrored_product(m, n, one_based(x), one_based(y), lock);
    else
        row_split_product(m, n, one_based(x), one_based(y), false);
}

void matvec_sparse_real_pointer(int n, strided_vector<const double> x, bool only_upperl, int id,
                                strided_vector<double> y) {
    const auto& m = checked(
        sparse_matrix_real::sparsev(id), n, static_cast<std::size_t>(x.n), static_cast<std::size_t>(y.n),
        "Error matvec_sparse_real_pointer: Vector has wrong dimension (sparseV(id)%ija(1) - 2 /= N).");
    zero(y);
    row_split_product(m, n, x, y, only_upperl);
}

void shiftsparsematrix_r(double sigma, int id) {
    shift(sparse_matrix_real::sparsev(id), sigma);
}

} // namespace sq3::sparse_matrix_rout_real

namespace sq3::sparse_matrix_rout {

using namespace sparse_matrix_products;

void matvec_sparse(int n, std::span<const complex8> x, int id, std::span<complex8> y) {
    const auto& m = checked(sparse_matrix::sparsev(id), n, x.size(), y.size(),
                            "Error matvec_sparse: Vector has wrong dimension (sparseV(id)%ija(1) - 2 /= N).");
    zero(y);
    static std::mutex lock;
    mirrored_product(m, n, one_based(x), one_based(y), lock);
}

void matvec_sparse_pointer(int n, strided_vector<const complex8> x, int id, strided_vector<complex8> y) {
    const auto& m =
        checked(sparse_matrix::sparsev(id), n, static_cast<std::size_t>(x.n), static_cast<std::size_t>(y.n),
                "Error matvec_sparse_pointer: Vector has wrong dimension (sparseV(id)%ija(1)-2 /= N).");
    zero(y);
    row_split_product(m, n, x, y, true);
}

void mattvec_sparse(int n, std::span<const complex8> x, int id, std::span<complex8> y) {
    auto& m = sparse_matrix::sparsev(id);
    sparse_store::lay_out(m);
    if (m.ija.empty() || m.ija[0] - 2 != n || x.size() < static_cast<std::size_t>(n) ||
        y.size() < static_cast<std::size_t>(n))
        stop("error matTvec_sparse: vector has wrong dimension");
    // The transpose of a stored upper triangle: each element (i, c) acts at
    // (c, i) and, conjugated, at (i, c).
    const complex8* sa = m.sa.data() - 1;
    const int* ija = m.ija.data() - 1;
    for (int i = 1; i <= n; ++i)
        y[static_cast<std::size_t>(i) - 1] = sa[i] * x[static_cast<std::size_t>(i) - 1];
    for (int i = 1; i <= n; ++i) {
        for (int p = ija[i]; p < ija[i + 1]; ++p) {
            const int c = ija[p];
            y[static_cast<std::size_t>(c) - 1] += sa[p] * x[static_cast<std::size_t>(i) - 1];
            y[static_cast<std::size_t>(i) - 1] += std::conj(sa[p]) * x[static_cast<std::size_t>(c) - 1];
        }
    }
}

void shiftsparsematrix_c(complex8 sigma, int id) {
    shift(sparse_matrix::sparsev(id), sigma);
}

} // namespace sq3::sparse_matrix_rout
