/*
 * Finds the lowest eigenpairs of a Hermitian or real symmetric operator that is known only through
 * callbacks. Each outer iteration improves the states one at a time by preconditioned
 * conjugate-gradient steps, then rotates them by diagonalising the operator within their span,
 * until the values stop changing. For complex problems a second layer searches the complement of
 * the found states for one lying lower, puts it in place of the last state and solves again.
 * Helpers measure residuals, compare values with tolerances and word the warnings. A solve
 * overwrites its iteration limits and tolerances with results, so they must be reloaded before
 * each further solve.
 */
#include "numerical_library/eigensolver_driver/mod_eigensolver_hermitian.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/routines_for_eigensolver/small_eigenproblem.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

namespace sq3::mod_eigensolver_hermitian {

// Counts the subspace diagonalisations; a solve for a single state needs none and leaves it alone.
// Atomic, as solves may run in several threads at once.
std::atomic<long long> rayleigh_ritz_solves{0};

namespace {

const run_state::registrar registered{[] { rayleigh_ritz_solves = 0; }};

// The start-vector generator: a Park-Miller minimal-standard sequence
// combined with a Marsaglia xorshift sequence, 32-bit integers. A seed
// <= 0 restarts it; each solver kind keeps its own state (per thread, so
// concurrent solves do not share it).
struct generator {
    std::int32_t ix = -1, iy = -1, k = 0;
    float am = 0;

