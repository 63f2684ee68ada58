#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/schroedinger_equation/eigenvalue_range_report.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/routines_for_eigensolver/tridiagonal_pairs.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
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

// Storage the tridiagonal driver writes before it reads. It grows without
// being filled, so the part of the workspace the driver never reaches is
// never touched (and never paged in).
template <class T> class driver_scratch {
  public:
    T* get(std::size_t n) {
        if (n > size_) {
            data_.reset(new T[n]);
            size_ = n;
        }
        return data_.get();
    }

  private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
};

[[noreturn]] void solver_failed(std::string_view driver, int info) {
    out::print({"Error sg_1D: Eigenvalue solver not successful."});
    out::print({"LAPACK ", driver, ":  info = ", info});
    stop();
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
    // 1. Count.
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
        stop();
    }
    if (static_cast<int>(hv.size()) < N - 1 || static_cast<int>(effective_massV.size()) < N - 1 ||
        static_cast<int>(potentialenergyv.size()) < N || static_cast<int>(eigenvaluesV.size()) < num_ev ||
        eigenfunctionsM.extent(1) != N || eigenfunctionsM.extent(2) < num_ev) {
        out::print({"Error sg_1D: Array sizes do not fit N = ", N, " and num_ev = ", num_ev, "."});
        stop();
    }
    // 2. Clear the outputs. Columns 1 .. num_ev are written in full below.
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    std::fill(eigenfunctionsM.data() + at(N) * at(num_ev), eigenfunctionsM.data() + eigenfunctionsM.size(),
              T(0));
    static thread_local solve_storage st;

    // 3. Carrier: holes negate the masses, so that their ground state is the
    // highest eigenvalue.
    const std::string_view carrier = chargeC.substr(0, std::min<std::size_t>(2, chargeC.size()));
    const bool electrons = carrier == "el";
    if (!electrons && carrier != "hl") {
        out::print({"Error sg_1D: chargeC ill-defined."});
        out::print({"             chargeC = ", trim(chargeC)});
        stop();
    }
    std::vector<double>& massv = st.massv;
    massv.assign(effective_massV.begin(), effective_massV.begin() + (N - 1));
    if (!electrons)
        for (double& m : massv)
            m = -m;
    const auto [lowest, highest] =
        std::minmax_element(potentialenergyv.begin(), potentialenergyv.begin() + N);
    const double edge = electrons ? *lowest : *highest;
    const std::string_view location = electrons ? "bottom" : "top";

    // 4. Solver name.
    const std::string_view solver = trim(SchroedingerEvSolvC);
    if (solver != "FEASTd" && solver != "LAPACK-DSYEVX" && solver != "LAPACK-ZHEEVX" && solver != "lapack") {
        out::print({"Error sg_1D: SchroedingerEvSolvC ill-defined."});
        out::print({"             SchroedingerEvSolvC = ", solver});
        stop();
    }
    const std::string_view bnd = bndC.substr(0, std::min<std::size_t>(3, bndC.size()));
    if (bnd != "dir" && bnd != "neu" && bnd != "per") stop("Error sg_1D: bndC ill-defined.");

    // 5.-7. Box-integrated operator H psi = E B psi, B = diag(2 box), made
    // standard by D = B^(-1/2): D H D phi = E phi, psi = D phi. The norm
    // weights take half cells at both ends.
    const bool tridiagonal = bnd != "per" && solver != "FEASTd";
    assemble(N, hv, potentialenergyv, massv, bnd, k_bloch, tridiagonal, st.a);
    const operator_1d& a = st.a;
    std::vector<double>& diagv = st.diagv;
    std::vector<double>& normv = st.normv;
    diagv.resize(at(N));
    normv.resize(at(N));
    for (int i = 1; i <= N; ++i) {
        diagv[at(i - 1)] = 1 / std::sqrt(2 * a.box[at(i - 1)]);
        normv[at(i - 1)] = a.box[at(i - 1)];
    }
    normv[0] = hv[0] / 2;
    normv[at(N - 1)] = hv[at(N - 2)] / 2;

    // 8. Energy window.
    double Emin = 0, Emax = 0;
    if (solver == "FEASTd") geteminemaxforevspectrum(carrier, edge, Emin, Emax);

    // 11. Column j of the output from the unscaled vector value(i): back to
    // psi and normalised on the grid. Real states are formed in real
    // arithmetic: a real value in complex form has the same real part at
    // every step, and its imaginary part (0 d / n) is not zero exactly when a
    // scale d is not finite or the norm is not a number; the flag notes that
    // for the report of step 12, with the norm of each column to give those
    // parts again. Column j of the output is written into column `to`.
    std::vector<cplx>& column = st.column;
    column.resize(real_states ? 0 : at(N));
    bool imaginary = false;
    bool scale_not_finite = false;
    if constexpr (real_states)
        for (const double d : diagv)
            if (!std::isfinite(d)) scale_not_finite = true;
    std::vector<double> norms;
    const auto zero_norm = [&](int j, const auto& entry) {
        out::print({"Error sg_1D: norm of eigenfunction ", j, " is zero."});
        out::print({"eigenfunction = "});
        for (int i = 1; i <= N; ++i)
            out::print({entry(i)});
        stop();
    };
    const auto put_normalised = [&](int j, int to, const auto& value) {
        if constexpr (real_states) {
            // The sum of getnorm over the real values.
            double sum = 0.0;
            for (int i = 1; i <= N; ++i) {
                const double x = value(i) * diagv[at(i - 1)];
                sum += x * x * normv[at(i - 1)];
            }
            const double n = std::sqrt(sum);
            if (n == 0.0) zero_norm(j, [&](int i) { return cplx(value(i) * diagv[at(i - 1)]); });
            norms.push_back(n);
            for (int i = 1; i <= N; ++i)
                eigenfunctionsM(i, to) = value(i) * diagv[at(i - 1)] / n;
            if (scale_not_finite || std::isnan(n)) imaginary = true;
        } else {
            for (int i = 1; i <= N; ++i)
                column[at(i - 1)] = value(i) * diagv[at(i - 1)];
            const double n = generalmath::getnorm(column, normv);
            if (n == 0.0) zero_norm(j, [&](int i) { return column[at(i - 1)]; });
            for (int i = 1; i <= N; ++i)
                eigenfunctionsM(i, to) = column[at(i - 1)] / n;
        }
    };

    // 9./10. Solve and copy out: electrons the lowest ascending, holes the
    // highest descending.
    int found = 0;
    if (tridiagonal) {
        // Without wrap corners the scaled matrix is real tridiagonal: the
        // wanted pairs come by index in O(N num_ev). The solvers' arrays keep
        // their storage from one solve to the next (every quantum iteration
        // solves the same order N), so no solve pays for fresh pages. Real
        // states take the solver's vectors in the output array itself (N
        // rows, the wanted num_ev columns first) and are normalised there,
        // column by column; holes then turn the column order round.
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * num_ev, "REAL",
                                              "Allocate N x num_ev eigenvector matrix:");
        struct tridiagonal_work {
            std::vector<double> d, e, w;
            std::vector<lapack_int> isuppz;
            driver_scratch<double> z, work;
            driver_scratch<lapack_int> iwork;
            tridiagonal_pairs::workspace pairs;
        };
        static thread_local tridiagonal_work t;
        t.d.resize(at(N));
        t.e.assign(at(N), 0.0);
        for (int i = 1; i <= N; ++i) {
            t.d[at(i - 1)] = a.diagonal[at(i - 1)] * diagv[at(i - 1)] * diagv[at(i - 1)];
            if (i < N) t.e[at(i - 1)] = a.upper_real[at(i - 1)] * diagv[at(i - 1)] * diagv[at(i)];
        }
        const int il = electrons ? 1 : N - num_ev + 1, iu = electrons ? num_ev : N;
        t.w.assign(at(N), 0.0);
        double* z = nullptr;
        if constexpr (real_states)
            z = eigenfunctionsM.data();
        else
            z = t.z.get(at(N) * at(std::max(num_ev, 1)));
        t.isuppz.resize(at(2 * std::max(num_ev, 1)));
        lapack_int m = 0;
        int info = 0;
        // The pairs of eigenvalues at least 1e6 u |T| apart come from Sturm
        // sequences and twisted factorisations in a fifth to a tenth of the
        // time of LAPACK's driver: eigenvalues to about u |T|, residuals
        // below 1e4 u |T|, and vectors orthogonal within 1e-13 (those of
        // close eigenvalues made so explicitly). The driver takes the
        // spectra that solve declines.
        if (num_ev > 0 && tridiagonal_pairs::solve(t.d, std::span<const double>(t.e.data(), at(N - 1)), il,
                                                   iu, t.w, z, N, t.pairs)) {
            m = num_ev;
        } else if (num_ev > 0) {
            double query = 0;
            lapack_int iquery = 0;
            info =
                LAPACKE_dstevr_work(LAPACK_COL_MAJOR, 'V', 'I', N, t.d.data(), t.e.data(), 0.0, 0.0, il, iu,
                                    0.0, &m, t.w.data(), z, N, t.isuppz.data(), &query, -1, &iquery, -1);
            if (info == 0) {
                const int lwork = std::max(20 * N, static_cast<int>(query));
                const int liwork = std::max(10 * N, static_cast<int>(iquery));
                info = LAPACKE_dstevr_work(LAPACK_COL_MAJOR, 'V', 'I', N, t.d.data(), t.e.data(), 0.0, 0.0,
                                           il, iu, 0.0, &m, t.w.data(), z, N, t.isuppz.data(),
                                           t.work.get(at(lwork)), lwork, t.iwork.get(at(liwork)), liwork);
            }
        }
        if (info != 0) solver_failed("dstevr", info);
        found = static_cast<int>(m);
        if (found < num_ev) {
            out::write("(A)", {" Error sg_1D: Too many eigenvalues requested!"});
            out::write("(A,I5,A,I5)", {"  no. of eigenvalues requested >  no. of eigenvalues found: ", num_ev,
                                       " > ", found});
            stop();
        }
        const std::span<const double> values(t.w.data(), at(found));
        detail::print_eigenvalue_range(values);
        checkeigenvalueorder(values, found);
        for (int j = 1; j <= num_ev; ++j) {
            const int from = electrons ? j : found - j + 1;
            eigenvaluesV[at(j - 1)] = t.w[at(from - 1)];
            const double* vector = z + at(N) * at(from - 1);
            if constexpr (real_states)
                put_normalised(j, from, [vector](int i) { return vector[at(i - 1)]; });
            else
                put_normalised(j, j, [vector](int i) { return cplx(vector[at(i - 1)]); });
        }
        if constexpr (real_states)
            if (!electrons)
                for (int j = 1; j <= num_ev / 2; ++j)
                    std::swap_ranges(z + at(N) * at(j - 1), z + at(N) * at(j), z + at(N) * at(num_ev - j));
    } else if constexpr (real_states) {
        stop("Error sg_1D: real states come from the tridiagonal solve only.");
    } else {
        // Periodic boundaries put couplings in the corners: dense solve.
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * N, "COMPLEX",
                                              "Allocate N x N HamiltonianMatrixM:");
        farray<cplx, 2> hamiltonianmatrixm({N, N}, cplx(0));
        for (int i = 1; i <= N; ++i) {
            const auto u = at(i - 1);
            hamiltonianmatrixm(i, i) = a.diagonal[u] * diagv[u] * diagv[u];
            const int left = i == 1 ? N : i - 1, right = i == N ? 1 : i + 1;
            if (a.lower[u] != cplx(0))
                hamiltonianmatrixm(i, left) += a.lower[u] * diagv[u] * diagv[at(left - 1)];
            if (a.upper[u] != cplx(0))
                hamiltonianmatrixm(i, right) += a.upper[u] * diagv[u] * diagv[at(right - 1)];
        }
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * N, "COMPLEX",
                                              "Allocate N x N matrix for Hamiltonian:");
        farray<cplx, 2> vectors({N, N}, cplx(0));
        std::vector<double> eigvalv(at(N), 0.0);
        geteigenvectorsstandard(N, num_ev, location, solver, "no_box_discr_kp", complexL, feast_detailsL,
                                Emin, Emax, 1, N, "default", hamiltonianmatrixm, normv, matrix_id, found,
                                eigvalv, vectors);
        for (int j = 1; j <= num_ev; ++j) {
            const int from = electrons ? j : found - j + 1;
            eigenvaluesV[at(j - 1)] = eigvalv[at(from - 1)];
            put_normalised(j, j, [&vectors, from](int i) { return vectors(i, from); });
        }
    }

    // 12. Real problems must give real eigenfunctions.
    if (!complexL) {
        if constexpr (!real_states)
            for (int j = 1; j <= num_ev && !imaginary; ++j)
                for (int i = 1; i <= N; ++i)
                    if (eigenfunctionsM(i, j).imag() != 0.0) imaginary = true;
        if (imaginary) {
            out::print({"Error sg_1D: Eigenfunction is complex although it should be real in this case."});
            out::print({"Check if eigenfunction is zero and thus NaN (not a number)."});
            out::print({"IMAG(eigenfunctionsM) = "});
            for (int j = 1; j <= num_ev; ++j)
                for (int i = 1; i <= N; ++i) {
                    if constexpr (real_states) {
                        // The part step 11 formed and dropped, formed again:
                        // a real value x in complex form, times the scale d
                        // and over the norm, has the imaginary part (0 d) / n
                        // whatever x is.
                        out::print({(0.0 * diagv[at(i - 1)]) / norms[at(j - 1)]});
                    } else {
                        out::print({eigenfunctionsM(i, j).imag()});
                    }
                }
            stop();
        }
    }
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
