#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/eigenvalue_range_report.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "numerical_library/FEAST/feast_interface.hpp"
#include "numerical_library/FEAST/feast_solver.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/routines_for_eigensolver/hermitian_window.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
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
    // A whole-spectrum driver that computed a window only: w(1) and column 1
    // belong to eigenvalue number first_index.
    bool window = false;
    int first_index = 1;
    double lowest = 0, highest = 0; // ends of the spectrum of a whole or window solve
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

// The window of a states_beside request, given the number of eigenvalues
// below its energy: the count states on the wanted side and the next one on
// each side, within 1 .. N.
std::pair<int, int> beside_window(const states_beside& b, int below, int N) {
    const int count = std::max(b.count, 0);
    const int il = b.above ? below : below - count;
    const int iu = b.above ? below + count + 1 : below + 1;
    return {std::max(il, 1), std::min(iu, N)};
}

// Which states of the whole spectrum the caller keeps: the index window
// il .. iu, or with `beside` the states next to its energy, here `threshold`
// in the units of the matrix.
struct wanted_states {
    int il = 1, iu = 0;
    const states_beside* beside = nullptr;
    double threshold = 0;
    // The pairs the window will hold (for beside: its count and one more at
    // each end), which weighs the band solve against the dense reduction.
    int pairs() const { return beside ? std::max(beside->count, 0) + 2 : std::max(iu - il + 1, 0); }
};

// The reduction of this thread's solves, real or complex, its storage kept
// from one solve to the next.
template <class T> hermitian_window::reduced<T>& thread_reduction() {
    static thread_local hermitian_window::reduced<T> t;
    return t;
}

void check_shape(const farray<cplx, 2>& H, int rows, int N, std::string_view solver) {
    if (H.extent(1) != rows || H.extent(2) != N || rows < 1) {
        out::print({"Error GetEigenvectorsStandard: HamiltonianMatrixM has the wrong shape for ", solver});
        out::print({"rows = ", H.extent(1), ", columns = ", H.extent(2), ", N = ", N});
        stop();
    }
}

// The vector block of a result in T's arithmetic.
template <class T> std::vector<T>& block_of(driver_result& r) {
    if constexpr (std::is_same_v<T, cplx>)
        return r.z_complex;
    else
        return r.z_real;
}

// The wanted states of a standard problem from its reduction t (reduced or
// banded, reduced already): the values into r.w, the vectors into the
// columns of the block of T. Returns LAPACK's info.
template <class T, class Reduction>
lapack_int window_of(int N, Reduction& t, const wanted_states& want, double abstol, driver_result& r) {
    int il = want.il, iu = want.iu;
    if (want.beside) {
        std::tie(il, iu) = beside_window(*want.beside, t.count_below(want.threshold), N);
        // The ends of the spectrum, which the listing of a whole solve names.
        double end = 0;
        lapack_int info = t.pairs(1, 1, abstol, std::span(&end, 1), nullptr, N);
        if (info == 0) r.lowest = end;
        if (info == 0) info = t.pairs(N, N, abstol, std::span(&end, 1), nullptr, N);
        if (info == 0) r.highest = end;
        if (info != 0) return info;
    }
    r.window = true;
    r.full_spectrum = false;
    r.first_index = il;
    r.columns = std::max(iu - il + 1, 0);
    r.m = r.columns;
    std::vector<T>& z = block_of<T>(r);
    z.assign(at(N) * at(r.columns), T(0));
    if (r.columns == 0) return 0;
    return t.pairs(il, iu, abstol, r.w, z.data(), N);
}

// The tridiagonal matrices of the band solves' reductions, kept for a later
// solve of the same band (the holes of an 8-band model take the matrix of the
// electrons at the same k vector): identified by two independent 64-bit
// hashes of every entry's bits, its order and band width. The store holds at
// most 8 MB (16 bytes a row each) and drops the oldest beyond it; a new run
// starts it empty.
struct band_fingerprint {
    std::uint64_t a = 0, b = 0;
    int n = 0, kd = 0;
    bool complex = false;
    bool operator==(const band_fingerprint&) const = default;
};

template <class T> band_fingerprint fingerprint_of(int N, int kd, const T* band) {
    std::uint64_t a = 0xcbf29ce484222325ULL, b = 0x9e3779b97f4a7c15ULL;
    const auto mix = [&](double x) {
        const auto w = std::bit_cast<std::uint64_t>(x);
        a = (a ^ w) * 0x100000001b3ULL;
        b = std::rotl(b + w * 0xc2b2ae3d27d4eb4fULL, 31) * 0x9e3779b97f4a7c15ULL;
    };
    for (std::size_t k = 0; k < at(kd + 1) * at(N); ++k) {
        if constexpr (std::is_same_v<T, cplx>) {
            mix(band[k].real());
            mix(band[k].imag());
        } else {
            mix(band[k]);
        }
    }
    return {a, b, N, kd, std::is_same_v<T, cplx>};
}

template <class T> struct reduction_store {
    std::mutex lock;
    std::deque<std::pair<band_fingerprint, typename hermitian_window::banded<T>::reduction>> kept;
    std::size_t bytes = 0;
    static constexpr std::size_t limit = std::size_t{8} << 20;

    static std::size_t size_of(const typename hermitian_window::banded<T>::reduction& r) {
        return (r.d.size() + r.e.size()) * sizeof(double);
    }
    bool take(const band_fingerprint& f, hermitian_window::banded<T>& b, const T* band, int ld) {
        const std::lock_guard<std::mutex> guard(lock);
        for (const auto& [key, r] : kept)
            if (key == f) {
                b.take(r, band, ld);
                return true;
            }
        return false;
    }
    void put(const band_fingerprint& f, typename hermitian_window::banded<T>::reduction&& r) {
        const std::lock_guard<std::mutex> guard(lock);
        bytes += size_of(r);
        kept.emplace_back(f, std::move(r));
        while (bytes > limit && !kept.empty()) {
            bytes -= size_of(kept.front().second);
            kept.pop_front();
        }
    }
    void clear() {
        const std::lock_guard<std::mutex> guard(lock);
        kept.clear();
        bytes = 0;
    }
};