    // Returns a number strictly between 0 and 1: the lowest bit is forced on, so 0 cannot occur,
    // and am lies just under 1/2^31, so 1 is not reached. A restart replaces the caller's seed by
    // a positive one, e.g. -200 becomes 201, so that the following calls continue the sequence
    // instead of restarting it.
    double draw(int& seed) {
        if (seed <= 0 || iy < 0) {
            am = std::nextafter(1.0f, 0.0f) / 2147483647.0f;
            const std::int32_t a = seed < 0 ? -seed : seed;
            // The forced low bit keeps iy from being 0, a value the multiplicative step below
            // would never leave.
            iy = (a ^ 888889999) | 1;
            ix = a ^ 777755555;
            seed = a + 1;
        }
        // The shifts work on an unsigned copy, so bits pushed out at the top are dropped and the
        // right shift brings in zeros.
        auto x = static_cast<std::uint32_t>(ix);
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ix = static_cast<std::int32_t>(x);
        // Forms 16807 * iy modulo 2147483647 without leaving 32 bits, using 2147483647 = 16807 *
        // 127773 + 2836. The difference can come out negative, in which case one modulus is added
        // back.
        k = iy / 127773;
        iy = 16807 * (iy - k * 127773) - 2836 * k;
        if (iy < 0) iy += 2147483647;
        return static_cast<double>(am) * static_cast<double>(((ix ^ iy) & 2147483647) | 1);
    }
};

template <class T> generator& generator_of() {
    thread_local generator g;
    return g;
}

// A fresh generator has iy = -1, so its next draw restarts whatever the seed. The generators are
// thread-local: this callback resets those of the thread that runs it.
const run_state::registrar registered_generators{[] {
    generator_of<cplx>() = {};
    generator_of<double>() = {};
}};

// The two overloads let the solver template take the real part of an inner product for either
// number type.
double re(double x) {
    return x;
}
double re(cplx x) {
    return x.real();
}
using small_eigenproblem::conj_of;

// Converts before multiplying, so an offset such as u(j - 1) * u(n) is formed in size_t and cannot
// overflow int.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// y := y - c x over n entries, complex products written out so that the
// loop vectorises.
void sub_scaled(int n, double c, std::span<const double> x, std::span<double> y) {
    for (std::size_t i = 0; i < u(n); ++i)
        y[i] -= c * x[i];
}
void sub_scaled(int n, cplx c, std::span<const cplx> x, std::span<cplx> y) {
    // The standard lays std::complex<double> out as two consecutive doubles, real part first,
    // which is what permits this view of the array.
    const auto* a = reinterpret_cast<const double*>(x.data());
    auto* b = reinterpret_cast<double*>(y.data());
    const double cr = c.real(), ci = c.imag();
    for (std::size_t i = 0; i < u(n); ++i) {
        const double xr = a[2 * i], xi = a[2 * i + 1];
        b[2 * i] -= cr * xr - ci * xi;
        b[2 * i + 1] -= cr * xi + ci * xr;
    }
}
// y := a y + c x.
void scale_add(int n, double a, std::span<double> y, double c, std::span<const double> x) {
    for (std::size_t i = 0; i < u(n); ++i)
        y[i] = a * y[i] + c * x[i];
}
// The factor of y stays real in both overloads: the step in improve_state combines a real cosine
// with a sine that may be complex.
void scale_add(int n, double a, std::span<cplx> y, cplx c, std::span<const cplx> x) {
    const auto* p = reinterpret_cast<const double*>(x.data());
    auto* q = reinterpret_cast<double*>(y.data());
    const double cr = c.real(), ci = c.imag();
    for (std::size_t i = 0; i < u(n); ++i) {
        const double xr = p[2 * i], xi = p[2 * i + 1];
        q[2 * i] = a * q[2 * i] + (cr * xr - ci * xi);
        q[2 * i + 1] = a * q[2 * i + 1] + (cr * xi + ci * xr);
    }
}

// Names used in messages only, chosen by the number type of the solver.
template <class T> struct texts;
template <> struct texts<cplx> {
    static constexpr const char* name = "eigensolver_hermitian";
    static constexpr const char* lapack = "zheev";
};
template <> struct texts<double> {
    static constexpr const char* name = "eigensolver_realsym";
    static constexpr const char* lapack = "dsyev";
};

// The whole solver over real or complex vectors.
template <class T> class solver {
  public:
    // Keeps views of ev and scalev and references to psi and the callbacks, so these must outlive
    // the object; solve() uses it within one call. Work arrays are allocated once here, and
    // running out of memory becomes a stop with a message.
    solver(int n, int nev, std::span<double> ev, farray<T, 2>& psi, int print_flag,
           std::span<const double> scalev, const matvec_callback<T>& matvec,
           const precond_callback<T>& precond, const inner_callback<T>& inner)
        : n_(n), nev_(nev), ev_(ev), psi_(psi), print_(print_flag != 0), scalev_(scalev), matvec_(matvec),
          precond_(precond), inner_(inner) {
        try {
            for (auto* v : {&g_, &z_, &p_, &q_, &h_, &hp_})
                v->assign(u(n), T(0));
            buffer_.assign(u(nev), T(0));
            sub_.assign(u(nev) * u(nev), T(0));
            w_.assign(u(nev), 0.0);
            current_.assign(u(nev), 0.0);
            previous_.assign(u(nev), 0.0);
        } catch (const std::bad_alloc&) {
            stop(std::string("Error ") + texts<T>::name + ": Allocation failed.");
        }
    }

    // With `scale` the outer test measures the change of a value v against
    // scale(v) in place of |v|.
    void run(int init_flag, int& itere_max, int& itsub_max, double& eps_itere, double& eps_itsub,
             int& notconv_flag, int& itsub_flag, const std::function<double(double)>* scale = nullptr) {
        // With any other init_flag the columns of psi as passed in are the start. They need not be
        // orthonormal, since the first outer iteration sees to that.
        if (init_flag == 0) random_start();
        // Limits and tolerances are copied first because the same references carry results back:
        // the iterations used and the last change reached.
        const int outer_limit = itere_max;
        const int inner_limit = itsub_max;
        const double eps_outer = eps_itere, eps_inner = eps_itsub;
        // No relative change is measured before the second outer iteration.
        double last = std::numeric_limits<double>::infinity();
        int inner_count = 1;
        bool used_all_steps = false;
        for (int iter = 1; iter <= outer_limit; ++iter) {
            std::fill(buffer_.begin(), buffer_.end(), T(0));
            // The diagonalisation leaves its eigenvectors in sub_, so the matrix is cleared before
            // improve_state enters the new columns.
            std::fill(sub_.begin(), sub_.end(), T(0));
            const bool first = iter == 1;
            if (first) std::fill(previous_.begin(), previous_.end(), 0.0);
            for (int j = 1; j <= nev_; ++j) {
                if (first) orthonormalise(j);
                // In the first pass the states after j are not yet orthonormal, so only states 1
                // to j can be projected out. With nev = 4 and j = 2, K is 2 in the first pass and
                // 4 in later ones.
                const int K = first ? j : nev_;
                if (inner_limit < 1) {
                    inner_count = 1;
                    continue;
                }
                improve_state(j, K, inner_limit, eps_outer, eps_inner, inner_count, used_all_steps);
            }
            if (first) check_orthonormality(iter);
            rayleigh_ritz();
            if (!first) {
                int moved = 0;
                for (int k = 1; k <= nev_; ++k) {
                    // A value going from -2.0 to -2.0002 has changed by 1e-4 here. One value above
                    // eps_outer is enough to go on, while `last` ends up holding the change of
                    // state nev, which is what the caller gets back.
                    const double rel =
                        scale ? std::abs(at1(current_, k) - at1(previous_, k)) / (*scale)(at1(previous_, k))
                              : std::abs(at1(current_, k) / at1(previous_, k) - 1);
                    if (rel > eps_outer) ++moved;
                    last = rel;
                }
                if (print_) out::print({"iter = ", iter});
                if (moved == 0) {
                    if (print_) out::print({"Convergence reached in ", iter, " iterations"});
                    itere_max = iter;
                    eps_itere = last;
                    notconv_flag = 0;
                    break;
                }
            } else if (print_) {
                out::print({"iter = ", iter});
            }
            // Reached without convergence; itere_max keeps the limit. With a limit of 1 no change
            // is ever measured, so the solve reports non-convergence and an infinite change.
            if (iter == outer_limit) {
                eps_itere = last;
                notconv_flag = 1;
                break;
            }
            previous_ = current_;
        }
        // The two number types report differently. The complex solver returns the inner steps
        // taken for the last state and a flag fixed at 1; the real one leaves itsub_max alone and
        // flags whether the last state ran out of steps before meeting eps_inner.
        if constexpr (std::is_same_v<T, cplx>) {
            itsub_max = inner_count;
            itsub_flag = 1;
        } else {
            itsub_flag = used_all_steps ? 1 : 0;
        }
        // The inner tolerance too comes back as the last outer change, not as an inner one.
        eps_itsub = last;
    }

  private:
    // The projections subtract dot(col(k), v) times col(k), so the callback has to conjugate its
    // first argument.
    T dot(std::span<const T> x, std::span<const T> y) const {
        T r{};
        inner_(n_, x, y, r);
        return r;
    }
    // Column j, counted from 1, as a view into psi: writing to it changes the caller's array.
    std::span<T> col(int j) { return std::span<T>(psi_.data() + u(j - 1) * u(n_), u(n_)); }

    // 1 / sqrt(Re <x, x>); a norm that is not positive (or not a number)
    // ends the run.
    double xnorm(std::span<const T> x) const {
        const double v = re(dot(x, x));
        if (!(v > 0)) stop(std::string("error ") + texts<T>::name + ": value (=norm) must be positive");
        return 1 / std::sqrt(v);
    }

    void random_start() {
        // The negative seed restarts the generator, so each random start yields the same vectors
        // for the same n and nev.
        int seed = -200;
        auto& g = generator_of<T>();
        for (int j = 1; j <= nev_; ++j) {
            auto v = col(j);
            for (int i = 1; i <= n_; ++i) {
                if constexpr (std::is_same_v<T, cplx>) {
                    // Two statements fix the order of the draws; as arguments of one constructor
                    // call they could be evaluated in either order.
                    const double a = g.draw(seed);
                    const double b = g.draw(seed);
                    at1(v, i) = cplx(a, b);
                } else {
                    at1(v, i) = g.draw(seed);
                }
            }
            const double s = xnorm(v);
            for (auto& x : v)
                x *= s;
        }
    }

    // Classical Gram-Schmidt of state j against the states before it, then
    // the normalisation.
    void orthonormalise(int j) {
        // In the first pass the states before j have already been improved when this runs, so v is
        // made orthogonal to their current form. All coefficients are taken from the untouched v
        // before anything is subtracted.
        auto v = col(j);
        for (int k = 1; k < j; ++k)
            at1(buffer_, k) = dot(col(k), v);
        for (int k = 1; k < j; ++k)
            sub_scaled(n_, at1(buffer_, k), col(k), v);
        const double s = xnorm(v);
        for (auto& x : v)
            x *= s;
    }

    // The inner steps of state j; K states bound the gradient's direction.
    void improve_state(int j, int K, int inner_limit, double eps_outer, double eps_inner, int& inner_count,
                       bool& used_all_steps) {
        auto psi = col(j);
        // Minimises <psi, H psi> along successive directions, keeping psi normalised. h_ holds H
        // psi throughout and is updated along with psi, so each step costs one operator call, the
        // one for the new direction.
        matvec_(n_, scalev_, psi, h_);
        double e = re(dot(psi, h_));
        double prev = e, e_new = e, gn_prev = 0;
        for (int it = 1;; ++it) {
            // g_ is the residual H psi - e psi, and z_ its preconditioned form.
            g_ = h_;
            scale_add(n_, -1.0, g_, T(e), psi);
            precond_(n_, g_, z_);
            // Taking the other states out of z_ keeps state j from sliding into one of them;
            // taking out psi itself leaves a direction that can change it.
            for (int k = 1; k <= K; ++k)
                at1(buffer_, k) = dot(col(k), z_);
            for (int k = 1; k <= K; ++k)
                sub_scaled(n_, at1(buffer_, k), col(k), z_);
            const double gn = re(dot(z_, z_));
            // The negated test also catches NaN. gn must be positive because it scales the first
            // direction and divides in the next step's beta.
            if (!(gn > 0)) stop(std::string("error ") + texts<T>::name + ": gnorm must be positive");
            if (it == 1) {
                // q_ keeps the direction unnormalised for the recurrence, while p_ is the unit
                // vector used for the step.
                q_ = z_;
                const double s = 1 / std::sqrt(gn);
                for (int i = 1; i <= n_; ++i)
                    at1(p_, i) = s * at1(z_, i);
            } else {
                // The share of the old direction that is kept: gn falling from 0.08 to 0.02 gives
                // beta = 0.25.
                const double beta = gn / gn_prev;
                p_ = z_;
                scale_add(n_, 1.0, p_, T(beta), q_);
                // q_ is saved before the projection. psi has moved since the previous step, so the
                // mixed direction is no longer orthogonal to it and p_ has to be projected and
                // normalised again.
                q_ = p_;
                sub_scaled(n_, dot(psi, p_), psi, p_);
                const double s = xnorm(p_);
                for (auto& x : p_)
                    x *= s;
            }
            matvec_(n_, scalev_, p_, hp_);
            // psi and p_ are orthonormal, so the best step is the lower eigenvector of the 2 x 2
            // matrix [[a, c], [conj(c), b]].
            const double a = re(dot(psi, h_));
            const double b = re(dot(p_, hp_));
            const T c = dot(psi, hp_);
            double cs = 1;
            T s = T(0);
            const double mod = std::abs(c);
            // A coupling below eps_outer leaves psi as it is. This also avoids a division by zero:
            // with c = 0 and a > b, d - r would vanish.
            if (!(mod < eps_outer)) {
                const double d = (a - b) / 2;
                const double r = std::sqrt(mod * mod + d * d);
                // Example: a = 0, b = 6, c = 4 give d = -3 and r = 5, so e_new = 3 - 5 = -2, cs =
                // sqrt(0.8) = 0.894 and s = 0.894 * 4 / -8 = -0.447. The squares of cs and s add
                // up to 1, so psi stays normalised.
                e_new = (a + b) / 2 - r;
                cs = std::sqrt(1 - d / r) * 0.7071067811865475;
                // The conjugate cancels the phase of c, so that the cross term lowers the value as
                // far as it can.
                s = cs * conj_of(c) / (d - r);
            } else {
                e_new = a;
            }
            scale_add(n_, cs, psi, s, p_);
            // H is linear, so the same combination of h_ and hp_ gives H times the new psi without
            // another operator call.
            scale_add(n_, cs, h_, s, hp_);
            // The change is relative, or absolute when the previous value is exactly zero and
            // cannot divide.
            const double rel = prev != 0 ? std::abs(e_new / prev - 1) : std::abs(e_new - prev);
            if (it == inner_limit || rel < eps_inner) {
                inner_count = it;
                used_all_steps = !(rel < eps_inner);
                break;
            }
            prev = e_new;
            e = e_new;
            gn_prev = gn;
        }
        // Fills column j of the upper triangle. The states before j are finished for this pass and
        // stay fixed until the rotation, so their products with H psi_j remain valid; for j = 3
        // the entries are (1,3), (2,3) and (3,3).
        sub(j, j) = T(e_new);
        for (int k = 1; k < j; ++k)
            sub(k, j) = dot(col(k), h_);
    }

    // Row and column count from 1; columns lie one after the other.
    T& sub(int r, int c) { return sub_[u(c - 1) * u(nev_) + u(r - 1)]; }

    void check_orthonormality(int iter) {
        // A diagnostic only: it changes nothing, and its nev * nev inner products are skipped
        // unless printing is on.
        if (!print_) return;
        for (int k = 1; k <= nev_; ++k)
            for (int l = 1; l <= nev_; ++l) {
                T prod = dot(col(k), col(l));
                if (k == l) prod -= T(1);
                if (std::abs(prod) > 1e-8) {
                    out::print({"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"});
                    out::print({"iteration nr: ", iter});
                    out::print({"NON-ORTHONORMAL STATES before diagonalization"});
                    out::print({"bands ", k, " and ", l, "   prod = ", cplx(prod)});
                }
            }
    }

    void rayleigh_ritz() {
        // A single state has nothing to mix with; its value is the one diagonal entry.
        if (nev_ == 1) {
            at1(ev_, 1) = re(sub(1, 1));
            at1(current_, 1) = at1(ev_, 1);
            return;
        }
        ++rayleigh_ritz_solves;
        // On success sub_ holds the eigenvectors in its columns and w_ the values.
        const int info = small_eigenproblem::upper_eigen(nev_, sub_, w_);
        if (info != 0) {
            out::print({std::string(" NONSUCCESSFUL run of lapack ") + texts<T>::lapack + " !!!!"});
            out::print({" Error status = ", info});
            stop(" stopped in ITER after diagonalization");
        }
        // psi := psi Z, row by row through the buffer.
        for (int i = 1; i <= n_; ++i) {
            // The row is copied first because psi(i, l) overwrites entries that the sums for later
            // l still need.
            for (int k = 1; k <= nev_; ++k)
                at1(buffer_, k) = psi_(i, k);
            for (int l = 1; l <= nev_; ++l) {
                T s = T(0);
                for (int k = 1; k <= nev_; ++k)
                    s += at1(buffer_, k) * sub(k, l);
                psi_(i, l) = s;
            }
        }
        // ev_ is the caller's result; current_ is what run compares with the previous iteration.
        for (int k = 1; k <= nev_; ++k) {
            at1(ev_, k) = at1(w_, k);
            at1(current_, k) = at1(w_, k);
        }
    }

    int n_, nev_;
    std::span<double> ev_;
    farray<T, 2>& psi_;
    bool print_;
    std::span<const double> scalev_;
    const matvec_callback<T>& matvec_;
    const precond_callback<T>& precond_;
    const inner_callback<T>& inner_;
    // Vectors of length n: residual, preconditioned residual, unit search direction, unnormalised
    // direction, H psi and H p. buffer_ holds nev projection coefficients or one row of psi, and
    // sub_ the nev x nev matrix of H within the states.
    std::vector<T> g_, z_, p_, q_, h_, hp_, buffer_, sub_;
    std::vector<double> w_, current_, previous_;
};

template <class T>
void solve(int n, int nev, std::span<double> ev, farray<T, 2>& psi, int init_flag, int& itere_max,
           int& itsub_max, double& eps_itere, double& eps_itsub, int& notconv_flag, int& itsub_flag,
           int print_flag, std::span<const double> scalev, const matvec_callback<T>& matvec,
           const precond_callback<T>& precond, const inner_callback<T>& inner,
           const std::function<double(double)>* scale = nullptr) {
    // Ends the run with the sizes printed before any work array is allocated. ev and psi may be
    // larger than needed; entries and columns beyond nev are not touched.
    if (n < 1 || nev < 1 || nev > n || psi.extent(1) < n || psi.extent(2) < nev ||
        ev.size() < static_cast<std::size_t>(nev)) {
        out::print({std::string("Error ") + texts<T>::name + ": n, nev = ", n, nev});
        stop(std::string("Error ") + texts<T>::name + ": need 1 <= nev <= n and arrays of that size.");
    }
    solver<T> s(n, nev, ev, psi, print_flag, scalev, matvec, precond, inner);
    s.run(init_flag, itere_max, itsub_max, eps_itere, eps_itsub, notconv_flag, itsub_flag, scale);
}

} // namespace

// Finds the lowest state orthogonal to the nev given ones and returns whether that run converged.
// It returns false without setting the outputs when the states already fill the space (nev >= n)
// or nothing is left of the projected start. A run that merely fails to converge still delivers
// value, residual and state.
bool lowest_beyond(int n, int nev, std::span<const double> ev, const farray<cplx, 2>& psi, int itere_max,
                   int itsub_max, double eps_itere, double eps_itsub, std::span<const double> scalev,
                   const matvec_callback<cplx>& matvec, const precond_callback<cplx>& precond,
                   const inner_callback<cplx>& inner, double top, double& value, double* residual,
                   std::vector<cplx>* state) {
    if (nev < 1 || nev >= n) return false;
    // The first nev columns of psi (column-major, n rows) are the states locked.
    locked_levels::lock<cplx> lock(n, psi.flat().data(), nev);
    double low = at1(ev, 1);
    for (int k = 2; k <= nev; ++k)
        low = std::min(low, at1(ev, k));
    // The locked states beyond the whole spectrum of H (top bounds it from
    // above), so that what rounding leaves of them in the state does not
    // draw it towards them: parked below the next value of H, they are
    // what the run finds.
    const double c = locked_levels::far_value(low, std::max(top, low), true);
    // lock.out receives only y and c, so lock.in must have seen the same x just before it; the
    // order around matvec matters.
    const auto complement = [&](std::span<const cplx> x, std::span<cplx> y) {
        lock.in(x.data());
        matvec(n, scalev, x, y);
        lock.out(y.data(), c, true);
    };
    // The solver's own n and scalev arguments are ignored here, since the captured ones are the
    // same.
    const matvec_callback<cplx> on_complement = [&](int, std::span<const double>, std::span<const cplx> x,
                                                    std::span<cplx> y) { complement(x, y); };
    // The start and the search directions lie in the complement: a step
    // along a locked direction, which costs c, would stall the iteration
    // far from the state while its value hardly changes.
    const precond_callback<cplx> within = [&](int m, std::span<const cplx> g, std::span<cplx> z) {
        // The preconditioner can mix locked directions back in, hence the projection after it.
        precond(m, g, z);
        lock.project(z.data());
    };
    // The solver's own random start, projected onto the complement.
    std::vector<double> e(1, 0.0);
    farray<cplx, 2> one({n, 1}, cplx(0));
    // x views the storage of `one`, so after the solve it is the state found.
    const std::span<cplx> x = one.flat();
    int seed = -200;
    auto& g = generator_of<cplx>();
    for (cplx& v : x) {
        const double a = g.draw(seed);
        v = cplx(a, g.draw(seed));
    }
    lock.project(x.data());
    double s = 0;
    for (const cplx& v : x)
        s += std::norm(v);
    if (!(s > 0)) return false;
    for (cplx& v : x)
        v /= std::sqrt(s);
    int notconv_flag = 0, itsub_flag = 0;
    // The limits and tolerances are this function's own copies, so the caller's values survive.
    // init_flag is 1 because the start has just been built, and printing is off.
    solve<cplx>(n, 1, e, one, 1, itere_max, itsub_max, eps_itere, eps_itsub, notconv_flag, itsub_flag, 0,
                scalev, on_complement, within, inner);
    // The value and residual of the problem on the complement.
    std::vector<cplx> y(u(n));
    // The operator is applied once more to the final state, so that value and residual both belong
    // to exactly this vector.
    complement(x, y);
    cplx q(0);
    for (int i = 1; i <= n; ++i)
        q += std::conj(at1(x, i)) * at1(y, i);
    value = q.real();
    if (residual) {
        double r = 0;
        for (int i = 1; i <= n; ++i)
            r += std::norm(at1(y, i) - value * at1(x, i));
        *residual = std::sqrt(r);
    }
    if (state) state->assign(x.begin(), x.end());
    return notconv_flag == 0;
}

// Tells whether `next` lies below state nev by more than gap, which is returned as well. With
// ev(nev) = -3.0 and gap = 0.01, -3.02 counts as below and -3.005 does not. The residual of `next`
// enters the gap only if its run converged; otherwise 0 is used.
bool rest_below(std::span<const double> ev, int nev, double next, bool converged, double r_last,
                double r_next, double low, double high, double& gap) {
    std::vector<double> values(ev.begin(), ev.begin() + nev);
    values.push_back(next);
    gap = locked_levels::it_jam_gap(values, nev, r_last, converged ? r_next : 0.0, low, high);
    return next < at1(ev, nev) - gap;
}

// How far `value` lies above the lowest value H takes in the plane of x and its residual, at the
// cost of two operator calls. x need not be normalised; a zero x gives 0.
double residual_drop(int n, std::span<const double> scalev, const matvec_callback<cplx>& matvec,
                     std::span<const cplx> x, double value) {
    std::vector<cplx> r(u(n)), q(u(n));
    matvec(n, scalev, x.first(u(n)), r);
    double s = 0;
    cplx xhx(0);
    for (int i = 1; i <= n; ++i) {
        s += std::norm(at1(x, i));
        xhx += std::conj(at1(x, i)) * at1(r, i);
    }
    if (!(s > 0)) return 0.0;
    // The plane of x / |x| and q = r / |r|, r = H x - theta x with theta
    // the Rayleigh quotient of x, to which q is orthogonal: H on it is
    // [[theta, rho], [rho, mu]], rho = |r| / |x|.
    const double theta = xhx.real() / s;
    double rho = 0;
    for (int i = 1; i <= n; ++i) {
        at1(r, i) -= theta * at1(x, i);
        rho += std::norm(at1(r, i));
    }
    // Without a residual x is an eigenvector and spans no plane, so only the distance from its
    // Rayleigh quotient remains.
    if (!(rho > 0)) return value - theta;
    rho = std::sqrt(rho);
    for (cplx& v : r)
        v /= rho;
    // r has to be made a unit vector with the old rho first; only then is rho divided by |x| to
    // become the matrix element for a normalised x.
    rho /= std::sqrt(s);
    matvec(n, scalev, r, q);
    cplx mu(0);
    for (int i = 1; i <= n; ++i)
        mu += std::conj(at1(r, i)) * at1(q, i);
    // With theta = 0, mu = 6 and rho = 4, half is 3 and the fall 16 / (3 + 5) = 2. With mu = -6,
    // half is -3 and the other branch gives 5 + 3 = 8, a sum of two positive terms.
    const double half = 0.5 * (mu.real() - theta);
    // theta less the lower value, (theta + mu) / 2 - sqrt(half^2 + rho^2), without cancellation.
    const double fall = half > 0 ? rho * rho / (half + std::hypot(half, rho)) : std::hypot(half, rho) - half;
    return value - theta + fall;
}

// Returns 0 if nothing is off, i for the first state whose drop exceeds its tolerance, count + 1
// if `next` lies below the last state by more than the tolerance, and count + 2 if the values
// within gap of the last state spread by more than it. With values -5, -2.0001 and -2, no next, a
// gap of 0.01, a tolerance of 1e-5 and small drops, the result is 5.
int first_state_off(std::span<const double> values, int count, std::span<const double> drops,
                    std::span<const double> tolerances, bool has_next, double next, double gap) {
    for (int i = 1; i <= count; ++i)
        if (at1(drops, i) > at1(tolerances, i)) return i;
    if (count < 1) return 0;
    const double last = at1(values, count), tol = at1(tolerances, count);
    if (has_next && next < last - tol) return count + 1;
    double low = last, high = last;
    // Widens the range by values within gap of the last state and ignores the others.
    const auto copy = [&](double v) {
        if (std::abs(v - last) > gap) return;
        low = std::min(low, v);
        high = std::max(high, v);
    };
    for (int i = 1; i < count; ++i)
        copy(at1(values, i));
    if (has_next) copy(next);
    return high - low > tol ? count + 2 : 0;
}

// A hundredth of eps, but not below 1e-10 unless eps itself is: 1e-6 gives 1e-8, 1e-9 gives 1e-10,
// and 1e-12 stays 1e-12.
double rest_tolerance(double eps) {
    return std::max(eps / 100, std::min(eps, 1e-10));
}

// From 1e-8 upwards rest_tolerance gives the full hundredth of eps; below that a continued solve
// would gain less and is left out.
bool continues(double eps) {
    return eps >= 1e-8;
}

// ev and psi receive the states, and the returned record tells how far they can be relied on as
// the lowest. Each round solves, optionally continues a copy to eps_rest, then looks for a lower
// state in the rest.
lowest_result lowest_states(int n, int nev, std::span<double> ev, farray<cplx, 2>& psi, int init_flag,
                            int itere_max, int itsub_max, double eps_itere, double eps_itsub, int print_flag,
                            std::span<const double> scalev, const matvec_callback<cplx>& matvec,
                            const precond_callback<cplx>& precond, const inner_callback<cplx>& inner,
                            double top, double low, double high, const precond_callback<cplx>* rest,
                            const continuation* continued) {
    lowest_result r;
    std::vector<cplx> x;
    const double eps_rest = rest_tolerance(eps_itere);
    // The alternative preconditioner, if given, serves the continued solve and the run on the
    // rest; the main solve keeps precond.
    const precond_callback<cplx>& checking = rest ? *rest : precond;
    for (int round = 0;; ++round) {
        // Fresh copies for each round, since solve writes its results into them. After the first
        // round psi already holds the start, whatever init_flag was.
        int outer = itere_max, inner_steps = itsub_max, notconv_flag = 0, itsub_flag = 0;
        double eps_outer = eps_itere, eps_inner = eps_itsub;
        solve<cplx>(n, nev, ev, psi, round == 0 ? init_flag : 1, outer, inner_steps, eps_outer, eps_inner,
                    notconv_flag, itsub_flag, print_flag, scalev, matvec, precond, inner,
                    continued && continued->scaled ? &continued->scale : nullptr);
        r.converged = notconv_flag == 0;
        // Clears what the previous round found; rounds, missed and replaced carry over.
        r.next_run = r.next_converged = r.below = r.continued = r.continued_converged = false;
        r.bounds.clear();
        // Without converged states, or with nev = n and so no complement, there is nothing to
        // search.
        if (!r.converged || nev >= n) return r;
        const farray<cplx, 2>* basis = &psi;
        std::span<const double> values = ev;
        // The run on the rest searches the complement of the continued
        // states where there are.
        if (continued && continues(eps_itere)) {
            farray<cplx, 2>& finer = continued->states;
            if (!finer.has_extents({n, nev})) finer.allocate({n, nev});
            // Works on a copy, so ev and psi keep the main solve's results; the continued values
            // go to r.bounds.
            std::copy(psi.data(), psi.data() + u(n) * u(nev), finer.data());
            r.bounds.assign(u(nev), 0.0);
            outer = itere_max;
            inner_steps = itsub_max;
            eps_outer = eps_rest;
            eps_inner = eps_itsub;
            solve<cplx>(n, nev, r.bounds, finer, 1, outer, inner_steps, eps_outer, eps_inner, notconv_flag,
                        itsub_flag, 0, scalev, matvec, checking, inner, &continued->scale);
            r.continued = true;
            r.continued_converged = notconv_flag == 0;
            basis = &finer;
            values = r.bounds;
        }
        r.next_run = true;
        r.next_converged = lowest_beyond(n, nev, values, *basis, itere_max, itsub_max, eps_rest, eps_itsub,
                                         scalev, matvec, checking, inner, top, r.next, &r.r_next, &x);
        // The last column of whichever set was locked; its residual widens or narrows the gap test
        // together with that of the state found.
        const std::span<const cplx> last(basis->data() + u(n) * u(nev - 1), u(n));
        r.r_last = residual_norm(n, scalev, matvec, last, at1(values, nev));
        r.below = rest_below(values, nev, r.next, r.next_converged, r.r_last, r.r_next, low, high, r.gap);
        // Ends when nothing lower turns up or the allowed number of further solves is used up; in
        // the second case r.below stays true.
        if (!r.below || round == locked_levels::completion_rounds(nev)) return r;
        // The first replacement alone is recorded, and the note in report_lowest quotes it.
        if (round == 0) {
            r.missed = r.next;
            r.replaced = at1(values, nev);
        }
        ++r.rounds;
        // The state found takes the place of the last column of psi, also when a continued copy
        // was searched, and the next round starts from there.
        std::copy(x.begin(), x.end(), psi.data() + u(n) * u(nev - 1));
    }
}

std::vector<int> states_above_bounds(std::span<const double> values, int count,
                                     std::span<const double> bounds, std::span<const double> tolerances) {
    std::vector<int> off;
    for (int i = 1; i <= count; ++i)
        if (at1(values, i) - at1(bounds, i) > at1(tolerances, i)) off.push_back(i);
    return off;
}

// `states` holds numbers counted from 1, which index both values and bounds.
void report_states_off(std::string_view routine, std::span<const int> states, std::span<const double> values,
                       std::span<const double> bounds, bool holes,
                       const std::function<double(double)>& energy, std::string_view tolerance) {
    std::string named, continued;
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Three states are joined as "a, b and c".
        const std::string joint = i == 0 ? "" : i + 1 < states.size() ? ", " : " and ";
        named += joint + out::sformat("(A,I0,A,ES15.8,A)",
                                      {"state ", states[i], " at ", energy(at1(values, states[i])), " eV"});
        continued += joint + out::sformat("(ES15.8)", {energy(at1(bounds, states[i]))});
    }
    // For holes only the wording is swapped; the values are printed through `energy` as before.
    const std::string side = holes ? "below" : "above";
    out::write(
        "(1X,A,A,A,A,A,A,A,A,A,A,A)",
        {"Warning ", routine,
         ": it_jam's states are not eigenpairs to the solve's tolerance with either smoother: ", named,
         states.size() == 1 ? " lies " : " lie ", side,
         states.size() == 1 ? " the value of " : " the values of ",
         "the solve continued from its states to the tolerance of its run on the rest of the spectrum (" +
             continued,
         " eV) by more than nine tenths of it, the tenth left being what the continued values may lie off. "
         "The tolerance is ",
         tolerance, "."});
}

