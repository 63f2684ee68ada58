#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/davidson/jdqz.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_eigensolver_davidson {

namespace {

std::size_t sz(long long n) {
    return static_cast<std::size_t>(n < 0 ? 0 : n);
}

// The operator of a run on the complement of k locked orthonormal vectors
// (locked_levels): P A P + c L L^H, so that the locked directions sit at c,
// farther from the target than every value wanted. B and the
// preconditioner stay those of the solve. The solver calls its operators
// by plain function pointers, so the run's lock is reached through the
// thread's current one.
struct locked_operator {
    const davidson::binding* base = nullptr;
    locked_levels::lock<cplx>* lock = nullptr;
    double c = 0;
};
thread_local locked_operator* current_lock = nullptr;

// Whether the run said that a solve was taken again with the correction
// equation of the sort target.
bool target_shift_said = false;
const run_state::registrar registered{[] { target_shift_said = false; }};

void amul_locked(int id, int n, const cplx* x, cplx* y) {
    locked_operator& o = *current_lock;
    o.lock->in(x);
    o.base->amul(id, n, x, y);
    o.lock->out(y, o.c, true);
}
void bmul_locked(int n, const cplx* x, cplx* y) {
    current_lock->base->bmul(n, x, y);
}
void precon_locked(int n, cplx* x) {
    current_lock->base->precon(n, x);
}

void print_values(std::string_view caption, std::span<const double> v) {
    std::vector<fortran_format::item> items{caption};
    for (double x : v)
        items.emplace_back(x);
    out::line(fortran_format::free_format(items));
}

// The real eigenvectors of the real twin: column j of `eigenvectors` from
// the complex Schur vector perm(j) of eivec, the values descending. The
// Schur vectors of a real symmetric matrix may carry complex factors, and
// within a degenerate level complex combinations of its real eigenvectors,
// whose real parts alone can be parallel. So each level (values closer
// than the solver places them, locked_levels::davidson_gap) takes as many orthonormal real
// vectors from the real and imaginary parts of its Schur vectors, the
// largest remainder first, as it has copies. Levels apart are orthogonal
// to the accuracy of the solve already.
void real_basis(int n, int nev, std::span<const double> values, std::span<const int> perm,
                const std::vector<cplx>& eivec, double tol, farray<double, 2>& eigenvectors) {
    const auto column = [&](int j) { return eivec.data() + sz(n) * sz(at1(perm, j) - 1); };
    const auto dot = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += a[sz(i)] * b[sz(i)];
        return s;
    };
    for (int first = 1; first <= nev;) {
        int last = first;
        while (last < nev && std::abs(at1(values, last + 1) - at1(values, first)) <=
                                 locked_levels::davidson_gap(tol, std::abs(at1(values, first))))
            ++last;
        std::vector<std::vector<double>> parts;
        for (int j = first; j <= last; ++j)
            for (const bool imaginary : {false, true}) {
                std::vector<double> x(sz(n));
                for (int i = 0; i < n; ++i)
                    x[sz(i)] = imaginary ? column(j)[i].imag() : column(j)[i].real();
                parts.push_back(std::move(x));
            }
        for (int j = first; j <= last; ++j) {
            std::size_t best = 0;
            for (std::size_t p = 1; p < parts.size(); ++p)
                if (dot(parts[p], parts[p]) > dot(parts[best], parts[best])) best = p;
            std::vector<double> x = parts[best];
            const double r = std::sqrt(dot(x, x));
            if (r > 0)
                for (double& v : x)
                    v /= r;
            for (int i = 1; i <= n; ++i)
                eigenvectors(i, j) = x[sz(i - 1)];
            for (std::vector<double>& p : parts) {
                const double s = dot(x, p);
                for (int i = 0; i < n; ++i)
                    p[sz(i)] -= s * x[sz(i)];
            }
        }
        first = last + 1;
    }
}

