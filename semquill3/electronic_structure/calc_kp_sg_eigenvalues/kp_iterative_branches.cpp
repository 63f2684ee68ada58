// The iterative branches of the k.p eigenvalue driver on the sparse matrix
// s.id. The hole models 6x6 and 4x4 take the top of the spectrum in one
// solve. The 8x8 model holds electron-like states above and hole-like
// states below E_separate: its passes solve for the states nearest
// E_separate, keep those on the carrier's side and repeat with more states
// while too few were there. Every branch frees the sparse matrix.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "control_routines/numeric_control.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chearn_arpack.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chebyshev_filter.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_hermitian.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_arpack_routines.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_iter_routines.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_calculate_kp_eigenvalues {

namespace {

namespace pc = mod_precond_ilu_davidson;

// Whether the run has said that a 4x4 or 6x6 it_jam solve was taken again
// with the smoother of each band over its own unknowns.
std::atomic<bool> band_smoother_said{false};
const run_state::registrar registered{[] { band_smoother_said = false; }};

// Tolerance of every iterative k.p solve: the dimension's residual, at
// most the k.p precision; a residual that is not a number gives that.
double tolerance_of(const kp_solve& s) {
    return std::isnan(s.residual) ? limits::min_precision_kp : std::min(s.residual, limits::min_precision_kp);
}

// The eigenvalues and vectors of one pass, zeroed.
struct pass_arrays {
    std::vector<double> values;
    farray<cplx, 2> vectors;
    pass_arrays(int N, int n) {
        try {
            values.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0);
            vectors.allocate({N, std::max(n, 1)}, cplx(0));
        } catch (const std::bad_alloc&) {
            stop("Error calculate_kp_eigenvalues: Allocation failed.");
        }
    }
    std::vector<cplx> column(int N, int k) const {
        std::vector<cplx> v(static_cast<std::size_t>(N));
        for (int i = 1; i <= N; ++i)
            at1(v, i) = vectors(i, k);
        return v;
    }
};

// The cluster's factor of the number of states an 8x8 pass asks for, which
// a pass adapts for the next solve of the cluster. The solves of the k
// points of one cluster may run on several threads, so it is read and
// written as a whole value.
std::atomic_ref<double> stored_factor(const kp_solve& s) {
    const std::size_t carrier = s.chargeC == "el" ? 0 : 1;
    return std::atomic_ref<double>(quantum_solutions::kpchargev[carrier]
                                       .qcv.at(static_cast<std::size_t>(s.num_qc - 1))
                                       .mult_num_ev_arnoldi);
}

// Real part of diagonal entry i of the stored matrix minus e / diagV(i)^2:
// through the operator D A D a shift by e.
void shift_diagonal(const kp_solve& s, double e) {
    auto& sa = sparse_matrix::sparsev(s.id).sa;
    for (int i = 1; i <= s.N; ++i) {
        const double d = at1(s.diagV, i);
        at1(sa, i) -= e / (d * d);
    }
}

// The passes of the 8x8 model need the values in descending order.
void check_descending(const std::vector<double>& values, int n, const char* solver) {
    for (int k = 2; k <= n; ++k)
        if (at1(values, k) > at1(values, k - 1)) {
            out::print({k, at1(values, k)});
            out::print({k - 1, at1(values, k - 1)});
            stop(std::string("Error calculate_kp_eigenvalues:  Eigenvalues provided in wrong order by ") +
                 solver + ".");
        }
}

// The selection of an 8x8 pass: the states on the carrier's side of
// E_separate, from E_separate outwards, the first num_ev of them stored.
// Returns how many there were, and in `next` the energy of the carrier's
// state num_ev + 1 when the pass found one. zero_norm(k) handles a vector
// without norm.
template <class ZeroNorm>
int select_8x8(const kp_solve& s, const pass_arrays& w, int n, std::span<double> eigenvaluesV,
               farray<cplx, 3>& spinorM, double& next, ZeroNorm zero_norm) {
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    spinorM.fill(cplx(0));
    const bool electrons = s.chargeC == "el";
    int count = 0;
    for (int step = 1; step <= n; ++step) {
        const int k = electrons ? n + 1 - step : step;
        const double E = at1(w.values, k);
        if (electrons ? !(E > s.E_separate) : !(s.E_separate > E)) continue;
        if (++count == s.num_ev + 1) next = E;
        if (count > s.num_ev) continue;
        auto v = w.column(s.N, k);
        if (!store_kp_state(s, count, v, E, true, true, eigenvaluesV, spinorM)) zero_norm(k, E);
    }
    return count;
}

// The warning of a solve whose num_ev states end inside a degenerate level:
// `values` from the wanted end outwards (the solve's n of them), `beyond`
// the solver's word on further copies past the last of them; values of
// the solve's tolerance tol are copies within the gap that the solver
// places them in (Jacobi-Davidson: its scaled residual).
void warn_if_cut(const kp_solve& s, std::span<const double> values, bool beyond, double tol,
                 bool davidson = false) {
    locked_levels::warn_if_cut("calculate_kp_eigenvalues", values, s.num_ev, beyond,
                               locked_levels::values_gap(values, tol, davidson));
}

// The 8x8 passes ask for more states while too few of them lie on the
// carrier's side of E_separate, and the spectrum centre moves only once one
// does. Where the other carrier's states crowd around E_separate (the hole
// subbands of a well at a large k_parallel, all nearer E_separate than its
// lowest electron state) that went on for hundreds of passes of growing
// cost. A Jacobi-Davidson pass asks for at most this many times the states
// of the solve.
constexpr int most_states_factor = 6;

