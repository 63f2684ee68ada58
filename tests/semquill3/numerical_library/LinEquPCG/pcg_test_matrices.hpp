// Small matrices in the package format for the tests of the preconditioned
// CG package, built from dense matrices or from grid stencils.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace pcg_test {

using cplx = std::complex<double>;

// Dense n x n matrix, row-major.
template <class T> struct dense {
    int n = 0;
    std::vector<T> v;
    explicit dense(int order) : n(order), v(static_cast<std::size_t>(order * order)) {}
    T& operator()(int i, int j) { return v[static_cast<std::size_t>((i - 1) * n + j - 1)]; }
    T operator()(int i, int j) const { return v[static_cast<std::size_t>((i - 1) * n + j - 1)]; }
};

// The package format of a dense matrix: the pattern of the pairs with a
// nonzero entry on either side. kind 0 stores one copy (symmetric; for a
// Hermitian matrix the upper value), kind 1 the lower values behind.
template <class T> struct package {
    std::vector<int> ja;
    std::vector<T> a;
};
template <class T> package<T> to_package(const dense<T>& m, bool nonsymmetric) {
    const int n = m.n;
    package<T> p;
    std::vector<int> cols;
    std::vector<T> up, lo;
    p.ja.resize(static_cast<std::size_t>(n + 1));
    for (int i = 1; i <= n; ++i) {
        p.ja[static_cast<std::size_t>(i - 1)] = n + 2 + static_cast<int>(cols.size());
        for (int j = i + 1; j <= n; ++j)
            if (m(i, j) != T{} || m(j, i) != T{}) {
                cols.push_back(j);
                up.push_back(m(i, j));
                lo.push_back(m(j, i));
            }
    }
    p.ja[static_cast<std::size_t>(n)] = n + 2 + static_cast<int>(cols.size());
    p.ja.insert(p.ja.end(), cols.begin(), cols.end());
    for (int i = 1; i <= n; ++i)
        p.a.push_back(m(i, i));
    p.a.push_back(T(nonsymmetric ? static_cast<double>(cols.size()) : 0.0));
    p.a.insert(p.a.end(), up.begin(), up.end());
    if (nonsymmetric) p.a.insert(p.a.end(), lo.begin(), lo.end());
    return p;
}

template <class T> std::vector<T> times(const dense<T>& m, const std::vector<T>& x) {
    std::vector<T> y(static_cast<std::size_t>(m.n));
    for (int i = 1; i <= m.n; ++i)
        for (int j = 1; j <= m.n; ++j)
            y[static_cast<std::size_t>(i - 1)] += m(i, j) * x[static_cast<std::size_t>(j - 1)];
    return y;
}

inline double conjugate(double v) {
    return v;
}
inline cplx conjugate(cplx v) {
    return std::conj(v);
}

// Gaussian elimination with partial pivoting (small reference solves).
template <class T> std::vector<T> dense_solve(dense<T> m, std::vector<T> b) {
    const int n = m.n;
    for (int k = 1; k <= n; ++k) {
        int p = k;
        for (int i = k + 1; i <= n; ++i)
            if (std::abs(m(i, k)) > std::abs(m(p, k))) p = i;
        for (int j = 1; j <= n; ++j)
            std::swap(m(k, j), m(p, j));
        std::swap(b[static_cast<std::size_t>(k - 1)], b[static_cast<std::size_t>(p - 1)]);
        for (int i = k + 1; i <= n; ++i) {
            const T f = m(i, k) / m(k, k);
            for (int j = k; j <= n; ++j)
                m(i, j) -= f * m(k, j);
            b[static_cast<std::size_t>(i - 1)] -= f * b[static_cast<std::size_t>(k - 1)];
        }
    }
    for (int i = n; i >= 1; --i) {
        T s = b[static_cast<std::size_t>(i - 1)];
        for (int j = i + 1; j <= n; ++j)
            s -= m(i, j) * b[static_cast<std::size_t>(j - 1)];
        b[static_cast<std::size_t>(i - 1)] = s / m(i, i);
    }
    return b;
}

