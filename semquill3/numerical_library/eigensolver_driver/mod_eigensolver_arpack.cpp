#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"

#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/eigensolver_driver/arpack_entries.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_eigensolver_arpack {

namespace {

std::size_t u(long long i) {
    return static_cast<std::size_t>(i);
}

// The texts and sizes in which the two drivers differ.
template <class T> struct flavour;
template <> struct flavour<double> {
    static constexpr const char* name = "eigensolver_real_arpack";
    static constexpr const char* extract = "dseupd";
    static constexpr const char* iterate_error = "ARNOLDI: ERROR in dsaupd, initialize_and_info = ";
    static constexpr const char* solve_error = "Arnoldi: ERROR in lin_equation_solver_arnoldi, ierr = ";
    static constexpr int basis_factor = 2;
    static int lworkl(int ncv) { return ncv * (ncv + 8); }
};
template <> struct flavour<cplx> {
    static constexpr const char* name = "eigensolver_complex_arpack";
    static constexpr const char* extract = "zneupd";
    static constexpr const char* iterate_error = "ARNOLDI: ERROR in znaupd, initialize_and_info =";
    static constexpr const char* solve_error = "arnoldi: ERROR in lin_equation_solver_arnoldi, ierr=";
    static constexpr int basis_factor = 3;
    static int lworkl(int ncv) { return 3 * ncv * ncv + 5 * ncv; }
};

} // namespace

namespace {
thread_local const allocation_place* innermost_allocation_place = nullptr;
} // namespace

allocation_place::allocation_place(std::function<void()> lines)
    : lines_(std::move(lines)), outer_(innermost_allocation_place) {
    innermost_allocation_place = this;
}

allocation_place::~allocation_place() {
    innermost_allocation_place = outer_;
}

void print_allocation_place() {
    if (innermost_allocation_place && innermost_allocation_place->lines_)
        innermost_allocation_place->lines_();
}

double workspace_bytes(bool complexL, long long ndim, int max_eigval) {
    const double n = static_cast<double>(ndim), nev = max_eigval;
    const double basis = complexL ? flavour<cplx>::basis_factor : flavour<double>::basis_factor;
    const double ncv = basis * nev;
    const double lworkl = complexL ? 3 * ncv * ncv + 5 * ncv : ncv * (ncv + 8);
    const double element = complexL ? 16.0 : 8.0;
    return element * (n * (5 + (nev + 1) + basis * nev) + lworkl + 3 * ncv + nev + 1);
}

int most_eigenpairs(bool complexL, int ndim) {
    return ndim / (complexL ? flavour<cplx>::basis_factor : flavour<double>::basis_factor);
}

void too_many_eigenpairs(bool complexL, int nev, int ndim, std::initializer_list<std::string> origin) {
    if (complexL) {
        out::print({"ERROR eigensolver_complex_arpack: Too many eigenvalues requested: ", nev});
        out::print({"Check: Cannot handle more than 33% of the eigenvalues (max_eigval > ndim/3)."});
    } else {
        out::print({"ERROR eigensolver_real_arpack: Too many eigenvalues requested: ", nev});
    }
    for (const std::string& l : origin)
        out::print({l});
    out::print({"Reset max_eigval to: ", most_eigenpairs(complexL, ndim)});
    out::print({"No. of grid points in your quantum region: ", ndim});
    stop();
}