// The solvers of the 8x8 model that the input of this dimension accepts
// besides `solver`: the dense ones in 1D and 2D (the reader refuses the
// dense and FEAST solvers in 3D, and LAPACK-ZHEEVX in 2D), else the other
// iterative one. The banded ones need box integration, the Chebyshev and
// it_jam solvers take no 8x8 model.
std::string other_8x8_solvers(std::string_view solver) {
    switch (module_common_masks::domain_dimension) {
    case 1:
        return "LAPACK-ZHEEVX or FEASTd";
    case 2:
        return "lapack or FEASTd";
    default:
        return solver == "arpack" ? "Jacobi-Davidson" : "arpack";
    }
}

// The stop of the 8x8 passes at their limit: what they found, what the next
// pass would have needed, and the setting to change. When no pass converged
// a single state, the solver's iterations ended every pass, not the states
// near E_separate.
[[noreturn]] void stop_passes(const kp_solve& s, std::string_view solver, int count, int passes, int n,
                              int limit, std::string_view states, bool none_converged = false) {
    out::write("(1X,A,A,A,I0,A,I0,A,A,A,I0,A)",
               {"Error calculate_kp_eigenvalues (", solver, "): ", count, " of ", s.num_ev,
                " requested states found (", s.chargeC, ") in ", passes, " passes."});
    out::write("(1X,A,I0,A,I0,A,A,A)",
               {"The next pass would need ", n, " states, more than the limit ", limit, " (", states, ")."});
    const std::string others = other_8x8_solvers(solver);
    if (none_converged)
        out::write("(1X,A,A,A,I0,A,A,A)",
                   {"The solver ", solver, " converged no state in any pass within its ", s.maxit,
                    " iterations ('schroedinger-kp-iterations' in $numeric-control): raise them, or choose "
                    "another solver with 'schroedinger-kp-ev-solv' in $numeric-control (",
                    others, ")."});
    else
        out::write("(1X,A,F10.6,A,A,A)",
                   {"Too few states of this carrier lie near E_separate =", s.E_separate,
                    " eV: choose another solver with 'schroedinger-kp-ev-solv' in $numeric-control (", others,
                    ")."});
    // The index window of LAPACK-ZHEEVX starts where the number of valence
    // states ends; the spurious solutions that parameters with a negative S
    // admit in the gap upset that number, and the solve stops on the too few
    // states of its window: the solvers that find the states beside
    // E_separate whatever their number serve.
    if (others.find("LAPACK-ZHEEVX") != std::string::npos &&
        mod_setup_kp_parameters::admits_spurious_solutions(s.num_qc))
        out::write(
            "(1X,A,I0,A)",
            {"The 8-band parameters of quantum cluster ", s.num_qc,
             " admit spurious solutions in the gap (see the warning of setup_kp_parameters): they upset "
             "the count of valence states from which LAPACK-ZHEEVX takes its index window, so that "
             "solve can stop on too few states as well; lapack, arpack and FEASTd find the states beside "
             "E_separate whatever their count."});
    stop();
}

void print_too_few() {
    out::print({"calculate_kp_eigenvalues: Number of calculated eigenvalues  not sufficient."});
    out::print({"                      ->  Calculate anew."});
    out::print({"add_num_ev_arnoldi = ", numeric_control::add_num_ev_arnoldi});
}

void print_all_found(int count) {
    out::print({"calculate_kp_eigenvalues: I found all eigenvalues"});
    out::print({" count = num_states = ", count});
}

// One ARPACK solve of D A D in regular mode. The k.p driver never asks for
// shift-invert, so its linear solve only ends the run.
int arpack_solve(const kp_solve& s, std::string_view which, int n, double tol, pass_arrays& w,
                 bool* cut = nullptr) {
    namespace ea = mod_eigensolver_arpack;
    if (n > ea::most_eigenpairs(true, s.N)) {
        std::string origin = "That is " + std::to_string(s.num_ev) + " wanted eigenvalues and " +
                             std::to_string(s.moreev) +
                             " more of 'schroedinger-kp-more-ev' in $numeric-control";
        if (n != s.num_ev + s.moreev) origin += ", raised by the factor of this pass";
        ea::too_many_eigenpairs(true, n, s.N, {origin + "."});
    }
    int nconv = 0;
    // A failure of ARPACK's main run names where its request comes from.
    const stop_place request([&s, n] {
        mod_calculate_sg_eigenvalues::arpack_request_place(n, s.num_ev, s.moreev, "schroedinger-kp-more-ev",
                                                           "schroedinger-kp-iterations");
    });
    mod_eigensolver_arpack::eigensolver_complex_arpack(
        s.id, s.N, true, which, n, tol, s.maxit, cplx(0), 1e-10, 1, nconv, w.values, w.vectors, s.diagV,
        [](int, std::span<cplx>, std::span<const cplx>, double, int& ierr, cplx) {
            ierr = 0;
            stop("lin_equation_solver_arnoldi_c: Not used in this program.");
        },
        eigensolver_arpack_routines::matvec_magnsg_arpack, cut);
    if (nconv < n) ++mod_calculate_sg_eigenvalues::unconverged_solves;
    return nconv;
}

