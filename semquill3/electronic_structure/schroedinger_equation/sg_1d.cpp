#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/eigenvalue_range_report.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/routines_for_eigensolver/tridiagonal_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace sq3::mod_sg_1d {

namespace {

using cplx = std::complex<double>;
using fortran_text::trim;

std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// The box-integrated operator of the grid before scaling: row i reads
// lower(i) psi(i-1) + diagonal(i) psi(i) + upper(i) psi(i+1) = E 2 box(i)
// psi(i), with upper(i) = conj(lower(i+1)); the wrap link joins node N and
// node 1 (upper(N) and lower(1)) and is non-zero only for "per". The
// tridiagonal solve reads the real parts of the upper couplings alone: for
// it only those are stored (upper_real), for the dense solve the complex
// couplings.
struct operator_1d {
    std::vector<double> diagonal, box, upper_real;
    std::vector<cplx> lower, upper;
};

void assemble(int N, std::span<const double> h, std::span<const double> V, const std::vector<double>& m,
              std::string_view bnd, double k, bool tridiagonal, operator_1d& a) {
    const double t0 = derived_constants::h2b2m_evaa2;
    const bool per = bnd == "per", neu = bnd == "neu";
    const double h_w = (h[0] + h[at(N - 2)]) / 2, m_w = (m[0] + m[at(N - 2)]) / 2;
    // Link l = 1 .. N-1 joins nodes l and l+1; link N is the wrap link.
    const auto link_h = [&](int l) { return l == N ? h_w : h[at(l - 1)]; };
    const auto link_m = [&](int l) { return l == N ? m_w : m[at(l - 1)]; };
    a.diagonal.resize(at(N));
    a.box.resize(at(N));
    a.upper_real.resize(tridiagonal ? at(N) : 0);
    a.lower.resize(tridiagonal ? 0 : at(N));
    a.upper.resize(tridiagonal ? 0 : at(N));
    for (int i = 1; i <= N; ++i) {
        const int left = i == 1 ? N : i - 1, right = i;
        const double b = i == 1   ? (h_w + h[0]) / 2
                         : i == N ? (h_w + h[at(N - 2)]) / 2
                                  : (h[at(i - 2)] + h[at(i - 1)]) / 2;
        const double ml = link_m(left), mr = link_m(right);
        const double cl = 2 / (ml * link_h(left)), cr = 2 / (mr * link_h(right));
        const double il = per ? 2 * k / ml : 0.0, ir = per ? 2 * k / mr : 0.0;
        cplx lo = -t0 * cplx(cl, -il), up = -t0 * cplx(cr, ir);
        if (neu) {
            if (i == 1) lo = 0;
            if (i == N) up = 0;
        }
        double d = -lo.real() - up.real() + 2 * V[at(i - 1)] * b;
        if (per) d += b * 2 * t0 * k * k * (1 / ml + 1 / mr) / 2;
        // "dir": the wrap couplings stay in the diagonals of rows 1 and N
        // (a node with psi = 0 one wrap spacing outside) and leave the matrix.
        if (!per) {
            if (i == 1) lo = 0;
            if (i == N) up = 0;
        }
        a.diagonal[at(i - 1)] = d;
        a.box[at(i - 1)] = b;
        if (tridiagonal) {
            a.upper_real[at(i - 1)] = up.real();
        } else {
            a.lower[at(i - 1)] = lo;
            a.upper[at(i - 1)] = up;
        }
    }
}

// The storage of a solve, kept from one call to the next: every quantum
// iteration solves the same order N, so no solve pays for fresh pages.
// Each array is written in full before it is read.
struct solve_storage {
    operator_1d a;
    std::vector<double> massv, diagv, normv;
    std::vector<cplx> column;
};

[[noreturn]] void solver_failed(std::string_view driver, int info) {
    out::print({"Error sg_1D: Eigenvalue solver not successful."});
    out::print({"LAPACK ", driver, ":  info = ", info});
    stop();
}

// Step 1: the counts and the array sizes must fit.
template <class T>
void check_sizes(int N, int num_ev, std::span<const double> hv, std::span<const double> potentialenergyv,
                 std::span<const double> effective_massV, std::span<double> eigenvaluesV,
                 const farray<T, 2>& eigenfunctionsM) {
    if (N < num_ev) {
        out::write("(A)", {" Error sg_1D: Too many eigenvalues requested!"});
        out::write("(A,I5,A,I5)",
                   {"         no. of eigenvalues  >  no. of quantum grid points: ", num_ev, " > ", N});
        stop();
    }
    if (N < 3) {
        // With fewer than three nodes the left and right neighbours coincide.
        out::print({"Error sg_1D: At least 3 quantum grid points are needed."});
        out::print({"             N = ", N});
        print_stop_place();
        stop();
    }
    if (static_cast<int>(hv.size()) < N - 1 || static_cast<int>(effective_massV.size()) < N - 1 ||
        static_cast<int>(potentialenergyv.size()) < N || static_cast<int>(eigenvaluesV.size()) < num_ev ||
        eigenfunctionsM.extent(1) != N || eigenfunctionsM.extent(2) < num_ev) {
        out::print({"Error sg_1D: Array sizes do not fit N = ", N, " and num_ev = ", num_ev, "."});
        stop();
    }
}

// Step 3: the carrier. Holes negate the masses, so that their ground state
// is the highest eigenvalue; the band edge is the lowest potential energy
// for electrons, the highest for holes.
struct carrier_kind {
    std::string_view code, location;
    bool electrons = true;
    double edge = 0;
};

carrier_kind carrier_of(std::string_view chargeC, int N, std::span<const double> effective_massV,
                        std::span<const double> potentialenergyv, std::vector<double>& massv) {
    carrier_kind c;
    c.code = chargeC.substr(0, std::min<std::size_t>(2, chargeC.size()));
    c.electrons = c.code == "el";
    if (!c.electrons && c.code != "hl") {
        out::print({"Error sg_1D: chargeC ill-defined."});
        out::print({"             chargeC = ", trim(chargeC)});
        stop();
    }
    massv.assign(effective_massV.begin(), effective_massV.begin() + (N - 1));
    if (!c.electrons)
        for (double& m : massv)
            m = -m;
    const auto [lowest, highest] =
        std::minmax_element(potentialenergyv.begin(), potentialenergyv.begin() + N);
    c.edge = c.electrons ? *lowest : *highest;
    c.location = c.electrons ? "bottom" : "top";
    return c;
}

// Step 4: the solver name and the boundary word.
std::string_view checked_solver(std::string_view SchroedingerEvSolvC) {
    const std::string_view solver = trim(SchroedingerEvSolvC);
    if (solver != "FEASTd" && solver != "LAPACK-DSYEVX" && solver != "LAPACK-ZHEEVX" && solver != "lapack") {
        out::print({"Error sg_1D: SchroedingerEvSolvC ill-defined."});
        out::print({"             SchroedingerEvSolvC = ", solver});
        out::write("(1X,A)", {get_control_numeric::eigenvalue_solver_origin(
                                 "schroedinger-1band-ev-solv", solver,
                                 "lapack, LAPACK-DSYEVX, LAPACK-ZHEEVX or FEASTd (a one-dimensional "
                                 "single-band equation without box-integration)")});
        stop();
    }
    return solver;
}

std::string_view checked_boundary(std::string_view bndC) {
    const std::string_view bnd = bndC.substr(0, std::min<std::size_t>(3, bndC.size()));
    if (bnd != "dir" && bnd != "neu" && bnd != "per") stop("Error sg_1D: bndC ill-defined.");
    return bnd;
}

// Step 7: H psi = E B psi, B = diag(2 box), is made standard by D =
// B^(-1/2): D H D phi = E phi, psi = D phi. The norm weights take half
// cells at both ends of a bounded axis. On a periodic axis the end nodes
// hold full boxes, half a wrap spacing on their outer side, like every
// other node: the weights are the boxes themselves, which sum to the
// period, so a flat cell's state has |psi|^2 = 1/period and the states
// of a level, orthonormal in the metric of B, keep the sum of their
// |psi|^2 whichever basis of the level the solver returns.
void scale_to_standard(int N, std::span<const double> hv, const operator_1d& a, bool periodic,
                       std::vector<double>& diagv, std::vector<double>& normv) {
    diagv.resize(at(N));
    normv.resize(at(N));
    for (int i = 1; i <= N; ++i) {
        diagv[at(i - 1)] = 1 / std::sqrt(2 * a.box[at(i - 1)]);
        normv[at(i - 1)] = a.box[at(i - 1)];
    }
    if (periodic) return;
    normv[0] = hv[0] / 2;
    normv[at(N - 1)] = hv[at(N - 2)] / 2;
}

// Step 11: column j of the output from the unscaled vector value(i), back
// to psi and normalised on the grid. Real states are formed in real
// arithmetic: a real value in complex form has the same real part at every
// step, and its imaginary part (0 d / n) is not zero exactly when a scale d
// is not finite or the norm is not a number; the flag notes that for the
// check of step 12, with the norm of each column to give those parts again.
// Column j of the output is written into column `to`.
template <class T> class state_normaliser {
  public:
    static constexpr bool real_states = std::is_same_v<T, double>;

    state_normaliser(int N, const std::vector<double>& diagv, const std::vector<double>& normv,
                     std::vector<cplx>& column, farray<T, 2>& states)
        : N_(N), diagv_(diagv), normv_(normv), column_(column), states_(states) {
        column_.resize(real_states ? 0 : at(N));
        if constexpr (real_states)
            for (const double d : diagv_)
                if (!std::isfinite(d)) scale_not_finite_ = true;
    }

    template <class F> void put(int j, int to, const F& value) {
        if constexpr (real_states) {
            // The sum of getnorm over the real values.
            double sum = 0.0;
            for (int i = 1; i <= N_; ++i) {
                const double x = value(i) * diagv_[at(i - 1)];
                sum += x * x * normv_[at(i - 1)];
            }
            const double n = std::sqrt(sum);
            if (n == 0.0) zero_norm(j, [&](int i) { return cplx(value(i) * diagv_[at(i - 1)]); });
            norms_.push_back(n);
            for (int i = 1; i <= N_; ++i)
                states_(i, to) = value(i) * diagv_[at(i - 1)] / n;
            if (scale_not_finite_ || std::isnan(n)) imaginary_ = true;
        } else {
            for (int i = 1; i <= N_; ++i)
                column_[at(i - 1)] = value(i) * diagv_[at(i - 1)];
            const double n = generalmath::getnorm(column_, normv_);
            if (n == 0.0) zero_norm(j, [&](int i) { return column_[at(i - 1)]; });
            for (int i = 1; i <= N_; ++i)
                states_(i, to) = column_[at(i - 1)] / n;
        }
    }

    // Step 12: real problems must give real eigenfunctions.
    void check_real(int num_ev) {
        if constexpr (!real_states)
            for (int j = 1; j <= num_ev && !imaginary_; ++j)
                for (int i = 1; i <= N_; ++i)
                    if (states_(i, j).imag() != 0.0) imaginary_ = true;
        if (!imaginary_) return;
        out::print({"Error sg_1D: Eigenfunction is complex although it should be real in this case."});
        out::print({"Check if eigenfunction is zero and thus NaN (not a number)."});
        out::print({"IMAG(eigenfunctionsM) = "});
        for (int j = 1; j <= num_ev; ++j)
            for (int i = 1; i <= N_; ++i) {
                if constexpr (real_states) {
                    // The part step 11 formed and dropped, formed again: a
                    // real value x in complex form, times the scale d and
                    // over the norm, has the imaginary part (0 d) / n
                    // whatever x is.
                    out::print({(0.0 * diagv_[at(i - 1)]) / norms_[at(j - 1)]});
                } else {
                    out::print({states_(i, j).imag()});
                }
            }
        stop();
    }

  private:
    template <class E> void zero_norm(int j, const E& entry) const {
        out::print({"Error sg_1D: norm of eigenfunction ", j, " is zero."});
        out::print({"eigenfunction = "});
        for (int i = 1; i <= N_; ++i)
            out::print({entry(i)});
        stop();
    }

    int N_;
    const std::vector<double>& diagv_;
    const std::vector<double>& normv_;
    std::vector<cplx>& column_;
    farray<T, 2>& states_;
    bool imaginary_ = false, scale_not_finite_ = false;
    std::vector<double> norms_;
};

// Steps 9-11 without wrap corners: the scaled matrix is real tridiagonal
// and the wanted pairs come by index in O(N num_ev). The arrays keep their
// storage from one solve to the next (every quantum iteration solves the
// same order N), so no solve pays for fresh pages. Real states take the
// solver's vectors in the output array itself (N rows, the wanted num_ev
// columns first) and are normalised there, column by column; holes then
// turn the column order round.
//
// The line of the eigenvalue range names what the dense solve of the same
// solver lists: "lapack" lists all N eigenvalues, so its ends are the lowest
// and the highest of the whole spectrum (the one the window does not reach
// comes by bisection of the same matrix); the index-window drivers list the
// window.
template <class T>
void tridiagonal_states(int N, int num_ev, bool electrons, bool whole_spectrum, const operator_1d& a,
                        const std::vector<double>& diagv, state_normaliser<T>& normaliser,
                        std::span<double> eigenvaluesV, farray<T, 2>& eigenfunctionsM) {
    constexpr bool real_states = std::is_same_v<T, double>;
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * num_ev, "REAL",
                                          "Allocate N x num_ev eigenvector matrix:");
    struct tridiagonal_work {
        std::vector<double> d, e, w, far, bisect_work;
        std::vector<lapack_int> block, split, bisect_iwork;
        tridiagonal_window::driver_scratch<double> z;
        tridiagonal_window::workspace window;
    };
    static thread_local tridiagonal_work t;
    t.d.resize(at(N));
    t.e.assign(at(N), 0.0);
    for (int i = 1; i <= N; ++i) {
        t.d[at(i - 1)] = a.diagonal[at(i - 1)] * diagv[at(i - 1)] * diagv[at(i - 1)];
        if (i < N) t.e[at(i - 1)] = a.upper_real[at(i - 1)] * diagv[at(i - 1)] * diagv[at(i)];
    }
    const int il = electrons ? 1 : N - num_ev + 1, iu = electrons ? num_ev : N;
    // The end of the spectrum beyond the window, before the solve overwrites
    // d and e. A matrix whose bisection fails (entries that are not numbers)
    // lists the window, and the solve reports what follows.
    double far_end = 0;
    bool far_end_needed = whole_spectrum && (electrons ? iu < N : il > 1);
    if (far_end_needed) {
        const lapack_int k = electrons ? N : 1;
        lapack_int m = 0, nsplit = 0;
        t.far.assign(at(N), 0.0);
        t.block.assign(at(N), 0);
        t.split.assign(at(N), 0);
        t.bisect_work.assign(at(4 * N), 0.0);
        t.bisect_iwork.assign(at(3 * N), 0);
        const lapack_int info = LAPACKE_dstebz_work(
            'I', 'E', N, 0.0, 0.0, k, k, 2.0 * LAPACKE_dlamch('S'), t.d.data(), t.e.data(), &m, &nsplit,
            t.far.data(), t.block.data(), t.split.data(), t.bisect_work.data(), t.bisect_iwork.data());
        far_end_needed = info == 0 && m == 1 && std::isfinite(t.far[0]);
        far_end = t.far[0];
    }
    t.w.assign(at(N), 0.0);
    double* z = nullptr;
    if constexpr (real_states)
        z = eigenfunctionsM.data();
    else
        z = t.z.get(at(N) * at(std::max(num_ev, 1)));
    int found = 0;
    const lapack_int info = tridiagonal_window::solve(t.d, t.e, il, iu, t.w, z, N, t.window, found);
    if (info != 0) solver_failed("dstevr", static_cast<int>(info));
    if (found < num_ev) {
        out::write("(A)", {" Error sg_1D: Too many eigenvalues requested!"});
        out::write("(A,I5,A,I5)",
                   {"  no. of eigenvalues requested >  no. of eigenvalues found: ", num_ev, " > ", found});
        stop();
    }
    const std::span<const double> values(t.w.data(), at(found));
    if (far_end_needed) {
        const double ends[2] = {electrons ? t.w[0] : far_end, electrons ? far_end : t.w[at(found - 1)]};
        detail::print_eigenvalue_range(ends);
    } else {
        detail::print_eigenvalue_range(values);
    }
    checkeigenvalueorder(values, found);
    for (int j = 1; j <= num_ev; ++j) {
        const int from = electrons ? j : found - j + 1;
        eigenvaluesV[at(j - 1)] = t.w[at(from - 1)];
        const double* vector = z + at(N) * at(from - 1);
        if constexpr (real_states)
            normaliser.put(j, from, [vector](int i) { return vector[at(i - 1)]; });
        else
            normaliser.put(j, j, [vector](int i) { return cplx(vector[at(i - 1)]); });
    }
    if constexpr (real_states)
        if (!electrons)
            for (int j = 1; j <= num_ev / 2; ++j)
                std::swap_ranges(z + at(N) * at(j - 1), z + at(N) * at(j), z + at(N) * at(num_ev - j));
}

