// The eigensolver members of SparseMatrix: Gershgorin bounds, the tridiagonal LAPACK solve, ARPACK on a
// polynomial filter and ARPACK in shift-invert mode (numerics/arpack_drivers.hpp), with their request checks
// and the eigenvalue listings of the debug levels.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/arpack_drivers.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/sparse_factor.hpp"
#include "numerics/sparse_library.hpp"
#include "numerics/sparse_matrix.hpp"

namespace semquill {

namespace {

// 2^-52: ARPACK is never asked for more than the machine precision.
constexpr double TOLERANCE_FLOOR = 2.220446049250313e-16;

template <class T>
using Product = std::conditional_t<std::is_same_v<T, double>, RealCallback, ComplexCallback>;

// The library product of the matrix's element type and structure; hermitian complex storage has its own.
template <class T> Product<T> productOf(const SparseMatrix<T>& m) {
    const bool band = m.structureKind() == 0;
    if constexpr (std::is_same_v<T, double>) {
        return band ? spr_matmul : spblockr_matmul;
    } else {
        if (m.hermitian()) return band ? spch_matmul : spblockch_matmul;
        return band ? spc_matmul : spblockc_matmul;
    }
}

// Above debug level 2 every eigenvalue, "   " before each and a line end after every third, then one line
// end more; at level 2 the first and the last. With a cutoff check (kind 1 or 2 of the filtered solve) the
// listing stops at the first eigenvalue beyond the cutoff with its message; the result is then -11.
int listEigenvalues(const double* e, int count, int debug, const char* prefix, bool checkCutoff,
                    double cutoff, bool top) {
    std::ostream& os = out::stream();
    int result = 0;
    if (debug > 2) {
        for (int i = 0; i < count; ++i) {
            os << "   " << e[i];
            if ((i + 1) % 3 == 0) os << '\n';
            if (!checkCutoff) continue;
            const bool beyond = top ? cutoff >= e[i] : e[i] >= cutoff;
            if (beyond) {
                if ((i + 1) % 3 != 0) os << '\n';
                os << prefix << (top ? " Cutoff was too high !!" : " Cutoff was too low !!") << '\n';
                result = -11;
                break;
            }
        }
        os << '\n';
    } else if (debug == 2 && count >= 1) {
        os << "    " << e[0] << "  ...  " << e[count - 1] << '\n';
    }
    out::flush();
    return result;
}

// The filter interval in single precision, as the solver's progress lines show it.
void printInterval(const char* label, std::initializer_list<double> values) {
    std::ostream& os = out::stream();
    const auto precision = os.precision(7);
    os << label;
    bool first = true;
    for (double v : values) {
        if (!first) os << ' ';
        os << float(v);
        first = false;
    }
    os << '\n';
    os.precision(precision);
}

// The number of distinct levels among the ascending values d[0..count): neighbours closer than gap are one.
int distinctLevels(const double* d, int count, double gap) {
    int levels = 0;
    for (int i = 0; i < count; ++i)
        if (i == 0 || d[i] - d[i - 1] > gap) ++levels;
    return levels;
}

// The states a search for further copies put found pairs in place of: how many rounds did, the value of the
// first state that gave way and of the pair that took its place.
struct Replacement {
    int count = 0;
    double listed = 0, found = 0;
};

// Every copy of a degenerate level. A Krylov iteration from one start vector holds a single copy of each
// level: the further copies reach it only through rounding, and whether they do is left to the processor.
// So once the k pairs in d (ascending) and z (n x k) are converged, the iteration runs again on the
// complement of them (solve(nev, locked, loose, converged, d, z), asked for one pair per distinct level); the
// pairs it finds that rank before the last kept one, by score (smaller is wanted), replace the pairs ranked
// last. The first run on the complement is loose: most levels are complete, and telling that needs only
// the values of the complement's best pairs, which the Rayleigh quotients give well before the vectors
// converge; only when one of them ranks among the kept pairs does the run repeat to the full accuracy. A
// level that gained a copy may hold a further one, so its levels are asked for again; the repeats end when
// no pair ranks before the kept ones. With cut given, it receives whether the last kept level holds further
// copies beyond the k pairs: a loose value within its residual (residual(z, d) = |A z - d z|) of that level
// is decided by one pair of the complement at the full accuracy. replaced receives the first state that gave
// way to a found pair (the one ranked last, state k) and that pair's value. Returns the status of a failed
// solve, else 0.
template <class T, class Score, class Solve, class Residual>
int completeLevels(const char* name, int n, int k, int nconv, double* d, T* z, double gap, const Score& score,
                   const Solve& solve, const Residual& residual, bool* cut, int debug,
                   Replacement& replaced) {
    if (cut) *cut = false;
    if (nconv < k) return 0;
    const std::size_t len = std::size_t(n);
    int ask = distinctLevels(d, k, gap);
    std::vector<double> dn, dk(std::size_t(k) * 2);
    std::vector<T> zn, zk;
    // Every round that enters copies puts at least one into the k places: past k such rounds the search
    // would fill the places more than once, which degenerate levels do not need, so it ends there and says
    // which levels it would have searched further (the values of the copies of the last round).
    std::vector<double> entered;
    for (int rounds = 0; ask > 0 && k + arpackBasisSize(ask, 1, n) <= n; ++rounds) {
        if (rounds == k) {
            std::string levels;
            for (std::size_t j = 0; j < entered.size(); ++j)
                if (j == 0 || entered[j] - entered[j - 1] > gap)
                    levels += formatString(levels.empty() ? "%.9f" : ", %.9f", entered[j]);
            out::line(formatString("WARNING: SparseMatrix:%s(), the search for further copies of degenerate "
                                   "levels ended after %d rounds, each of which found a copy; the further "
                                   "copies of the levels at %s eV were not looked for: sums over the states "
                                   "may lack them.",
                                   name, rounds, levels.c_str()));
            break;
        }
        dn.assign(std::size_t(ask), 0.0);
        zn.assign(len * std::size_t(ask), T(0));
        int found = 0;
        int last = 0;
        for (int i = 1; i < k; ++i)
            if (score(d[i]) > score(d[last])) last = i;
        const double worst = score(d[last]), lastLevel = d[last];
        const auto ranks = [&](int j) { return score(dn[std::size_t(j)]) < worst - gap; };
        int status = solve(ask, Locked<T>{z, k}, true, found, dn.data(), zn.data());
        if (status < 0) return status;
        bool any = false, near = false;
        for (int j = 0; j < found; ++j) {
            any = any || ranks(j);
            if (cut)
                near = near || std::abs(dn[std::size_t(j)] - lastLevel) <=
                                   gap + residual(zn.data() + len * std::size_t(j), dn[std::size_t(j)]);
        }
        if (any) {
            status = solve(ask, Locked<T>{z, k}, false, found, dn.data(), zn.data());
        } else if (near) {
            // The complement's best pair at the full accuracy: a copy of the last level, or the next level.
            status = solve(1, Locked<T>{z, k}, false, found, dn.data(), zn.data());
            if (status < 0) return status;
            if (found < 1) break;
            if (!ranks(0)) {
                *cut = std::abs(dn[0] - lastLevel) <= gap;
                break;
            }
        } else {
            break;
        }
        if (status < 0) return status;
        // The candidates, kept pairs first so that they win ties: (score, index), new pairs at k + j.
        std::vector<std::pair<double, int>> order;
        entered.clear();
        for (int i = 0; i < k; ++i)
            order.emplace_back(score(d[i]), i);
        for (int j = 0; j < found; ++j)
            if (ranks(j)) {
                order.emplace_back(score(dn[std::size_t(j)]), k + j);
                entered.push_back(dn[std::size_t(j)]);
            }
        // Loose values that seemed to rank may be copies of the last level.
        if (entered.empty()) {
            for (int j = 0; j < found && cut; ++j)
                *cut = *cut || std::abs(dn[std::size_t(j)] - lastLevel) <= gap;
            break;
        }
        if (debug > 0) out::stream() << "   further copies of degenerate levels: " << entered.size() << '\n';
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The kept pair ranked last gives way, to the best pair found.
        if (replaced.count++ == 0) {
            replaced.listed = lastLevel;
            replaced.found = entered.front();
            for (const double e : entered)
                if (score(e) < score(replaced.found)) replaced.found = e;
        }
        order.resize(std::size_t(k));
        const auto value = [&](int c) { return c < k ? d[c] : dn[std::size_t(c - k)]; };
        std::sort(order.begin(), order.end(),
                  [&](const auto& a, const auto& b) { return value(a.second) < value(b.second); });
        zk.resize(len * std::size_t(k));
        for (int i = 0; i < k; ++i) {
            const int c = order[std::size_t(i)].second;
            dk[std::size_t(i)] = value(c);
            const T* src = c < k ? z + len * std::size_t(c) : zn.data() + len * std::size_t(c - k);
            std::copy(src, src + len, zk.begin() + std::ptrdiff_t(len * std::size_t(i)));
        }
        std::copy(dk.begin(), dk.begin() + k, d);
        std::copy(zk.begin(), zk.end(), z);
        std::sort(entered.begin(), entered.end());
        ask = distinctLevels(entered.data(), int(entered.size()), gap);
    }
    return 0;
}

// Whether this run said that a search for further copies replaced a state.
bool replacementSaid = false;

// The warning of a solve whose search for further copies put a found pair in place of a listed state, once in
// a run.
void warnReplaced(const char* name, int k, const Replacement& r) {
    if (r.count == 0 || replacementSaid) return;
    replacementSaid = true;
    out::line(
        formatString("WARNING: SparseMatrix:%s(), the search for further copies of degenerate levels found "
                     "a state of the level at %.9f eV that the solve had missed; it takes the place of "
                     "state %d of the %d, at %.9f eV (said once in the run).",
                     name, r.found, k, k, r.listed));
}

// Values of ARPACK's Rayleigh quotients that differ by less than this share of the spectral radius are copies
// of one level.
constexpr double LEVEL_GAP = 1e-8;
// The accuracy of the loose run on the complement of the converged vectors.
constexpr double CHECK_TOLERANCE = 1e-4;

// |A z - d z| for a vector z of the order-n matrix behind product; w receives A z.
template <class T, class Product>
double residualNorm(int n, const T* z, double d, void* values, void* ioff, void* ptr, Product product,
                    std::vector<T>& w) {
    w.resize(std::size_t(n));
    product(values, ioff, ptr, n, z, w.data());
    double r = 0;
    for (int i = 0; i < n; ++i)
        r += std::norm(w[std::size_t(i)] - d * z[i]);
    return std::sqrt(r);
}

// The warning of a solve whose k states end inside a degenerate level: its energy (last, the level of
// eigvals farthest from the wanted end) and its copies among the k.
void warnCutLevel(const char* name, int k, const double* eigvals, double last, double gap) {
    int kept = 0;
    for (int i = 0; i < k; ++i)
        if (std::abs(eigvals[i] - last) <= gap) ++kept;
    out::line(
        formatString("WARNING: SparseMatrix:%s(), the %d states requested cut the degenerate level at "
                     "%.9f eV (%d of its copies among them): sums over the states depend on the solver.",
                     name, k, last, kept));
}

} // namespace

void resetEigenNotes() {
    replacementSaid = false;
}

int arpackBasisSize(int k, int requested, int n) {
    const int ncv = requested > 0 ? std::max(k + 2, std::max(requested, 10))
                                  : std::max({k + 2, 20, int(std::floor(2.5 * k))});
    return std::min(ncv, n);
}

template <class T> void SparseMatrix<T>::eigLimits(double& lower, double& upper) const {
    std::vector<double> r(std::size_t(n_) * nblk_);
    if constexpr (std::is_same_v<T, double>) {
        (kind_ == 0 ? spr_eiglimits : spblockr_eiglimits)(values_.data(), ioff_.data(), ptr_.data(), r.data(),
                                                          lower, upper);
    } else {
        (kind_ == 0 ? spc_eiglimits : spblockc_eiglimits)(values_.data(), ioff_.data(), ptr_.data(), r.data(),
                                                          lower, upper);
    }
}

template <class T> void SparseMatrix<T>::getEigLimits(double& lower, double& upper) {
    if (!hermitian_) fatalError("SparseMatrix:getEigLimits(): Hermitian matrix required.");
    guard("SparseMatrix:getEigLimits():");
    eigLimits(lower, upper);
}

template <class T>
void SparseMatrix<T>::checkEigenRequest(const char* name, int n, int k, const Array<double>& eigvals,
                                        const Array<T>& eigvecs) const {
    const std::string p = std::string("SparseMatrix:") + name + "():";
    guard(p.c_str());
    if (!hermitian_) fatalError(p + " Hermitian matrix required.");
    if (eigvals.size() < k) fatalError(p + " Array eigvals too small.");
    if (std::int64_t(eigvecs.size()) < std::int64_t(n) * k) fatalError(p + " Array eigvecs too small.");
    if (k < 1 || k > n - 2) fatalError(p + " Number of eigenvalues out of range.");
    if (k > n / 3)
        out::line(std::string("WARNING: SparseMatrix:") + name + "(), too many eigenvalues requested...");
}

template <class T>
int SparseMatrix<T>::eigtridiag(int n, int k, bool top, Array<double>& eigvals, Array<double>& eigvecs,
                                int debug) requires std::same_as<T, double> {
    const std::string p = "SparseMatrix:eigtridiag():";
    guard(p.c_str());
    if (!hermitian_) fatalError(p + " Hermitian matrix required.");
    if (kind_ != 0) fatalError(p + " Not possible for block matrices.");
    if (ndiag_(1, 1) != 1 || ioff_(1) != 1) fatalError(p + " Only possible for tridiagonal matrices.");
    if (eigvals.size() < k) fatalError(p + " Array eigvals too small.");
    if (k < 1 || k > n) fatalError(p + " neigval out of range.");
    if (std::int64_t(eigvecs.size()) < std::int64_t(n) * k) fatalError(p + " Array eigvecs too small.");
    sprs_eigtridiag(values_.data(), n, k, top ? 1 : 0, eigvals.data(), eigvecs.data(), debug);
    listEigenvalues(eigvals.data(), k, debug, "", false, 0, false);
    return 0;
}

template <class T>
int SparseMatrix<T>::arpack(int n, int k, double tolerance, int iterations, int order, int basis,
                            double cutoff, bool top, int kind, int& nconv, Array<double>& eigvals,
                            Array<T>& eigvecs, int debug) {
    checkEigenRequest("arpack", n, k, eigvals, eigvecs);
    double lower = 0, upper = 0;
    eigLimits(lower, upper);
    double middle = 0;
    if (kind == 0) {
        if (debug > 0) printInterval("   arpack_poly - POLY: ", {lower, upper});
        middle = (lower + upper) / 2;
    } else if (kind == 1 || kind == 2) {
        if (debug > 0)
            printInterval(kind == 1 ? "   arpack_poly - TCH: " : "   arpack_poly - LEG: ",
                          {lower, cutoff, upper});
        if (!(cutoff > lower && cutoff < upper)) {
            out::line("arpack_poly ERROR: Cutoff out of bounds !!");
            return -10;
        }
        middle = cutoff;
    } else {
        fatalError("  arpack_poly: Invalid preconditioner.");
    }
    (top ? upper : lower) = middle;
    const double tol = std::max(tolerance, TOLERANCE_FLOOR);
    nconv = 0;
    if (order < 1) order = 15;
    const std::size_t len = std::size_t(n);
    void* values = values_.data();
    void* ioff = ioff_.data();
    void* ptr = ptr_.data();
    const Product<T> product = productOf(*this);
    // One iteration for nev pairs outside the locked vectors into d and z; got receives the converged count.
    const auto solve = [&](int nev, int ncv, const Locked<T>& locked, double tol, int& got, double* d, T* z) {
        int iparam[11] = {}, ipntr[14] = {};
        std::vector<T> fwork(3 * len), resid(len), v(len * std::size_t(ncv)), workd(3 * len);
        int status = 0;
        if constexpr (std::is_same_v<T, double>) {
            const int lworkl = ncv * (ncv + 8);
            std::vector<double> workl(static_cast<std::size_t>(lworkl));
            arpack_rs_poly(n, nev, tol, iterations, order, ncv, lower, upper, kind, values, ioff, ptr,
                           product, debug, status, iparam, ipntr, fwork.data(), resid.data(), v.data(),
                           workd.data(), lworkl, workl.data(), locked);
            std::vector<T>().swap(fwork);
            if (status >= 0)
                arpack_rs_vec(n, nev, tol, ncv, got, d, z, values, ioff, ptr, product, debug, iparam, ipntr,
                              resid.data(), v.data(), workd.data(), lworkl, workl.data());
        } else {
            const int lworkl = ncv * (3 * ncv + 5);
            std::vector<complex8> workl(static_cast<std::size_t>(lworkl));
            std::vector<double> rwork(static_cast<std::size_t>(ncv));
            arpack_ch_poly(n, nev, tol, iterations, order, ncv, lower, upper, kind, values, ioff, ptr,
                           product, debug, status, iparam, ipntr, fwork.data(), resid.data(), v.data(),
                           workd.data(), rwork.data(), lworkl, workl.data(), locked);
            std::vector<T>().swap(fwork);
            if (status >= 0)
                arpack_ch_vec(n, nev, tol, ncv, got, d, z, values, ioff, ptr, product, debug, iparam, ipntr,
                              resid.data(), v.data(), workd.data(), rwork.data(), lworkl, workl.data());
        }
        return status;
    };
    int status =
        solve(k, arpackBasisSize(k, basis, n), Locked<T>{}, tol, nconv, eigvals.data(), eigvecs.data());
    bool cut = false;
    Replacement replaced;
    if (status >= 0) {
        const double gap = LEVEL_GAP * std::max(std::abs(lower), std::abs(upper));
        const auto score = [top](double e) { return top ? -e : e; };
        std::vector<T> w;
        const int completed = completeLevels(
            "arpack", n, k, nconv, eigvals.data(), eigvecs.data(), gap, score,
            [&](int nev, const Locked<T>& locked, bool loose, int& got, double* d, T* z) {
                return solve(nev, arpackBasisSize(nev, 1, n), locked,
                             loose ? std::max(tol, CHECK_TOLERANCE) : tol, got, d, z);
            },
            [&](const T* z, double d) { return residualNorm(n, z, d, values, ioff, ptr, product, w); }, &cut,
            debug, replaced);
        if (completed < 0) status = completed;
        warnReplaced("arpack", k, replaced);
    }
    if (status < 0) return status;
    const int listed = listEigenvalues(eigvals.data(), nconv, debug,
                                       "SparseMatrix:arpack():", kind == 1 || kind == 2, cutoff, top);
    if (listed != 0) return listed;
    if (status == 0 && cut)
        warnCutLevel("arpack", k, eigvals.data(), top ? eigvals[0] : eigvals[k - 1],
                     LEVEL_GAP * std::max(std::abs(lower), std::abs(upper)));
    return status;
}

template <class T>
int SparseMatrix<T>::arpack_inv(int n, int k, double tolerance, int iterations, int basis, double shift,
                                double innerAbsolute, double innerRelative, int innerIterations,
                                bool diagonalPreconditioner, double factorParameter, int& nconv,
                                Array<double>& eigvals, Array<T>& eigvecs, int debug,
                                int side) requires std::same_as<T, complex8> {
    checkEigenRequest("arpack_inv", n, k, eigvals, eigvecs);
    if (debug > 0) {
        out::stream() << "   arpack_inv - shift: " << shift << '\n';
        out::flush();
    }
    *this -= shift;
    const double tol = std::max(tolerance, TOLERANCE_FLOOR);
    nconv = 0;
    const std::size_t len = std::size_t(n);
    const bool band = kind_ == 0;
    ComplexCallback precond = nullptr;
    if (diagonalPreconditioner) {
        factDiag(0.0);
        precond = band ? spc_diagsolve : spblockc_diagsolve;
    } else {
        useLdlFactor();
        if (band) {
            spch_factudu_core(n_, ndiag_(1, 1), values_.data(), factor_.data(), ioff_.data(), ptrSym_.data(),
                              0, 0.0, factorParameter);
        } else {
            spblockch_factudu_core(n_, nblk_, ndiagMax_, ndiag_.data(), values_.data(), factor_.data(),
                                   ioff_.data(), ptrSym_.data(), 0, factorParameter);
        }
        precond = band ? spc_ldl : spblockc_ldl;
    }
    void* values = values_.data();
    void* ioff = ioff_.data();
    void* ptr = ptr_.data();
    void* pvalues = factor_.data();
    void* pioff = factorIoff_.hasData() ? static_cast<void*>(factorIoff_.data()) : ioff;
    void* pptr = factorPtr_.hasData() ? static_cast<void*>(factorPtr_.data()) : ptr;
    const ComplexCallback product = productOf(*this);
    // One iteration on the shifted matrix (the caller's state on entry) for nev pairs outside the locked
    // vectors; the shift is undone before the extraction, and left in place when the iteration failed.
    const auto solve = [&](int nev, int ncv, const Locked<complex8>& locked, double tol, int& got, double* d,
                           complex8* z) {
        const int lworkl = ncv * (3 * ncv + 5);
        int iparam[11] = {}, ipntr[14] = {};
        std::vector<complex8> cgwork(4 * len), resid(len), v(len * std::size_t(ncv)), workd(3 * len),
            workl(static_cast<std::size_t>(lworkl));
        std::vector<double> rwork(static_cast<std::size_t>(ncv));
        int status = 0;
        arpack_ch_inv(n, nev, tol, iterations, ncv, innerAbsolute, innerRelative, innerIterations, side,
                      values, ioff, ptr, pvalues, pioff, pptr, product, precond, debug, status, iparam, ipntr,
                      cgwork.data(), resid.data(), v.data(), workd.data(), rwork.data(), lworkl, workl.data(),
                      locked);
        if (status < 0) return status;
        *this += shift;
        arpack_ch_vec(n, nev, tol, ncv, got, d, z, values, ioff, ptr, product, debug, iparam, ipntr,
                      resid.data(), v.data(), workd.data(), rwork.data(), lworkl, workl.data(), side);
        return status;
    };
    int status = solve(k, arpackBasisSize(k, basis, n), Locked<complex8>{}, tol, nconv, eigvals.data(),
                       eigvecs.data());
    if (status < 0) return status;
    double lower = 0, upper = 0;
    eigLimits(lower, upper);
    const double gap = LEVEL_GAP * std::max(std::abs(lower), std::abs(upper));
    // The wanted side of the shift ranks by distance; a value on the other side never ranks.
    const auto score = [shift, side](double e) {
        if ((side > 0 && e < shift) || (side < 0 && e > shift))
            return std::numeric_limits<double>::infinity();
        return std::abs(e - shift);
    };
    std::vector<complex8> w;
    bool cut = false;
    Replacement replaced;
    const int completed = completeLevels(
        "arpack_inv", n, k, nconv, eigvals.data(), eigvecs.data(), gap, score,
        [&](int nev, const Locked<complex8>& locked, bool loose, int& got, double* d, complex8* z) {
            *this -= shift;
            const int s = solve(nev, arpackBasisSize(nev, 1, n), locked,
                                loose ? std::max(tol, CHECK_TOLERANCE) : tol, got, d, z);
            if (s < 0) *this += shift;
            return s;
        },
        [&](const complex8* z, double d) { return residualNorm(n, z, d, values, ioff, ptr, product, w); },
        &cut, debug, replaced);
    if (completed < 0) status = completed;
    warnReplaced("arpack_inv", k, replaced);
    listEigenvalues(eigvals.data(), nconv, debug, "", false, 0, false);
    // The last level of the wanted side: the farthest from the shift.
    if (status == 0 && cut) {
        int last = 0;
        for (int i = 1; i < k; ++i)
            if (score(eigvals[i]) > score(eigvals[last])) last = i;
        warnCutLevel("arpack_inv", k, eigvals.data(), eigvals[last], gap);
    }
    return status;
}

template void SparseMatrix<double>::eigLimits(double&, double&) const;
template void SparseMatrix<complex8>::eigLimits(double&, double&) const;
template void SparseMatrix<double>::checkEigenRequest(const char*, int, int, const Array<double>&,
                                                      const Array<double>&) const;
template void SparseMatrix<complex8>::checkEigenRequest(const char*, int, int, const Array<double>&,
                                                        const Array<complex8>&) const;
template void SparseMatrix<double>::getEigLimits(double&, double&);
template void SparseMatrix<complex8>::getEigLimits(double&, double&);
template int SparseMatrix<double>::eigtridiag(int, int, bool, Array<double>&, Array<double>&, int);
template int SparseMatrix<double>::arpack(int, int, double, int, int, int, double, bool, int, int&,
                                          Array<double>&, Array<double>&, int);
template int SparseMatrix<complex8>::arpack(int, int, double, int, int, int, double, bool, int, int&,
                                            Array<double>&, Array<complex8>&, int);
template int SparseMatrix<complex8>::arpack_inv(int, int, double, int, int, double, double, double, int, bool,
                                                double, int&, Array<double>&, Array<complex8>&, int, int);

} // namespace semquill