// The assembly of an "arpack" solve puts the Arnoldi shift s on some bands
// only (arnoldi_shift_pattern): ARPACK's values are those of D (A + S) D, each
// lifted by its state's share y^H D S D y / y^H y, which differs from band to
// band and so between the copies of one level (up to 5.6e-7 eV in a 3D dot of
// 6-band holes on cells of 0.25 nm, scaling as 1/h^3). The values kept are
// the states' Rayleigh quotients on D A D: each state's share comes off its
// value, the solve itself unchanged.
void take_off_arnoldi_shift(const kp_solve& s, pass_arrays& w, int n) {
    // The shift the assembly of this matrix put on it, if any, and where.
    const auto pattern = mod_setup_kp_mat::assembled_arnoldi_shift(s.id);
    if (pattern.shift == 0.0) return;
    auto& m = sparse_matrix::sparsev(s.id);
    if (pattern.couplings) sparse_store::lay_out(m);
    const auto band = [&s](int r) { return (r - 1) % s.kp_dim + s.first; };
    const int columns = std::min(n, w.vectors.extent(2));
    for (int j = 1; j <= columns; ++j) {
        double share = 0, norm = 0;
        for (int r = 1; r <= s.N; ++r) {
            const cplx y = w.vectors(r, j);
            norm += std::norm(y);
            if (!pattern.on_band(band(r))) continue;
            const double d = at1(s.diagV, r);
            share += d * d * std::norm(y);
            if (!pattern.couplings) continue;
            // The couplings of row r to the same band at the neighbours
            // after it, the upper triangle of the Hermitian store.
            for (int k = at1(m.ija, r); k < at1(m.ija, r + 1); ++k) {
                const int c = at1(m.ija, k);
                if (c <= r || c > s.N || band(c) != band(r)) continue;
                share += 2 * d * at1(s.diagV, c) * (std::conj(y) * w.vectors(c, j)).real();
            }
        }
        if (norm > 0) at1(w.values, j) -= pattern.shift * share / norm;
    }
    // The copies of a level, lifted by different shares, come out of the
    // solve in their lifted order: they stay in the descending order of the
    // solver's values, which the callers check.
    std::vector<int> order(static_cast<std::size_t>(columns));
    for (int j = 1; j <= columns; ++j)
        at1(order, j) = j;
    std::stable_sort(order.begin(), order.end(),
                     [&w](int a, int b) { return at1(w.values, a) > at1(w.values, b); });
    if (std::is_sorted(order.begin(), order.end())) return;
    const pass_arrays copy = w;
    for (int j = 1; j <= columns; ++j) {
        at1(w.values, j) = at1(copy.values, at1(order, j));
        for (int r = 1; r <= s.N; ++r)
            w.vectors(r, j) = copy.vectors(r, at1(order, j));
    }
}

void refuse_shift_invert() {
    if (control_numeric::schroedingerkpshiftinvertl)
        stop("Shift-invert not implemented yet. Linear equation solver is missing.");
}

void arpack_holes(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    const double tol = tolerance_of(s);
    const int n = s.num_ev + s.moreev;
    pass_arrays w(s.N, n);
    refuse_shift_invert();
    out::write("(A,I10)", {" Arnoldi (ARPACK): number of eigenvalues = ", s.num_ev});
    out::write("(A,E13.6E3,A,I10)", {" tolerance = ", tol, ", max no. iterations = ", s.maxit});
    // Without further states the solver tells whether num_ev cuts a level.
    bool beyond = false;
    const int nconv = arpack_solve(s, "LR", n, tol, w, n == s.num_ev ? &beyond : nullptr);
    take_off_arnoldi_shift(s, w, n);
    for (double& e : w.values)
        e -= discretize_kp_box::e_pot_shift;
    out::print({"Arnoldi (ARPACK) output: converged eigenvalues = ", nconv});
    printeigenvaluestoscreen(s.boundary, n, w.values);
    if (nconv == n)
        warn_if_cut(s, std::span<const double>(w.values).first(static_cast<std::size_t>(n)), beyond, tol);
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    spinorM.fill(cplx(0));
    for (int m = 1; m <= s.num_ev; ++m) {
        auto v = w.column(s.N, m);
        if (!store_kp_state(s, m, v, at1(w.values, m), true, true, eigenvaluesV, spinorM))
            stop("Error calculate_kp_eigenvalues (arpack): Eigenfunction zero.");
    }
}

// The warning of an 8x8 pass that stored num_ev states of the carrier:
// the carrier's state num_ev + 1 of the pass (when count passed num_ev), or
// the solver's word on copies beyond its farthest value, which is the last
// stored state when the pass holds no further state of the carrier's side
// farther out.
void warn_if_cut_8x8(const kp_solve& s, std::span<const double> eigenvaluesV, int count, double next,
                     bool beyond, double farthest, double tol, bool davidson) {
    if (s.num_ev < 1) return;
    std::vector<double> values(eigenvaluesV.begin(), eigenvaluesV.begin() + s.num_ev);
    if (count > s.num_ev) values.push_back(next);
    const double gap = locked_levels::values_gap(values, tol, davidson);
    const bool past = count == s.num_ev && beyond && std::abs(farthest - at1(values, s.num_ev)) <= gap;
    locked_levels::warn_if_cut("calculate_kp_eigenvalues", values, s.num_ev, past, gap);
}

