#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "electronic_structure/schroedinger_equation/eigenvalue_range_report.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "numerical_library/FEAST/feast_interface.hpp"
#include "numerical_library/FEAST/feast_solver.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_sg_1d {

namespace detail {

void print_eigenvalue_range(std::span<const double> ev) {
    double largest = -std::numeric_limits<double>::max(), smallest = std::numeric_limits<double>::max();
    for (double e : ev) {
        largest = std::max(largest, e);
        smallest = std::min(smallest, e);
    }
    out::write("(A,EN22.12,A)", {" maximum eigenvalue = ", largest, " [eV]"});
    out::write("(A,EN22.12,A)", {" minimum eigenvalue = ", smallest, " [eV]"});
}

} // namespace detail

namespace {

using cplx = std::complex<double>;
using fortran_text::trim;

std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// Eigenpairs as a driver leaves them: values in w, vectors as the columns
// of an N-row column-major block.
struct driver_result {
    std::vector<double> w;
    std::vector<cplx> z_complex;
    std::vector<double> z_real;
    int columns = 0; // columns of the vector block
    bool full_spectrum = false;
    lapack_int m = 0;
    lapack_int info = 0;

    cplx vector(int N, int row, int column) const {
        const std::size_t k = at(row - 1) + at(N) * at(column - 1);
        return z_complex.empty() ? cplx(z_real[k]) : z_complex[k];
    }
};

// The real parts of a Hamiltonian whose imaginary parts must all be zero.
std::vector<double> real_copy(const farray<cplx, 2>& H) {
    std::vector<double> r;
    r.reserve(H.size());
    for (const cplx& v : H.flat()) {
        if (v.imag() != 0.0) {
            out::print({"Error GetEigenvectorsStandard: HamiltonianMatrixM contains imaginary entries."});
            out::print({"A real eigenvalue solver is not possible."});
            stop();
        }
        r.push_back(v.real());
    }
    return r;
}

// A full N x N real matrix is tridiagonal when nothing lies beyond its first
// sub- and superdiagonal.
bool tridiagonal(const std::vector<double>& a, int N) {
    for (int c = 1; c <= N; ++c)
        for (int r = 1; r <= N; ++r)
            if ((r < c - 1 || r > c + 1) && a[at(r - 1) + at(N) * at(c - 1)] != 0.0) return false;
    return true;
}

std::vector<cplx> band_copy(const farray<cplx, 2>& H) {
    return {H.flat().begin(), H.flat().end()};
}

std::vector<cplx> complex_diagonal(std::span<const double> normV, int N) {
    if (static_cast<int>(normV.size()) < N) {
        out::print({"Error GetEigenvectorsStandard: normV has fewer entries than the matrix order."});
        out::print({"SIZE(normV) = ", static_cast<int>(normV.size()), ", N = ", N});
        stop();
    }
    return std::vector<cplx>(normV.begin(), normV.begin() + N);
}

void check_shape(const farray<cplx, 2>& H, int rows, int N, std::string_view solver) {
    if (H.extent(1) != rows || H.extent(2) != N || rows < 1) {
        out::print({"Error GetEigenvectorsStandard: HamiltonianMatrixM has the wrong shape for ", solver});
        out::print({"rows = ", H.extent(1), ", columns = ", H.extent(2), ", N = ", N});
        stop();
    }
}

} // namespace

void checkeigenvalueorder(std::span<const double> ev, int n) {
    const int last = std::min(n, static_cast<int>(ev.size()));
    for (int i = 2; i <= last; ++i)
        if (ev[at(i - 2)] > ev[at(i - 1)]) {
            out::print({"Eigenvalues in wrong order: ev(i) < ev(i-1)"});
            out::print({"ev(", i, "): ", ev[at(i - 1)], " [eV]"});
            out::print({"ev(", i - 1, "): ", ev[at(i - 2)], " [eV]"});
            stop();
        }
}