template <class T> reduction_store<T>& reductions() {
    static reduction_store<T> store;
    return store;
}

const run_state::registrar registered{[] {
    reductions<double>().clear();
    reductions<cplx>().clear();
}};

// The band solve of the wanted states, where it costs less than the dense
// reduction: true when it gave them. A band solve that declines (a cluster
// its inverse iteration does not resolve to orthonormal vectors) leaves the
// result empty for the dense path. The reduction of a band solved before
// (bit for bit) is taken from the store: it is the one this call would make.
template <class T>
bool band_window(int N, int kd, const T* band, int ld, const wanted_states& want, double abstol,
                 driver_result& r) {
    if (!hermitian_window::band_is_cheaper(N, kd, want.pairs())) return false;
    static thread_local hermitian_window::banded<T> b;
    const band_fingerprint f = fingerprint_of(N, kd, band);
    bool reduced = ld == kd + 1 && reductions<T>().take(f, b, band, ld);
    if (!reduced && b.reduce(N, kd, band, ld) == 0) {
        reduced = true;
        if (ld == kd + 1) reductions<T>().put(f, b.kept());
    }
    if (reduced && window_of<T>(N, b, want, abstol, r) == 0) return true;
    r.window = false;
    r.columns = 0;
    r.m = 0;
    block_of<T>(r).clear();
    std::fill(r.w.begin(), r.w.end(), 0.0);
    return false;
}

// The window of a dense standard problem, T real or complex, whose entries
// a(i, j) (i <= j, the upper triangle; S the column-major N x N storage,
// real or complex) `entry` converts: on its band where that is narrow,
// else through the dense reduction of a copy of the whole matrix.
template <class T, class S>
lapack_int standard_window(int N, std::span<const S> a, const wanted_states& want, double abstol,
                           driver_result& r) {
    const auto entry = [&](int i, int j) -> T {
        if constexpr (std::is_same_v<T, S>)
            return at1(a, i + N * (j - 1));
        else
            return at1(a, i + N * (j - 1)).real();
    };
    const int kd = hermitian_window::half_bandwidth(N, a.data());
    if (kd + 1 < N && hermitian_window::band_is_cheaper(N, kd, want.pairs())) {
        std::vector<T> band(at(kd + 1) * at(N), T(0));
        for (int j = 1; j <= N; ++j)
            for (int i = std::max(1, j - kd); i <= j; ++i)
                at1(band, kd + 1 + i - j + (kd + 1) * (j - 1)) = entry(i, j);
        if (band_window<T>(N, kd, band.data(), kd + 1, want, abstol, r)) return 0;
    }
    auto& t = thread_reduction<T>();
    t.matrix().resize(at(N) * at(N));
    for (int j = 1; j <= N; ++j)
        for (int i = 1; i <= N; ++i)
            at1(t.matrix(), i + N * (j - 1)) = entry(i, j);
    const lapack_int info = t.reduce(N);
    return info != 0 ? info : window_of<T>(N, t, want, abstol, r);
}

// Whether every entry is real.
bool all_real(std::span<const cplx> a) {
    return std::all_of(a.begin(), a.end(), [](const cplx& v) { return v.imag() == 0.0; });
}

// The window solve of a dense Hermitian matrix, in real arithmetic when it
// is real.
lapack_int dense_window(int N, std::span<const cplx> a, const wanted_states& want, double abstol,
                        driver_result& r) {
    if (all_real(a)) return standard_window<double, cplx>(N, a, want, abstol, r);
    return standard_window<cplx, cplx>(N, a, want, abstol, r);
}

// The banded problem H x = E B x (upper band storage, KA + 1 rows, B =
// diag(b) positive) as the standard problem of B^(-1/2) H B^(-1/2), of the
// same band; its unit eigenvectors y give x = B^(-1/2) y, normalised with B
// as the banded driver's are. On the band where that costs less, else
// through the dense reduction.
template <class T>
lapack_int scaled_band_window(const farray<cplx, 2>& band, int ka, int N, std::span<const double> b,
                              const wanted_states& want, double abstol, driver_result& r) {
    const auto scaled = [&](int i, int j) -> T {
        const cplx v = band(ka + 1 + i - j, j) / std::sqrt(at1(b, i) * at1(b, j));
        if constexpr (std::is_same_v<T, cplx>)
            return v;
        else
            return v.real();
    };
    lapack_int info = 0;
    std::vector<T> s(at(ka + 1) * at(N), T(0));
    for (int j = 1; j <= N; ++j)
        for (int i = std::max(1, j - ka); i <= j; ++i)
            at1(s, ka + 1 + i - j + (ka + 1) * (j - 1)) = scaled(i, j);
    if (!band_window<T>(N, ka, s.data(), ka + 1, want, abstol, r)) {
        auto& t = thread_reduction<T>();
        std::vector<T>& a = t.matrix();
        a.assign(at(N) * at(N), T(0));
        for (int j = 1; j <= N; ++j)
            for (int i = std::max(1, j - ka); i <= j; ++i)
                at1(a, i + N * (j - 1)) = at1(s, ka + 1 + i - j + (ka + 1) * (j - 1));
        info = t.reduce(N);
        if (info == 0) info = window_of<T>(N, t, want, abstol, r);
    }
    std::vector<T>& z = block_of<T>(r);
    for (int j = 1; j <= r.columns; ++j)
        for (int i = 1; i <= N; ++i)
            at1(z, i + N * (j - 1)) *= 1 / std::sqrt(at1(b, i));
    return info;
}

