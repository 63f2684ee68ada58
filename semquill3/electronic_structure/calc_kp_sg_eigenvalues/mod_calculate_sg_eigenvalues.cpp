#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"

#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/schroedinger_equation/hamiltonian_memory.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "electronic_structure/schroedinger_equation/mod_setup_sg.hpp"
#include "electronic_structure/schroedinger_equation/mod_setup_sg_mat.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/FEAST/feast_interface.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chearn_arpack.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chebyshev_filter.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_hermitian.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_arpack_routines.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_iter_routines.hpp"
#include "numerical_library/routines_for_eigensolver/hermitian_window.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/SPARSKIT/sparskit.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "numerical_library/timetest.hpp"
#include "output/control_output.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace sq3::normalization_factors {

array1<double> diag_sgv;

void reset() {
    diag_sgv = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::normalization_factors

namespace sq3::mod_calculate_sg_eigenvalues {

std::atomic<int> unconverged_solves{0};

namespace {

// Whether the run has said that a 3D it_jam solve was taken again with the
// nearest-neighbour smoother, that an it_jam solve went on past its 30
// outer iterations, and that it_jam takes no residual of the input.
std::atomic<bool> smoother_fallback_said{false}, more_sweeps_said{false}, it_jam_residual_said{false};

const run_state::registrar registered{[] {
    unconverged_solves = 0;
    smoother_fallback_said = false;
    more_sweeps_said = false;
    it_jam_residual_said = false;
}};

using cplx = std::complex<double>;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct settings {
    int maxit = 0, moreev = 0;
    double residual = 0;
};

settings settings_of(int dim) {
    namespace cn = control_numeric;
    if (dim == 1)
        return {cn::schroedinger1banditerations1d, cn::schroedinger1bandmoreev1d,
                cn::schroedinger1bandresidual1d};
    if (dim == 2)
        return {cn::schroedinger1banditerations2d, cn::schroedinger1bandmoreev2d,
                cn::schroedinger1bandresidual2d};
    return {cn::schroedinger1banditerations3d, cn::schroedinger1bandmoreev3d,
            cn::schroedinger1bandresidual3d};
}

// The largest column offset of an entry of the complex sparse matrix `id`
// (upper triangle stored) of order N.
int sparse_half_bandwidth(int id, int N) {
    const auto& m = sparse_matrix::sparsev(id);
    int kd = 0;
    for (int i = 1; i <= N; ++i)
        for (int p = m.ija[u(i - 1)]; p < m.ija[u(i)]; ++p)
            kd = std::max(kd, m.ija[u(p - 1)] - i);
    return kd;
}

// The dense form of the complex sparse matrix `id` (upper triangle stored):
// full N x N, or LAPACK upper band storage with the band width of the stored
// entries. The sparse matrix is released.
farray<cplx, 2> dense_from_sparse(int id, int N, bool band) {
    const auto& m = sparse_matrix::sparsev(id);
    const int kd = sparse_half_bandwidth(id, N);
    farray<cplx, 2> a;
    if (band)
        a.allocate({kd + 1, N}, cplx(0));
    else
        a.allocate({N, N}, cplx(0));
    const auto put = [&](int r, int c, cplx v) {
        if (band)
            a(kd + 1 + r - c, c) = v;
        else {
            a(r, c) = v;
            if (r != c) a(c, r) = std::conj(v);
        }
    };
    for (int i = 1; i <= N; ++i) {
        put(i, i, m.sa[u(i - 1)]);
        for (int p = m.ija[u(i - 1)]; p < m.ija[u(i)]; ++p)
            put(i, m.ija[u(p - 1)], m.sa[u(p - 1)]);
    }
    sparse_matrix_rout::deallocate_sparse_matrix(id);
    return a;
}

// The reverse-communication FEAST loop of real wave functions. It serves
// only the products with the matrix and the identity; the first request
// for a linear solve (or any other) ends the run, so it never returns.
[[noreturn]] void feast_rci_loop(int id, int dim_qc, int num_ev_solve, double Emin, double Emax) {
    const int M0 = std::min(3 * num_ev_solve, dim_qc);
    const std::size_t block = u(dim_qc) * u(std::max(M0, 1));
    std::vector<double> residualv(u(std::max(M0, 1)), 0.0);
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(dim_qc) * M0, "REAL",
                                          "Allocate N x subspace matrix for FEAST:");
    std::vector<double> eigenvectorsm(block, 0.0), eigenvaluesfeastv(u(std::max(M0, 1)), 0.0);
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(dim_qc) * M0, "REAL",
                                          "Allocate N x subspace matrix for FEAST (workspace):");
    std::vector<double> workspacem(block, 0.0);
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(dim_qc) * M0, "COMPLEX",
                                          "Allocate N x subspace matrix for FEAST (workspace):");
    std::vector<cplx> workspacec(block, cplx(0));
    std::vector<double> Aq(u(std::max(M0, 1)) * u(std::max(M0, 1)), 0.0), Sq(Aq.size(), 0.0);
    feast::fpm_array fpm{};
    feast::feastinit(fpm);
    fpm[0] = 1;
    int ijob = -1, loop = 0, mode = 0, info = 0;
    double epsout = 0;
    cplx Ze;
    for (;;) {
        feast::dfeast_rci(ijob, dim_qc, Ze, workspacem, workspacec, Aq, Sq, fpm, epsout, loop, Emin, Emax, M0,
                          eigenvaluesfeastv, eigenvectorsm, mode, residualv, info);
        out::print({"FEAST (rci): ijob = ", ijob});
        switch (ijob) {
        case 10:
        case 20:
            break;
        case 21:
            stop("Error FEAST: CASE(21) is not needed. At least, this is what I thought.");
        case 30:
            for (int i = 0; i < M0; ++i)
                eigensolver_arpack_routines::matvec_sg_arpack(
                    dim_qc, normalization_factors::diag_sgv.flat(),
                    std::span<const double>(eigenvectorsm).subspan(u(i) * u(dim_qc), u(dim_qc)), id,
                    std::span<double>(workspacem).subspan(u(i) * u(dim_qc), u(dim_qc)));
            break;
        case 40:
            workspacem = eigenvectorsm;
            break;
        default:
            stop("Error FEASTr: CASE ill-defined.");
        }
    }
}