// The dense solve holds the Hamiltonian and its eigenvectors, N x N complex
// values each, a real copy of the Hamiltonian for the real drivers and the
// LU factors of the shifted matrix, N x N complex values again: a grid whose
// matrices the run cannot hold stops before they are made, naming the
// nodes of the grid that give the points.
void check_dense_matrices(int N, std::string_view solver) {
    namespace mm = memorymanagement;
    const auto bytes_of = [](long long n) {
        return (3.0 * 16.0 + 8.0) * static_cast<double>(n) * static_cast<double>(n);
    };
    if (mm::can_hold(bytes_of(N))) return;
    out::print({"Error sg_1D: the dense Hamiltonian of the " +
                std::string(solver == "FEASTd" ? "FEAST solver" : "periodic boundaries") +
                " does not fit in the memory of this run."});
    mm::too_large_lines(
        "the number of quantum grid points", N,
        "the Hamiltonian, its eigenvectors, a real copy and the solver's LU factors, 56 bytes x "
        "points^2",
        bytes_of(N), mm::largest_held(N, bytes_of));
    block_entries::place_grid_nodes("x-nodes");
    stop();
}

// Steps 9-11 with periodic boundaries, whose couplings lie in the corners,
// or with FEAST: the dense solve of the scaled matrix.
void dense_states(int matrix_id, int N, int num_ev, const carrier_kind& carrier, std::string_view solver,
                  bool complexL, bool feast_detailsL, double Emin, double Emax, const operator_1d& a,
                  const std::vector<double>& diagv, const std::vector<double>& normv,
                  state_normaliser<cplx>& normaliser, std::span<double> eigenvaluesV) {
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * N, "COMPLEX",
                                          "Allocate N x N HamiltonianMatrixM:");
    check_dense_matrices(N, solver);
    farray<cplx, 2> hamiltonianmatrixm({N, N}, cplx(0));
    for (int i = 1; i <= N; ++i) {
        const auto u = at(i - 1);
        hamiltonianmatrixm(i, i) = a.diagonal[u] * diagv[u] * diagv[u];
        const int left = i == 1 ? N : i - 1, right = i == N ? 1 : i + 1;
        if (a.lower[u] != cplx(0)) hamiltonianmatrixm(i, left) += a.lower[u] * diagv[u] * diagv[at(left - 1)];
        if (a.upper[u] != cplx(0))
            hamiltonianmatrixm(i, right) += a.upper[u] * diagv[u] * diagv[at(right - 1)];
    }
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * N, "COMPLEX",
                                          "Allocate N x N matrix for Hamiltonian:");
    farray<cplx, 2> vectors({N, N}, cplx(0));
    std::vector<double> eigvalv(at(N), 0.0);
    int found = 0;
    // The index-window drivers compute one state more than the count, which
    // tells whether the count cuts a level; "lapack" lists every state and
    // FEAST those of its window.
    const bool index_window = solver == "LAPACK-DSYEVX" || solver == "LAPACK-ZHEEVX";
    const int asked = index_window && num_ev < N ? num_ev + 1 : num_ev;
    feast_controls controls = single_band_controls;
    controls.window_place = [&] { return window_cutoff_place(carrier.electrons ? "el" : "hl", Emin, Emax); };
    geteigenvectorsstandard(N, asked, carrier.location, solver, "no_box_discr_kp", complexL, feast_detailsL,
                            Emin, Emax, 1, N, "default", hamiltonianmatrixm, normv, matrix_id, found, eigvalv,
                            vectors, nullptr, controls);
    for (int j = 1; j <= num_ev; ++j) {
        const int from = carrier.electrons ? j : found - j + 1;
        eigenvaluesV[at(j - 1)] = eigvalv[at(from - 1)];
        normaliser.put(j, j, [&vectors, from](int i) { return vectors(i, from); });
    }
    // Periodic boundaries pair the states of opposite wave vectors: the
    // state after the last kept one tells whether the count cuts a level.
    if (num_ev >= 1 && found > num_ev) {
        std::vector<double> listed(at(num_ev + 1));
        for (int j = 1; j <= num_ev + 1; ++j)
            listed[at(j - 1)] = eigvalv[at((carrier.electrons ? j : found - j + 1) - 1)];
        locked_levels::warn_if_cut("sg_1D", listed, num_ev, false, locked_levels::values_gap(listed, 0.0));
    }
}

} // namespace