// Adds to each state's distance from its continued value a multiple of how far that continued
// value can still fall, and lists the states for which the sum exceeds the tolerance. drops is
// filled for all `count` states, listed or not, so that state numbers index it directly.
std::vector<int> states_stalled(int n, int count, const farray<cplx, 2>& states,
                                std::span<const double> values, std::span<const double> bounds,
                                std::span<const double> tolerances, std::span<const double> scalev,
                                const matvec_callback<cplx>& matvec, std::vector<double>& drops) {
    std::vector<int> stalled;
    drops.assign(u(count), 0.0);
    for (int i = 1; i <= count; ++i) {
        const std::span<const cplx> x(states.data() + u(n) * u(i - 1), u(n));
        at1(drops, i) = residual_drop(n, scalev, matvec, x, at1(bounds, i));
        const double distance = std::abs(at1(values, i) - at1(bounds, i)) + fall_understated * at1(drops, i);
        if (distance > at1(tolerances, i)) stalled.push_back(i);
    }
    return stalled;
}

void report_states_stalled(std::string_view routine, std::span<const int> states,
                           std::span<const double> values, std::span<const double> drops,
                           const std::function<double(double)>& energy, std::string_view tolerance) {
    std::string named;
    double floor = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string joint = i == 0 ? "" : i + 1 < states.size() ? ", " : " and ";
        named += joint + out::sformat("(A,I0,A,ES15.8,A)",
                                      {"state ", states[i], " at ", energy(at1(values, states[i])), " eV"});
        // The largest fall among the listed states is quoted for all of them.
        floor = std::max(floor, at1(drops, states[i]));
    }
    out::write("(1X,A,A,A,A,A,ES10.3,A,A,A)",
               {"Warning ", routine,
                ": it_jam's states are not eigenpairs to the solve's tolerance with either smoother: ", named,
                ": the solve continued from them to the tolerance of its run on the rest of the spectrum "
                "stalled where their continued values still fall by up to ",
                floor,
                " eV in the plane of their residuals, the floor it reached: their values may lie twice that "
                "and their distance from the continued values from the eigenvalues, more than the tolerance. "
                "The tolerance is ",
                tolerance, "."});
}