// The "Jacobi-Davidson" branch: the stored matrix scaled in place to D A D,
// the Jacobi preconditioner for a target 0.5 eV beyond the band edge
// (below for electrons, above for holes), the driver, the release. The
// pairs come back descending, nconv of them converged.
void davidson_branch(bool complexL, int id, int dim_qc, int num_ev_solve, bool electrons, double E_edge,
                     int maxit, double tolerance, std::vector<double>& eigvalv, farray<cplx, 2>& vectors,
                     int& nconv, bool* beyond) {
    namespace pc = mod_precond_ilu_davidson;
    const double target = electrons ? E_edge - 0.5 : E_edge + 0.5;
    const bool small_search_space = module_common_masks::domain_dimension == 3;
    if (complexL) {
        pc::transform_sparse_to_ilu(normalization_factors::diag_sgv.flat(), id);
        pc::setup_david_precond_jac_c(cplx(target), id);
        mod_eigensolver_davidson::eigensolver_davidson(id, dim_qc, num_ev_solve, eigvalv, vectors,
                                                       cplx(target), small_search_space, nconv, maxit,
                                                       tolerance, beyond);
        out::print({"Jacobi-Davidson output:"});
        pc::dealloc_david_precond_jac();
    } else {
        farray<double, 2> eigvecm({dim_qc, num_ev_solve}, 0.0);
        pc::transform_sparse_to_ilu_real(normalization_factors::diag_sgv.flat(), id);
        pc::setup_david_precond_jac_r(target, id);
        mod_eigensolver_davidson::eigensolver_davidson_real(id, dim_qc, num_ev_solve, eigvalv, eigvecm,
                                                            target, small_search_space, nconv, maxit,
                                                            tolerance, beyond);
        out::print({"Jacobi-Davidson output:"});
        pc::dealloc_david_precond_jac_real();
        for (int j = 1; j <= num_ev_solve; ++j)
            for (int i = 1; i <= dim_qc; ++i)
                vectors(i, j) = eigvecm(i, j);
    }
}

