#include "numerical_library/eigensolver_cheby_arpack/chearn_arpack.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chebyshev_filter.hpp"
#include "numerical_library/eigensolver_driver/arpack_entries.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_arpack_routines.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/routines_for_eigensolver/small_eigenproblem.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace sq3::chearn_arpack {

namespace {

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

using small_eigenproblem::conj_of;

template <class T> struct flavour;
template <> struct flavour<cplx> {
    static constexpr const char* name = "ch_arpack";
    static constexpr const char* iterate = "znaupd";
    static constexpr const char* extract = "zneupd";
    static constexpr const char* max_iterations = "ch_arpack: maximum number of iterations exceeded.";
    static constexpr const char* no_shifts = "ch_arpack: Could not apply implicit update shifts.";
    static int lworkl(int ncv) { return 3 * ncv * ncv + 5 * ncv; }
    static void allocate(int n) { mod_ctcheby::ctcheby_allocate(n); }
    static void deallocate() { mod_ctcheby::ctcheby_deallocate(); }
    static void filter(int n, std::span<const cplx> x, std::span<cplx> y, int m, double a, double b,
                       std::span<const double> d, int id, const mod_ctcheby::cheby_operator<cplx>& op) {
        mod_ctcheby::ctcheby_mul(n, x, y, m, a, b, d, id, op);
    }
    static void bounds(int id, std::span<const double> d, double& lo, double& hi) {
        gerschgorin::matvec_sparse_eiglimits_herm(id, d, lo, hi);
    }
};
template <> struct flavour<double> {
    static constexpr const char* name = "rs_arpack";
    static constexpr const char* iterate = "dsaupd";
    static constexpr const char* extract = "dseupd";
    static constexpr const char* max_iterations = "rs_arpack ERROR: maximum number of iterations exceeded";
    static constexpr const char* no_shifts = "rs_arpack ERROR: Could not apply implicit update shifts.";
    static int lworkl(int ncv) { return ncv * (ncv + 8); }
    static void allocate(int n) { mod_rtcheby::rtcheby_allocate(n); }
    static void deallocate() { mod_rtcheby::rtcheby_deallocate(); }
    static void filter(int n, std::span<const double> x, std::span<double> y, int m, double a, double b,
                       std::span<const double> d, int id, const mod_ctcheby::cheby_operator<double>& op) {
        mod_rtcheby::rtcheby_mul(n, x, y, m, a, b, d, id, op);
    }
    static void bounds(int id, std::span<const double> d, double& lo, double& hi) {
        gerschgorin::matvec_sparse_eiglimits(id, true, false, d, lo, hi);
    }
};

// Releases the filter's work array however the solve ends.
template <class T> struct filter_work {
    explicit filter_work(int n) { flavour<T>::allocate(n); }
    ~filter_work() { flavour<T>::deallocate(); }
    filter_work(const filter_work&) = delete;
    filter_work& operator=(const filter_work&) = delete;
};

// The locked vectors of the earlier passes, orthonormal, one column each.
template <class T> struct locked_set {
    int n = 0;
    std::vector<T> v;
    int count() const { return n > 0 ? static_cast<int>(v.size() / u(n)) : 0; }
    std::span<const T> col(int k) const { return std::span<const T>(v.data() + u(k - 1) * u(n), u(n)); }
    // x := (I - V V^H) x, twice for accuracy.
    void project(std::span<T> x) const {
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 1; k <= count(); ++k) {
                const auto c = col(k);
                T s = T(0);
                for (int i = 1; i <= n; ++i)
                    s += conj_of(at1(c, i)) * at1(x, i);
                for (int i = 1; i <= n; ++i)
                    at1(x, i) -= s * at1(c, i);
            }
    }
    // Appends x orthonormalised against the set; a vector that lies in
    // the set's span already is dropped.
    void add(std::span<const T> x) {
        std::vector<T> w(x.begin(), x.end());
        double before = 0;
        for (const T& e : w)
            before += std::norm(e);
        project(w);
        double after = 0;
        for (const T& e : w)
            after += std::norm(e);
        if (!(after > 1e-16 * before) || !(after > 0)) return;
        const double s = 1 / std::sqrt(after);
        for (T& e : w)
            v.push_back(s * e);
    }
};

