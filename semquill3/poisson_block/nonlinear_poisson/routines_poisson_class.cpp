/*
 * Supplies Newton's method with the classical residual F = A phi - b(phi), the correction that
 * solves J dx = -F, and the gradient J F. A sits in the poisson store as a diagonal plus one
 * stored triangle; the charge adds a diagonal, so J = A + diag(jacv). A correction fills jacv,
 * keeps a copy for the gradient, builds the preconditioner in three dimensions, runs the
 * configured linear solver and releases the arrays. Routines that read jacv can therefore be
 * called only while it is allocated.
 */
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"

#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "densities/add_interface_states.hpp"
#include "densities/densities.hpp"
#include "densities/deriv_densities.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/newton/newton_common.hpp"
#include "numerical_library/templates/cg_templates.hpp"
#include "output/out_avs.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/setup_poisson/mod_right_hand_side_poisson2d3d.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "poisson_block/setup_poisson/poisson_setup1d.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::routines_poisson_class {

namespace g = gitter;
namespace p = poisson;
using pass_over_mod::jacv;

namespace {

int dimension() {
    return module_common_masks::domain_dimension;
}

// The problem whose set-up the package's real branch holds for pcg_drem:
// its row-indexed pattern (values aside), fill limit and kind.
struct kept_problem {
    std::vector<int> ija;
    int maxfil = 0;
    bool symmetric = false;
    long long setup_id = 0; // the branch's set-up made for it; 0 none
};
kept_problem kept;

void reset() {
    kept = {};
}
const run_state::registrar registered{reset};

// The storage of the classical residual and Jacobian evaluations, kept from
// one evaluation to the next: each use fills it with zeros first, as fresh
// storage was, and no evaluation allocates or first touches it anew.
struct classical_scratch {
    charge_work w;
    std::vector<double> rhov, dopv, b;
};
// Residual and Jacobian evaluations share this one object per thread. The reference stays valid,
// but the next call clears the contents, so results must be used up or copied out before then.
classical_scratch& scratch(int d) {
    thread_local classical_scratch s;
    const auto n = static_cast<std::size_t>(g::lengvecv);
    s.w.zero(d);
    s.rhov.assign(n, 0.0);
    s.dopv.assign(n, 0.0);
    s.b.assign(n, 0.0);
    return s;
}

// t = (diag(A) + jacobian diagonal) x + offdiag(A) x, then y = alpha t + beta y.
void product(const char* who, double alpha, std::span<const double> x, double beta, std::span<double> y,
             const double* extra) {
    const int n = g::lengvecv;
    if (static_cast<int>(y.size()) != n) {
        out::line(std::string("Error ") + who + ": Wrong dimension.");
        stop();
    }
    // The product is gathered in a buffer of its own because the old y is still needed for the
    // beta term; it also lets x and y be the same storage.
    thread_local std::vector<double> t;
    t.resize(static_cast<std::size_t>(n));
    const double* d = p::diagv.data();
    for (int i = 0; i < n; ++i)
        t[i] = (d[i] + (extra ? extra[i] : 0.0)) * x[i];
    const int ne = p::nummaelemente;
    const int* rows = p::matrixindicesm.data();
    // The index array is stored column by column: ne row numbers, followed by ne column numbers.
    const int* cols = rows + ne;
    const double* w = p::matrixwertev.data();
    // Each off-diagonal element is stored once and applied twice, for (r, c) and for its mirror
    // (c, r). This is how the symmetric matrix gets by with one triangle.
    for (int k = 0; k < ne; ++k) {
        const int r = rows[k] - 1, c = cols[k] - 1;
        t[r] += w[k] * x[c];
        t[c] += w[k] * x[r];
    }
    // A separate case because the old y must not be read here: 0 times a leftover NaN or infinity
    // would be NaN.
    if (beta == 0.0)
        for (int i = 0; i < n; ++i)
            y[i] = alpha * t[i];
    else
        for (int i = 0; i < n; ++i)
            y[i] = alpha * t[i] + beta * y[i];
}

// delta = -d b / d phi at phi: the diagonal the space charge adds to J.
void jacobian_diagonal(std::span<const double> phiv, std::span<double> delta) {
    // Follows the same path as the residual, but with derivatives in place of densities: rhov and
    // dopv of the scratch storage hold d rho / d phi here, and mode 1 replaces mode 0 in the
    // interface and right-hand side calls.
    const int n = g::lengvecv;
    auto& s = scratch(dimension());
    auto& w = s.w;
    auto& drhov = s.rhov;
    auto& dopv = s.dopv;
    mod_interfacedensity::interfacedensity(phiv, 1, w.interfacedensm);
    deriv_densities::getderivelectronandholedensity_classic(phiv, drhov);
    mod_dopant_density::deriv_dopant_density(phiv, dopv);
    for (int i = 0; i < n; ++i)
        drhov[i] += dopv[i];
    right_hand_side_poisson(drhov, w.interfacedensm, w.bnd_sigma_xm, w.bnd_sigma_ym, w.bnd_sigma_zm, 1,
                            delta);
    // F contains -b, so the derivative of b enters the Jacobian with its sign turned.
    for (int i = 0; i < n; ++i)
        delta[i] = -delta[i];
}

void lapack_report(std::string_view kind, int info, int n, std::string_view solver) {
    out::line(std::string(" Error LAPACK_solver: Error in ") + std::string(kind));
    out::write("(A,I12)", {" INFO                = ", info});
    out::write("(A,I12)", {" dimension of matrix = ", n});
    out::line(" Try to use another solver for: nonlinear-poisson-cg-lin-eq-solv = ");
    out::line(std::string("                      You used: nonlinear-poisson-cg-lin-eq-solv = ") +
              std::string(solver));
    out::line(" Also, changing the settings for the Newton algorithm might help.");
}

} // namespace

