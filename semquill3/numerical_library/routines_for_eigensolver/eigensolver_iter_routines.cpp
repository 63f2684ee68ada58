#include "numerical_library/routines_for_eigensolver/eigensolver_iter_routines.hpp"

#include "common/one_based.hpp"
#include "common/stop.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"

#include <algorithm>
#include <new>
#include <vector>

namespace sq3::eigensolver_iter_routines {

namespace {

// The temporaries of the callbacks: kept per thread between calls and
// grown when a longer vector comes, so the solver's inner steps allocate
// nothing.
std::vector<cplx>& work_vector(int slot, int n, const char* name) {
    thread_local std::vector<cplx> work[3];
    auto& w = work[slot];
    try {
        if (w.size() < static_cast<std::size_t>(n > 0 ? n : 0)) w.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        stop(std::string("Error ") + name + ": Allocation failed.");
    }
    return w;
}

// Eight smoothing passes with the neighbours `stride` entries away; the
// weights sum to 1.5 and are not normalised (the solver normalises).
void smooth(int n, int stride, std::span<const cplx> g, std::span<cplx> z, const char* name) {
    std::vector<cplx>*a = &work_vector(0, n, name), *b = &work_vector(1, n, name);
    std::copy_n(g.begin(), n, a->begin());
    // On the real and imaginary parts side by side: entry i of the complex
    // vector is doubles 2i, 2i + 1, its neighbours lie 2 stride doubles away.
    const std::size_t m = 2 * static_cast<std::size_t>(n > 0 ? n : 0),
                      s = 2 * static_cast<std::size_t>(stride);
    for (int pass = 1; pass <= 8; ++pass) {
        const double* x = reinterpret_cast<const double*>(a->data());
        double* y = reinterpret_cast<double*>(b->data());
        const std::size_t left = std::min(s, m), right = m > s ? m - s : 0;
        for (std::size_t i = 0; i < std::min(left, right); ++i)
            y[i] = x[i] + 0.25 * x[i + s];
        for (std::size_t i = left; i < right; ++i)
            y[i] = x[i] + 0.25 * x[i - s] + 0.25 * x[i + s];
        for (std::size_t i = std::max(left, right); i < m; ++i)
            y[i] = x[i] + 0.25 * x[i - s];
        // Neither neighbour exists (n <= stride).
        for (std::size_t i = right; i < left; ++i)
            y[i] = x[i];
        std::swap(a, b);
    }
    std::copy_n(a->begin(), n, z.begin());
}

} // namespace

void matrix_vector_eigencg(int id, int n, std::span<const double> d, std::span<const cplx> x,
                           std::span<cplx> y) {
    std::vector<cplx>& t = work_vector(2, n, "matrix_vector_eigencg");
    for (int i = 1; i <= n; ++i)
        at1(t, i) = at1(d, i) * at1(x, i);
    sparse_matrix_rout::matvec_sparse(n, std::span<const cplx>(t.data(), static_cast<std::size_t>(n)), id, y);
    for (int i = 1; i <= n; ++i)
        at1(y, i) = -(at1(d, i) * at1(y, i));
}

void precond_eigencg(int n, std::span<const cplx> g, std::span<cplx> z) {
    smooth(n, 6, g, z, "precond_eigencg");
}

void band_precond_eigencg(int bands, int n, std::span<const cplx> g, std::span<cplx> z) {
    smooth(n, bands, g, z, "band_precond_eigencg");
}

void magsg_precond_eigencg(int n, std::span<const cplx> g, std::span<cplx> z) {
    smooth(n, 1, g, z, "magsg_precond_eigencg");
}

void inner_product_eigencg(int n, std::span<const cplx> x, std::span<const cplx> y, cplx& r) {
    // Four partial sums over the entries i = 4k + 1 .. 4k + 4, added at the
    // end in a fixed order: the same result on every call, and the sums
    // do not wait for each other.
    double re[4] = {}, im[4] = {};
    const auto* a = reinterpret_cast<const double*>(x.data());
    const auto* b = reinterpret_cast<const double*>(y.data());
    const std::size_t m = static_cast<std::size_t>(n > 0 ? n : 0);
    std::size_t i = 0;
    for (; i + 4 <= m; i += 4)
        for (std::size_t l = 0; l < 4; ++l) {
            const double ar = a[2 * (i + l)], ai = a[2 * (i + l) + 1];
            const double br = b[2 * (i + l)], bi = b[2 * (i + l) + 1];
            re[l] += ar * br + ai * bi;
            im[l] += ar * bi - ai * br;
        }
    for (std::size_t l = 0; i < m; ++i, ++l) {
        const double ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        re[l] += ar * br + ai * bi;
        im[l] += ar * bi - ai * br;
    }
    r = cplx((re[0] + re[1]) + (re[2] + re[3]), (im[0] + im[1]) + (im[2] + im[3]));
}

} // namespace sq3::eigensolver_iter_routines