// One ARPACK run ("LM", regular mode) on the filtered operator, restricted
// to the complement of the locked set. Returns the number of converged
// vectors, which go to z (n x nev), and the update iterations taken. The
// first run ends the solve on any failure; a later one (locked set not
// empty) returns what converged at its iteration limit, and nothing when
// ARPACK fails; `ended` is false after such a failure. (A later run at its
// limit is no failure: the complement then holds no state that the filter
// amplifies, as when every state beyond the cutoff is found.)
template <class T>
int arnoldi_pass(int n, int nev, double tol, int maxitr, int degree, double a, double b,
                 const mod_ctcheby::cheby_operator<T>& op, std::span<const double> d, int id,
                 const locked_set<T>& locked, std::vector<T>& z, int& iterations, bool& ended) {
    using F = flavour<T>;
    constexpr bool complexL = std::is_same_v<T, cplx>;
    const std::string name = F::name;
    const int ncv = chearn_ncv(nev, n, complexL);
    const int lworkl = F::lworkl(ncv);
    std::vector<T> residv, xv, yv, helpm, workdv, worklv, workev, conv_ev;
    std::vector<double> rworkv, dv;
    std::vector<int> selectlv;
    try {
        residv.assign(u(n), T(0));
        xv.assign(u(n), T(0));
        yv.assign(u(n), T(0));
        helpm.assign(u(n) * u(ncv), T(0));
        workdv.assign(3 * u(n), T(0));
        worklv.assign(u(lworkl), T(0));
        selectlv.assign(u(ncv + 1), 0);
        z.assign(u(n) * u(nev), T(0));
        if constexpr (complexL) {
            rworkv.assign(u(ncv), 0.0);
            workev.assign(2 * u(ncv), T(0));
            conv_ev.assign(u(nev + 1), T(0));
        } else {
            dv.assign(u(nev), 0.0);
        }
    } catch (const std::bad_alloc&) {
        stop("Error " + name + ": Allocation failed.");
    }
    int iparam[11] = {1, 0, maxitr, 0, 0, 0, 1, 0, 0, 0, 0};
    int ipntr[14] = {};
    int ido = 0, info = 0;
    const auto iterate = [&] {
        if constexpr (complexL)
            znaupd_(&ido, "I", &n, "LM", &nev, &tol, residv.data(), &ncv, helpm.data(), &n, iparam, ipntr,
                    workdv.data(), worklv.data(), &lworkl, rworkv.data(), &info, 1, 2);
        else
            dsaupd_(&ido, "I", &n, "LM", &nev, &tol, residv.data(), &ncv, helpm.data(), &n, iparam, ipntr,
                    workdv.data(), worklv.data(), &lworkl, &info, 1, 2);
    };
    iterate();
    while (ido == -1 || ido == 1) {
        std::copy_n(workdv.begin() + ipntr[0] - 1, n, xv.begin());
        locked.project(xv);
        F::filter(n, xv, yv, degree, a, b, d, id, op);
        locked.project(yv);
        std::copy_n(yv.begin(), n, workdv.begin() + ipntr[1] - 1);
        iterate();
    }
    out::print({name + ": ", iparam[2], " arnoldi iterations used."});
    iterations = iparam[2];
    const bool later = locked.count() > 0;
    ended = info >= 0 && info != 3;
    if (later && (info < 0 || info == 3 || iparam[4] < 1)) return 0;
    if (info < 0) {
        out::print({name + ": ERROR in " + F::iterate + ", info = ", info});
        stop();
    }
    if (info == 1 && !later) stop(F::max_iterations);
    if (info == 3) stop(F::no_shifts);
    const int rvec = 1;
    int ierr = 0;
    const T sigma = T(0);
    if constexpr (complexL)
        zneupd_(&rvec, "P", selectlv.data(), conv_ev.data(), z.data(), &n, &sigma, workev.data(), "I", &n,
                "LM", &nev, &tol, residv.data(), &ncv, helpm.data(), &n, iparam, ipntr, workdv.data(),
                worklv.data(), &lworkl, rworkv.data(), &ierr, 1, 1, 2);
    else
        dseupd_(&rvec, "A", selectlv.data(), dv.data(), z.data(), &n, &sigma, "I", &n, "LM", &nev, &tol,
                residv.data(), &ncv, helpm.data(), &n, iparam, ipntr, workdv.data(), worklv.data(), &lworkl,
                &ierr, 1, 1, 2);
    if (ierr != 0 && later) {
        ended = false;
        return 0;
    }
    if (ierr != 0) {
        out::print({name + ": ERROR in " + F::extract + ", info = ", ierr});
        stop();
    }
    return iparam[4];
}