// A search of the rest that was not run is no failure; this is the case when nev = n.
bool failed(const lowest_result& r) {
    return !r.converged || r.below || (r.next_run && !r.next_converged) ||
           (r.continued && !r.continued_converged);
}

// Returns whether a warning was written. An unconverged main solve gives false without a message,
// so the caller has to report it. The tests run from the most to the least definite finding and
// stop at the first, while the note on a replaced state may come before one of the last two
// warnings.
bool report_lowest(std::string_view routine, const lowest_result& r, int count, double last, int maxit,
                   bool holes, const std::function<double(double)>& energy) {
    if (!r.converged) return false;
    const std::string_view below = holes ? "above" : "below";
    if (r.rounds > 0 && !r.below)
        out::write("(1X,A,A,A,ES15.8,A,A,A,I0,A,ES15.8,A,I0,A)",
                   {"Note ", routine, ": it_jam's rest of the spectrum held a state at ", energy(r.missed),
                    " eV, ", below, " state ", count, " at ", energy(r.replaced),
                    " eV; it took that state's place and the solve ran again (", r.rounds, " times)."});
    if (r.below) {
        out::write("(1X,A,A,A,I0,A,A,A,ES15.8,A,A,A,I0,A,ES15.8,A,I0,A)",
                   {"Warning ", routine, ": it_jam's ", count,
                    " states are not the lowest: the rest of the spectrum holds a state at or ", below, " ",
                    energy(r.next), " eV, ", below, " state ", count, " at ", energy(last), " eV, after ",
                    r.rounds, " further solves."});
        return true;
    }
    if (r.continued && !r.continued_converged) {
        out::write("(1X,A,A,A,I0,A,I0,A)",
                   {"Warning ", routine, ": it_jam's solve continued from its ", count,
                    " states to the tolerance of its run on the rest of the spectrum did not converge in ",
                    maxit, " iterations: how far their values lie from the eigenvalues is not known."});
        return true;
    }
    if (r.next_run && !r.next_converged) {
        out::write(
            "(1X,A,A,A,I0,A,I0,A)",
            {"Warning ", routine, ": it_jam's run on the rest of the spectrum did not converge in ", maxit,
             " iterations: whether its ", count,
             " states are the lowest, and whether their count cuts a degenerate level, is not known."});
        return true;
    }
    return false;
}