// The index window il .. iu of "LAPACK-ZHEEVX" on the band of a matrix whose
// band is narrow: the values and vectors of zheevx's own path (reduction to
// tridiagonal form, bisection, inverse iteration) in O(N kd^2) per pair.
// False leaves the window to zheevx.
bool zheevx_band_window(int N, std::span<const cplx> a, int il, int iu, double abstol, driver_result& r) {
    const int kd = hermitian_window::half_bandwidth(N, a.data());
    if (kd + 1 >= N) return false;
    std::vector<cplx> band(at(kd + 1) * at(N), cplx(0));
    for (int j = 1; j <= N; ++j)
        for (int i = std::max(1, j - kd); i <= j; ++i)
            at1(band, kd + 1 + i - j + (kd + 1) * (j - 1)) = at1(a, i + N * (j - 1));
    wanted_states want;
    want.il = il;
    want.iu = iu;
    if (!band_window<cplx>(N, kd, band.data(), kd + 1, want, abstol, r)) return false;
    // The result as the driver leaves it: the window's pairs from column 1.
    r.window = false;
    return true;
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

std::string single_band_solver_origin(std::string_view solver) {
    return get_control_numeric::eigenvalue_solver_origin(
        "schroedinger-1band-ev-solv", solver,
        "lapack, LAPACK-ZHEEVX or FEASTd (complex wave functions: the periodic cluster of a superlattice)");
}

solve_memory solve_memory_of(std::string_view solver_name, int N, int kd, int kept, bool complex) {
    const double n = std::max(N, 1), elt = complex ? 16.0 : 8.0;
    const int m = std::clamp(kept, 1, std::max(N, 1));
    kd = std::clamp(kd, 0, std::max(N - 1, 0));
    std::string solver(trim(solver_name));
    if (solver == "lapack") solver = complex ? "LAPACK-ZHEEV" : "LAPACK-DSYEV";
    if (solver == "laband") solver = "LAPACK-ZHBGV";
    // A real problem: the real copy that the real drivers work on.
    solve_memory s{complex ? 0.0 : 8.0 * n * n, complex ? "" : "the real copy of the matrix, "};
    // The workspace of a reduction or driver (the blocked reduction's query
    // asks for about 65 columns) and the integer arrays, as values.
    const double workspace = elt * n * 65 + 8.0 * n * 7 + 4.0 * n * 5;
    const bool banded = solver == "LAPACK-ZHBGV" || solver == "LAPACK-ZHBGVX";
    const bool window =
        solver == "LAPACK-ZHEEVX" ||
        (m < N && (solver == "LAPACK-ZHEEV" || solver == "LAPACK-DSYEV" || solver == "LAPACK-ZHBGV"));
    const double vectors = elt * n * m;
    if (window && kd + 1 < N && hermitian_window::band_is_cheaper(N, kd, m)) {
        // The band (the given or scaled band, its copy and the one the
        // reduction overwrites), the factor of A - w I, the vectors.
        s.bytes += elt * n * (3.0 * (kd + 1) + (3.0 * kd + 1) + 2) + vectors;
        s.arrays += "the band of half width " + std::to_string(kd) + ", its copies and its factor, " +
                    std::to_string(m) + " eigenvectors";
        return s;
    }
    if (window) {
        // The dense reduction (or zheevx's copy) of the whole matrix.
        s.bytes += elt * n * n + vectors + workspace + (banded ? elt * n * (kd + 1) : 0.0);
        s.arrays += "the copy of the whole matrix that its reduction overwrites, " + std::to_string(m) +
                    " eigenvectors and the workspace";
        return s;
    }
    if (solver == "LAPACK-ZHEEV" || solver == "LAPACK-DSTEVD") {
        s.bytes += elt * n * n + workspace;
        s.arrays += "the eigenvectors of the whole problem and the workspace";
    } else if (solver == "LAPACK-DSYEV") {
        s.bytes += workspace; // the real copy becomes the eigenvectors
        s.arrays += "the workspace";
    } else if (solver == "LAPACK-ZHBGV") {
        s.bytes += 16.0 * n * n + 16.0 * n * (kd + 2) + workspace;
        s.arrays += "the eigenvectors of the whole problem, the copy of the band and the workspace";
    } else if (solver == "LAPACK-ZHBGVX") {
        s.bytes += 16.0 * n * n + vectors + 16.0 * n * (kd + 2) + workspace;
        s.arrays += "the transformation of the band reduction, " + std::to_string(m) +
                    " eigenvectors, the copy of the band and the workspace";
    } else if (solver == "LAPACK-DSYEVX") {
        s.bytes += vectors + workspace;
        s.arrays += std::to_string(m) + " eigenvectors and the workspace";
    } else {
        s.arrays += "its vectors";
        s.bytes += vectors;
    }
    return s;
}

void found_states_line(int found) {
    out::write("(A,I0,A)",
               {" The count of states asked for must lie within 1 .. ", found, ", the states found."});
}

namespace {

// A call's request once its selection and solver name are settled (steps
// 2-4), with the value slots of the caller and the discretisation shift.
struct request {
    int N = 0, num_ev_eff = 0, IL = 1, IU = 0;
    std::string_view interval, location;
    std::string solver;
    bool complexL = false, feast_detailsL = false;
    double Emin = 0, Emax = 0;
    char range = 'I';  // of the X drivers
    double abstol = 0; // of the X drivers
    int x_columns = 1; // the vector columns of an X driver
    int values = 0;    // the value slots of the caller
    bool box_shift = false;
    // e_pot_shift with box_shift (else 0): Emin and Emax are the window of
    // the matrix, which carries it, the window of the input lying this much
    // lower.
    double shift = 0;
    feast_controls controls; // named by a stop of the contour solver
};

// Step 1: clear the outputs.
void clear_outputs(int N, int& num_ev_found, std::span<double> eigenvaluesV, farray<cplx, 2>& eigenvectorsM) {
    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    eigenvectorsM.fill(cplx(0));
    num_ev_found = 0;
    if (eigenvectorsM.extent(1) != N) {
        out::print({"Error GetEigenvectorsStandard: eigenvectorsM must have N rows."});
        out::print({"SIZE(eigenvectorsM,1) = ", eigenvectorsM.extent(1), ", N = ", N});
        stop();
    }
}

// Step 2: the selection, an index window or an energy interval.
void select_states(int num_ev, std::string_view ev_location_in_spectrumC, int i_min_ev, int i_max_ev,
                   std::string_view IntervalC, int debug, request& q) {
    const int N = q.N;
    q.num_ev_eff = std::min(N, num_ev);
    q.IL = std::max(i_min_ev, 1);
    q.IU = std::min(N, i_max_ev);
    q.interval = trim(IntervalC);
    q.location = trim(ev_location_in_spectrumC);
    if (q.interval == "default") {
        if (q.location == "bottom")
            q.IL = 1;
        else if (q.location == "top")
            q.IL = N - q.num_ev_eff + 1;
        q.IU = q.IL + q.num_ev_eff - 1;
    }
    if (q.interval == "energy") {
        if (debug > 5)
            out::write("(A,F12.6,A,F12.6,A)",
                       {" Calculating eigenvalues in interval [", q.Emin, ",", q.Emax, "]."});
    } else if (q.interval == "number" || q.interval == "default") {
        if (debug > 5) {
            out::print({"Calculating eigenvalues from ", q.IL, " to ", q.IU, "."});
            out::print({"Calculating ", q.interval == "number" ? q.IU - q.IL + 1 : q.num_ev_eff, " of ", N,
                        " eigenvalues."});
        }
    } else {
        out::print({"Error GetEigenvectorsStandard: IntervalC ill-defined."});
        out::print({"                               IntervalC = ", q.interval});
        stop();
    }
}

// Step 3: the solver name, the short names expanded.
void select_solver(std::string_view SchroedingerEvSolvC, int debug, request& q) {
    std::string& solver = q.solver;
    solver = trim(SchroedingerEvSolvC);
    if (solver == "lapack") {
        solver = q.complexL ? "LAPACK-ZHEEV" : "LAPACK-DSYEV";
    } else if (solver == "laband") {
        if (!q.complexL) {
            out::print({"Error GetEigenvectorsStandard: Real, banded LAPACK solver not implemented yet but "
                        "possible."});
            stop();
        }
        solver = "LAPACK-ZHBGV";
    }
    if (debug > 1) out::print({" Eigenvalue solver: ", solver, "    (complex solver = ", q.complexL, ")"});
    if (debug > 5) {
        out::print({" location of eigenvalues in spectrum: ", q.location});
        out::print({" eigenvalue interval:                 ", q.interval});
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
    if (real_driver && q.complexL) {
        // The real drivers work on the real copy, which only a real problem has.
        out::print({"Error GetEigenvectorsStandard: A real eigenvalue solver needs a real problem."});
        out::print({"SchroedingerEvSolvC = ", solver, "    (complex solver = ", q.complexL, ")"});
        if (q.controls.solver_origin) out::print({q.controls.solver_origin(trim(SchroedingerEvSolvC))});
        stop();
    }
}

// A result with no pairs yet, for a fresh solve.
void reset_result(int N, driver_result& r) {
    r.z_complex.clear();
    r.z_real.clear();
    r.columns = 0;
    r.full_spectrum = false;
    r.window = false;
    r.first_index = 1;
    r.m = 0;
    r.info = 0;
    r.w.assign(at(N), 0.0);
}

// Step 6, the drivers named. Workspaces come from the drivers' own queries.
// In "energy" mode an X driver may find up to N pairs, so its vector block
// then has N columns; otherwise num_ev_eff.
void zheev_solve(const request& q, const farray<cplx, 2>& H, driver_result& r) {
    const int N = q.N;
    check_shape(H, N, N, q.solver);
    r.z_complex.assign(H.flat().begin(), H.flat().end());
    r.columns = N;
    r.full_spectrum = true;
    std::vector<double> rwork(at(std::max(1, 3 * N - 2)));
    cplx query;
    r.info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_complex.data(), N, r.w.data(), &query, -1,
                                rwork.data());
    if (r.info == 0) {
        std::vector<cplx> work(at(std::max(2 * N - 1, static_cast<int>(query.real()))));
        r.info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_complex.data(), N, r.w.data(),
                                    work.data(), static_cast<lapack_int>(work.size()), rwork.data());
    }
}

void zheevx_solve(const request& q, const farray<cplx, 2>& H, driver_result& r) {
    const int N = q.N;
    check_shape(H, N, N, q.solver);
    // The driver's copy keeps its storage from one call to the next.
    static thread_local std::vector<cplx> kept_matrix;
    std::vector<cplx>& a = kept_matrix;
    a.assign(H.flat().begin(), H.flat().end());
    r.columns = q.x_columns;
    r.z_complex.assign(at(N) * at(r.columns), cplx(0));
    std::vector<double> rwork(at(7 * N));
    std::vector<lapack_int> iwork(at(5 * N), 0), ifail(at(N), 0);
    cplx query;
    r.info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, 'V', q.range, 'U', N, a.data(), N, q.Emin, q.Emax, q.IL,
                                 q.IU, q.abstol, &r.m, r.w.data(), r.z_complex.data(), N, &query, -1,
                                 rwork.data(), iwork.data(), ifail.data());
    if (r.info == 0) {
        std::vector<cplx> work(at(std::max(2 * N, static_cast<int>(query.real()))));
        r.info = LAPACKE_zheevx_work(LAPACK_COL_MAJOR, 'V', q.range, 'U', N, a.data(), N, q.Emin, q.Emax,
                                     q.IL, q.IU, q.abstol, &r.m, r.w.data(), r.z_complex.data(), N,
                                     work.data(), static_cast<lapack_int>(work.size()), rwork.data(),
                                     iwork.data(), ifail.data());
    }
}