// Product with the full Jacobian, in the form the conjugate gradient solver calls. jacv must be
// allocated and filled.
void newt_corr_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    product("newt_corr_matvec", alpha, x, beta, y, jacv.data());
}

// Product with A alone. The null pointer leaves out the charge diagonal, so the residual can use
// it while jacv is not allocated.
void poisson_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    product("poisson_matvec", alpha, x, beta, y, nullptr);
}

// Jacobi preconditioner, z = r / diag(J). It also provides the substitute step when a linear
// solver returns values that are not finite.
void psolve_jac_non_lin_pois(std::span<double> z, std::span<const double> r) {
    const double* d = p::diagv.data();
    const double* j = jacv.data();
    for (int i = 0; i < g::lengvecv; ++i)
        z[i] = r[i] / (d[i] + j[i]);
}

// Prepares the arrays for psolvemiccg_pois3d from the present jacv and the matrix, so it has to
// run again whenever the charge diagonal changes.
void vorwaertssub_pois3d() {
    namespace m = miccg3ddv;
    const int n = g::lengvecv;
    // Index 1 with weight 0.0 stands for an absent neighbour: the forward sweep can then subtract
    // three terms without testing, as y of unknown 1 is known from the start.
    m::vorsubindices3d_m.allocate({n, 3}, 1);
    m::vorsubwerte3d_m.allocate({n, 3}, 0.0);
    m::dv.allocate({n}, 0.0);
    for (int i = 1; i <= n; ++i)
        m::dv(i) = 1.0 / (jacv(i) + p::diagv(i));
    // Looks for element (s, q) in row s of the stored triangle and enters it as a lower neighbour
    // of q. A value of -2 with dv(s) = 0.25 gives the weight -0.5. If there is no such element,
    // the defaults stay.
    const auto link = [&](int s, int q, int col) {
        const int first = p::matrixposv(s);
        // The last row has no following start position, so its end is taken from the number of
        // elements.
        const int end = s < n ? p::matrixposv(s + 1) : p::nummaelemente + 1;
        for (int e = first; e < end; ++e)
            if (p::matrixindicesm(e, 2) == q) {
                m::vorsubindices3d_m(q, col) = s;
                m::vorsubwerte3d_m(q, col) = p::matrixwertev(e) * m::dv(s);
                return;
            }
    };
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const int pp = g::addressm(i, j, k);
                if (k > 1) link(g::addressm(i, j, k - 1), pp, 1);
                if (j > 1) link(g::addressm(i, j - 1, k), pp, 2);
                if (i > 1) link(g::addressm(i - 1, j, k), pp, 3);
                const int mp = g::pointinfom(i, j, k);
                // At a multiple point the further unknowns of the node follow pp directly. The
                // links enter pp as the lower neighbour of pp + 1 and, for type 'a', pp + 1 as
                // that of pp + 2 to pp + 7. They fill column 1 of those unknowns, not of pp.
                if (mp != 0) {
                    link(pp, pp + 1, 1);
                    if (g::punktartcv(mp) == 'a')
                        for (int q = 2; q <= 7; ++q)
                            link(pp + 1, pp + q, 1);
                }
            }
}

