/*
 * Adapts the sparse store to the callback shapes of the eigenvalue drivers. The two products share
 * scaled_product, which scales, multiplies and scales again, while the two solves hand the stored
 * arrays of matrix id straight to the conjugate gradient package. Both solves write into the
 * stored matrix, so they are not read-only on it.
 */
#include "numerical_library/routines_for_eigensolver/eigensolver_arpack_routines.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include <new>
#include <vector>

namespace sq3::eigensolver_arpack_routines {

namespace {

// zv = D x, y = A zv, y = D y: one sparse product and two passes.
template <class T, class Product>
void scaled_product(const char* name, int n, std::span<const double> scalev, std::span<const T> x,
                    std::span<T> y, Product product) {
    std::vector<T> zv;
    try {
        // The passes run over x.size() entries, not n, so scalev and y need at least that many. A
        // failed allocation goes to stop under the name of the calling routine.
        zv.resize(x.size());
    } catch (const std::bad_alloc&) {
        stop(std::string("Error ") + name + ": Allocation failed.");
    }
    for (std::size_t k = 0; k < zv.size(); ++k)
        zv[k] = scalev[k] * x[k];
    product(n, std::span<const T>(zv), y);
    for (std::size_t k = 0; k < zv.size(); ++k)
        y[k] *= scalev[k];
}

} // namespace

void matvec_sg_arpack(int ndim, std::span<const double> scalev, std::span<const double> x, int id,
                      std::span<double> y) {
    // scaled_product passes on just the size and the vectors, so the lambda carries the matrix id.
    scaled_product<double>("matvec_sg_arpack", ndim, scalev, x, y,
                           [id](int n, std::span<const double> z, std::span<double> r) {
                               sparse_matrix_rout_real::matvec_sparse_real(n, z, true, id, r);
                           });
}

void matvec_magnsg_arpack(int ndim, std::span<const double> scalev, std::span<const cplx> x, int id,
                          std::span<cplx> y) {
    scaled_product<cplx>("matvec_magnsg_arpack", ndim, scalev, x, y,
                         [id](int n, std::span<const cplx> z, std::span<cplx> r) {
                             sparse_matrix_rout::matvec_sparse(n, z, id, r);
                         });
}

void lin_equation_solver_arnoldi_r(int id, int ndim, std::span<double> y, std::span<const double> x,
                                   double resid_lin_eq, int& ierr, int maxfil) {
    ierr = 0;
    double r = resid_lin_eq;
    // Set anew on each call, so a value the solver might leave in them does not reach the next
    // solve.
    int maxit = 1000, fresh = 1;
    auto& m = sparse_matrix_real::sparsev(id);
    // lay_out comes before the mark below, so the mark goes into the same arrays the solver
    // receives. With ndim = 4 it is sa[4], the fifth value.
    sparse_store::lay_out(m);
    // Entry n + 1 of the values marks the symmetric storage for the package.
    m.sa[static_cast<std::size_t>(ndim)] = 0.0;
    // The solver gets its own copy of the right-hand side, as x is read-only here; y carries the
    // start vector in and the solution out.
    std::vector<double> b(x.begin(), x.end());
    mod_pcg::pcgija_real(fresh, ndim, 0, m.ija, m.sa, y, b, maxfil, maxit, r, ierr);
    out::print({"residual = ", r, " < resid_lin_eq = ", resid_lin_eq});
}

void lin_equation_solver_arnoldi_c(int id, int ndim, std::span<cplx> y, std::span<const cplx> x,
                                   double resid_lin_eq, int& ierr, int maxfil) {
    ierr = 0;
    double r = resid_lin_eq;
    int maxit = 1000, fresh = 1;
    // The complex matrices live in a store of their own, so the same id here names a different
    // matrix than in the real solve.
    auto& m = sparse_matrix::sparsev(id);
    sparse_store::lay_out(m);
    m.sa[static_cast<std::size_t>(ndim)] = 0.0;
    std::vector<cplx> b(x.begin(), x.end());
    mod_pcg::pcgija_complex(fresh, ndim, true, 0, m.ija, m.sa, y, b, maxfil, maxit, r, ierr);
    // r went in as the requested tolerance and is printed as the solver left it. The text is the
    // same for every ierr, so callers judge success by ierr.
    out::print({"residual = ", r, " < resid_lin_eq = ", resid_lin_eq});
    out::print({"WARNING 'Error lin_equation_solver_arnoldi_c: This routine is not tested.'"});
}

} // namespace sq3::eigensolver_arpack_routines