namespace {

// Steps shared by both drivers: size check, work arrays, the reverse-
// communication loop, the extraction and the report of its outcome. The
// extracted eigenvalues (complex driver: in d as complex values) and the
// vectors go to the caller's arrays.
template <class T>
void arpack_driver(int id, int n, bool rvec, std::string_view which, int nev, double tol, int max_iterations,
                   T sigma, double resid_lin_eq, int mode, int& nconv, std::span<double> eigenvalues,
                   farray<T, 2>& eigenvectors, std::span<const double> scalev,
                   const linsolve_callback<T>& lin_equation_solver, const matvec_callback<T>& matvec,
                   bool* cut, bool* at_limit) {
    using F = flavour<T>;
    constexpr bool complexL = std::is_same_v<T, cplx>;
    if (nev > most_eigenpairs(complexL, n)) too_many_eigenpairs(complexL, nev, n);
    if (tol == 0.0) tol = 2.220446049250313e-16;
    nconv = 0;
    const int ncv = F::basis_factor * nev;
    const int lworkl = F::lworkl(std::max(ncv, 0));
    std::vector<T> residv, workdv, worklv, yv, helpM, workev, d, z;
    std::vector<double> rworkv;
    std::vector<int> select;
    try {
        residv.assign(u(n), T(0));
        yv.assign(u(n), T(0));
        workdv.assign(u(3) * u(n), T(0));
        worklv.assign(u(std::max(lworkl, 1)), T(0));
        select.assign(u(std::max(ncv, 1)), 0);
        if constexpr (complexL) {
            rworkv.assign(u(std::max(ncv, 1)), 0.0);
            workev.assign(u(2) * u(std::max(ncv, 1)), T(0));
            d.assign(u(nev + 1), T(0));
        } else {
            d.assign(u(std::max(nev, 1)), T(0));
        }
        z.assign(u(n) * u(std::max(nev + 1, 1)), T(0));
    } catch (const std::bad_alloc&) {
        stop_at(std::string("Error ") + F::name + ": Allocation failed. (1)", print_allocation_place);
    }
    const std::int64_t basis = static_cast<std::int64_t>(n) * F::basis_factor * nev;
    memorymanagement::printrequiredmemory(basis, complexL ? "COMPLEX" : "REAL",
                                          complexL ? "Allocate array helpM (ARPACK, complex):"
                                                   : "Allocate array helpM (ARPACK, real):");
    try {
        helpM.assign(u(std::max<std::int64_t>(basis, 1)), T(0));
    } catch (const std::bad_alloc&) {
        if (complexL) {
            out::print({"Error eigensolver_complex_arpack: ALLOCATE(helpM(ndim,3*max_eigval)) failed."});
            out::print({"ndim                  = ", n});
            out::print({"MAX_EIGVAL            = ", nev});
        } else {
            out::print({"Error eigensolver_real_arpack: ALLOCATE(helpM(ndim,2*max_eigval)) failed."});
            out::print({"ndim                  = ", n});
            out::print({"max_eigval            = ", nev});
            out::print({"ndim * 2 * max_eigval = ", basis});
        }
        print_allocation_place();
        stop();
    }

    // One iteration and extraction for nev_pass pairs in a basis of ncv_pass
    // vectors, from ARPACK's own start vector or from `start`. With a lock
    // on k vectors the operator leaves them out (locked_levels): in
    // shift-invert mode P op P (they map to zero, which no selection of the
    // inverse wants), in regular mode P op P + c L L^H (they sit at c, beyond
    // the wanted end).
    int iparam[11] = {};
    int ipntr[14] = {};
    int info = 0;
    const std::string sel(which.substr(0, 2));
    const auto pass = [&](int nev_pass, int ncv_pass, double tol_pass, locked_levels::lock<T>* lock, double c,
                          const T* start, std::vector<T>& d_pass, std::vector<T>& z_pass) -> int {
        const int lworkl_pass = F::lworkl(std::max(ncv_pass, 0));
        std::fill(residv.begin(), residv.end(), T(0));
        if (start) std::copy(start, start + n, residv.begin());
        std::fill(workdv.begin(), workdv.end(), T(0));
        worklv.assign(u(std::max(lworkl_pass, 1)), T(0));
        select.assign(u(std::max(ncv_pass, 1)), 0);
        if constexpr (complexL) {
            rworkv.assign(u(std::max(ncv_pass, 1)), 0.0);
            workev.assign(u(2) * u(std::max(ncv_pass, 1)), T(0));
        }
        if (helpM.size() < u(n) * u(ncv_pass)) helpM.resize(u(n) * u(ncv_pass));
        std::fill(helpM.begin(), helpM.begin() + static_cast<std::ptrdiff_t>(u(n) * u(ncv_pass)), T(0));
        int iparam_pass[11] = {1, 0, max_iterations, 0, 0, 0, mode, 0, 0, 0, 0};
        std::copy(iparam_pass, iparam_pass + 11, iparam);
        std::fill(ipntr, ipntr + 14, 0);
        int ido = 0;
        info = start ? 1 : 0;
        const auto iterate = [&] {
            if constexpr (complexL)
                znaupd_(&ido, "I", &n, sel.c_str(), &nev_pass, &tol_pass, residv.data(), &ncv_pass,
                        helpM.data(), &n, iparam, ipntr, workdv.data(), worklv.data(), &lworkl_pass,
                        rworkv.data(), &info, 1, 2);
            else
                dsaupd_(&ido, "I", &n, sel.c_str(), &nev_pass, &tol_pass, residv.data(), &ncv_pass,
                        helpM.data(), &n, iparam, ipntr, workdv.data(), worklv.data(), &lworkl_pass, &info, 1,
                        2);
        };
        // The calls change ido through the lambda's reference; a while loop
        // keeps that in plain sight.
        iterate();
        while (ido == -1 || ido == 1) {
            // ARPACK's operand and result live in workd; the callbacks read and
            // write them there without a copy.
            const std::span<const T> x(workdv.data() + ipntr[0] - 1, u(n));
            const std::span<T> y(workdv.data() + ipntr[1] - 1, u(n));
            if (lock && mode != 3) lock->in(x.data());
            if (mode == 3) {
                std::fill(yv.begin(), yv.end(), T(0));
                int ierr = 0;
                lin_equation_solver(n, yv, x, resid_lin_eq, ierr, sigma);
                if (ierr != 0) {
                    out::print({F::solve_error, ierr});
                    stop();
                }
                std::copy(yv.begin(), yv.end(), y.begin());
            } else {
                matvec(n, scalev, x, id, y);
            }
            if (lock) lock->out(y.data(), c, mode != 3);
            iterate();
        }
        if (info < 0) {
            out::print({F::iterate_error, info});
            // The main run's failure: where its request comes from.
            if (!lock) print_stop_place();
            stop();
        }
        int ierr = 0;
        const int rv = rvec ? 1 : 0;
        if constexpr (complexL)
            zneupd_(&rv, "P", select.data(), d_pass.data(), z_pass.data(), &n, &sigma, workev.data(), "I", &n,
                    sel.c_str(), &nev_pass, &tol_pass, residv.data(), &ncv_pass, helpM.data(), &n, iparam,
                    ipntr, workdv.data(), worklv.data(), &lworkl_pass, rworkv.data(), &ierr, 1, 1, 2);
        else
            dseupd_(&rv, "A", select.data(), d_pass.data(), z_pass.data(), &n, &sigma, "I", &n, sel.c_str(),
                    &nev_pass, &tol_pass, residv.data(), &ncv_pass, helpM.data(), &n, iparam, ipntr,
                    workdv.data(), worklv.data(), &lworkl_pass, &ierr, 1, 1, 2);
        return ierr;
    };
    // A failure of the main run ends it, after the lines that say where its
    // request comes from.
    const auto stop_main = [] {
        print_stop_place();
        stop();
    };
    const int ierr = pass(nev, ncv, tol, nullptr, 0.0, nullptr, d, z);
    if (ierr != 0) {
        out::print({std::string("ARNOLDI: ERROR in ") + F::extract + ", ierr = ", ierr});
        stop_main();
    }
    nconv = iparam[4];
    if (nconv != nev)
        out::write("(A,I6,A,I6,A)",
                   {"  ARNOLDI:", nconv, " eigenvalues out of", nev, " requested converged"});
    if (at_limit) *at_limit = info == 1;
    if (info == 1) {
        out::line("  ARNOLDI: Maximum number of iterations reached,");
        out::line("           increase max_iterations or decrease tolerance");
        if (at_limit) {
            // The caller decides: the pairs of the extraction, unchecked.
            if (cut) *cut = false;
            for (int k = 1; k <= nev; ++k)
                eigenvalues[u(k - 1)] = [&] {
                    if constexpr (complexL)
                        return d[u(k - 1)].real();
                    else
                        return d[u(k - 1)];
                }();
            for (int j = 1; j <= nev; ++j)
                for (int i = 1; i <= n; ++i)
                    eigenvectors(i, j) = z[u(j - 1) * u(n) + u(i - 1)];
            return;
        }
        stop_main();
    }
    if (info == 3) {
        out::line("  ARNOLDI: No shifts could be applied during implicit");
        out::line("           update, try increasing max_basevec. This requires");
        out::line(" redimensioning several arrays in the code");
        stop_main();
    }
    out::write("(A,A,I6)", {" ARNOLDI: The number of implicit update", " iterations was ", iparam[2]});

    // Every copy of a degenerate level (a Kramers pair of the k.p and
    // magnetic operators, a level of a symmetric structure, of either
    // driver): runs on the complement of the converged vectors add the
    // copies the first run missed (locked_levels).
    if (cut) *cut = false;
    if (rvec && nconv == nev) {
        const auto real_of = [](const T& e) {
            if constexpr (complexL)
                return e.real();
            else
                return e;
        };
        std::vector<double> values(u(nev));
        for (int i = 1; i <= nev; ++i)
            at1(values, i) = real_of(at1(d, i));
        std::vector<T> vectors(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(u(n) * u(nev)));
        const double shift = real_of(sigma);
        // The selection's ranking, smaller wanted: in shift-invert mode
        // that of the inverse's values 1 / (lambda - sigma). The real
        // driver's "SA" and "LA" rank as the complex one's "SR" and "LR".
        const bool smallest = sel == "SR" || sel == "SA", largest = sel == "LR" || sel == "LA";
        const auto score = [&](double e) {
            const double t = mode == 3 ? 1.0 / (e - shift) : e;
            if (smallest) return t;
            if (largest) return -t;
            if (sel == "LM") return -std::abs(t);
            return std::abs(t);
        };
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const double far = locked_levels::value_scale(values);
        // Regular mode: the locked vectors at a value the selection never
        // takes first ("SM": farther from zero than every value).
        const double c = smallest      ? locked_levels::far_value(*low, *high, true)
                         : largest     ? locked_levels::far_value(*low, *high, false)
                         : sel == "LM" ? 0.0
                                       : locked_levels::far_value(-far, far, true);
        // A converged Ritz value lies within tol |theta| of an
        // eigenvalue: values that close are copies of one level. In
        // shift-invert mode the tolerance holds for the inverse's values,
        // so the distance to the shift scales it. The scale is that of the
        // values themselves, whatever their unit (the contact-block
        // reduction solves in joules).
        const double reach = std::max(far, mode == 3 ? far + std::abs(shift) : 0.0);
        const double loose_tol = std::max(tol, 1e-4);
        const double gap = locked_levels::copy_gap(tol, reach),
                     margin = locked_levels::copy_gap(loose_tol, reach);
        locked_levels::replacement replaced;
        const locked_levels::completion ended = locked_levels::complete(
            n, nev, values, vectors, gap, margin, score,
            [&](const T* L, int k, bool loose, const T* start, double& value, std::vector<T>& vector) {
                const int ncv_c = std::min(n - k, 30);
                if (ncv_c < 3) return locked_levels::run::no_room;
                std::vector<T> dd(2), zz(u(n) * 2);
                locked_levels::lock<T> lock(n, L, k);
                const int e = pass(1, ncv_c, loose ? loose_tol : tol, &lock, c, start, dd, zz);
                if (e != 0 || info != 0 || iparam[4] < 1) return locked_levels::run::failed;
                value = real_of(at1(dd, 1));
                vector.assign(zz.begin(), zz.begin() + static_cast<std::ptrdiff_t>(u(n)));
                return locked_levels::run::pair;
            },
            cut != nullptr, &replaced);
        locked_levels::warn_replaced(F::name, nev, replaced);
        locked_levels::report_end(ended, F::name, nev, cut);
        for (int i = 1; i <= nev; ++i)
            at1(d, i) = at1(values, i);
        std::copy(vectors.begin(), vectors.end(), z.begin());
        // The real driver returns its values ascending, as dseupd gives them.
        if constexpr (!complexL)
            for (int i = 1; i < nev; ++i) {
                int j = i;
                for (int k = i + 1; k <= nev; ++k)
                    if (at1(d, k) < at1(d, j)) j = k;
                if (j == i) continue;
                std::swap(at1(d, i), at1(d, j));
                std::swap_ranges(z.begin() + static_cast<std::ptrdiff_t>(u(i - 1) * u(n)),
                                 z.begin() + static_cast<std::ptrdiff_t>(u(i) * u(n)),
                                 z.begin() + static_cast<std::ptrdiff_t>(u(j - 1) * u(n)));
            }
    }

    if constexpr (complexL) {
        for (int i = 1; i <= nev; ++i) {
            const cplx e = d[u(i - 1)];
            if (std::abs(e.imag()) > tol) {
                out::print({"Warning eigensolver: Eigenvalue not real: i ,  eigenvalueV(i) :", i, " , ", e});
                out::print({"ABS(AIMAG(eigenvalueV(i))) > resid"});
                out::print({"ABS(AIMAG(eigenvalueV(i))) = ", std::abs(e.imag())});
                out::print({"resid                      = ", tol});
            }
        }
        // Selection sort, descending by real part; the first of equal real
        // parts wins, the columns follow the values.
        for (int i = 1; i < nev; ++i) {
            int j = i;
            for (int k = i + 1; k <= nev; ++k)
                if (d[u(k - 1)].real() > d[u(j - 1)].real()) j = k;
            if (j == i) continue;
            std::swap(d[u(i - 1)], d[u(j - 1)]);
            std::swap_ranges(z.begin() + static_cast<std::ptrdiff_t>(u(i - 1) * u(n)),
                             z.begin() + static_cast<std::ptrdiff_t>(u(i) * u(n)),
                             z.begin() + static_cast<std::ptrdiff_t>(u(j - 1) * u(n)));
        }
        for (int k = 1; k <= nev; ++k)
            eigenvalues[u(k - 1)] = d[u(k - 1)].real();
    } else {
        for (int k = 1; k <= nev; ++k)
            eigenvalues[u(k - 1)] = d[u(k - 1)];
    }
    for (int j = 1; j <= nev; ++j)
        for (int i = 1; i <= n; ++i)
            eigenvectors(i, j) = z[u(j - 1) * u(n) + u(i - 1)];
}

} // namespace