void zhbgv_solve(const request& q, const farray<cplx, 2>& H, std::span<const double> normV,
                 driver_result& r) {
    const int N = q.N;
    // Band storage: KA + 1 rows, so KA is the row count less one.
    const int ka = H.extent(1) - 1;
    check_shape(H, ka + 1, N, q.solver);
    std::vector<cplx> ab = band_copy(H);
    std::vector<cplx> bb = complex_diagonal(normV, N);
    std::vector<cplx> work(at(N));
    if (q.solver == "LAPACK-ZHBGV") {
        r.columns = N;
        r.full_spectrum = true;
        r.z_complex.assign(at(N) * at(N), cplx(0));
        std::vector<double> rwork(at(3 * N));
        r.info = LAPACKE_zhbgv_work(LAPACK_COL_MAJOR, 'V', 'U', N, ka, 0, ab.data(), ka + 1, bb.data(), 1,
                                    r.w.data(), r.z_complex.data(), N, work.data(), rwork.data());
        return;
    }
    r.columns = q.x_columns;
    r.z_complex.assign(at(N) * at(r.columns), cplx(0));
    std::vector<cplx> qm(at(N) * at(N));
    std::vector<double> rwork(at(7 * N));
    std::vector<lapack_int> iwork(at(5 * N), 0), ifail(at(N), 0);
    r.info =
        LAPACKE_zhbgvx_work(LAPACK_COL_MAJOR, 'V', q.range, 'U', N, ka, 0, ab.data(), ka + 1, bb.data(), 1,
                            qm.data(), N, q.Emin, q.Emax, q.IL, q.IU, q.abstol, &r.m, r.w.data(),
                            r.z_complex.data(), N, work.data(), rwork.data(), iwork.data(), ifail.data());
}