void arpack_8x8(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    const double tol = tolerance_of(s);
    const bool electrons = s.chargeC == "el";
    shift_diagonal(s, s.E_separate);
    double factor = stored_factor(s).load(), c = 0;
    const int asked = s.num_ev + s.moreev;
    // The passes have no limit of their own: a pass that asks for more than
    // N/3 states meets the driver's own stop (arpack_solve).
    int count = 0;
    for (;;) {
        const int n = static_cast<int>(asked * factor);
        shift_diagonal(s, c);
        pass_arrays w(s.N, n);
        refuse_shift_invert();
        out::print({"Arnoldi (ARPACK): No. of eigenvalues = ", s.num_ev, n});
        out::print({"Tolerance, Max no. iterations: ", tol, s.maxit});
        bool beyond = false;
        const int nconv = arpack_solve(s, "SM", n, tol, w, &beyond);
        shift_diagonal(s, -c);
        check_descending(w.values, n, "eigensolver_complex_arpack");
        take_off_arnoldi_shift(s, w, n);
        // The value farthest from the spectrum centre: the solver's last level.
        int far_k = 1;
        for (int k = 2; k <= n; ++k)
            if (std::abs(at1(w.values, k)) > std::abs(at1(w.values, far_k))) far_k = k;
        for (double& e : w.values)
            e = s.E_separate + e + c;
        const double farthest = at1(w.values, far_k);
        out::print({"Arnoldi (ARPACK) output: converged eigenvalues = ", nconv});
        if (electrons)
            printeigenvaluestoscreen(s.boundary, n, w.values, true);
        else
            printeigenvaluestoscreen(s.boundary, n, w.values);
        double next = 0;
        count = select_8x8(s, w, n, eigenvaluesV, spinorM, next, [](int, double) {
            stop("Error calculate_kp_eigenvalues (arpack): Eigenfunction zero.");
        });
        if (count < s.num_ev) {
            print_too_few();
            out::print({"mult_num_ev_arnoldi = ", factor, " + add_num_ev_arnoldi"});
            factor += numeric_control::add_num_ev_arnoldi;
            out::print({"mult_num_ev_arnoldi = ", factor});
            if (count > 0) {
                out::print({"count             = ", count});
                out::print({"eigenvalue(1)     = ", at1(eigenvaluesV, 1), " [eV] (ground state)"});
                out::print({"eigenvalue(count) = ", at1(eigenvaluesV, count), " [eV]"});
                out::print({"So I need ", s.num_ev - count, " eigenvalues more."});
                c = at1(eigenvaluesV, 1) - s.E_separate - 0.001;
                out::print({"New spectrum center for Arnoldi  = ", c + s.E_separate});
            }
            continue;
        }
        if (count > s.num_ev) {
            out::write("(A,I7,A,I7,A,I7)",
                       {" count = ", count, ", num_states = ", s.num_ev,
                        " (count > num_states), percentage = count/num_ev, num_ev = ", n});
            const double p = static_cast<double>(count) / n;
            out::write("(F9.3,A)", {100 * p, " % of eigenvalues found"});
            const double kept = factor - numeric_control::dec_num_ev_arnoldi + 0.1;
            const double inverse = 1 / p;
            const double next_factor = std::isnan(inverse) ? kept : std::max(inverse, kept);
            stored_factor(s).store(next_factor);
            out::write("(A,F9.6)",
                       {" Number of eigenvalues to be calculated reduced: New number of eigenvalues = ",
                        next_factor});
        } else {
            print_all_found(count);
        }
        if (nconv == n) warn_if_cut_8x8(s, eigenvaluesV, count, next, beyond, farthest, tol, false);
        return;
    }
}

// One Jacobi-Davidson solve of the stored (scaled, shifted) matrix nearest
// target t; a short count is warned about and counted. `cut` as the
// driver's.
int davidson_solve(const kp_solve& s, int n, cplx t, double tol, pass_arrays& w, bool* cut) {
    int nconv = 0;
    mod_eigensolver_davidson::eigensolver_davidson(s.id, s.N, n, w.values, w.vectors, t,
                                                   module_common_masks::domain_dimension == 3, nconv, s.maxit,
                                                   tol, cut);
    if (nconv < n) {
        out::print({"Warning: Number of converged eigenvalues = ", nconv, " (requested: ", n, ")"});
        ++mod_calculate_sg_eigenvalues::unconverged_solves;
    }
    return nconv;
}

void davidson_holes(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    const double tol = tolerance_of(s);
    const int n = s.num_ev;
    pass_arrays w(s.N, n);
    const cplx t(s.E_separate + discretize_kp_box::e_pot_shift, 0);
    pc::transform_sparse_to_ilu(s.diagV, s.id);
    pc::setup_david_precond_jac_c(t, s.id);
    out::print({"Jacobi-Davidson: No. of eigenvalues = ", s.num_ev});
    out::print({"Tolerance, Max. no. of iterations: ", tol, s.maxit});
    bool beyond = false;
    const int nconv = davidson_solve(s, n, t, tol, w, &beyond);
    for (double& e : w.values)
        e -= discretize_kp_box::e_pot_shift;
    out::print({"Jacobi-Davidson output:"});
    printeigenvaluestoscreen(s.boundary, s.num_ev, w.values);
    if (nconv == n)
        warn_if_cut(s, std::span<const double>(w.values).first(static_cast<std::size_t>(n)), beyond, tol,
                    true);
    pc::dealloc_david_precond_jac();
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    spinorM.fill(cplx(0));
    for (int m = 1; m <= n; ++m) {
        auto v = w.column(s.N, m);
        if (!store_kp_state(s, m, v, at1(w.values, m), true, true, eigenvaluesV, spinorM))
            stop("Error calculate_kp_eigenvalues (Jacobi-Davidson): Eigenfunction zero.");
    }
}

// The largest number of states one Jacobi-Davidson pass may ask for: a
// third of the matrix order, and what the largest search space holds.
int davidson_pass_limit(int N) {
    int limit = N / 3;
    while (
        limit > 0 &&
        mod_eigensolver_davidson::search_space_for(limit, module_common_masks::domain_dimension == 3).jmax >
            301)
        --limit;
    return limit;
}

// The 8x8 passes solve for the states nearest E_separate of the spectrum
// shifted by delta: the electron passes on the spectrum as it is, the target
// on E_separate itself, the hole passes on the spectrum shifted so that
// E_separate sits at -2 eV.
double davidson_8x8_delta(const kp_solve& s) {
    return s.chargeC == "el" ? 0.0 : -s.E_separate - 2.0;
}