namespace {

// The solve of sg_1d into complex states, or (T = double, tridiagonal
// matrix only) into the real states it gives without a complex copy.
template <class T>
void solve_1d(int matrix_id, int N, std::span<const double> hv, std::span<const double> potentialenergyv,
              std::span<const double> effective_massV, int num_ev, std::string_view bndC,
              std::string_view chargeC, double k_bloch, bool complexL, std::string_view SchroedingerEvSolvC,
              bool feast_detailsL, std::span<double> eigenvaluesV, farray<T, 2>& eigenfunctionsM) {
    constexpr bool real_states = std::is_same_v<T, double>;
    check_sizes(N, num_ev, hv, potentialenergyv, effective_massV, eigenvaluesV, eigenfunctionsM);
    // 2. Clear the outputs. Columns 1 .. num_ev are written in full below.
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    std::fill(eigenfunctionsM.data() + at(N) * at(num_ev), eigenfunctionsM.data() + eigenfunctionsM.size(),
              T(0));
    static thread_local solve_storage st;
    const carrier_kind carrier = carrier_of(chargeC, N, effective_massV, potentialenergyv, st.massv);
    const std::string_view solver = checked_solver(SchroedingerEvSolvC);
    const std::string_view bnd = checked_boundary(bndC);
    // 5.-7. The box-integrated operator, made standard.
    const bool tridiagonal = bnd != "per" && solver != "FEASTd";
    assemble(N, hv, potentialenergyv, st.massv, bnd, k_bloch, tridiagonal, st.a);
    scale_to_standard(N, hv, st.a, bnd == "per", st.diagv, st.normv);
    // 8. Energy window.
    double Emin = 0, Emax = 0;
    if (solver == "FEASTd") geteminemaxforevspectrum(carrier.code, carrier.edge, Emin, Emax);
    // 9.-11. Solve, copy out (electrons the lowest ascending, holes the
    // highest descending) and normalise.
    state_normaliser<T> normaliser(N, st.diagv, st.normv, st.column, eigenfunctionsM);
    if (tridiagonal) {
        tridiagonal_states(N, num_ev, carrier.electrons, solver == "lapack", st.a, st.diagv, normaliser,
                           eigenvaluesV, eigenfunctionsM);
    } else if constexpr (real_states) {
        stop("Error sg_1D: real states come from the tridiagonal solve only.");
    } else {
        dense_states(matrix_id, N, num_ev, carrier, solver, complexL, feast_detailsL, Emin, Emax, st.a,
                     st.diagv, st.normv, normaliser, eigenvaluesV);
    }
    // 12. Real problems must give real eigenfunctions.
    if (!complexL) normaliser.check_real(num_ev);
}

} // namespace