// Rayleigh-Ritz of B on the locked set: the eigenvalues ascending in w,
// the Ritz vectors (n x count) in x.
template <class T>
void rayleigh_ritz(const locked_set<T>& locked, const mod_ctcheby::cheby_operator<T>& op,
                   std::span<const double> d, int id, std::vector<double>& w, std::vector<T>& x) {
    const int n = locked.n, m = locked.count();
    std::vector<T> bv(u(n) * u(m)), h(u(m) * u(m));
    for (int k = 1; k <= m; ++k)
        op(n, d, locked.col(k), id, std::span<T>(bv.data() + u(k - 1) * u(n), u(n)));
    for (int c = 1; c <= m; ++c)
        for (int r = 1; r <= c; ++r) {
            T s = T(0);
            const auto vr = locked.col(r);
            for (int i = 1; i <= n; ++i)
                s += conj_of(at1(vr, i)) * bv[u(c - 1) * u(n) + u(i - 1)];
            h[u(c - 1) * u(m) + u(r - 1)] = s;
        }
    const int info = small_eigenproblem::upper_eigen(m, h, w);
    if (info != 0) {
        out::print({std::string(flavour<T>::name) + ": ERROR in the Rayleigh-Ritz step, info = ", info});
        stop();
    }
    x.assign(u(n) * u(m), T(0));
    for (int l = 1; l <= m; ++l)
        for (int k = 1; k <= m; ++k) {
            const T c = h[u(l - 1) * u(m) + u(k - 1)];
            const auto vk = locked.col(k);
            for (int i = 1; i <= n; ++i)
                x[u(l - 1) * u(n) + u(i - 1)] += c * at1(vk, i);
        }
}