// The "arpack" branch. Regular mode works on D A D through the product
// callbacks; shift-invert scales the stored matrix in place, shifts it by
// the band edge and solves with it (the matrix id of this call). Complex
// pairs come back descending, real ones ascending; nconv of them converged.
// `more` of the num_ev_solve pairs are the extra ones of
// "schroedinger-1band-more-ev", which a request the solver cannot take names.
void arpack_branch(bool complexL, int id, int dim_qc, int num_qc, int num_ev_solve, int more, bool electrons,
                   double E_edge, int maxit, double tolerance, std::vector<double>& eigvalv,
                   farray<cplx, 2>& vectors, int& nconv, bool* beyond) {
    namespace ea = mod_eigensolver_arpack;
    namespace ar = eigensolver_arpack_routines;
    namespace pc = mod_precond_ilu_davidson;
    if (num_ev_solve > ea::most_eigenpairs(complexL, dim_qc))
        ea::too_many_eigenpairs(complexL, num_ev_solve, dim_qc,
                                {"That is " + std::to_string(num_ev_solve - more) +
                                 " wanted eigenvalues and " + std::to_string(more) +
                                 " more of 'schroedinger-1band-more-ev' in $numeric-control."});
    // A failure of ARPACK's main run names where its request comes from.
    const stop_place request([num_ev_solve, more] {
        arpack_request_place(num_ev_solve, num_ev_solve - more, more, "schroedinger-1band-more-ev",
                             "schroedinger-1band-iterations");
    });
    // ARPACK's basis and work arrays grow with the rows as a dense solve's
    // eigenvectors do: a grid whose arrays the run cannot hold stops before
    // the allocation, and one whose allocation fails after ARPACK's line,
    // both naming the solver, the grid and the cluster.
    const hamiltonian_memory::matrix_shape shape{"iterat", dim_qc, 0, num_qc, "schroedinger-1band-ev-solv",
                                                 "arpack"};
    hamiltonian_memory::check_iterative_workspace(
        shape,
        "the Arnoldi basis, the eigenvectors and the work arrays that the solver 'arpack' forms for " +
            std::to_string(num_ev_solve) + " eigenpairs, " + std::to_string(complexL ? 16 : 8) +
            " bytes x rows x " + std::to_string(num_ev_solve * (complexL ? 3 : 2) + num_ev_solve + 6) +
            " and more",
        [complexL, num_ev_solve](long long rows) {
            return ea::workspace_bytes(complexL, rows, num_ev_solve);
        });
    const ea::allocation_place workspace(
        [&shape] { hamiltonian_memory::solver_workspace_failed_lines(shape); });
    const bool shift_invert = control_numeric::schroedinger1bandshiftinvertl;
    const double sigma = shift_invert ? E_edge : 0.0;
    const int mode = shift_invert ? 3 : 1;
    const double resid_lin_eq = shift_invert ? tolerance / 10 : 1e-10;
    const auto diag = normalization_factors::diag_sgv.flat();
    const std::string which = complexL
                                  ? (shift_invert ? (electrons ? "LM" : "SR") : (electrons ? "SR" : "LR"))
                                  : (shift_invert ? (electrons ? "LA" : "SA") : (electrons ? "SA" : "LA"));
    if (shift_invert) {
        if (complexL) {
            pc::transform_sparse_to_ilu(diag, id);
            out::write("(A,EN18.6,A,EN18.6,A)",
                       {" spectral transformation of matrix: shift = (", sigma, ",", 0.0, ") [eV]"});
            sparse_matrix_rout::shiftsparsematrix_c(cplx(sigma), id);
        } else {
            pc::transform_sparse_to_ilu_real(diag, id);
            out::write("(A,EN18.6,A)", {" spectral transformation of matrix: shift = ", sigma, " [eV]"});
            sparse_matrix_rout_real::shiftsparsematrix_r(sigma, id);
        }
        out::write("(A)",
                   {" Shift-invert not much tested yet. Linear equation solver might not be optimized."});
    }
    if (complexL) {
        ea::eigensolver_complex_arpack(
            id, dim_qc, true, which, num_ev_solve, tolerance, maxit, cplx(sigma), resid_lin_eq, mode, nconv,
            eigvalv, vectors, diag,
            [id](int n, std::span<cplx> y, std::span<const cplx> x, double r, int& ierr, cplx) {
                ar::lin_equation_solver_arnoldi_c(id, n, y, x, r, ierr, control_numeric::fillingfactorilu);
            },
            ar::matvec_magnsg_arpack, beyond);
        out::print({"Arnoldi (complex/ARPACK) output: converged eigenvalues = ", nconv});
    } else {
        farray<double, 2> eigvecm({dim_qc, num_ev_solve}, 0.0);
        ea::eigensolver_real_arpack(
            id, dim_qc, true, which, num_ev_solve, tolerance, maxit, sigma, resid_lin_eq, mode, nconv,
            eigvalv, eigvecm, diag,
            [id](int n, std::span<double> y, std::span<const double> x, double r, int& ierr, double) {
                ar::lin_equation_solver_arnoldi_r(id, n, y, x, r, ierr, control_numeric::fillingfactorilu);
            },
            ar::matvec_sg_arpack, beyond);
        out::print({"Arnoldi (real/ARPACK) output: converged eigenvalues = ", nconv});
        for (int j = 1; j <= num_ev_solve; ++j)
            for (int i = 1; i <= dim_qc; ++i)
                vectors(i, j) = eigvecm(i, j);
    }
    // The assembly put the Arnoldi shift s on the diagonal of every point,
    // s D_i^2 on the operator D A D that ARPACK solves (in shift-invert mode
    // as well: the stored matrix scaled in place), which lifts each level by
    // the share of it that its state carries, s / V on a grid of boxes of
    // volume V (1e-8 eV nm^3 / h^3 in 3D): the levels are those of the
    // Hamiltonian without it, the states' Rayleigh quotients on it.
    if (const double shift = mod_setup_sg_mat::arnoldi_shift(); shift != 0.0)
        for (int j = 1; j <= num_ev_solve; ++j) {
            double weighted = 0, norm = 0;
            for (int i = 1; i <= dim_qc; ++i) {
                const double w = std::norm(vectors(i, j));
                weighted += w * diag[u(i - 1)] * diag[u(i - 1)];
                norm += w;
            }
            if (norm > 0) eigvalv[u(j - 1)] -= shift * weighted / norm;
        }
}