void davidson_8x8(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    const double tol = tolerance_of(s);
    const bool electrons = s.chargeC == "el";
    pc::transform_sparse_to_ilu(s.diagV, s.id);
    const double delta = davidson_8x8_delta(s);
    const double E_separate2 = s.E_separate + delta;
    const cplx shift(-delta, 0);
    out::write("(A,EN18.6,A,EN18.6,A)",
               {" spectral transformation of matrix: shift = (", shift.real(), ",", shift.imag(), ") [eV]"});
    sparse_matrix_rout::shiftsparsematrix_c(shift, s.id);
    const cplx t(E_separate2, 0);
    pc::setup_david_precond_jac_c(t, s.id);
    double factor = stored_factor(s).load();
    const int limit = std::min(most_states_factor * s.num_ev, davidson_pass_limit(s.N));
    int n = s.num_ev, count = 0, passes = 0;
    bool converged_any = false;
    for (;;) {
        out::print({"num_ev (requested)        = ", n});
        // num_ev times the factor: a pass whose factor truncates to the n of
        // the pass before (4 x 1.5 and 4 x 1.7 both give 6) repeats it.
        n = static_cast<int>(s.num_ev * factor);
        out::print({"num_ev (to be calculated) = ", n});
        if (n > limit)
            stop_passes(s, "Jacobi-Davidson", count, passes, n, limit,
                        std::to_string(most_states_factor) + " times num_ev = " + std::to_string(s.num_ev) +
                            ", at most N/3 and what the largest search space holds",
                        passes > 0 && !converged_any);
        ++passes;
        pass_arrays w(s.N, n);
        out::write("(A,EN18.6,A)", {" E_separate2 = ", E_separate2, " [eV]"});
        out::print({"Jacobi-Davidson: No. of eigenvalues = ", n, " (", s.num_ev, ")"});
        out::write("(A,EN18.6,I7)", {" Tolerance, Max no. of iterations: ", tol, s.maxit});
        bool beyond = false;
        const int nconv = davidson_solve(s, n, t, tol, w, &beyond);
        converged_any = converged_any || nconv > 0;
        for (double& e : w.values)
            e -= delta;
        check_descending(w.values, n, "Jacobi-Davidson");
        out::print({"Jacobi-Davidson output:"});
        printeigenvaluestoscreen(s.boundary, n, w.values);
        // The driver's last level is the one farthest from its target, E_separate.
        double farthest = at1(w.values, 1);
        for (int k = 2; k <= n; ++k)
            if (std::abs(at1(w.values, k) - s.E_separate) > std::abs(farthest - s.E_separate))
                farthest = at1(w.values, k);
        double next = 0;
        count = select_8x8(s, w, n, eigenvaluesV, spinorM, next, [&](int k, double E) {
            if (electrons) {
                out::print({"number of eigenvalue: i = ", k, static_cast<float>(E)});
                out::print({"Warning calculate_kp_eigenvalues (Jacobi-Davidson, el): Eigenfunction zero."});
            } else {
                out::print({"Warning calculate_kp_eigenvalues (Jacobi-Davidson, hl): Eigenfunction zero."});
            }
        });
        if (count < s.num_ev) {
            print_too_few();
            factor += numeric_control::add_num_ev_arnoldi;
            continue;
        }
        if (count == s.num_ev) print_all_found(count);
        if (nconv == n) warn_if_cut_8x8(s, eigenvaluesV, count, next, beyond, farthest, tol, true);
        pc::dealloc_david_precond_jac();
        return;
    }
}

} // namespace

void kp_branch_arpack(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    if (s.kind_kpC == "8x8")
        arpack_8x8(s, eigenvaluesV, spinorM);
    else
        arpack_holes(s, eigenvaluesV, spinorM);
    sparse_matrix_rout::deallocate_sparse_matrix(s.id);
}

void kp_branch_davidson(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    if (s.kind_kpC == "8x8")
        davidson_8x8(s, eigenvaluesV, spinorM);
    else
        davidson_holes(s, eigenvaluesV, spinorM);
    sparse_matrix_rout::deallocate_sparse_matrix(s.id);
}

