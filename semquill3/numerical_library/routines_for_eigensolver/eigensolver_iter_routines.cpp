#include "numerical_library/routines_for_eigensolver/eigensolver_iter_routines.hpp"

#include "common/one_based.hpp"
#include "common/stop.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"

#include <new>
#include <vector>

namespace sq3::eigensolver_iter_routines {

namespace {

std::vector<cplx> work_vector(int n, const char* name) {
    try {
        return std::vector<cplx>(static_cast<std::size_t>(n > 0 ? n : 0));
    } catch (const std::bad_alloc&) {
        stop(std::string("Error ") + name + ": Allocation failed.");
    }
}

// Eight smoothing passes with the neighbours `stride` entries away; the
// weights sum to 1.5 and are not normalised (the solver normalises).
void smooth(int n, int stride, std::span<const cplx> g, std::span<cplx> z, const char* name) {
    std::vector<cplx> w = work_vector(n, name);
    for (int i = 1; i <= n; ++i)
        at1(z, i) = at1(g, i);
    for (int pass = 1; pass <= 8; ++pass) {
        for (int i = 1; i <= n; ++i) {
            cplx v = at1(z, i);
            if (i - stride >= 1) v += 0.25 * at1(z, i - stride);
            if (i + stride <= n) v += 0.25 * at1(z, i + stride);
            at1(w, i) = v;
        }
        for (int i = 1; i <= n; ++i)
            at1(z, i) = at1(w, i);
    }
}

} // namespace

void matrix_vector_eigencg(int id, int n, std::span<const double> d, std::span<const cplx> x,
                           std::span<cplx> y) {
    std::vector<cplx> t = work_vector(n, "matrix_vector_eigencg");
    for (int i = 1; i <= n; ++i)
        at1(t, i) = at1(d, i) * at1(x, i);
    sparse_matrix_rout::matvec_sparse(n, t, id, y);
    for (int i = 1; i <= n; ++i)
        at1(y, i) = -(at1(d, i) * at1(y, i));
}

void precond_eigencg(int n, std::span<const cplx> g, std::span<cplx> z) {
    smooth(n, 6, g, z, "precond_eigencg");
}

void magsg_precond_eigencg(int n, std::span<const cplx> g, std::span<cplx> z) {
    smooth(n, 1, g, z, "magsg_precond_eigencg");
}

void inner_product_eigencg(int n, std::span<const cplx> x, std::span<const cplx> y, cplx& r) {
    double re = 0, im = 0;
    for (int i = 1; i <= n; ++i) {
        const cplx a = at1(x, i), b = at1(y, i);
        re += a.real() * b.real() + a.imag() * b.imag();
        im += a.real() * b.imag() - a.imag() * b.real();
    }
    r = cplx(re, im);
}

} // namespace sq3::eigensolver_iter_routines