void geteigenvectorsstandard(int N, int num_ev, std::string_view ev_location_in_spectrumC,
                             std::string_view SchroedingerEvSolvC, std::string_view SchroedingerkpDiscrC,
                             bool complexL, bool feast_detailsL, double Emin, double Emax, int i_min_ev,
                             int i_max_ev, std::string_view IntervalC,
                             const farray<cplx, 2>& HamiltonianMatrixM, std::span<const double> normV,
                             int matrix_id, int& num_ev_found, std::span<double> eigenvaluesV,
                             farray<cplx, 2>& eigenvectorsM) {
    (void)matrix_id; // the band width is read from the band storage itself
    const int debug = system_specific_module::debuglevel;
    // 1. Clear the outputs.
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    eigenvectorsM.fill(cplx(0));
    num_ev_found = 0;
    if (eigenvectorsM.extent(1) != N) {
        out::print({"Error GetEigenvectorsStandard: eigenvectorsM must have N rows."});
        out::print({"SIZE(eigenvectorsM,1) = ", eigenvectorsM.extent(1), ", N = ", N});
        stop();
    }

    // 2. Selection.
    const int num_ev_eff = std::min(N, num_ev);
    int IL = std::max(i_min_ev, 1);
    int IU = std::min(N, i_max_ev);
    const std::string_view interval = trim(IntervalC);
    const std::string_view location = trim(ev_location_in_spectrumC);
    if (interval == "default") {
        if (location == "bottom")
            IL = 1;
        else if (location == "top")
            IL = N - num_ev_eff + 1;
        IU = IL + num_ev_eff - 1;
    }
    if (interval == "energy") {
        if (debug > 5)
            out::write("(A,F12.6,A,F12.6,A)",
                       {" Calculating eigenvalues in interval [", Emin, ",", Emax, "]."});
    } else if (interval == "number" || interval == "default") {
        if (debug > 5) {
            out::print({"Calculating eigenvalues from ", IL, " to ", IU, "."});
            out::print({"Calculating ", interval == "number" ? IU - IL + 1 : num_ev_eff, " of ", N,
                        " eigenvalues."});
        }
    } else {
        out::print({"Error GetEigenvectorsStandard: IntervalC ill-defined."});
        out::print({"                               IntervalC = ", interval});
        stop();
    }

    // 3. Solver name, the short names expanded.
    std::string solver(trim(SchroedingerEvSolvC));
    if (solver == "lapack") {
        solver = complexL ? "LAPACK-ZHEEV" : "LAPACK-DSYEV";
    } else if (solver == "laband") {
        if (!complexL) {
            out::print({"Error GetEigenvectorsStandard: Real, banded LAPACK solver not implemented yet but "
                        "possible."});
            stop();
        }
        solver = "LAPACK-ZHBGV";
    }
    if (debug > 1) out::print({" Eigenvalue solver: ", solver, "    (complex solver = ", complexL, ")"});
    if (debug > 5) {
        out::print({" location of eigenvalues in spectrum: ", location});
        out::print({" eigenvalue interval:                 ", interval});
    }
    static constexpr std::string_view known[] = {"LAPACK-ZHEEV",  "LAPACK-ZHEEVX", "LAPACK-ZHBGV",
                                                 "LAPACK-ZHBGVX", "LAPACK-DSYEV",  "LAPACK-DSYEVX",
                                                 "LAPACK-DSTEVD", "FEASTd"};
    if (std::find(std::begin(known), std::end(known), solver) == std::end(known)) {
        out::print({" SchroedingerEvSolvC = ", solver, " not implemented yet."});
        stop();
    }
    const bool real_driver =
        solver == "LAPACK-DSYEV" || solver == "LAPACK-DSYEVX" || solver == "LAPACK-DSTEVD";
    if (real_driver && complexL) {
        // The real drivers work on the real copy, which only a real problem has.
        out::print({"Error GetEigenvectorsStandard: A real eigenvalue solver needs a real problem."});
        out::print({"SchroedingerEvSolvC = ", solver, "    (complex solver = ", complexL, ")"});
        stop();
    }

    // 4. Range and tolerance of the X drivers.
    const char range = interval == "energy" ? 'V' : 'I';
    const double abstol = 2.0 * LAPACKE_dlamch('S');

    // 5. Real problems: every entry must be real.
    std::vector<double> hamband_real;
    if (!complexL) hamband_real = real_copy(HamiltonianMatrixM);

    // 6./7. Solve. Workspaces come from the drivers' own queries. In
    // "energy" mode an X driver may find up to N pairs, so its vector block
    // then has N columns; otherwise num_ev_eff.
    // The drivers' copies and vector blocks keep their storage from one call
    // to the next (the k grids call this once per point with one order N).
    static thread_local driver_result kept;
    static thread_local std::vector<cplx> kept_matrix;
    driver_result& r = kept;
    r.z_complex.clear();
    r.z_real.clear();
    r.columns = 0;
    r.full_spectrum = false;
    r.m = 0;
    r.info = 0;
    r.w.assign(at(N), 0.0);
    const int x_columns = range == 'V' ? N : std::max(num_ev_eff, 1);
    if (solver == "LAPACK-ZHEEV") {
        check_shape(HamiltonianMatrixM, N, N, solver);
        r.z_complex.assign(HamiltonianMatrixM.flat().begin(), HamiltonianMatrixM.flat().end());
        r.columns = N;
        r.full_spectrum = true;
        std::vector<double> rwork(at(std::max(1, 3 * N - 2)));
        cplx query;
        r.info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_complex.data(), N, r.w.data(), &query,
                                    -1, rwork.data());
        if (r.info == 0) {
            std::vector<cplx> work(at(std::max(2 * N - 1, static_cast<int>(query.real()))));
            r.info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_complex.data(), N, r.w.data(),
                                        work.data(), static_cast<lapack_int>(work.size()), rwork.data());
        }
    } else if (solver == "LAPACK-ZHEEVX") {
        check_shape(HamiltonianMatrixM, N, N, solver);
        std::vector<cplx>& a = kept_matrix;
        a.assign(HamiltonianMatrixM.flat().begin(), HamiltonianMatrixM.flat().end());
        r.columns = x_columns;
        r.z_complex.assign(at(N) * at(r.columns), cplx(0));
        std::vector<double> rwork(at(7 * N));
        std::vector<lapack_int> iwork(at(5 * N), 0), ifail(at(N), 0);
        cplx query;
        r.info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, 'V', range, 'U', N, a.data(), N, Emin, Emax, IL, IU,
                                     abstol, &r.m, r.w.data(), r.z_complex.data(), N, &query, -1,
                                     rwork.data(), iwork.data(), ifail.data());
        if (r.info == 0) {
            std::vector<cplx> work(at(std::max(2 * N, static_cast<int>(query.real()))));
            r.info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, 'V', range, 'U', N, a.data(), N, Emin, Emax, IL,
                                         IU, abstol, &r.m, r.w.data(), r.z_complex.data(), N, work.data(),
                                         static_cast<lapack_int>(work.size()), rwork.data(), iwork.data(),
                                         ifail.data());
        }
    } else if (solver == "LAPACK-ZHBGV" || solver == "LAPACK-ZHBGVX") {
        // Band storage: KA + 1 rows, so KA is the row count less one.
        const int ka = HamiltonianMatrixM.extent(1) - 1;
        check_shape(HamiltonianMatrixM, ka + 1, N, solver);
        std::vector<cplx> ab = band_copy(HamiltonianMatrixM);
        std::vector<cplx> bb = complex_diagonal(normV, N);
        std::vector<cplx> work(at(N));
        if (solver == "LAPACK-ZHBGV") {
            r.columns = N;
            r.full_spectrum = true;
            r.z_complex.assign(at(N) * at(N), cplx(0));
            std::vector<double> rwork(at(3 * N));
            r.info = LAPACKE_zhbgv_work(LAPACK_COL_MAJOR, 'V', 'U', N, ka, 0, ab.data(), ka + 1, bb.data(), 1,
                                        r.w.data(), r.z_complex.data(), N, work.data(), rwork.data());
        } else {
            r.columns = x_columns;
            r.z_complex.assign(at(N) * at(r.columns), cplx(0));
            std::vector<cplx> q(at(N) * at(N));
            std::vector<double> rwork(at(7 * N));
            std::vector<lapack_int> iwork(at(5 * N), 0), ifail(at(N), 0);
            r.info = LAPACKE_zhbgvx_work(LAPACK_COL_MAJOR, 'V', range, 'U', N, ka, 0, ab.data(), ka + 1,
                                         bb.data(), 1, q.data(), N, Emin, Emax, IL, IU, abstol, &r.m,
                                         r.w.data(), r.z_complex.data(), N, work.data(), rwork.data(),
                                         iwork.data(), ifail.data());
        }
    } else if (solver == "LAPACK-DSYEV") {
        check_shape(HamiltonianMatrixM, N, N, solver);
        r.z_real = std::move(hamband_real);
        r.columns = N;
        r.full_spectrum = true;
        double query = 0;
        r.info =
            LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_real.data(), N, r.w.data(), &query, -1);
        if (r.info == 0) {
            std::vector<double> work(at(std::max(3 * N - 1, static_cast<int>(query))));
            r.info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_real.data(), N, r.w.data(),
                                        work.data(), static_cast<lapack_int>(work.size()));
        }
    } else if (solver == "LAPACK-DSYEVX") {
        check_shape(HamiltonianMatrixM, N, N, solver);
        r.columns = x_columns;
        r.z_real.assign(at(N) * at(r.columns), 0.0);
        std::vector<lapack_int> iwork(at(5 * N), 0), ifail(at(N), 0);
        double query = 0;
        r.info = LAPACKE_dsyevx_work(LAPACK_COL_MAJOR, 'V', range, 'U', N, hamband_real.data(), N, Emin, Emax,
                                     IL, IU, abstol, &r.m, r.w.data(), r.z_real.data(), N, &query, -1,
                                     iwork.data(), ifail.data());
        if (r.info == 0) {
            std::vector<double> work(at(std::max(8 * N, static_cast<int>(query))));
            r.info =
                LAPACKE_dsyevx_work(LAPACK_COL_MAJOR, 'V', range, 'U', N, hamband_real.data(), N, Emin, Emax,
                                    IL, IU, abstol, &r.m, r.w.data(), r.z_real.data(), N, work.data(),
                                    static_cast<lapack_int>(work.size()), iwork.data(), ifail.data());
        }
    } else if (solver == "LAPACK-DSTEVD") {
        // The tridiagonal divide-and-conquer driver: the matrix must be
        // tridiagonal, its diagonal and first superdiagonal are the input.
        check_shape(HamiltonianMatrixM, N, N, solver);
        if (!tridiagonal(hamband_real, N)) {
            out::print({"Error GetEigenvectorsStandard: HamiltonianMatrixM is not tridiagonal."});
            out::print({"SchroedingerEvSolvC = ", solver, " needs a tridiagonal matrix."});
            stop();
        }
        std::vector<double> e(at(std::max(N, 1)), 0.0);
        for (int i = 1; i <= N; ++i) {
            r.w[at(i - 1)] = hamband_real[at(i - 1) + at(N) * at(i - 1)];
            if (i < N) e[at(i - 1)] = hamband_real[at(i - 1) + at(N) * at(i)];
        }
        r.columns = N;
        r.full_spectrum = true;
        r.z_real.assign(at(N) * at(N), 0.0);
        double query = 0;
        lapack_int iquery = 0;
        r.info = LAPACKE_dstevd_work(LAPACK_COL_MAJOR, 'V', N, r.w.data(), e.data(), r.z_real.data(), N,
                                     &query, -1, &iquery, -1);
        if (r.info == 0) {
            std::vector<double> work(at(std::max(1 + 4 * N + N * N, static_cast<int>(query))));
            std::vector<lapack_int> iwork(at(std::max(3 + 5 * N, static_cast<int>(iquery))));
            r.info = LAPACKE_dstevd_work(LAPACK_COL_MAJOR, 'V', N, r.w.data(), e.data(), r.z_real.data(), N,
                                         work.data(), static_cast<lapack_int>(work.size()), iwork.data(),
                                         static_cast<lapack_int>(iwork.size()));
        }
    } else { // "FEASTd": contour integration over [Emin, Emax]
        // The subspace starts at three times the states asked for; when the
        // interval holds more eigenvalues than that, the driver enlarges it
        // and solves again (return code 3 asks for it).
        int M0 = 3 * num_ev_eff > N ? N / 2 : 3 * num_ev_eff;
        feast::fpm_array fpm{};
        feast::feastinit(fpm);
        at1(fpm, 1) = 1; // run-time comments
        std::vector<double> residualv;
        double epsout = 0;
        int loop = 0, M = 0, info = 0;
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * M0,
                                              complexL ? "COMPLEX" : "REAL",
                                              "Allocate N x subspace matrix for FEAST:");
        // The driver writes up to M0 values; the rest of W stays zero.
        std::vector<double> e;
        check_shape(HamiltonianMatrixM, N, N, solver);
        try {
            if (complexL)
                feast::zfeast_dst_growing('U', N, HamiltonianMatrixM.flat(), N, fpm, epsout, loop, Emin, Emax,
                                          M0, e, r.z_complex, M, residualv, info);
            else
                feast::dfeast_dst_growing('U', N, hamband_real, N, fpm, epsout, loop, Emin, Emax, M0, e,
                                          r.z_real, M, residualv, info);
        } catch (const std::bad_alloc&) {
            out::print({"Error GetEigenvectorsStandard: Allocation failed."});
            stop();
        }
        r.columns = std::max(M0, 1);
        e.resize(std::max(e.size(), at(N)), 0.0);
        std::copy(e.begin(), e.begin() + N, r.w.begin());
        if (info != 0) feast_solver::feast_errormessage(info, N, Emin, Emax, loop, M0, M, fpm);
        if (complexL)
            feast_solver::feast_printresults_c(info, feast_detailsL, loop, M0, M, Emin, Emax, epsout, e,
                                               r.z_complex, residualv);
        else
            feast_solver::feast_printresults_r(info, feast_detailsL, loop, M0, M, Emin, Emax, epsout, e,
                                               r.z_real, residualv);
        r.m = M;
        r.info = info;
    }

    // 8. Eigenpairs into the outputs, every copy bounded by what exists on
    // both sides.
    const int out_columns = eigenvectorsM.extent(2);
    const int values = static_cast<int>(eigenvaluesV.size());
    if (r.full_spectrum) {
        r.m = N;
        const int first = values == N ? 1 : IL;
        const int count = values == N ? N : std::min({num_ev_eff, values, N - IL + 1});
        for (int j = 1; j <= count; ++j)
            eigenvaluesV[at(j - 1)] = r.w[at(first + j - 2)];
        const int vectors = values == N ? std::min(out_columns, N) : std::min(count, out_columns);
        for (int j = 1; j <= vectors; ++j)
            for (int i = 1; i <= N; ++i)
                eigenvectorsM(i, j) = r.vector(N, i, first + j - 1);
    } else {
        const int found = std::clamp(static_cast<int>(r.m), 0, N);
        for (int j = 1; j <= std::min(values, N); ++j)
            eigenvaluesV[at(j - 1)] = r.w[at(j - 1)];
        // FEAST hands back all M pairs it found, as an energy-mode X driver does.
        const bool all_found = range == 'V' || solver == "FEASTd";
        const int vectors = std::min({found, r.columns, out_columns, all_found ? N : num_ev_eff});
        for (int j = 1; j <= vectors; ++j)
            for (int i = 1; i <= N; ++i)
                eigenvectorsM(i, j) = r.vector(N, i, j);
    }
    num_ev_found = static_cast<int>(r.m);

    // 9. Checks and reports.
    if (debug > 5) out::print({"number of eigenvalues found = ", num_ev_found});
    if (r.info != 0) {
        out::print({"Error GetEigenvectorsStandard: Eigenvalue solver not successful."});
        out::print({"SchroedingerEvSolvC = ", solver});
        out::print({"Error status:  info = ", static_cast<int>(r.info)});
        out::print({"Stopped after diagonalization of matrix."});
        stop();
    }
    if (interval != "energy" && num_ev_found < num_ev_eff) {
        out::write("(A)", {" Error GetEigenvectorsStandard: Too many eigenvalues requested!"});
        out::write("(A,I5,A,I5)", {"  no. of eigenvalues requested >  no. of eigenvalues found: ", num_ev_eff,
                                   " > ", num_ev_found});
        out::write("(A)", {"  Suggestion: Use a LAPACK solver, decrease number of eigenvalues requested or"});
        out::write("(A)", {"              increase energy interval [Emin,Emax] or [i_min_ev,i_max_ev]"});
        out::write("(A)", {"              where to look for eigenvalues."});
        stop();
    }
    if (trim(SchroedingerkpDiscrC.substr(0, 15)) == "box-integration")
        for (double& e : eigenvaluesV)
            e -= discretize_kp_box::e_pot_shift;
    const std::span<const double> listed = eigenvaluesV.first(at(std::clamp(num_ev_found, 0, values)));
    detail::print_eigenvalue_range(listed);
    checkeigenvalueorder(eigenvaluesV.first(at(std::clamp(num_ev_eff, 0, values))), num_ev_found);
    if (debug > 10)
        for (int i = 1; i <= std::min(num_ev_eff, values); ++i)
            out::print({"eigenvalue ", i, ": ", eigenvaluesV[at(i - 1)], " [eV]"});
}

} // namespace sq3::mod_sg_1d