// Applies the preconditioner by two sweeps. The forward one solves for y in ascending order with
// the weights A(S, P) dv(S); the backward one solves for z in descending order with the stored
// rows and the reciprocal diagonal. r must hold at least one value.
void psolvemiccg_pois3d(std::span<double> z, std::span<const double> r) {
    namespace m = miccg3ddv;
    const int n = static_cast<int>(r.size());
    std::vector<double> y(static_cast<std::size_t>(n));
    y[0] = r[0];
    // Lower neighbours have smaller numbers, so their y is finished when row i needs it; running
    // the loop in another order would read zeros.
    for (int i = 2; i <= n; ++i) {
        double v = r[i - 1];
        for (int c = 1; c <= 3; ++c)
            v -= y[m::vorsubindices3d_m(i, c) - 1] * m::vorsubwerte3d_m(i, c);
        y[i - 1] = v;
    }
    // The last unknown has no stored elements to its right. Treating it apart also keeps
    // matrixposv(i + 1) in the loop below within the n entries.
    z[n - 1] = y[n - 1] * m::dv(n);
    for (int i = n - 1; i >= 1; --i) {
        double s = 0.0;
        for (int e = p::matrixposv(i); e < p::matrixposv(i + 1); ++e)
            s += p::matrixwertev(e) * z[p::matrixindicesm(e, 2) - 1];
        z[i - 1] = (y[i - 1] - s) * m::dv(i);
    }
}

// Writes J in row-indexed form: n diagonal values, one spare slot, then the off-diagonals, with
// ija holding the row starts and then the columns. For n = 3 with elements (1, 2) and (2, 3) the
// starts are 5, 6, 7 and the end mark 7. The elements must be sorted by row.
void cnv_tarn_ija(int n, std::span<double> sa, std::span<int> ija) {
    std::fill(sa.begin(), sa.end(), 0.0);
    std::fill(ija.begin(), ija.end(), 0);
    const int ne = p::nummaelemente;
    for (int i = 1; i <= n; ++i)
        sa[i - 1] = p::diagv(i) + jacv(i);
    // Entries of row i start where the first element of a row >= i stands.
    int k = 1;
    for (int i = 1; i <= n; ++i) {
        // k moves forward only, across rows as well. A row without elements gets the start of the
        // next one and so has length zero.
        while (k <= ne && p::matrixindicesm(k, 1) < i)
            ++k;
        ija[i - 1] = n + 1 + k;
    }
    ija[n] = n + 2 + ne;
    for (int e = 1; e <= ne; ++e) {
        const double v = p::matrixwertev(e);
        // An element that is exactly zero is passed as 1e-20, so a stored position does not reach
        // the package as a zero.
        sa[n + e] = v == 0.0 ? 1e-20 : v;
        ija[n + e] = p::matrixindicesm(e, 2);
    }
}