void kp_branch_it_jam(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    if (s.chargeC != "hl" || (s.kind_kpC != "4x4" && s.kind_kpC != "6x6"))
        stop_at("Error calculate_kp_eigenvalues: it_jam only for 4x4/6x6 k.p holes.", [&s] {
            out::write("(1X,A)", {get_control_numeric::eigenvalue_solver_origin(
                                     "schroedinger-kp-ev-solv", "it_jam",
                                     "arpack, Jacobi-Davidson or the LAPACK and FEASTd solvers of the "
                                     "dimension (the " +
                                         s.kind_kpC + " k.p model; it_jam takes 4x4 and 6x6 k.p holes)")});
            mod_allocate_quantum_states_kp::place_model_name(s.chargeC, s.num_qc);
        });
    pass_arrays w(s.N, s.num_ev);
    // The stored spinors start the solve when the start flag asks for them;
    // a state without any stored component cannot start it, and then the
    // solver makes its own start vectors.
    int init_flag = numeric_control::init_itjam;
    for (int m = 1; m <= s.num_ev && init_flag != 0; ++m) {
        bool any = false;
        for (int j = 1; j <= s.dim_qc; ++j)
            for (int c = 1; c <= s.kp_dim; ++c) {
                const cplx v = spinorM(s.first + c - 1, j, m);
                w.vectors((j - 1) * s.kp_dim + c, m) = v;
                any = any || v != cplx(0);
            }
        if (!any) init_flag = 0;
    }
    // The outer test compares the eigenvalues of successive sweeps, so each
    // state is minimised well within a sweep (inner tolerance 1e-9): with
    // the outer tolerance there as well the six hole states of a 10 nm well
    // stay 2.5e-6 eV off, with 1e-9 within 2e-8 eV.
    const int itere_max = s.maxit, itsub_max = s.maxit;
    const double eps_itere = s.residual, eps_itsub = 1e-9;
    out::print({"Eigenvalue solver it_jam: "});
    out::print({"itere_max,itsub_max,eps_itere,eps_itsub=", itere_max, itsub_max, eps_itere, eps_itsub});
    namespace it = eigensolver_iter_routines;
    const mod_eigensolver_hermitian::matvec_callback<cplx> matvec =
        [id = s.id](int n, std::span<const double> d, std::span<const cplx> x, std::span<cplx> y) {
            it::matrix_vector_eigencg(id, n, d, x, y);
        };
    // The lowest value of the rest of the spectrum tells whether the count
    // cuts a degenerate level, and whether the sweeps passed a state by
    // (lowest_states). The run on that rest parks the states found beyond
    // the top of the solver's operator (-D A D), its Gershgorin bound. Two
    // values are copies of one level within the gap that the residuals of
    // the last state and of the one past it give, at least 1e-8 of the
    // operator's scale: a gap drawn from the values' own magnitude (the
    // solver's tolerance of it) vanishes for a level near 0 eV.
    double ev_low = 0, ev_high = 0;
    gerschgorin::matvec_sparse_eiglimits_herm(s.id, s.diagV, ev_low, ev_high);
    // The solves smooth with the entries six apart, whatever the model;
    // with four bands per grid point that mixes band b with band b +- 2 of
    // the next points, which damps the share of the copies of a level whose
    // bands 1 and 3 (2 and 4) carry opposite signs by (1/3)^8 against those
    // where they carry the same: in a flat 4x4 cube the solve and the run on
    // the rest both passed such copies by. The run on the rest smooths each
    // band with itself (for six bands the same smoothing), so a copy passed
    // by is found, takes the place of the highest state and the solve runs
    // again.
    const mod_eigensolver_hermitian::precond_callback<cplx> rest =
        [bands = s.kp_dim](int n, std::span<const cplx> g, std::span<cplx> z) {
            it::band_precond_eigencg(bands, n, g, z);
        };
    namespace eh = mod_eigensolver_hermitian;
    // The solver's lowest values of -D A D are the highest states, now
    // descending; the assembly's shift of the valence edges comes off.
    const auto energy = [](double v) { return -v - discretize_kp_box::e_pot_shift; };
    const double scale = std::max(std::abs(ev_low), std::abs(ev_high));
    const double floor = locked_levels::copy_gap(0, scale);
    // The tolerance of a state of value v, against which the continued solve
    // measures its sweeps and within which values are copies of one level:
    // the solve's relative one of its energy (the operator's values carry
    // the box shift, which puts the valence edge at 0), at least 1e-8 of the
    // operator's scale.
    const auto tolerance_of = [&](double v) { return std::max(eps_itere * std::abs(energy(v)), floor); };
    // What the check asks of a state of value v: the solve's relative
    // tolerance of its energy, or of its value on the operator where that is
    // larger (the solver measures its sweeps against that value, and a level
    // near 0 eV lies the box shift below the operator's 0), at least the
    // rounding of the operator's values. The floor of 1e-8 of the operator's
    // scale lies far above that rounding (5.9e-7 eV in a 2D wire of 4x4
    // holes on cells of 0.25 nm, whose operator reaches 59 eV): judged at it,
    // that wire at 'schroedinger-kp-residual' 1d-8 ended at exit 0 with
    // states 7e-8 eV off the dense solve's, eight times their tolerance, and
    // at 1d-10 with states as far off.
    const double rounding = 64 * std::numeric_limits<double>::epsilon() * scale;
    const auto asked_of = [&](double v) {
        return std::max(eps_itere * std::max(std::abs(energy(v)), std::abs(v)), rounding);
    };
    // The outer test passes where the values change little from one sweep to
    // the next, which a stalled solve does too, and a loose one far from its
    // eigenvalues: an inner step skips its rotation where the coupling of the
    // state and its direction lies below the outer tolerance, and the state
    // then ends its sweep where it began. In a 2D wire of 4x4 holes at
    // 'schroedinger-kp-residual' 1d-2 the two states lay 1.6e-2 eV below the
    // top Kramers pair, twice their tolerance, after two sweeps, each falling
    // by 2e-3 eV in the plane of its residual. So a converged solve is
    // checked. At a tolerance of 1e-8 or looser it is continued from its
    // states to a hundredth of it, with the smoother of each band over its
    // own unknowns (lowest_states): the continued values lie at or above the
    // eigenvalues of their index and within a tenth of the tolerance of them,
    // so a state lies within its tolerance where its value lies within nine
    // tenths of it of the continued one of its index; one that lies farther
    // below it fails the check (states_above_bounds, the holes' order
    // reversed). The continued solve converges where no value v changes by
    // more than its tolerance of |v| or, where that is larger, of the scale
    // of the state's tolerance: the top state of a flat cell lies on the
    // valence edge, at 0. Where that solve stalls, its sweeps change its
    // values too little to go on while they still lie off by more than a
    // tenth of the tolerance: at 'schroedinger-kp-residual' 1d-8 the
    // continued states of a 2D wire of 6x6 holes stayed 1.6e-8 to 3.8e-8 eV
    // from the dense solve's levels, 1.6 to 4.1 times their tolerance, as
    // the solve's own did, and the check passed them. So a state lies within
    // its tolerance only where, besides, its distance from the continued
    // value and twice the fall of the continued state in the plane of its
    // residual (states_stalled) stay within it; the wire's continued states
    // fall by 0.8e-8 to 2.1e-8 eV. At the default residual the continued
    // states of a 1D well of 6x6 holes fall by up to 6.4e-9 eV, 0.08 of
    // their tolerance. The word on a cut level then takes the continued
    // values and the rest's value on their complement, the copies of the last
    // level within the last state's tolerance of it: levels that close are
    // one at the solve's tolerance, and the states it gives are any mix of
    // them. A solve at a finer tolerance is checked by its residuals: each
    // state an eigenpair to its tolerance (its value falls by no more than
    // that in the plane of the state and its residual), the rest's lowest
    // value no lower than the last state by more than that, and the copies of
    // the last level within that of each other (first_state_off). The first
    // such solve takes as copies of the last level the values within the gap
    // of the residuals: where they spread wider than the tolerance, the
    // residuals do not resolve that level, and with the smoother six apart
    // that is how states that sit between two levels show (in a flat 4x4 cube
    // states 7 and 8 sat between a sixfold level and the next one, each value
    // falling by less than 3e-6 eV in the plane of its residual); a solve
    // taken again is judged at the tolerance that each state claims for its
    // value: the copies of the last level, and the word on a cut, are the
    // values within the last state's tolerance of it. A solve that fails its
    // check is taken again, said once in the run: from the continued states,
    // with the smoother of each band over its own unknowns and the continued
    // solve's outer test, or from its own states with that smoother. One that
    // fails its check again is counted as unconverged, and its states off are
    // listed.
    farray<cplx, 2> finer;
    eh::continuation continued{finer,
                               [&](double v) { return std::max(std::abs(v), tolerance_of(v) / eps_itere); }};
    const auto solve = [&](const eh::precond_callback<cplx>& precond, int start, bool scaled) {
        continued.scaled = scaled;
        return eh::lowest_states(s.N, s.num_ev, w.values, w.vectors, start, itere_max, itsub_max, eps_itere,
                                 eps_itsub, numeric_control::iwtite_it_jam, s.diagV, matvec, precond,
                                 it::inner_product_eigencg, -ev_low, ev_low, ev_high, &rest, &continued);
    };
    const auto state_tolerance = [&](int m) { return tolerance_of(at1(w.values, m)); };
    // The states of the last solve judged whose values lie below the
    // continued ones by more than nine tenths of their tolerance, and those
    // that a stalled continued solve leaves too far from their eigenvalues
    // to vouch for (states_stalled, with the fall of every continued state).
    std::vector<int> below_continued, stalled;
    std::vector<double> continued_drops;
    const auto off = [&](const eh::lowest_result& x, double gap) {
        below_continued.clear();
        stalled.clear();
        if (!x.converged || x.below) return 0;
        std::vector<double> tolerances(w.values.size());
        if (x.continued) {
            std::vector<double> whole(w.values.size());
            for (int m = 1; m <= s.num_ev; ++m) {
                at1(whole, m) = asked_of(at1(x.bounds, m));
                at1(tolerances, m) = eh::continued_share * at1(whole, m);
            }
            below_continued = eh::states_above_bounds(w.values, s.num_ev, x.bounds, tolerances);
            if (!below_continued.empty()) return below_continued.front();
            if (x.continued_converged)
                stalled = eh::states_stalled(s.N, s.num_ev, finer, w.values, x.bounds, whole, s.diagV, matvec,
                                             continued_drops);
            return stalled.empty() ? 0 : stalled.front();
        }
        std::vector<double> drops(w.values.size());
        for (int m = 1; m <= s.num_ev; ++m) {
            at1(drops, m) = eh::residual_drop(s.N, s.diagV, matvec, w.column(s.N, m), at1(w.values, m));
            at1(tolerances, m) = asked_of(at1(w.values, m));
        }
        return eh::first_state_off(w.values, s.num_ev, drops, tolerances, x.next_run && x.next_converged,
                                   x.next, gap);
    };
    const auto judged_gap = [&](const eh::lowest_result& x) {
        return x.continued ? state_tolerance(s.num_ev) : std::min(x.gap, state_tolerance(s.num_ev));
    };
    // What a failed check names: the state (the last for count + 1 and
    // count + 2) and its energy.
    const auto named = [&](int k) {
        const int state = std::min(k, s.num_ev);
        return std::pair{state, energy(at1(w.values, state))};
    };
    const std::string tolerance =
        "'schroedinger-kp-residual' " + get_control_numeric::real_setting_place("schroedinger-kp-residual");
    const std::string continued_solve =
        "the solve continued from its states to the tolerance of its run on the rest of the spectrum";
    eh::lowest_result r = solve(it::precond_eigencg, init_flag, false);
    int state_off = off(r, r.gap);
    if (state_off > 0) {
        if (!band_smoother_said.exchange(true)) {
            const auto [k, e] = named(state_off);
            const std::string what =
                !below_continued.empty()
                    ? "a state whose value lies below that of " + continued_solve +
                          " by more than nine tenths of its tolerance (state " +
                          out::sformat("(I0,A,ES15.8,A,ES15.8)",
                                       {k, " at ", e, " eV, continued ", energy(at1(r.bounds, k))})
                : !stalled.empty()
                    ? "a state that " + continued_solve +
                          " leaves too far from its eigenvalue to tell whether it lies within its tolerance "
                          "(state " +
                          out::sformat("(I0,A,ES15.8,A,ES10.3)",
                                       {k, " at ", e, " eV, its continued value still falling by ",
                                        at1(continued_drops, k)})
                : state_off == s.num_ev + 1
                    ? "states whose last a state of the rest of the spectrum lies above by more than its "
                      "tolerance (state " +
                          out::sformat("(I0,A,ES15.8)", {k, " at ", e})
                : state_off == s.num_ev + 2
                    ? "states whose residuals do not resolve their last level: the values within the gap of "
                      "the residuals spread wider than its tolerance (state " +
                          out::sformat("(I0,A,ES15.8)", {k, " at ", e})
                    : "a state that is no eigenpair to its tolerance (state " +
                          out::sformat("(I0,A,ES15.8)", {k, " at ", e});
            out::write(
                "(1X,A,A,A,A,A,A)",
                {"Warning calculate_kp_eigenvalues: it_jam with the smoother over the unknowns six apart "
                 "passed its test of the sweeps on ",
                 what, " eV); the solve is taken again from ",
                 r.continued ? "the continued states with the smoother of each band over its own unknowns "
                               "and the continued solve's outer test"
                             : "its states with the smoother of each band over its own unknowns",
                 ", and so is each later solve of the run that fails so after its own try with the "
                 "smoother six apart. The tolerance is ",
                 tolerance, "."});
        }
        if (r.continued) std::copy(finer.data(), finer.data() + finer.size(), w.vectors.data());
        r = solve(rest, 1, r.continued);
        state_off = off(r, judged_gap(r));
    }
    const double gap = judged_gap(r);
    const std::pair<int, double> failed_at = state_off > 0 ? named(state_off) : std::pair{0, 0.0};
    const bool next = r.next_converged && !r.below;
    // The word on a cut takes the continued values where there are.
    std::vector<double> values = r.continued ? r.bounds : w.values;
    if (next) values.push_back(r.next);
    const double last = at1(w.values, s.num_ev);
    for (double& e : values)
        e = energy(e);
    const std::vector<double> operator_values = w.values;
    for (double& e : w.values)
        e = energy(e);
    printeigenvaluestoscreen2(s.boundary, w.values);
    if (!r.converged) {
        out::print(
            {"Warning calculate_kp_eigenvalues: it_jam did not converge in ", s.maxit, " iterations."});
        ++mod_calculate_sg_eigenvalues::unconverged_solves;
    } else if (!below_continued.empty()) {
        eh::report_states_off("calculate_kp_eigenvalues", below_continued, operator_values, r.bounds, true,
                              energy, tolerance);
        ++mod_calculate_sg_eigenvalues::unconverged_solves;
    } else if (!stalled.empty()) {
        eh::report_states_stalled("calculate_kp_eigenvalues", stalled, operator_values, continued_drops,
                                  energy, tolerance);
        ++mod_calculate_sg_eigenvalues::unconverged_solves;
    } else if (eh::report_lowest("calculate_kp_eigenvalues", r, s.num_ev, last, s.maxit, true, energy)) {
        ++mod_calculate_sg_eigenvalues::unconverged_solves;
    } else if (state_off > 0) {
        out::write("(1X,A,A,I0,A,ES15.8,A,A,A)",
                   {"Warning calculate_kp_eigenvalues: it_jam's states are not eigenpairs to the solve's "
                    "tolerance with either smoother: ",
                    state_off == s.num_ev + 1   ? "a state of the rest of the spectrum lies above state "
                    : state_off == s.num_ev + 2 ? "the copies of the level of state "
                                                : "state ",
                    failed_at.first, " at ", failed_at.second,
                    state_off == s.num_ev + 1   ? " eV by more than it. The tolerance is "
                    : state_off == s.num_ev + 2 ? " eV spread wider than it. The tolerance is "
                                                : " eV is off by more than it. The tolerance is ",
                    tolerance, "."});
        ++mod_calculate_sg_eigenvalues::unconverged_solves;
    } else if (next) {
        locked_levels::warn_if_cut("calculate_kp_eigenvalues", values, s.num_ev, false, gap);
    }
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    spinorM.fill(cplx(0));
    for (int m = 1; m <= s.num_ev; ++m) {
        auto v = w.column(s.N, m);
        if (!store_kp_state(s, m, v, at1(w.values, m), true, true, eigenvaluesV, spinorM))
            stop("Error calculate_kp_eigenvalues: Eigenfunction zero for holes.");
    }
    sparse_matrix_rout::deallocate_sparse_matrix(s.id);
}