void sg_1d(int matrix_id, int N, std::span<const double> hv, std::span<const double> potentialenergyv,
           std::span<const double> effective_massV, int num_ev, std::string_view bndC,
           std::string_view chargeC, double k_bloch, bool complexL, std::string_view SchroedingerEvSolvC,
           bool feast_detailsL, std::span<double> eigenvaluesV, farray<cplx, 2>& eigenfunctionsM) {
    solve_1d(matrix_id, N, hv, potentialenergyv, effective_massV, num_ev, bndC, chargeC, k_bloch, complexL,
             SchroedingerEvSolvC, feast_detailsL, eigenvaluesV, eigenfunctionsM);
}

void sg_1d(int matrix_id, int N, std::span<const double> hv, std::span<const double> potentialenergyv,
           std::span<const double> effective_massV, int num_ev, std::string_view bndC,
           std::string_view chargeC, double k_bloch, bool complexL, std::string_view SchroedingerEvSolvC,
           bool feast_detailsL, std::span<double> eigenvaluesV, farray<double, 2>& eigenfunctionsM) {
    const std::string_view bnd = bndC.substr(0, std::min<std::size_t>(3, bndC.size()));
    if (bnd != "per" && trim(SchroedingerEvSolvC) != "FEASTd") {
        solve_1d(matrix_id, N, hv, potentialenergyv, effective_massV, num_ev, bndC, chargeC, k_bloch,
                 complexL, SchroedingerEvSolvC, feast_detailsL, eigenvaluesV, eigenfunctionsM);
        return;
    }
    // The dense and FEAST solves give complex vectors: their real parts.
    farray<cplx, 2> states({eigenfunctionsM.extent(1), eigenfunctionsM.extent(2)});
    solve_1d(matrix_id, N, hv, potentialenergyv, effective_massV, num_ev, bndC, chargeC, k_bloch, complexL,
             SchroedingerEvSolvC, feast_detailsL, eigenvaluesV, states);
    for (std::size_t e = 0; e < states.size(); ++e)
        eigenfunctionsM.data()[e] = states.data()[e].real();
}

} // namespace sq3::mod_sg_1d