// The "it_jam" branch, complex wave functions: random start vectors, the
// matrix of this call. The solver finds the lowest states of its operator:
// D A D for electrons, -D A D for holes, whose values are negated back, so
// electrons come out ascending and holes descending. A solve makes 30
// outer iterations of 10 steps at most; where they do not converge (30
// leave the states of a 25 x 25 dot some 1e-5 eV off) or do not show that
// the states are the lowest, the solve is taken again from its start with
// the dimension's iteration limit, and the run says so once (from the
// states reached, a solve can settle farther off: their value test is
// weak); a
// solve that ends at that limit is counted as unconverged. Returns the
// values listed: the states converged and the value past them that eigvalv
// has a slot for.
// The preconditioner smooths over neighbouring unknowns: in 1D and 2D the
// nearest ones, in 3D those six apart (the smoother of the six-band
// operator). `lowest_states` checks on the rest of the spectrum that the
// states are the lowest and takes in one they passed by. In 3D the sweeps
// of the smoother six apart can stall along the states whose phase steps
// by about pi / 6 from one point to the next (on a flat 16^3 cell, the
// ground state of a Bloch vector past the zone edge, which they passed by,
// and the second state at the zone edge, which they did not reach in 1000
// sweeps): where the iteration limit or the check shows that they failed,
// the solve is taken again from a new start with the nearest-neighbour
// smoother, and the run says so once; every solve first tries the smoother
// six apart. The solve ends where its values change little from one sweep
// to the next, which says little of their accuracy (in a 3D dot they lie
// 6e-8 eV off), so `gap`, below which two of them are copies of one level,
// comes from the residuals of the last state and of the one past it, at
// least 1e-8 of the operator's scale.
int it_jam_branch(int id, int dim_qc, int num_ev_solve, bool electrons, int maxit,
                  std::vector<double>& eigvalv, farray<cplx, 2>& vectors, double& gap) {
    namespace it = eigensolver_iter_routines;
    namespace eh = mod_eigensolver_hermitian;
    const std::string_view dimc = fortran_text::trim(dimension::dimensionc);
    if (dimc != "1D" && dimc != "2D" && dimc != "3D") return 0;
    const eh::matvec_callback<cplx> matvec = [id, electrons](int n, std::span<const double> d,
                                                             std::span<const cplx> x, std::span<cplx> y) {
        if (electrons)
            eigensolver_arpack_routines::matvec_magnsg_arpack(n, d, x, id, y);
        else
            it::matrix_vector_eigencg(id, n, d, x, y);
    };
    const auto diag = normalization_factors::diag_sgv.flat();
    // The locked states of the run on the rest lie beyond the top of the
    // solver's operator (D A D, or its negative for holes), its Gershgorin
    // bound.
    double ev_low = 0, ev_high = 0;
    gerschgorin::matvec_sparse_eiglimits_herm(id, diag, ev_low, ev_high);
    const auto sweeps = [&](const eh::precond_callback<cplx>& precond, int init_flag, int itere_max) {
        return eh::lowest_states(dim_qc, num_ev_solve, eigvalv, vectors, init_flag, itere_max, 10, 1e-10,
                                 1e-10, 1, diag, matvec, precond, it::inner_product_eigencg,
                                 electrons ? ev_high : -ev_low, ev_low, ev_high);
    };
    // The solver's own 30 outer iterations come first; an iteration limit
    // below them leaves nothing to go on with.
    constexpr int outer_iterations = 30;
    const int most = std::max(outer_iterations, maxit);
    const auto solve = [&](const eh::precond_callback<cplx>& precond) {
        eh::lowest_result r = sweeps(precond, 0, outer_iterations);
        if (maxit <= outer_iterations || (r.converged && !(r.next_run && !r.next_converged))) return r;
        if (!more_sweeps_said.exchange(true))
            out::write("(1X,A,A,A,I0,A,I0,A,A,A)",
                       {"Warning calculate_sg_eigenvalues: it_jam ",
                        r.converged ? "left open in its 30 outer iterations whether its states are the lowest"
                                    : "did not converge in its 30 outer iterations",
                        " (", num_ev_solve, " states); this solve is taken again from its start for up to ",
                        maxit, " iterations, 'schroedinger-1band-iterations' ",
                        get_control_numeric::integer_setting_place("schroedinger-1band-iterations"),
                        ", and so does each later solve of the run that 30 do not end. This is not said "
                        "again."});
        return sweeps(precond, 0, maxit);
    };
    const bool three_d = dimc == "3D";
    eh::lowest_result r = solve(three_d ? it::precond_eigencg : it::magsg_precond_eigencg);
    if (three_d && eh::failed(r)) {
        if (!smoother_fallback_said.exchange(true)) {
            const double v = electrons ? eigvalv[u(num_ev_solve - 1)] : -eigvalv[u(num_ev_solve - 1)];
            const std::string how = !r.converged
                                        ? "did not converge in " + std::to_string(most) + " iterations"
                                    : r.below ? "ended on states that are not the lowest"
                                              : "left open whether its states are the lowest";
            out::write("(1X,A,A,A,I0,A,ES15.8,A)",
                       {"Warning calculate_sg_eigenvalues: it_jam with the smoother over the unknowns six "
                        "apart (3D) ",
                        how, " (", num_ev_solve, " states, the last at ", v,
                        " eV); this solve is taken again with the smoother over the neighbouring "
                        "unknowns, and so is each later solve of the run that fails so: each first tries the "
                        "smoother six apart again, and this is not said again."});
        }
        r = solve(it::magsg_precond_eigencg);
    }
    // A slot past the states takes the lowest value of the rest of the
    // spectrum, which tells whether the count cuts a degenerate level.
    const bool slot = static_cast<int>(eigvalv.size()) > num_ev_solve;
    const bool next = slot && r.next_converged && !r.below;
    int listed = num_ev_solve;
    gap = 0;
    if (next) {
        eigvalv[u(num_ev_solve)] = r.next;
        listed = num_ev_solve + 1;
        gap = r.gap;
    }
    const double last = eigvalv[u(num_ev_solve - 1)];
    if (!electrons)
        for (double& e : eigvalv)
            e = -e;
    out::print({"it_jam solver output:"});
    // An unconverged solve names the solver and the item that chooses it.
    const auto place = [] {
        out::write("(A,A,A)", {" The solver is 'schroedinger-1band-ev-solv' = it_jam ",
                               get_control_numeric::text_setting_place("schroedinger-1band-ev-solv"), "."});
    };
    if (!r.converged) {
        out::print({"Warning calculate_sg_eigenvalues: it_jam did not converge in ", most, " iterations."});
        place();
        ++unconverged_solves;
        return 0;
    }
    if (eh::report_lowest("calculate_sg_eigenvalues", r, num_ev_solve, last, most, !electrons,
                          [electrons](double v) { return electrons ? v : -v; })) {
        place();
        ++unconverged_solves;
    }
    return listed;
}