// |H x - value x| / |x|, so x need not be normalised and may be longer than n. A zero vector gives
// 0 rather than a division by zero.
double residual_norm(int n, std::span<const double> scalev, const matvec_callback<cplx>& matvec,
                     std::span<const cplx> x, double value) {
    std::vector<cplx> y(u(n));
    matvec(n, scalev, x.first(u(n)), y);
    double r = 0, s = 0;
    for (int i = 1; i <= n; ++i) {
        r += std::norm(at1(y, i) - value * at1(x, i));
        s += std::norm(at1(x, i));
    }
    return s > 0 ? std::sqrt(r / s) : 0.0;
}

// The plain complex solve: no search of the rest, and convergence measured relative to the values
// themselves. The four limits and tolerances return results, so callers that solve repeatedly must
// set them again.
void eigensolver_hermitian(int n, int nev, std::span<double> ev, farray<cplx, 2>& psi, int init_flag,
                           int& itere_max, int& itsub_max, double& eps_itere, double& eps_itsub,
                           int& notconv_flag, int& itsub_flag, int print_flag, std::span<const double> scalev,
                           const matvec_callback<cplx>& matvec, const precond_callback<cplx>& precond,
                           const inner_callback<cplx>& inner) {
    solve<cplx>(n, nev, ev, psi, init_flag, itere_max, itsub_max, eps_itere, eps_itsub, notconv_flag,
                itsub_flag, print_flag, scalev, matvec, precond, inner);
}

// The same algorithm on real vectors, with its own generator state; here itsub_max is left
// unchanged and itsub_flag carries information.
void eigensolver_realsym(int n, int nev, std::span<double> ev, farray<double, 2>& psi, int init_flag,
                         int& itere_max, int& itsub_max, double& eps_itere, double& eps_itsub,
                         int& notconv_flag, int& itsub_flag, int print_flag, std::span<const double> scalev,
                         const matvec_callback<double>& matvec, const precond_callback<double>& precond,
                         const inner_callback<double>& inner) {
    solve<double>(n, nev, ev, psi, init_flag, itere_max, itsub_max, eps_itere, eps_itsub, notconv_flag,
                  itsub_flag, print_flag, scalev, matvec, precond, inner);
}

} // namespace sq3::mod_eigensolver_hermitian