void pcg_drem(int n, std::span<double> x, std::span<const double> b, int symmetric, int& iterations,
              double& tolerance, int& info) {
    const std::size_t len = static_cast<std::size_t>(n) + 1 + static_cast<std::size_t>(p::nummaelemente);
    std::vector<int> ijav(len);
    std::vector<double> sav(len);
    // b is read-only here, so the package is given a copy to work on.
    std::vector<double> bcopy(b.begin(), b.end());
    info = 0;
    cnv_tarn_ija(n, sav, ijav);
    // The slot between diagonal and off-diagonals belongs to no matrix element and carries the
    // kind of matrix: 0.0 symmetric, 1.0 not. It is set after the conversion, which would clear
    // it.
    sav[static_cast<std::size_t>(n)] = symmetric != 0 ? 0.0 : 1.0;
    const int maxfil = control_numeric::fillingfactorilu;
    // The Newton steps of one problem share the pattern: the package then
    // only permutes and refactors the new values on the kept ordering and
    // fill, which gives the factor of a full set-up bit for bit, and the
    // lines of that set-up are written as it would write them.
    const auto& branch = mod_pcg::real_branch();
    // The kept set-up counts only if the package still holds that very one, as the id shows, and
    // fill limit, kind and pattern agree. Values are left out of the comparison, because they
    // change with every Newton step.
    const bool same = kept.setup_id != 0 && kept.setup_id == branch.setup_id && branch.lenju >= 0 &&
                      kept.maxfil == maxfil && kept.symmetric == (symmetric != 0) && kept.ija == ijav;
    int newmatrix = same ? 0 : 1;
    if (same) {
        // The lines of the full set-up that the kept one stands for.
        out::print({"ILU_r preconditioner: path,maxfil ", 111, maxfil});
        if (system_specific_module::debuglevel > 2) {
            const auto& ja = branch.ja;
            const auto& ju = branch.ju;
            const auto un = static_cast<std::size_t>(n);
            out::print({"ILU_r: nza,lenja ", ja[un] - ja[0], ja[un] - 1});
            out::print({"ILU_r: nzu,lenju ", ju[un] - ju[0], branch.lenju});
        }
    }
    mod_pcg::pcgija_real(newmatrix, n, 0, ijav, sav, x, bcopy, maxfil, iterations, tolerance, info);
    if (!same) {
        // Moved only after the solver has used it. In the other case the kept pattern already
        // equals this one.
        kept.ija = std::move(ijav);
        kept.maxfil = maxfil;
        kept.symmetric = symmetric != 0;
    }
    // Read after the call, so that the id is that of the set-up the package now holds.
    kept.setup_id = branch.setup_id;
}

namespace {

// The full matrix of the Jacobian, n x n values and the solver's
// workspace of as many again: a grid whose matrix the run cannot hold stops
// before it is made, naming the nodes of the grid that give the points.
void check_full_matrix(int n) {
    namespace mm = memorymanagement;
    // Computed in double, as the square could exceed an integer: 10000 points need 2 * 8 * 10^8 =
    // 1.6e9 bytes.
    const auto bytes_of = [](long long k) {
        return 2.0 * 8.0 * static_cast<double>(k) * static_cast<double>(k);
    };
    if (mm::can_hold(bytes_of(n))) return;
    out::line(" Error LAPACK_solver: the full matrix of the Poisson equation does not fit in the memory of "
              "this run.");
    mm::too_large_lines("the number of grid points", n,
                        "the full matrix of the Jacobian and the solver's workspace, 16 bytes x points^2",
                        bytes_of(n), mm::largest_held(n, bytes_of));
    block_entries::place_grid_nodes("x-nodes");
    stop();
}

} // namespace