// The JDQZ solve shared by both twins: `real_variant` binds the real
// operators, takes the real parts of the start vectors and returns real
// eigenvectors (real_basis).
template <class T>
void davidson(bool real_variant, int id, int n, int nev, std::span<double> eigenvalues,
              farray<T, 2>& eigenvectors, cplx target, bool small_search_space, int& nconv, int maxstep,
              double eps, bool* cut) {
    const search_space s = search_space_for(nev, small_search_space);
    // The projected problems are sized from jmax; beyond 301 the search
    // space outgrows what the solver is meant for.
    if (s.jmax > 301) {
        out::print({"Error eigensolver_davidson: too many eigenvalues requested, nev = ", nev});
        out::print({"jmax = ", s.jmax, ", jmin = ", s.jmin, " exceed the largest search space jmax = 301."});
        out::print({"At most 100 eigenvalues (150 with the small search space) can be computed."});
        stop();
    }
    if (nev < 1 || n < nev || eigenvectors.extent(1) != n || eigenvectors.extent(2) < nev ||
        static_cast<int>(eigenvalues.size()) < nev) {
        out::print({"Error eigensolver_davidson: nev = ", nev, " eigenpairs cannot be computed for n = ", n});
        stop();
    }
    out::print({"jmax, Dimension of matrix, No. of eigenvalues, lwork"});
    out::print({s.jmax, n, nev, s.lwork});
    std::vector<cplx> alpha, beta, eivec, zwork;
    try {
        alpha.assign(sz(s.jmax + 1), cplx(0));
        beta.assign(sz(s.jmax + 1), cplx(0));
    } catch (const std::bad_alloc&) {
        stop("Error eigensolver_davidson: Allocation failed for alpha or beta.");
    }
    try {
        eivec.resize(sz(n) * sz(nev));
    } catch (const std::bad_alloc&) {
        stop("Error eigensolver_davidson: Allocation failed for eivec.");
    }
    try {
        zwork.resize(sz(n) * sz(s.lwork));
    } catch (const std::bad_alloc&) {
        out::print({"dim   =", n});
        out::print({"lwork =", s.lwork});
        stop("Error eigensolver_davidson: Allocation failed for zwork. Suggestion: Reduce jmax and jmin.");
    }
    int kmax = nev;
    const davidson::binding& ops = real_variant ? davidson::real_binding() : davidson::complex_binding();
    const cplx t = real_variant ? cplx(target.real()) : target;
    // One solve with the correction equation `shift` and the completion of
    // its levels: the values into eigenvalues(1 .. nev), the Schur
    // vectors into eivec, the states that the completion put in place of
    // listed ones into `replaced`.
    const auto attempt = [&](davidson::correction shift, locked_levels::replacement& replaced) {
        for (int j = 1; j <= nev; ++j)
            for (int i = 1; i <= n; ++i)
                eivec[sz(i - 1) + sz(n) * sz(j - 1)] =
                    real_variant ? cplx(std::real(eigenvectors(i, j))) : cplx(eigenvectors(i, j));
        kmax = nev;
        // The matrix is Hermitian and B = I, so its Schur vectors are its
        // eigenvectors: orthonormal, where the eigenvectors of the projected
        // pencil of a degenerate level come out nearly parallel.
        davidson::jdqz_with(ops, id, alpha, beta, eivec, false, n, t, eps, kmax, s.jmax, s.jmin, 2, 30, 2,
                            100, maxstep, 1e-9, 0, 2, zwork, s.lwork, davidson::start_seed, {}, shift);
        out::print({"num_ev_converged", kmax});
        nconv = kmax;
        for (int i = 1; i <= nev; ++i)
            at1(eigenvalues, i) = (at1(alpha, i) / at1(beta, i)).real();
        if (cut) *cut = false;
        // Every copy of each level (locked_levels): runs on the complement of
        // the converged vectors, each from start vectors of its own seed (the
        // solve's own start vectors hold no component of a copy it missed).
        if (nconv != nev) return locked_levels::completion::whole;
        std::vector<double> values(eigenvalues.begin(),
                                   eigenvalues.begin() + static_cast<std::ptrdiff_t>(nev));
        double far = 0;
        for (const double v : values)
            far = std::max(far, std::abs(v - t.real()));
        // The locked vectors farther from the target than every wanted value,
        // by a multiple of that distance (the target's own place sets no scale).
        const double locked_at = t.real() + locked_levels::far_value(-far, far, true);
        const double reach = locked_levels::value_scale(values);
        const double loose_eps = std::max(eps, 1e-4);
        const double gap = locked_levels::davidson_gap(eps, reach),
                     margin = locked_levels::davidson_gap(loose_eps, reach);
        int runs = 0;
        const auto score = [&](double v) { return std::abs(v - t.real()); };
        // One run on the complement of the k locked vectors L for its pair
        // nearest `target`, loose or to the full accuracy, from `start` when
        // given, each run from start vectors of its own seed. These runs
        // check the solve: they take the correction equation of the sort
        // target until their pair is near, which finds the pair nearest the
        // target on the complement where the selected pair's equation
        // follows whatever pair its first steps selected (a run on the
        // complement of ten values above a gap that converges above it
        // again, the valence top below it unseen).
        const auto look = [&](const cplx* L, int k, double target, bool loose, const cplx* start,
                              double& value, std::vector<cplx>& vector) {
            const search_space sc = search_space_for(1, small_search_space);
            std::vector<cplx> a(sz(sc.jmax + 1)), b(sz(sc.jmax + 1)), q(sz(n)), w(sz(n) * sz(sc.lwork));
            locked_levels::lock<cplx> lock(n, L, k);
            locked_operator op{&ops, &lock, locked_at};
            locked_operator* const outer = current_lock;
            current_lock = &op;
            const davidson::binding locked{amul_locked, bmul_locked, precon_locked, ops.suffix};
            int found = 1;
            std::array<int, 4> seed = davidson::start_seed;
            seed[0] = (seed[0] + ++runs) % 4096;
            davidson::jdqz_with(locked, id, a, b, q, false, n, cplx(target), loose ? loose_eps : eps, found,
                                sc.jmax, sc.jmin, 2, 30, 2, 100, maxstep, 1e-9, 0, 2, w, sc.lwork, seed,
                                start ? std::span<const cplx>(start, sz(n)) : std::span<const cplx>(),
                                davidson::correction::target_until_near);
            current_lock = outer;
            if (found < 1) return locked_levels::run::failed;
            value = (a[0] / b[0]).real();
            vector = std::move(q);
            return locked_levels::run::pair;
        };
        // The loose look runs on both sides of the target
        // (locked_levels::nearest_of_both_sides); the full run converges its
        // pair from the target of the run that found it.
        double look_target = t.real();
        const auto solve = [&](const cplx* L, int k, bool loose, const cplx* start, double& value,
                               std::vector<cplx>& vector) {
            if (k >= n) return locked_levels::run::no_room;
            if (!loose) return look(L, k, look_target, false, start, value, vector);
            return locked_levels::nearest_of_both_sides(
                t.real(), far,
                [&](double target, double& v, std::vector<cplx>& z) {
                    return look(L, k, target, true, nullptr, v, z);
                },
                value, vector, look_target);
        };
        const locked_levels::completion ended = locked_levels::complete(
            n, nev, values, eivec, gap, margin, score, solve, cut != nullptr, &replaced);
        std::copy(values.begin(), values.end(), eigenvalues.begin());
        return ended;
    };
    // The correction equation of the selected pair first. Where that solve
    // fails (it ends at its step limit with pairs unconverged), or the check
    // of the levels finds a state that it missed (a target inside a gap
    // whose first steps drew the search to one side of it, copies of a level
    // the search space never held) or one of that check's runs fails, the
    // solve is taken again with the correction equation of the sort target
    // until the pair is near, said once in the run.
    locked_levels::replacement replaced;
    locked_levels::completion ended = attempt(davidson::correction::selected_pair, replaced);
    if (nconv < nev || replaced.count > 0 || ended == locked_levels::completion::failed) {
        if (!target_shift_said) {
            target_shift_said = true;
            const std::string again = "the solve is taken again with its correction equation shifted by the "
                                      "target until the selected pair's residual falls below 1e-2 (said once "
                                      "in the run).";
            if (nconv < nev)
                out::write("(1X,A,I0,A,I0,A,I0,A,A)",
                           {"Warning eigensolver_davidson: the solve converged ", nconv, " of its ", nev,
                            " pairs within its ", maxstep, " steps; ", again});
            else if (replaced.count > 0)
                out::write(
                    "(1X,A,ES17.9,A,I0,A,I0,A,ES17.9,A,A)",
                    {"Warning eigensolver_davidson: the check of the levels found a state of the level at",
                     replaced.found, " that the solve had missed (in place of state ", replaced.state,
                     " of the ", nev, ", at", replaced.listed, "); ", again});
            else
                out::write("(1X,A,A)",
                           {"Warning eigensolver_davidson: a run of the check of the levels on the "
                            "complement of the states found failed, so a state that the solve "
                            "missed may go unseen; ",
                            again});
        }
        replaced = {};
        ended = attempt(davidson::correction::target_until_near, replaced);
    }
    if (nconv == nev) {
        locked_levels::warn_replaced("eigensolver_davidson", nev, replaced);
        locked_levels::report_end(ended, "eigensolver_davidson", nev, cut);
    }
    print_values("Before sorting:", eigenvalues.first(sz(nev)));
    if (!real_variant) out::print({"Sigma:", target});
    std::vector<int> perm(sz(nev));
    eigensort_real(nev, eigenvalues, perm);
    print_values("Afterwards:", eigenvalues.first(sz(nev)));
    if constexpr (std::is_same_v<T, double>) {
        real_basis(n, nev, eigenvalues, perm, eivec, eps, eigenvectors);
    } else {
        for (int j = 1; j <= nev; ++j)
            for (int i = 1; i <= n; ++i)
                eigenvectors(i, j) = eivec[sz(i - 1) + sz(n) * sz(at1(perm, j) - 1)];
    }
}

} // namespace