void dsyev_solve(const request& q, const farray<cplx, 2>& H, std::vector<double>& hamband_real,
                 driver_result& r) {
    const int N = q.N;
    check_shape(H, N, N, q.solver);
    r.z_real = std::move(hamband_real);
    r.columns = N;
    r.full_spectrum = true;
    double query = 0;
    r.info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_real.data(), N, r.w.data(), &query, -1);
    if (r.info == 0) {
        std::vector<double> work(at(std::max(3 * N - 1, static_cast<int>(query))));
        r.info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', N, r.z_real.data(), N, r.w.data(),
                                    work.data(), static_cast<lapack_int>(work.size()));
    }
}

void dsyevx_solve(const request& q, const farray<cplx, 2>& H, std::vector<double>& hamband_real,
                  driver_result& r) {
    const int N = q.N;
    check_shape(H, N, N, q.solver);
    r.columns = q.x_columns;
    r.z_real.assign(at(N) * at(r.columns), 0.0);
    std::vector<lapack_int> iwork(at(5 * N), 0), ifail(at(N), 0);
    double query = 0;
    r.info = LAPACKE_dsyevx_work(LAPACK_COL_MAJOR, 'V', q.range, 'U', N, hamband_real.data(), N, q.Emin,
                                 q.Emax, q.IL, q.IU, q.abstol, &r.m, r.w.data(), r.z_real.data(), N, &query,
                                 -1, iwork.data(), ifail.data());
    if (r.info == 0) {
        std::vector<double> work(at(std::max(8 * N, static_cast<int>(query))));
        r.info = LAPACKE_dsyevx_work(LAPACK_COL_MAJOR, 'V', q.range, 'U', N, hamband_real.data(), N, q.Emin,
                                     q.Emax, q.IL, q.IU, q.abstol, &r.m, r.w.data(), r.z_real.data(), N,
                                     work.data(), static_cast<lapack_int>(work.size()), iwork.data(),
                                     ifail.data());
    }
}