// Solves J x = b directly, for one dimension, with banded or full storage. On return info is 0: a
// failed band solve is repeated with the full matrix, and a failure there stops the program.
void lapack_solver(int n, std::span<const double> b, std::string_view solver, std::span<double> x,
                   int& info) {
    if (dimension() != 1) {
        out::line("Error LAPACK_solver: This solver only works for 1D.");
        stop();
    }
    const std::string solverc(fortran_text::trim(solver));
    std::string kind;
    if (solverc == "lapack")
        kind = "BandedMatrix";
    else if (solverc == "lapack-full")
        kind = "FullMatrix";
    else if (solverc == "lapack-tridiagonal")
        kind = "TriDiagonalMatrix";
    else {
        out::line("Error LAPACK_solver: MatrixSolver_inC ill-defined.");
        out::line("                     MatrixSolver_inC = " + solverc);
        stop();
    }
    // Periodic ends couple the first and last unknowns, which a narrow band cannot hold. The
    // override comes before the tridiagonal check, so that choice too is solved with the full
    // matrix here.
    if (poisson_1d::periodic1dl) kind = "FullMatrix";
    if (kind == "TriDiagonalMatrix") {
        out::line("Lapack: Tridiagonal solver not implemented yet.");
        stop();
    }
    std::fill(x.begin(), x.end(), 0.0);
    // The band storage and the right-hand side are kept from one Newton step
    // to the next, so that a step allocates and first touches nothing anew.
    thread_local std::vector<double> bv_in, ab;
    // LAPACK replaces the right-hand side by the solution, hence the copy; the caller's b stays
    // intact for a second attempt.
    bv_in.assign(b.begin(), b.end());
    const int ne = p::nummaelemente;
    info = 0;
    if (kind == "FullMatrix") {
        check_full_matrix(n);
        // Column-major n x n, upper triangle.
        std::vector<double> a(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
        // Takes row and column counted from 1. Only the upper triangle is filled, which is the
        // part the argument 'U' makes dsysv read.
        const auto at = [&](int r, int c) -> double& {
            return a[static_cast<std::size_t>(r - 1) +
                     static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(n)];
        };
        for (int i = 1; i <= n; ++i)
            at(i, i) = p::diagv(i) + jacv(i);
        for (int e = 1; e <= ne; ++e)
            at(p::matrixindicesm(e, 1), p::matrixindicesm(e, 2)) = p::matrixwertev(e);
        std::vector<lapack_int> ipiv(static_cast<std::size_t>(n));
        // Workspace from the driver's own query.
        double query = 0.0;
        // A workspace length of -1 makes this a size query: nothing is solved, and the wanted
        // length comes back in query.
        lapack_int linfo = LAPACKE_dsysv_work(LAPACK_COL_MAJOR, 'U', n, 1, a.data(), n, ipiv.data(),
                                              bv_in.data(), n, &query, -1);
        if (linfo == 0) {
            const lapack_int lwork = std::max<lapack_int>(1, static_cast<lapack_int>(query));
            std::vector<double> work(static_cast<std::size_t>(lwork));
            linfo = LAPACKE_dsysv_work(LAPACK_COL_MAJOR, 'U', n, 1, a.data(), n, ipiv.data(), bv_in.data(), n,
                                       work.data(), lwork);
        }
        if (linfo != 0) {
            lapack_report(kind, static_cast<int>(linfo), n, solverc);
            stop();
        }
    } else {
        // Upper band with two superdiagonals: J(r, c) at (3 + r - c, c).
        ab.assign(3 * static_cast<std::size_t>(n), 0.0);
        // For example J(1, 3) lands at 0 + 3 * 2 = 6 and the diagonal J(3, 3) at 2 + 6 = 8.
        // Elements must satisfy 0 <= c - r <= 2; one further out would fall into the storage of
        // another column.
        const auto at = [&](int r, int c) -> double& {
            return ab[static_cast<std::size_t>(2 + r - c) + 3 * static_cast<std::size_t>(c - 1)];
        };
        for (int i = 1; i <= n; ++i)
            at(i, i) = p::diagv(i) + jacv(i);
        for (int e = 1; e <= ne; ++e)
            at(p::matrixindicesm(e, 1), p::matrixindicesm(e, 2)) = p::matrixwertev(e);
        const lapack_int linfo = LAPACKE_dpbsv(LAPACK_COL_MAJOR, 'U', n, 2, 1, ab.data(), 3, bv_in.data(), n);
        // Not final: dpbsv needs a positive definite matrix, dsysv merely a symmetric one, so the
        // same system is tried again in full storage.
        if (linfo != 0) {
            lapack_report(kind, static_cast<int>(linfo), n, solverc);
            out::line(" I try full matrix solver this time (automatic setting).");
            // b is the right-hand side as it came, which the band solve overwrote in bv_in.
            lapack_solver(n, b, "lapack-full", x, info);
            return;
        }
    }
    std::copy(bv_in.begin(), bv_in.end(), x.begin());
}

// Sizes the interface and boundary arrays for dimension d and sets them to zero. Directions that
// the dimension lacks get a single zero element, so the three boundary arrays can be passed on in
// the same way for any d.
void charge_work::zero(int d) {
    const int nmp = g::num_mult_points;
    // The first extent is 4 for d = 2 and 12 for d = 3; for d = 1 the product is 0 and the maximum
    // raises it to 1.
    interfacedensm.allocate({std::max(1, d * (2 * d - 2)), nmp}, 0.0);
    if (d == 1) {
        bnd_sigma_xm.allocate({1, 2, 1, 1}, 0.0);
        bnd_sigma_ym.allocate({1, 1, 1, 1}, 0.0);
        bnd_sigma_zm.allocate({1, 1, 1, 1}, 0.0);
    } else if (d == 2) {
        bnd_sigma_xm.allocate({2, 2, g::n_2, 1}, 0.0);
        bnd_sigma_ym.allocate({2, 2, g::n_1, 1}, 0.0);
        bnd_sigma_zm.allocate({1, 1, 1, 1}, 0.0);
    } else {
        bnd_sigma_xm.allocate({4, 2, g::n_2, g::n_3}, 0.0);
        bnd_sigma_ym.allocate({4, 2, g::n_1, g::n_3}, 0.0);
        bnd_sigma_zm.allocate({4, 2, g::n_1, g::n_2}, 0.0);
    }
}

void right_hand_side_poisson(std::span<const double> rhov, const array2<double>& sigmam,
                             const array4<double>& s_x, const array4<double>& s_y, const array4<double>& s_z,
                             int mode, std::span<double> b) {
    switch (dimension()) {
    case 1:
        // In one dimension the boundary terms shrink to two numbers, picked by the second index of
        // s_x; s_y and s_z are not used.
        poisson_setup1d::righthandside_poisson1d(rhov, sigmam, {s_x(1, 1, 1, 1), s_x(1, 2, 1, 1)}, mode, b);
        return;
    case 2:
    case 3:
        mod_right_hand_side_poisson2d3d::righthandside_poisson(rhov, sigmam, s_x, s_y, s_z, mode, b);
        return;
    // Leaves b as it was. The residual, correction and gradient routines stop on such a dimension
    // before they get here.
    default:
        return;
    }
}

void residual_noise(std::span<const double> phiv, std::span<const double> f, std::span<double> floorv) {
    // Sixteen units in the last place: the rounding of the stencil's sums and
    // of the densities in b, with room to spare.
    const auto n = static_cast<std::size_t>(g::lengvecv);
    // The views are cut to the elements in use, and rows and columns are split in the same way as
    // in product.
    const auto ne = static_cast<std::size_t>(p::nummaelemente);
    const int* rows = p::matrixindicesm.data();
    newton_common::coordinate_noise(p::diagv.flat().first(n), std::span<const int>(rows, ne),
                                    std::span<const int>(rows + ne, ne), p::matrixwertev.flat().first(ne),
                                    true, phiv.first(n), f.first(n), floorv.first(n));
}

// Adds the rounding noise of the dopant charge to a floor that already holds values, so floorv
// must be initialised by the caller. Densities passed in given are used as they are, which saves
// computing them again; an empty span has them computed at phiv.
void charge_noise(std::span<const double> phiv, std::span<double> floorv, std::span<const double> given) {
    constexpr double ulps = 16.0 * 2.220446049250313e-16;
    const int d = dimension();
    const auto n = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> dopants(n), charge(n);
    if (given.empty())
        mod_dopant_density::dopant_density(phiv, dopants);
    else
        std::copy_n(given.begin(), n, dopants.begin());
    // Magnitudes are summed so that donors and acceptors do not cancel: the rounding error follows
    // the size of the terms, not that of their difference.
    for (double& v : dopants)
        v = std::abs(v);
    const charge_work w(d);
    right_hand_side_poisson(dopants, w.interfacedensm, w.bnd_sigma_xm, w.bnd_sigma_ym, w.bnd_sigma_zm, 1,
                            charge);
    // The factor is 2 * 16 machine epsilons, about 7.1e-15, so a charge term of 1e-3 raises the
    // floor by about 7.1e-18.
    for (std::size_t i = 0; i < n; ++i)
        floorv[i] += ulps * 2.0 * std::abs(charge[i]);
}

void calc_fct_newt_non_lin_pois(std::span<const double> phiv, std::span<double> f) {
    calc_fct_newt_non_lin_pois_with_carriers(phiv, f, densities::getelectronandholedensity_classic);
}

// Evaluates F = A phi - b(phi) with the carrier density left to the caller's function; the
// classical residual is this routine with the classical carriers. When dopants is not empty it
// must have room for lengvecv values and receives the ionized dopant density, in the form
// charge_noise accepts as given.
void calc_fct_newt_non_lin_pois_with_carriers(
    std::span<const double> phiv, std::span<double> f,
    const std::function<void(std::span<const double>, std::span<double>)>& carriers,
    std::span<double> dopants) {
    const int d = dimension();
    if (d < 1 || d > 3) {
        out::line("Error calc_fct_newt_non_lin_pois: domain_dimension ill-defined.");
        stop();
    }
    pass_over_mod::classical_step.drop();
    const int n = g::lengvecv;
    auto& s = scratch(d);
    auto& b = s.b;
    {
        auto& w = s.w;
        auto& rhov = s.rhov;
        auto& dopantdensv = s.dopv;
        mod_interfacedensity::interfacedensity(phiv, 0, w.interfacedensm);
        carriers(phiv, rhov);
        mod_dopant_density::dopant_density(phiv, dopantdensv);
        if (!dopants.empty()) std::copy_n(dopantdensv.begin(), n, dopants.begin());
        // The carrier function has filled rhov by now, and the dopants are added to it, so b is
        // formed from the sum of both.
        for (int i = 0; i < n; ++i)
            rhov[i] += dopantdensv[i];
        right_hand_side_poisson(rhov, w.interfacedensm, w.bnd_sigma_xm, w.bnd_sigma_ym, w.bnd_sigma_zm, 0, b);
    }
    if (system_specific_module::debuglevel >= 100) {
        const double scale = std::abs(mod_physical_constants::electron_charge) * mod_input_scaling::n3d0;
        std::vector<double> dump(b.size());
        for (std::size_t i = 0; i < b.size(); ++i)
            dump[i] = b[i] / scale;
        out_avs::write_debug_vector(dump,
                                    "density" + dimension::dimensionc + "_PoissonEquationRightHandSide");
    }
    // beta = 0 makes this a plain assignment, so the previous contents of f do not matter.
    poisson_matvec(1.0, phiv, 0.0, f);
    for (int i = 0; i < n; ++i)
        f[i] -= b[i];
}

// Gradient of half the squared norm of F, which is J transposed times F; J is symmetric, so an
// ordinary product does it.
void calc_grad_newt_non_lin_pois(std::span<const double> phiv, std::span<const double> f,
                                 std::span<double> g) {
    const int d = dimension();
    if (d < 1 || d > 3) {
        out::line("Error calc_grad_newt_non_lin_pois: domain_dimension ill-defined.");
        stop();
    }
    thread_local std::vector<double> delta;
    delta.resize(static_cast<std::size_t>(g::lengvecv));
    // The diagonal kept by the correction is reused if the potential is bitwise the same. The
    // empty second key has to match the one given to keep; on a miss the diagonal is computed
    // anew.
    if (!pass_over_mod::classical_step.take(phiv, {}, delta)) jacobian_diagonal(phiv, delta);
    product("calc_grad_newt_non_lin_pois", 1.0, f, 0.0, g, delta.data());
}

// Solves J dx = -F with the solver configured for the grid dimension. jacv must be filled
// beforehand and, with incomplete_factor_3d in three dimensions, the arrays of vorwaertssub_pois3d
// as well; this routine builds neither.
void solve_newton_correction(std::string_view routine, std::span<double> dx, std::span<const double> f,
                             bool incomplete_factor_3d) {
    const int d = dimension();
    namespace cn = control_numeric;
    const std::string solver(fortran_text::trim(d == 1   ? cn::nonlinpoissoncglineqsolv1d
                                                : d == 2 ? cn::nonlinpoissoncglineqsolv2d
                                                         : cn::nonlinpoissoncglineqsolv3d));
    // Iterations and tolerance are local copies, since solvers such as pcg_drem take them by
    // reference; the configured values stay as they are for the next step.
    int iterations = d == 1   ? cn::nonlinpoissoncgiterations1d
                     : d == 2 ? cn::nonlinpoissoncgiterations2d
                              : cn::nonlinpoissoncgiterations3d;
    double tolerance = d == 1   ? cn::nonlinpoissoncgresidual1d
                       : d == 2 ? cn::nonlinpoissoncgresidual2d
                                : cn::nonlinpoissoncgresidual3d;
    const int n = g::lengvecv;
    std::fill(dx.begin(), dx.end(), 0.0);
    thread_local std::vector<double> rhs;
    rhs.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        rhs[i] = -f[i];
    int info = 0;
    if (solver == "cg") {
        std::vector<double> x(static_cast<std::size_t>(n), 0.0);
        // The incomplete factor is used only when the caller says that it was built and the grid
        // is three-dimensional; other cases fall back on the diagonal.
        const cg_templates::psolve_procedure pre =
            incomplete_factor_3d && d == 3 ? cg_templates::psolve_procedure(psolvemiccg_pois3d)
                                           : cg_templates::psolve_procedure(psolve_jac_non_lin_pois);
        cg_templates::cg(n, x, iterations, tolerance, info, rhs, newt_corr_matvec, pre);
        std::copy(x.begin(), x.end(), dx.begin());
    } else if (solver == "PCG_Drem") {
        pcg_drem(n, dx, rhs, 1, iterations, tolerance, info);
    } else if (solver == "lapack" || solver == "lapack-full" || solver == "lapack-tridiagonal") {
        lapack_solver(n, rhs, solver, dx, info);
    } else {
        jacv.deallocate();
        out::line("Error " + std::string(routine) + ": NonLinPoissonCGLinEqSolvC ill-defined.");
        out::line("  NonLinPoissonCGLinEqSolvC = " + solver);
        stop();
    }
    // A linear solve that misses its tolerance is reported but does not end the Newton iteration;
    // a finite dx is still used as the step.
    if (info != 0) {
        out::line("Warning " + std::string(routine) + " [(preconditioned) conjugate gradient]:");
        out::print({"Info, Residual = ", info, tolerance});
        out::line("You used:");
        out::line("  nonlinear-poisson-cg-lin-eq-solv = " + solver);
        out::line("Suggestion: Try other solvers, e.g.");
        out::line("  nonlinear-poisson-cg-lin-eq-solv = PCG_Drem");
        out::line("  nonlinear-poisson-cg-lin-eq-solv = cg");
        out::line("  nonlinear-poisson-cg-lin-eq-solv = lapack");
        // An unconverged correction is used only when it is finite; else the
        // Jacobi step -F / diag(J) takes its place.
        const bool finite = std::all_of(dx.begin(), dx.end(), [](double v) { return std::isfinite(v); });
        if (!finite) {
            out::line(" The correction is not finite; the diagonal (Jacobi) step is used instead.");
            psolve_jac_non_lin_pois(dx, rhs);
        }
    }
}

void newton_corr_non_lin_pois(std::span<double> dx, std::span<const double> phiv, std::span<const double> f) {
    const int d = dimension();
    if (d < 1 || d > 3) {
        out::line("Error newton_corr_non_lin_pois: domain_dimension ill-defined.");
        stop();
    }
    // From here to the release below, jacv is available to the matrix product, the preconditioners
    // and the solver adapters.
    jacv.allocate({g::lengvecv}, 0.0);
    jacobian_diagonal(phiv, jacv.flat());
    // keep copies the values, so the gradient can still use them after jacv has been released.
    pass_over_mod::classical_step.keep(phiv, {}, jacv.flat());
    // Needs the finished jacv, because it inverts diag(A) + jacv. It runs in three dimensions
    // whichever linear solver is configured.
    if (d == 3) vorwaertssub_pois3d();
    solve_newton_correction("newton_corr_non_lin_pois", dx, f, true);
    jacv.deallocate();
    if (d == 3) {
        miccg3ddv::vorsubwerte3d_m.deallocate();
        miccg3ddv::vorsubindices3d_m.deallocate();
        miccg3ddv::dv.deallocate();
    }
}

} // namespace sq3::routines_poisson_class