// The "chearn" branch: ARPACK on a Chebyshev filter of degree 20 that
// damps the spectrum beyond the window's far end (electrons: above Emax,
// holes: below Emin). The pairs come back ascending.
void chearn_branch(bool complexL, int id, int dim_qc, int num_ev_solve, bool electrons, double Emin,
                   double Emax, int maxit, double tolerance, std::vector<double>& eigvalv,
                   farray<cplx, 2>& vectors, int& nconv, bool* beyond) {
    const double cutoff = electrons ? Emax : Emin;
    const bool upper = !electrons;
    const auto diag = normalization_factors::diag_sgv.flat();
    // A stop on the cutoff names where it comes from.
    const stop_place cutoff_place([=] {
        mod_sg_1d::place_filter_cutoff(electrons ? "el" : "hl", electrons ? Emin : Emax, cutoff,
                                       num_ev_solve);
    });
    if (complexL) {
        chearn_arpack::ch_arpack(dim_qc, num_ev_solve, tolerance, maxit, 20, cutoff, upper, false, diag, id,
                                 nconv, eigvalv, vectors, beyond);
        out::print({"Chebychev-Arnoldi (complex/ARPACK) output:"});
    } else {
        farray<double, 2> eigvecm({dim_qc, num_ev_solve}, 0.0);
        chearn_arpack::rs_arpack(dim_qc, num_ev_solve, tolerance, maxit, 20, cutoff, upper, diag, id, nconv,
                                 eigvalv, eigvecm, beyond);
        out::print({"Chebychev-Arnoldi (real/ARPACK) output:"});
        for (int j = 1; j <= num_ev_solve; ++j)
            for (int i = 1; i <= dim_qc; ++i)
                vectors(i, j) = eigvecm(i, j);
    }
}

// Reverse-communication FEAST.
[[noreturn]] void feast_branch(bool complexL, int id, int dim_qc, int num_ev_solve, double Emin,
                               double Emax) {
    if (complexL)
        stop_at("'FEASTr' not implemented yet.", [] {
            out::line(" The solver is 'schroedinger-1band-ev-solv' = FEASTr " +
                      get_control_numeric::text_setting_place("schroedinger-1band-ev-solv") +
                      "; it takes real wave functions, which box-integration, anisotropic masses, a magnetic "
                      "field or a superlattice make complex.");
        });
    feast_rci_loop(id, dim_qc, num_ev_solve, Emin, Emax);
}

void stop_timers() {
    test_time::get_cpu_time();
    test_time::get_system_time();
}

// The start both entries share: the timers, the solver of the dimension and
// the carrier check. One-dimensional clusters without box integration are
// solved here by the one-dimensional path (`solved` is then set); the
// solver's name is returned for the other paths.
template <class T>
std::string start_solve(int id, int dim_qc, int num_qc, int num_sg, int num_deg, int num_ev,
                        std::string_view chargeC, std::span<const double> phiV, double kx,
                        std::span<double> eigenvaluesV, farray<T, 2>& eigenfunctionsM, bool& solved) {
    test_time::initialize_cpu_time();
    test_time::initialize_system_time();
    const int dim = module_common_masks::domain_dimension;
    std::string solver(fortran_text::trim(getcontrols::get1bandeigenvaluesolver(dim)));
    if (chargeC != "el" && chargeC != "hl") stop("Error calculate_sg_eigenvalues: chargeC ill-defined.");
    solved = dim == 1 && !control_numeric::boxintegrationl;
    if (solved) {
        calculate_sg1d(id, num_qc, num_sg, num_deg, chargeC, phiV, kx, num_ev, dim_qc, solver, eigenvaluesV,
                       eigenfunctionsM);
        stop_timers();
    }
    return solver;
}

} // namespace

void calculate_sg_eigenvalues(int id, int dim_qc, int num_qc, int num_sg, int num_deg, int num_ev,
                              std::string_view chargeC, std::span<const double> phiV, double kx, double ky,
                              double kz, std::span<const std::string> boundary_conditionsC,
                              std::span<double> eigenvaluesV, farray<double, 2>& eigenfunctionsM) {
    const int dim = module_common_masks::domain_dimension;
    if (dim != 1 || control_numeric::boxintegrationl) {
        farray<cplx, 2> states({eigenfunctionsM.extent(1), eigenfunctionsM.extent(2)});
        calculate_sg_eigenvalues(id, dim_qc, num_qc, num_sg, num_deg, num_ev, chargeC, phiV, kx, ky, kz,
                                 boundary_conditionsC, eigenvaluesV, states);
        for (std::size_t e = 0; e < states.size(); ++e)
            eigenfunctionsM.data()[e] = states.data()[e].real();
        return;
    }
    bool solved = false;
    start_solve(id, dim_qc, num_qc, num_sg, num_deg, num_ev, chargeC, phiV, kx, eigenvaluesV, eigenfunctionsM,
                solved);
}