void eigensolver_real_arpack(int id, int ndim, bool rvec, std::string_view which, int max_eigval, double tol,
                             int max_iterations, double sigma, double resid_lin_eq, int mode, int& nconv,
                             std::span<double> eigenvalues, farray<double, 2>& eigenvectors,
                             std::span<const double> scalev,
                             const linsolve_callback<double>& lin_equation_solver,
                             const matvec_callback<double>& matvec, bool* cut, bool* at_limit) {
    const arpack_entries::solve_guard hold(ndim);
    arpack_driver<double>(id, ndim, rvec, which, max_eigval, tol, max_iterations, sigma, resid_lin_eq, mode,
                          nconv, eigenvalues, eigenvectors, scalev, lin_equation_solver, matvec, cut,
                          at_limit);
}

void eigensolver_complex_arpack(int id, int ndim, bool rvec, std::string_view which, int max_eigval,
                                double tol, int max_iterations, cplx sigma, double resid_lin_eq, int mode,
                                int& nconv, std::span<double> eigenvalues, farray<cplx, 2>& eigenvectors,
                                std::span<const double> scalev,
                                const linsolve_callback<cplx>& lin_equation_solver,
                                const matvec_callback<cplx>& matvec, bool* cut) {
    const arpack_entries::solve_guard hold(ndim);
    arpack_driver<cplx>(id, ndim, rvec, which, max_eigval, tol, max_iterations, sigma, resid_lin_eq, mode,
                        nconv, eigenvalues, eigenvectors, scalev, lin_equation_solver, matvec, cut, nullptr);
}

} // namespace sq3::mod_eigensolver_arpack

namespace sq3::arpack_entries {

std::mutex& solve_lock() {
    static std::mutex lock;
    return lock;
}

} // namespace sq3::arpack_entries