search_space search_space_for(int nev, bool small_search_space) {
    search_space s{};
    if (small_search_space) {
        s.jmax = 2 * nev < 9 ? 10 : 2 * nev;
        s.jmin = static_cast<int>(1.5 * nev);
    } else {
        s.jmax = 3 * nev > 19 ? 3 * nev : 20;
        s.jmin = 2 * nev;
    }
    s.lwork = 3 * nev + 5 * s.jmax + 22;
    return s;
}

void eigensolver_davidson(int id, int n, int nev, std::span<double> eigenvalues,
                          farray<cplx, 2>& eigenvectors, cplx target, bool small_search_space, int& nconv,
                          int maxstep, double eps, bool* cut) {
    davidson<cplx>(false, id, n, nev, eigenvalues, eigenvectors, target, small_search_space, nconv, maxstep,
                   eps, cut);
}

void eigensolver_davidson_real(int id, int n, int nev, std::span<double> eigenvalues,
                               farray<double, 2>& eigenvectors, double target, bool small_search_space,
                               int& nconv, int maxstep, double eps, bool* cut) {
    davidson<double>(true, id, n, nev, eigenvalues, eigenvectors, cplx(target), small_search_space, nconv,
                     maxstep, eps, cut);
}

void eigensort_real(int n, std::span<double> values, std::span<int> perm) {
    for (int i = 1; i <= n; ++i)
        at1(perm, i) = i;
    // a before b: b is not a number and a is, or both are numbers and a > b.
    const auto larger = [](double a, double b) { return !std::isnan(a) && (std::isnan(b) || a > b); };
    for (int i = 1; i <= n - 1; ++i) {
        int k = i;
        for (int j = i + 1; j <= n; ++j)
            if (larger(at1(values, j), at1(values, k))) k = j;
        if (k != i) {
            std::swap(at1(values, i), at1(values, k));
            std::swap(at1(perm, i), at1(perm, k));
        }
    }
}

} // namespace sq3::mod_eigensolver_davidson