void kp_branch_chearn(const kp_solve& s, std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    if (s.chargeC == "el")
        stop(
            "Error calculate_kp_eigenvalues: Chebychev-Arnoldi not implemented yet for electrons (8x8 k.p).");
    if (s.kind_kpC == "8x8")
        stop("Error calculate_kp_eigenvalues: Chebychev-Arnoldi not implemented yet for holes (8x8 k.p).");
    pass_arrays w(s.N, s.num_ev);
    const double tol = tolerance_of(s);
    out::print({"Chebychev-Arnoldi (complex/ARPACK):", s.num_ev});
    out::print({"Tolerance, Max no. iterations: ", tol, s.maxit});
    int nconv = 0;
    bool beyond = false;
    {
        // A stop on the cutoff names where it comes from.
        const stop_place cutoff_place(
            [&s] { mod_sg_1d::place_filter_cutoff("hl", s.Emax, s.Emin, s.num_ev); });
        chearn_arpack::ch_arpack(s.N, s.num_ev, tol, s.maxit, 20, s.Emin, true, true, s.diagV, s.id, nconv,
                                 w.values, w.vectors, &beyond);
    }
    out::print({"Chebychev-Arnoldi (complex/ARPACK) output:"});
    // Ascending from the solver; the highest state goes first.
    for (double& e : w.values)
        e -= discretize_kp_box::e_pot_shift;
    std::reverse(w.values.begin(), w.values.begin() + s.num_ev);
    printeigenvaluestoscreen(s.boundary, s.num_ev, w.values);
    if (nconv == s.num_ev)
        warn_if_cut(s, std::span<const double>(w.values).first(static_cast<std::size_t>(s.num_ev)), beyond,
                    tol);
    if (nconv < s.num_ev) {
        out::print({"Warning: Number of converged eigenvalues = ", nconv, " (requested: ", s.num_ev, ")"});
        ++mod_calculate_sg_eigenvalues::unconverged_solves;
    }
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    spinorM.fill(cplx(0));
    for (int m = 1; m <= s.num_ev; ++m) {
        auto v = w.column(s.N, s.num_ev + 1 - m);
        if (!store_kp_state(s, m, v, at1(w.values, m), true, true, eigenvaluesV, spinorM))
            stop("Error calculate_kp_eigenvalues (chearn): Eigenfunction zero.");
    }
    sparse_matrix_rout::deallocate_sparse_matrix(s.id);
}

} // namespace sq3::mod_calculate_kp_eigenvalues