void calculate_sg_eigenvalues(int id, int dim_qc, int num_qc, int num_sg, int num_deg, int num_ev,
                              std::string_view chargeC, std::span<const double> phiV, double kx, double ky,
                              double kz, std::span<const std::string> boundary_conditionsC,
                              std::span<double> eigenvaluesV, farray<cplx, 2>& eigenfunctionsM) {
    namespace nf = normalization_factors;
    // Set-up 1.-4., with the one-dimensional path.
    bool solved = false;
    const std::string solver = start_solve(id, dim_qc, num_qc, num_sg, num_deg, num_ev, chargeC, phiV, kx,
                                           eigenvaluesV, eigenfunctionsM, solved);
    if (solved) return;
    const int dim = module_common_masks::domain_dimension;
    const settings s = settings_of(dim);
    const bool anisotropic = getcontrols::getschroedmassanisotropicl(dim);
    const bool box = control_numeric::boxintegrationl;
    const bool electrons = chargeC == "el";
    const int carrier = electrons ? 0 : 1;
    if (box)
        magnetic_functions::warn_field_not_entered(
            "calculate_sg_eigenvalues",
            "the single-band states of box integration, which takes no Peierls phases");

    // 5.-6. Assembly.
    const bool banded = one_of(solver, {"LAPACK-ZHBGVX", "laband"});
    const std::string matrix_formC = banded ? "laband"
                                     : one_of(solver, {"LAPACK-DSYEVX", "LAPACK-ZHEEVX", "lapack"})
                                         ? "lapack"
                                         : "iterat";
    try {
        nf::diag_sgv.allocate({dim_qc}, 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error setup_sg: Allocation failed.");
    }
    double E_edge = 0;
    lapack_mat::lapack_fullm = {};
    const bool dense_assembly = anisotropic || box;
    if (dense_assembly)
        mod_setup_sg_mat::setup_sg_matrix(id, num_qc, num_sg, num_deg, chargeC, phiV, kx, ky, kz,
                                          boundary_conditionsC, matrix_formC, true, nf::diag_sgv.flat(),
                                          E_edge);
    else
        mod_setup_sg::setup_sg(id, dim, num_qc, num_sg, num_deg, chargeC, phiV, kx, ky, kz,
                               boundary_conditionsC, nf::diag_sgv.flat(), E_edge);

    // 7.-10. Interval, window, counts, tolerance, arithmetic.
    const bool window = one_of(solver, {"FEASTd", "FEASTr", "chearn"});
    const std::string IntervalC = window ? "energy" : "default";
    double Emin = 0, Emax = 0;
    if (window) mod_sg_1d::geteminemaxforevspectrum(chargeC, E_edge, Emin, Emax);
    const int num_ev_solve = solver == "arpack" ? num_ev + s.moreev : num_ev;
    std::vector<double> norm_sg_newv(u(dim_qc));
    for (int i = 1; i <= dim_qc; ++i)
        norm_sg_newv[u(i - 1)] = 1 / (nf::diag_sgv(i) * nf::diag_sgv(i));
    const double tolerance =
        std::isnan(s.residual) ? limits::min_precision_sg : std::min(s.residual, limits::min_precision_sg);
    out::write("(A,ES18.6)", {" Residual:        ", tolerance});
    out::write("(A,I10)", {" Max. iterations: ", s.maxit});
    if (solver == "chearn" && s.maxit > 10)
        out::print({"Max. no. of iterations should be around 10 for Chebychev-Arnoldi ('chearn')."});
    const bool complexL = quantum_models::psi_complexl();
    const std::string debug_name = control_output::debugdirectoryc + dimension::dimensionc;
    const auto bc =
        boundary_conditionsC.first(u(std::min<int>(dim, static_cast<int>(boundary_conditionsC.size()))));

    std::vector<double> eigvalv;
    farray<cplx, 2> vectors; // the solvers' vectors, complex or real alike
    int nconv = 0;
    // Whether num_ev ends inside a degenerate level: the states past num_ev
    // tell, or, when the solver computes no more, the solver itself (ARPACK,
    // Jacobi-Davidson and Chebyshev-filtered Arnoldi). The dense solvers
    // compute one state more than they keep for that (FEAST, which lists
    // every state of its window, only keeps a slot for it), it_jam the
    // lowest value of the rest of the spectrum.
    bool beyond = false;
    bool* const ask_beyond = num_ev_solve == num_ev ? &beyond : nullptr;
    double it_jam_gap = 0;
    const bool dense_solve =
        complexL && one_of(solver, {"FEASTd", "LAPACK-ZHBGVX", "LAPACK-ZHEEVX", "laband", "lapack"});
    const int slots =
        num_ev_solve + ((dense_solve || (complexL && solver == "it_jam")) && num_ev_solve < dim_qc ? 1 : 0);
    try {
        eigvalv.assign(u(slots), 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error calculate_sg_eigenvalues: Allocation failed (1).");
    }
    if (complexL) {
        if (system_specific_module::debuglevel > 3 && matrix_formC == "iterat")
            sparskit_complex::print_sparse_matrix_complex(
                dim_qc, debug_name + (anisotropic ? "HamAniso" : "HamIsoMagnetic"), true, id);
        try {
            vectors.allocate({dim_qc, slots}, cplx(0));
        } catch (const std::bad_alloc&) {
            stop("Error calculate_sg_eigenvalues: Allocation failed (2).");
        }
        if (solver == "Jacobi-Davidson") {
            davidson_branch(true, id, dim_qc, num_ev_solve, electrons, E_edge, s.maxit, tolerance, eigvalv,
                            vectors, nconv, ask_beyond);
        } else if (solver == "arpack") {
            arpack_branch(true, id, dim_qc, num_qc, num_ev_solve, s.moreev, electrons, E_edge, s.maxit,
                          tolerance, eigvalv, vectors, nconv, ask_beyond);
        } else if (solver == "it_jam") {
            // it_jam ends its single-band solve at tolerances of its own: a
            // residual of the input has no part in it.
            if (get_control_numeric::real_setting_given("schroedinger-1band-residual") &&
                !it_jam_residual_said.exchange(true))
                out::write(
                    "(1X,A,ES13.6,A,A,A)",
                    {"Warning calculate_sg_eigenvalues: 'schroedinger-1band-residual' =", s.residual, " ",
                     get_control_numeric::real_setting_place("schroedinger-1band-residual"),
                     " has no part in the single-band solve of 'it_jam', which ends where its values change "
                     "by less than 1E-10 from one sweep to the next; the residual line above gives the value "
                     "only. This is not said again."});
            nconv = it_jam_branch(id, dim_qc, num_ev_solve, electrons, s.maxit, eigvalv, vectors, it_jam_gap);
        } else if (solver == "chearn") {
            chearn_branch(true, id, dim_qc, num_ev_solve, electrons, Emin, Emax, s.maxit, tolerance, eigvalv,
                          vectors, nconv, ask_beyond);
        } else if (solver == "FEASTr") {
            feast_branch(true, id, dim_qc, num_ev_solve, Emin, Emax);
        } else if (one_of(solver, {"FEASTd", "LAPACK-ZHBGVX", "LAPACK-ZHEEVX", "laband", "lapack"})) {
            // The dense solve needs the full or band matrix; the isotropic
            // assembly and the form "iterat" leave only the sparse matrix.
            auto& H = lapack_mat::lapack_fullm;
            const hamiltonian_memory::matrix_shape shape{banded ? "laband" : "lapack", dim_qc, 0, num_qc,
                                                         "schroedinger-1band-ev-solv", solver};
            // The half band width of the matrix, which decides the solve's
            // path: of the band storage, the sparse matrix or the full one.
            const int kd = H.allocated() ? (banded ? H.extent(1) - 1
                                                   : hermitian_window::half_bandwidth(dim_qc, H.data()))
                                         : sparse_half_bandwidth(id, dim_qc);
            hamiltonian_memory::check_solver_workspace(shape, kd, solver == "FEASTd" ? num_ev : slots);
            if (!H.allocated()) H = dense_from_sparse(id, dim_qc, banded);
            // The assembly gives H psi = E B psi with B = 1/diag_sgv^2: the
            // banded drivers solve that directly, the full ones the scaled
            // standard problem D H D phi = E phi, psi = D phi.
            if (!banded)
                for (int c = 1; c <= dim_qc; ++c)
                    for (int r = 1; r <= dim_qc; ++r)
                        H(r, c) *= nf::diag_sgv(r) * nf::diag_sgv(c);
            // Holes: the highest states of the assembled matrix are the
            // lowest of its negative, and come back descending; the energy
            // window turns with the matrix.
            if (!electrons)
                for (auto& v : H)
                    v = -v;
            const double low = electrons ? Emin : -Emax, high = electrons ? Emax : -Emin;
            mod_sg_1d::feast_controls controls = mod_sg_1d::single_band_controls;
            controls.window_place = [&] {
                return mod_sg_1d::window_cutoff_place(electrons ? "el" : "hl", Emin, Emax);
            };
            try {
                mod_sg_1d::geteigenvectorsstandard(
                    dim_qc, solver == "FEASTd" ? num_ev : slots, "bottom", solver, "not-needed-for-sin", true,
                    system_specific_module::debuglevel > 1, low, high, 1, dim_qc, IntervalC, H, norm_sg_newv,
                    id, nconv, eigvalv, vectors, nullptr, controls);
            } catch (const std::bad_alloc&) {
                hamiltonian_memory::solver_workspace_failed(shape);
            }
            if (!electrons)
                for (double& e : eigvalv)
                    e = -e;
            H = {};
        } else {
            out::print({"SchroedingerEvSolvC = ", solver});
            stop("Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (1).\n" +
                 get_control_numeric::eigenvalue_solver_origin(
                     "schroedinger-1band-ev-solv", solver,
                     "arpack, Jacobi-Davidson, it_jam, chearn, laband and in one dimension lapack, "
                     "LAPACK-ZHEEVX, LAPACK-ZHBGVX and FEASTd (complex wave functions: box-integration, "
                     "anisotropic masses, magnetic field or superlattice)"));
        }
    } else {
        if (system_specific_module::debuglevel > 3)
            sparskit_real::print_sparse_matrix_real(dim_qc, debug_name + "HamIso", true, id);
        try {
            vectors.allocate({dim_qc, num_ev_solve}, cplx(0));
        } catch (const std::bad_alloc&) {
            stop("Error calculate_sg_eigenvalues: Allocation failed (2).");
        }
        if (solver == "Jacobi-Davidson") {
            davidson_branch(false, id, dim_qc, num_ev_solve, electrons, E_edge, s.maxit, tolerance, eigvalv,
                            vectors, nconv, ask_beyond);
        } else if (solver == "arpack") {
            arpack_branch(false, id, dim_qc, num_qc, num_ev_solve, s.moreev, electrons, E_edge, s.maxit,
                          tolerance, eigvalv, vectors, nconv, ask_beyond);
        } else if (solver == "chearn") {
            chearn_branch(false, id, dim_qc, num_ev_solve, electrons, Emin, Emax, s.maxit, tolerance, eigvalv,
                          vectors, nconv, ask_beyond);
        } else if (solver == "FEASTr") {
            feast_branch(false, id, dim_qc, num_ev_solve, Emin, Emax);
        } else {
            // The stop's text, then the line that names the setting.
            out::print({"SchroedingerEvSolvC = ", solver});
            stop("Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (2).\n" +
                 get_control_numeric::eigenvalue_solver_origin(
                     "schroedinger-1band-ev-solv", solver,
                     "arpack, Jacobi-Davidson or chearn (real wave functions: a single-band equation without "
                     "box-integration, anisotropic masses, magnetic field or superlattice)"));
        }
    }
    {
        // Jacobi-Davidson and complex ARPACK return descending, real ARPACK
        // and Chebyshev-filtered Arnoldi ascending: electrons turn
        // ascending, holes descending. The iterative solvers' matrix leaves
        // the store.
        const bool descending = solver == "Jacobi-Davidson" || (solver == "arpack" && complexL);
        const bool ascending = solver == "chearn" || (solver == "arpack" && !complexL);
        if ((electrons && descending) || (!electrons && ascending)) {
            std::reverse(eigvalv.begin(), eigvalv.end());
            for (int j = 1; j <= num_ev_solve / 2; ++j)
                for (int i = 1; i <= dim_qc; ++i)
                    std::swap(vectors(i, j), vectors(i, num_ev_solve + 1 - j));
        }
    }
    if (one_of(solver, {"Jacobi-Davidson", "arpack", "it_jam", "chearn"})) {
        if (complexL)
            sparse_matrix_rout::deallocate_sparse_matrix(id);
        else
            sparse_matrix_rout_real::deallocate_sparse_matrix_real(id);
    }
    mod_calculate_kp_eigenvalues::printeigenvaluestoscreen(std::vector<std::string>(bc.begin(), bc.end()),
                                                           num_ev_solve, eigvalv);
    // The states listed from the wanted end outwards: those of a converged
    // iterative solve, or those a dense solve or it_jam found.
    // Values closer than the gap of the solver are copies of one level: the
    // dense solvers' are exact to rounding, the iterative ones' within
    // their tolerance (Jacobi-Davidson's scaled by its pencil), it_jam's
    // within the gap its residuals give.
    const bool iterative_solve = one_of(solver, {"Jacobi-Davidson", "arpack", "chearn"});
    const int listed = iterative_solve ? (nconv == num_ev_solve ? num_ev_solve : 0) : std::min(nconv, slots);
    if (listed >= num_ev) {
        const std::span<const double> values = std::span<const double>(eigvalv).first(u(listed));
        const double gap = solver == "it_jam"
                               ? it_jam_gap
                               : locked_levels::values_gap(values, iterative_solve ? tolerance : 0.0,
                                                           solver == "Jacobi-Davidson");
        locked_levels::warn_if_cut("calculate_sg_eigenvalues", values, num_ev, iterative_solve && beyond,
                                   gap);
    }
    for (int j = 1; j <= num_ev; ++j) {
        eigenvaluesV[u(j - 1)] = eigvalv[u(j - 1)];
        for (int i = 1; i <= dim_qc; ++i)
            eigenfunctionsM(i, j) = vectors(i, j);
    }

    if ((solver == "Jacobi-Davidson" || solver == "chearn") && nconv < num_ev)
        out::print({"Warning: Number of converged eigenvalues = ", nconv, " (requested: ", num_ev, ")"});
    // A solve that left wanted pairs unconverged is counted; the run names
    // the count in its last lines and exits 1.
    if ((solver == "Jacobi-Davidson" && nconv < num_ev) || (solver == "chearn" && nconv < num_ev) ||
        (solver == "arpack" && nconv < num_ev_solve))
        ++unconverged_solves;

    // Final steps: back to wave functions, normalised with the weights of
    // the discretisation, scaled by the degeneracy's weight. Box integration
    // weighs with the boxes of its rows; the other schemes with the node
    // volumes, or on a periodic axis, where those lack the cell that closes
    // the period, with the boxes of their rows (the closing cell included),
    // the measure every reader of the states weighs them with.
    if (!banded)
        for (int j = 1; j <= num_ev; ++j)
            for (int i = 1; i <= dim_qc; ++i)
                eigenfunctionsM(i, j) *= nf::diag_sgv(i);
    const std::vector<double> measure =
        box ? std::vector<double>() : state_measures::single_band_states(num_qc, bc);
    const std::span<const double> weights = box ? std::span<const double>(norm_sg_newv) : measure;
    std::vector<cplx> column(u(dim_qc));
    for (int j = 1; j <= num_ev; ++j) {
        for (int i = 1; i <= dim_qc; ++i)
            column[u(i - 1)] = eigenfunctionsM(i, j);
        const double nrm = generalmath::getnorm(column, weights);
        if (nrm == 0.0) {
            out::print({"Error calculate_sg_eigenvalues: Division by zero."});
            out::print({"Possible solution: Increase 'schroedinger-1band-more-ev' in '$numeric-control'."});
            // The window of a dense FEAST solve that holds fewer states than the count asks for leaves the
            // columns past them empty: the count and its line follow.
            if (solver == "FEASTd" && nconv < num_ev) {
                mod_sg_1d::found_states_line(nconv);
                mod_allocate_quantum_states_kp::place_eigenvalue_count(chargeC, num_qc, num_ev);
            }
            stop();
        }
        for (int i = 1; i <= dim_qc; ++i)
            eigenfunctionsM(i, j) /= nrm;
    }
    nf::diag_sgv = {};
    const double scale = std::sqrt(quantum_models::def_quantum_modelsm.at(u(num_qc - 1))
                                       .sg_chargeV[u(carrier)]
                                       .sg.at(u(num_sg - 1))
                                       .scalev(num_deg));
    for (auto& v : eigenfunctionsM)
        v *= scale;
    stop_timers();
}

void arpack_request_place(int asked, int wanted, int more, std::string_view more_setting,
                          std::string_view iterations_setting) {
    const std::string raised = asked != wanted + more ? ", raised by the factor of this pass" : "";
    out::write("(1X,A,I0,A,I0,A,I0,A,A,A,A,A,A,A,A,A,A)",
               {"The solve asked ARPACK for ", asked, " states: the ", wanted, " wanted and ", more,
                " more of '", more_setting, "' ", get_control_numeric::integer_setting_place(more_setting),
                raised, ". A basis that small may not converge: raise '", more_setting, "' or '",
                iterations_setting, "' in $numeric-control."});
}

} // namespace sq3::mod_calculate_sg_eigenvalues