// A diagonally dominant matrix on the 5-point grid of nx x ny nodes with
// random couplings: symmetric, nonsymmetric, complex symmetric or Hermitian.
enum class grid_kind { symmetric, nonsymmetric, complex_symmetric, hermitian };
template <class T> dense<T> grid_matrix(int nx, int ny, grid_kind kind, unsigned seed) {
    dense<T> m(nx * ny);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.2, 1.0);
    const auto value = [&]() {
        if constexpr (std::is_same_v<T, double>)
            return -u(gen);
        else
            return T(-u(gen), u(gen) - 0.6);
    };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int p = j * nx + i + 1;
            for (int q : {i + 1 < nx ? p + 1 : 0, j + 1 < ny ? p + nx : 0}) {
                if (q == 0) continue;
                const T w = value();
                m(p, q) = w;
                if (kind == grid_kind::nonsymmetric)
                    m(q, p) = value();
                else if (kind == grid_kind::hermitian)
                    m(q, p) = conjugate(w);
                else
                    m(q, p) = w;
            }
        }
    for (int p = 1; p <= m.n; ++p) {
        double s = 0.0;
        for (int q = 1; q <= m.n; ++q)
            if (q != p) s += std::abs(m(p, q)) + std::abs(m(q, p));
        m(p, p) = T(0.5 * s + 0.3);
    }
    return m;
}

// The Dirichlet Laplacian stencil (2 d on the diagonal plus `shift`, -1 to
// each neighbour) of nx x ny x nz nodes in the program's row-indexed storage:
// sa(n+1) = flag; the upper triangle, or both triangles.
struct rowindexed {
    int n = 0;
    std::vector<int> ija;
    std::vector<double> sa;
};
inline rowindexed laplacian(int nx, int ny, int nz, bool both, double flag, double shift = 0.0) {
    rowindexed m;
    m.n = nx * ny * nz;
    const int dims = (nx > 1) + (ny > 1) + (nz > 1);
    m.ija.assign(static_cast<std::size_t>(m.n + 1), 0);
    m.sa.assign(static_cast<std::size_t>(m.n + 1), 2.0 * dims + shift);
    m.sa[static_cast<std::size_t>(m.n)] = flag;
    const int strides[3] = {1, nx, nx * ny};
    const int extents[3] = {nx, ny, nz};
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int p = (k * ny + j) * nx + i + 1;
                const int at[3] = {i, j, k};
                m.ija[static_cast<std::size_t>(p - 1)] = m.n + 2 + static_cast<int>(m.ija.size()) - (m.n + 1);
                for (int d = 0; d < 3; ++d) {
                    if (both && at[d] > 0) {
                        m.ija.push_back(p - strides[d]);
                        m.sa.push_back(-1.0);
                    }
                    if (at[d] + 1 < extents[d]) {
                        m.ija.push_back(p + strides[d]);
                        m.sa.push_back(-1.0);
                    }
                }
            }
    m.ija[static_cast<std::size_t>(m.n)] = static_cast<int>(m.ija.size()) + 1;
    return m;
}

// y = A x for row-indexed storage holding the upper triangle of a symmetric
// matrix (both = false) or every off-diagonal entry (both = true).
inline std::vector<double> times(const rowindexed& m, const std::vector<double>& x, bool both) {
    std::vector<double> y(static_cast<std::size_t>(m.n));
    for (int i = 1; i <= m.n; ++i) {
        y[static_cast<std::size_t>(i - 1)] +=
            m.sa[static_cast<std::size_t>(i - 1)] * x[static_cast<std::size_t>(i - 1)];
        for (int k = m.ija[static_cast<std::size_t>(i - 1)]; k < m.ija[static_cast<std::size_t>(i)]; ++k) {
            const int j = m.ija[static_cast<std::size_t>(k - 1)];
            const double v = m.sa[static_cast<std::size_t>(k - 1)];
            y[static_cast<std::size_t>(i - 1)] += v * x[static_cast<std::size_t>(j - 1)];
            if (!both) y[static_cast<std::size_t>(j - 1)] += v * x[static_cast<std::size_t>(i - 1)];
        }
    }
    return y;
}

} // namespace pcg_test