// The tridiagonal divide-and-conquer driver: the matrix must be tridiagonal,
// its diagonal and first superdiagonal are the input.
void dstevd_solve(const request& q, const farray<cplx, 2>& H, const std::vector<double>& hamband_real,
                  driver_result& r) {
    const int N = q.N;
    check_shape(H, N, N, q.solver);
    if (!tridiagonal(hamband_real, N)) {
        out::print({"Error GetEigenvectorsStandard: HamiltonianMatrixM is not tridiagonal."});
        out::print({"SchroedingerEvSolvC = ", q.solver, " needs a tridiagonal matrix."});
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
    r.info = LAPACKE_dstevd_work(LAPACK_COL_MAJOR, 'V', N, r.w.data(), e.data(), r.z_real.data(), N, &query,
                                 -1, &iquery, -1);
    if (r.info == 0) {
        std::vector<double> work(at(std::max(1 + 4 * N + N * N, static_cast<int>(query))));
        std::vector<lapack_int> iwork(at(std::max(3 + 5 * N, static_cast<int>(iquery))));
        r.info = LAPACKE_dstevd_work(LAPACK_COL_MAJOR, 'V', N, r.w.data(), e.data(), r.z_real.data(), N,
                                     work.data(), static_cast<lapack_int>(work.size()), iwork.data(),
                                     static_cast<lapack_int>(iwork.size()));
    }
}

// The line a stop of the contour solver adds after the lines of its return
// code: what the input changes to get past it. `states` is the number of
// states in the window: the solver needs a subspace larger than the states
// it finds, so a window of M0 states stops it too.
std::string feast_advice(int info, int states, int M0, const feast_controls& c) {
    const std::string window(c.window), solver(c.solver);
    switch (info) {
    case 1:
        return "FEASTd: no state lies in the window [Emin,Emax]; widen it with " + window +
               ", or choose another eigensolver with " + solver + ".";
    case 3:
        return std::string("FEASTd: the window [Emin,Emax] holds ") +
               (states == M0 ? "as many states as" : "more states than") +
               " the subspace M0; narrow it with " + window + ", or choose another eigensolver with " +
               solver + ".";
    case 200:
        return "FEASTd: the window [Emin,Emax] is empty; give it a positive width with " + window +
               ", or choose another eigensolver with " + solver + ".";
    default:
        return "FEASTd: choose another eigensolver with " + solver + ", or change the window with " + window +
               ".";
    }
}

// Contour integration over [Emin, Emax] with a subspace of three times the
// states delivered (half the order when that is more than the order).
// Every return code other than 0 stops the run.
void feast_solve(const request& q, const farray<cplx, 2>& H, std::vector<double>& hamband_real,
                 driver_result& r) {
    const int N = q.N;
    check_shape(H, N, N, q.solver);
    const int M0 = 3 * q.num_ev_eff > N ? N / 2 : 3 * q.num_ev_eff;
    feast::fpm_array fpm{};
    feast::feastinit(fpm);
    at1(fpm, 1) = 1; // run-time comments
    std::vector<double> residualv(at(std::max(M0, 1)), 0.0);
    r.columns = std::max(M0, 1);
    double epsout = 0;
    int loop = 0, M = 0, info = 0;
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(N) * M0, q.complexL ? "COMPLEX" : "REAL",
                                          "Allocate N x subspace matrix for FEAST:");
    // The engine writes up to M0 values; the rest of W stays zero.
    std::vector<double> e(at(std::max(M0, N)), 0.0);
    try {
        if (q.complexL)
            r.z_complex.assign(at(N) * at(r.columns), cplx(0));
        else
            r.z_real.assign(at(N) * at(r.columns), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error GetEigenvectorsStandard: Allocation failed."});
        stop();
    }
    if (q.complexL)
        feast::zfeast_dst('U', N, H.flat(), N, fpm, epsout, loop, q.Emin, q.Emax, M0, e, r.z_complex, M,
                          residualv, info);
    else
        feast::dfeast_dst('U', N, hamband_real, N, fpm, epsout, loop, q.Emin, q.Emax, M0, e, r.z_real, M,
                          residualv, info);
    std::copy(e.begin(), e.begin() + N, r.w.begin());
    if (info != 0) {
        // The solver's M counts the states of its subspace in the window, at
        // most M0: the states of the window itself come from the inertia of
        // the matrix at its two ends (only on this way out of the run).
        int states = M;
        if (info == 3) {
            const auto count = [&](auto& t) { return t.count_below(q.Emax) - t.count_below(q.Emin); };
            if (q.complexL) {
                auto& t = thread_reduction<cplx>();
                t.matrix().assign(H.flat().begin(), H.flat().end());
                if (t.reduce(N) == 0) states = count(t);
            } else {
                auto& t = thread_reduction<double>();
                t.matrix().resize(H.size());
                std::transform(H.flat().begin(), H.flat().end(), t.matrix().begin(),
                               [](const cplx& v) { return v.real(); });
                if (t.reduce(N) == 0) states = count(t);
            }
        }
        // A window that holds as many states as the subspace or more: the
        // caller's line on where the input sets it.
        const std::string place = info == 3 && q.controls.window_place ? q.controls.window_place() : "";
        feast_solver::feast_errormessage(info, N, q.Emin - q.shift, q.Emax - q.shift, loop, M0, M, fpm,
                                         feast_advice(info, states, M0, q.controls), place);
    }
    // The window and the values as the input has them.
    if (q.shift != 0)
        for (int i = 1; i <= std::clamp(M, 0, M0); ++i)
            at1(e, i) -= q.shift;
    if (q.complexL)
        feast_solver::feast_printresults_c(info, q.feast_detailsL, loop, M0, M, q.Emin - q.shift,
                                           q.Emax - q.shift, epsout, e, r.z_complex, residualv);
    else
        feast_solver::feast_printresults_r(info, q.feast_detailsL, loop, M0, M, q.Emin - q.shift,
                                           q.Emax - q.shift, epsout, e, r.z_real, residualv);
    r.m = M;
    r.info = info;
}

// Step 6, the window and band solves of the named drivers, which come first:
// true when one of them gave the result. They give the driver's levels to
// rounding and, for each level, the same space of states, in the time of
// the states the caller keeps (the index window of "LAPACK-ZHEEVX" on a
// narrow band; the part that a caller of "lapack" or "laband" keeps of the
// whole spectrum). One that fails is not taken, and the driver named solves
// as it would without it.
bool window_solve(const request& q, const farray<cplx, 2>& H, std::span<const double> normV,
                  const std::vector<double>& hamband_real, const wanted_states& want, driver_result& r) {
    const int N = q.N;
    const std::string& solver = q.solver;
    const bool partial = want.beside != nullptr || q.values < N;
    if (solver == "LAPACK-ZHEEVX" && q.range == 'I' && q.IL >= 1 && q.IL <= q.IU && q.IU <= N) {
        check_shape(H, N, N, solver);
        return zheevx_band_window(N, H.flat(), q.IL, q.IU, q.abstol, r);
    }
    if (solver == "LAPACK-ZHEEV" && partial) {
        check_shape(H, N, N, solver);
        r.info = dense_window(N, H.flat(), want, q.abstol, r);
    } else if (solver == "LAPACK-DSYEV" && partial) {
        check_shape(H, N, N, solver);
        r.info = standard_window<double, double>(N, hamband_real, want, q.abstol, r);
    } else if (solver == "LAPACK-ZHBGV" && partial && static_cast<int>(normV.size()) >= N &&
               std::all_of(normV.begin(), normV.begin() + N, [](double b) { return b > 0; })) {
        const int ka = H.extent(1) - 1;
        check_shape(H, ka + 1, N, solver);
        r.info = all_real(H.flat()) ? scaled_band_window<double>(H, ka, N, normV, want, q.abstol, r)
                                    : scaled_band_window<cplx>(H, ka, N, normV, want, q.abstol, r);
    } else {
        return false;
    }
    if (r.info == 0) return true;
    out::print({" Warning GetEigenvectorsStandard: the window solve failed (info = ",
                static_cast<int>(r.info), "); ", solver, " solves instead."});
    reset_result(N, r);
    return false;
}

void driver_solve(const request& q, const farray<cplx, 2>& H, std::span<const double> normV,
                  std::vector<double>& hamband_real, driver_result& r) {
    const std::string& solver = q.solver;
    if (solver == "LAPACK-ZHEEV")
        zheev_solve(q, H, r);
    else if (solver == "LAPACK-ZHEEVX")
        zheevx_solve(q, H, r);
    else if (solver == "LAPACK-ZHBGV" || solver == "LAPACK-ZHBGVX")
        zhbgv_solve(q, H, normV, r);
    else if (solver == "LAPACK-DSYEV")
        dsyev_solve(q, H, hamband_real, r);
    else if (solver == "LAPACK-DSYEVX")
        dsyevx_solve(q, H, hamband_real, r);
    else if (solver == "LAPACK-DSTEVD")
        dstevd_solve(q, H, hamband_real, r);
    else // "FEASTd"
        feast_solve(q, H, hamband_real, r);
}

// Step 8: the eigenpairs into the outputs, every copy bounded by what exists
// on both sides.
void copy_out(const request& q, const wanted_states& want, driver_result& r, std::span<double> eigenvaluesV,
              farray<cplx, 2>& eigenvectorsM) {
    const int N = q.N, values = q.values, IL = q.IL;
    const int out_columns = eigenvectorsM.extent(2);
    const bool whole_driver = r.full_spectrum || r.window;
    if (whole_driver && want.beside && r.info == 0) {
        // The states beside the energy, as a window from eigenvalue il on.
        int il = r.first_index, iu = r.first_index + r.columns - 1;
        if (r.full_spectrum) {
            const auto below =
                std::count_if(r.w.begin(), r.w.begin() + N, [&](double e) { return e < want.threshold; });
            std::tie(il, iu) = beside_window(*want.beside, static_cast<int>(below), N);
            r.lowest = at1(r.w, 1);
            r.highest = at1(r.w, N);
        }
        const int m = std::max(iu - il + 1, 0);
        for (int j = 1; j <= std::min(m, values); ++j)
            at1(eigenvaluesV, j) = at1(r.w, il - r.first_index + j);
        for (int j = 1; j <= std::min(m, out_columns); ++j)
            for (int i = 1; i <= N; ++i)
                eigenvectorsM(i, j) = r.vector(N, i, il - r.first_index + j);
        r.m = m;
    } else if (whole_driver) {
        r.m = N;
        const int first = values == N ? 1 : IL;
        const int count = values == N ? N : std::min({q.num_ev_eff, values, N - IL + 1});
        for (int j = 1; j <= count; ++j)
            at1(eigenvaluesV, j) = at1(r.w, first + j - r.first_index);
        const int vectors = values == N ? std::min(out_columns, N) : std::min(count, out_columns);
        for (int j = 1; j <= vectors; ++j)
            for (int i = 1; i <= N; ++i)
                eigenvectorsM(i, j) = r.vector(N, i, first + j - r.first_index);
    } else {
        const int found = std::clamp(static_cast<int>(r.m), 0, N);
        for (int j = 1; j <= std::min(values, N); ++j)
            eigenvaluesV[at(j - 1)] = r.w[at(j - 1)];
        // FEAST hands back all M pairs it found, as an energy-mode X driver does.
        const bool all_found = q.range == 'V' || q.solver == "FEASTd";
        const int vectors = std::min({found, r.columns, out_columns, all_found ? N : q.num_ev_eff});
        for (int j = 1; j <= vectors; ++j)
            for (int i = 1; i <= N; ++i)
                eigenvectorsM(i, j) = r.vector(N, i, j);
    }
}

// Step 9: checks and reports.
void check_and_report(const request& q, const states_beside* beside, const driver_result& r, int debug,
                      int num_ev_found, std::span<double> eigenvaluesV) {
    const int values = q.values;
    if (debug > 5) out::print({"number of eigenvalues found = ", num_ev_found});
    if (r.info != 0) {
        out::print({"Error GetEigenvectorsStandard: Eigenvalue solver not successful."});
        out::print({"SchroedingerEvSolvC = ", q.solver});
        out::print({"Error status:  info = ", static_cast<int>(r.info)});
        out::print({"Stopped after diagonalization of matrix."});
        stop();
    }
    const bool beside_window_returned = (r.full_spectrum || r.window) && beside;
    if (q.interval != "energy" && num_ev_found < q.num_ev_eff && !beside_window_returned) {
        out::write("(A)", {" Error GetEigenvectorsStandard: Too many eigenvalues requested!"});
        out::write("(A,I5,A,I5)", {"  no. of eigenvalues requested >  no. of eigenvalues found: ",
                                   q.num_ev_eff, " > ", num_ev_found});
        out::write("(A)", {"  Suggestion: Use a LAPACK solver, decrease number of eigenvalues requested or"});
        out::write("(A)", {"              increase energy interval [Emin,Emax] or [i_min_ev,i_max_ev]"});
        out::write("(A)", {"              where to look for eigenvalues."});
        // The caller that knows where the count comes from names it.
        found_states_line(num_ev_found);
        print_stop_place();
        stop();
    }
    if (q.box_shift)
        for (double& e : eigenvaluesV)
            e -= discretize_kp_box::e_pot_shift;
    const std::span<const double> listed = eigenvaluesV.first(at(std::clamp(num_ev_found, 0, values)));
    if (beside_window_returned) {
        // The range of the whole spectrum, as the listing of all N values gave it.
        const double shift = q.box_shift ? discretize_kp_box::e_pot_shift : 0.0;
        const double ends[2] = {r.lowest - shift, r.highest - shift};
        detail::print_eigenvalue_range(ends);
    } else {
        detail::print_eigenvalue_range(listed);
    }
    checkeigenvalueorder(eigenvaluesV.first(at(std::clamp(q.num_ev_eff, 0, values))), num_ev_found);
    if (debug > 10)
        for (int i = 1; i <= std::min(q.num_ev_eff, values); ++i)
            out::print({"eigenvalue ", i, ": ", eigenvaluesV[at(i - 1)], " [eV]"});
}

} // namespace