template <class T>
void solve(int n, int nev, double tol, int maxitr, int degree, double cutoff, bool upper,
           const mod_ctcheby::cheby_operator<T>& op, std::span<const double> d, int id, int& nconv,
           std::span<double> eigenvalues, farray<T, 2>& eigenvectors, bool* cut) {
    using F = flavour<T>;
    const std::string name = F::name;
    if (nev > n / 3) {
        out::print({"WARNING " + name + ": Too many eigenvalues requested."});
        out::print({"           number of eigenvalues requested     = ", nev});
        out::print({"   maximum number of eigenvalues (recommended) = ", n / 3});
    }
    tol = std::isnan(tol) ? 2.220446049250313e-16 : std::max(std::abs(tol), 2.220446049250313e-16);
    filter_work<T> work(n);

    double ev_low = 0, ev_high = 0;
    F::bounds(id, d, ev_low, ev_high);
    if (!(cutoff < ev_high) || !(cutoff > ev_low)) {
        out::print({!(cutoff < ev_high) ? "Error " + name + ": Cutoff too high!  cutoff > ev_high"
                                        : "Error " + name + ": Cutoff too low!  cutoff < ev_low"});
        out::print({"ev_low  = ", ev_low});
        out::print({"ev_high = ", ev_high});
        out::print({"cutoff  = ", cutoff});
        print_stop_place();
        stop();
    }
    const double a = upper ? ev_low : cutoff, b = upper ? cutoff : ev_high;

    // A Krylov space from one start vector holds one vector of each exactly
    // degenerate eigenspace (Kramers pairs at k = 0, the copies of a level
    // of a symmetric structure or a periodic cell), so one run can skip
    // copies. Further runs on the complement of the vectors found so far
    // pick them up, one copy of each level the complement holds; the runs
    // end when one brings no value onto the wanted side of the nev-th value
    // found so far. A copy that enters before it leaves that value where it
    // was (a level of four copies found twice, then three times, ranks its
    // next level fourth both times), so what ends the runs is the count of
    // values before it, not the value itself.
    locked_set<T> locked;
    locked.n = n;
    std::vector<double> w;
    std::vector<T> x, z;
    int first_nconv = 0, limit = maxitr;
    bool failed = false;
    // A later run needs a complement larger than its basis.
    const int ncv = chearn_ncv(nev, n, std::is_same_v<T, cplx>);
    // The nev values of w from the wanted end outwards (as many as there
    // are): those of the first pass, against which the listed values tell
    // whether a later pass changed a state.
    const auto wanted_end = [&] {
        const std::size_t count = std::min(w.size(), u(nev));
        std::vector<double> e(count);
        for (std::size_t i = 0; i < count; ++i)
            e[i] = upper ? w[w.size() - 1 - i] : w[i];
        return e;
    };
    std::vector<double> first_values;
    // The values of w on the wanted side of t, beyond margin.
    const auto before_value = [&](double t, double margin) {
        return static_cast<int>(std::count_if(
            w.begin(), w.end(), [&](double e) { return upper ? e > t + margin : e < t - margin; }));
    };
    for (int pass = 1; pass == 1 || n - locked.count() > ncv; ++pass) {
        int used = 0;
        bool ended = true;
        const int got = arnoldi_pass<T>(n, nev, tol, limit, degree, a, b, op, d, id, locked, z, used, ended);
        // The partners converge as fast as the states of the first run; the
        // later runs stop well before a slow search of the damped states.
        if (pass == 1) {
            first_nconv = got;
            limit = std::min(maxitr, 2 * used + 10);
        }
        // The new vectors' values against the nev-th wanted value so far.
        const int before = locked.count();
        bool gained = pass == 1 || before < nev;
        const double threshold = before >= nev ? (upper ? w[w.size() - u(nev)] : w[u(nev - 1)]) : 0.0;
        const double margin = 1e-9 * locked_levels::value_scale(w);
        const int ranked = gained ? 0 : before_value(threshold, margin);
        for (int k = 1; k <= got; ++k)
            locked.add(std::span<const T>(z.data() + u(k - 1) * u(n), u(n)));
        // A later run that failed may have missed a copy.
        failed = pass > 1 && !ended;
        if (locked.count() == before) break;
        rayleigh_ritz(locked, op, d, id, w, x);
        if (pass == 1) first_values = wanted_end();
        if (!gained) gained = before_value(threshold, margin) > ranked;
        if (!gained) break;
    }
    nconv = std::min(first_nconv, nev);
    const int m = locked.count();
    const int take = std::min(nconv, m);
    // The wanted end: the highest take values (upper) or the lowest,
    // ascending either way.
    for (int i = 1; i <= take; ++i) {
        const int k = upper ? m - take + i : i;
        const double e = w[u(k - 1)];
        at1(eigenvalues, i) = e;
        if (!upper && !(e < cutoff)) stop_at(name + ": Cutoff was too low !!", print_stop_place);
        if (upper && !(e > cutoff)) stop_at(name + ": Cutoff was too high !!", print_stop_place);
        for (int r = 1; r <= n; ++r)
            eigenvectors(r, i) = x[u(k - 1) * u(n) + u(r - 1)];
    }
    out::print({name + ": ", nconv, " of ", nev, " eigenvalues converged"});
    // A state that the further passes changed: the first place, from the
    // wanted end, whose value is another than the first pass gave.
    locked_levels::warn_replaced(
        name, nev,
        locked_levels::changed_states(first_values, wanted_end(), take,
                                      locked_levels::copy_gap(tol, locked_levels::value_scale(w))));
    if (failed) locked_levels::warn_failed(name);
    // The locked vectors beyond the wanted ones hold a copy of the last
    // wanted level when the count cuts it: a run on the complement holds one
    // copy of each level left there.
    if (cut) {
        *cut = false;
        if (nconv == nev && m > nev) {
            const double last = w[u(upper ? m - nev : nev - 1)], next = w[u(upper ? m - nev - 1 : nev)];
            *cut = std::abs(next - last) <= locked_levels::copy_gap(tol, locked_levels::value_scale(w));
        }
    }
}

} // namespace

int chearn_ncv(int nev, int n, bool complexL) {
    const int ncv = std::max(static_cast<int>(2.5 * nev), complexL ? 20 : 30);
    return std::min(ncv, n);
}

void ch_arpack(int n, int nev, double tol, int maxitr, int degree, double cutoff, bool upper,
               bool kp_operator, std::span<const double> d, int id, int& nconv, std::span<double> eigenvalues,
               farray<cplx, 2>& eigenvectors, bool* cut) {
    // The k.p and the single-band product are the same scaled product.
    (void)kp_operator;
    const arpack_entries::solve_guard hold(n);
    solve<cplx>(n, nev, tol, maxitr, degree, cutoff, upper, eigensolver_arpack_routines::matvec_magnsg_arpack,
                d, id, nconv, eigenvalues, eigenvectors, cut);
}

void rs_arpack(int n, int nev, double tol, int maxitr, int degree, double cutoff, bool upper,
               std::span<const double> d, int id, int& nconv, std::span<double> eigenvalues,
               farray<double, 2>& eigenvectors, bool* cut) {
    const arpack_entries::solve_guard hold(n);
    solve<double>(n, nev, tol, maxitr, degree, cutoff, upper, eigensolver_arpack_routines::matvec_sg_arpack,
                  d, id, nconv, eigenvalues, eigenvectors, cut);
}

} // namespace sq3::chearn_arpack