void geteigenvectorsstandard(int N, int num_ev, std::string_view ev_location_in_spectrumC,
                             std::string_view SchroedingerEvSolvC, std::string_view SchroedingerkpDiscrC,
                             bool complexL, bool feast_detailsL, double Emin, double Emax, int i_min_ev,
                             int i_max_ev, std::string_view IntervalC,
                             const farray<cplx, 2>& HamiltonianMatrixM, std::span<const double> normV,
                             int matrix_id, int& num_ev_found, std::span<double> eigenvaluesV,
                             farray<cplx, 2>& eigenvectorsM, const states_beside* beside,
                             const feast_controls& controls) {
    (void)matrix_id; // the band width is read from the band storage itself
    const int debug = system_specific_module::debuglevel;
    clear_outputs(N, num_ev_found, eigenvaluesV, eigenvectorsM);
    request q;
    q.N = N;
    q.complexL = complexL;
    q.feast_detailsL = feast_detailsL;
    q.Emin = Emin;
    q.Emax = Emax;
    q.controls = controls;
    select_states(num_ev, ev_location_in_spectrumC, i_min_ev, i_max_ev, IntervalC, debug, q);
    select_solver(SchroedingerEvSolvC, debug, q);
    // 4. Range and tolerance of the X drivers.
    q.range = q.interval == "energy" ? 'V' : 'I';
    q.abstol = 2.0 * LAPACKE_dlamch('S');
    // 5. Real problems: every entry must be real.
    std::vector<double> hamband_real;
    if (!complexL) hamband_real = real_copy(HamiltonianMatrixM);

    // 6./7. Solve. The result keeps its storage from one call to the next
    // (the k grids call this once per point with one order N).
    static thread_local driver_result kept;
    driver_result& r = kept;
    reset_result(N, r);
    // An index window may be wider than num_ev: the drivers write all its pairs.
    q.x_columns = q.range == 'V' ? N : std::max({q.num_ev_eff, q.IU - q.IL + 1, 1});
    // The states a caller of a whole-spectrum driver keeps: all N with N
    // value slots, else the window of step 8 or the states beside an energy.
    q.values = static_cast<int>(eigenvaluesV.size());
    q.box_shift = trim(SchroedingerkpDiscrC.substr(0, 15)) == "box-integration";
    // The values of the box-integration matrix lie e_pot_shift above the
    // states' energies (which step 9 gives back): an energy window is
    // searched where the matrix has it.
    if (q.box_shift) {
        q.shift = discretize_kp_box::e_pot_shift;
        q.Emin += q.shift;
        q.Emax += q.shift;
    }
    wanted_states want;
    want.beside = beside;
    if (beside) want.threshold = beside->energy + q.shift;
    want.il = q.values == N ? 1 : q.IL;
    want.iu = q.values == N ? N : q.IL + std::min({q.num_ev_eff, q.values, N - q.IL + 1}) - 1;
    if (!window_solve(q, HamiltonianMatrixM, normV, hamband_real, want, r))
        driver_solve(q, HamiltonianMatrixM, normV, hamband_real, r);

    copy_out(q, want, r, eigenvaluesV, eigenvectorsM);
    num_ev_found = static_cast<int>(r.m);
    check_and_report(q, beside, r, debug, num_ev_found, eigenvaluesV);
}

} // namespace sq3::mod_sg_1d
