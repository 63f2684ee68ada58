// What the Newton solvers share: the callback types through which a problem
// hands in its residual and Newton correction, and the status a solve reports
// back, so that a caller can tell a converged solve from one that stopped at
// its iteration limit.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace sq3::newton_common {

// Writes F(x) into fv.
using residual = std::function<void(std::span<const double> x, std::span<double> fv)>;
// Writes into dxv the Newton correction at x given fv = F(x): the solution d
// of J(x) d = -F(x).
using correction =
    std::function<void(std::span<double> dxv, std::span<const double> x, std::span<const double> fv)>;
// Writes into gradient the gradient J^T(x) F(x) of f = 1/2 sum F_i^2.
using gradient =
    std::function<void(std::span<const double> x, std::span<const double> fv, std::span<double> g)>;

enum class status {
    initial_root,        // the start point already passed the residual test
    converged,           // the residual test passed
    converged_at_floor,  // every residual element lay within its rounding floor (mod_newton)
    converged_on_step,   // the change of the unknowns fell below its limit
    line_search_stalled, // the line search could not decrease the merit value
    not_converged,       // the iteration limit was reached
};

inline bool converged(status s) {
    return s == status::initial_root || s == status::converged || s == status::converged_at_floor ||
           s == status::converged_on_step;
}

// Largest |v_i|; NaN when any element is NaN, so that no residual test passes on it.
inline double max_abs(std::span<const double> v) {
    double m = 0.0;
    for (double a : v) {
        if (std::isnan(a)) return a;
        m = std::max(m, std::abs(a));
    }
    return m;
}

inline double sum_squares(std::span<const double> v) {
    double s = 0.0;
    for (double a : v)
        s += a * a;
    return s;
}

// Writes into floorv, per element of F(x) = fv, the rounding noise of its
// evaluation: no iterate can bring |F_i| below it.
using noise_floor =
    std::function<void(std::span<const double> x, std::span<const double> fv, std::span<double> floorv)>;

// floorv := the rounding noise of every row of F = A x - b, A given as its
// diagonal and coordinate elements (row, column, value) with 1-based indices,
// each element applied also to the transposed position when `both_ways` (the
// one-per-pair store of a symmetric matrix): sixteen units in the last place
// of the sizes of the row's terms, sum_j |A_ij x_j| for A x and at most that
// plus |F_i| for b.
inline void coordinate_noise(std::span<const double> diag, std::span<const int> rows,
                             std::span<const int> cols, std::span<const double> values, bool both_ways,
                             std::span<const double> x, std::span<const double> f, std::span<double> floorv) {
    constexpr double ulps = 16.0 * 2.220446049250313e-16;
    for (std::size_t i = 0; i < floorv.size(); ++i)
        floorv[i] = std::abs(diag[i] * x[i]);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto r = static_cast<std::size_t>(rows[k] - 1), c = static_cast<std::size_t>(cols[k] - 1);
        floorv[r] += std::abs(values[k] * x[c]);
        if (both_ways) floorv[c] += std::abs(values[k] * x[r]);
    }
    for (std::size_t i = 0; i < floorv.size(); ++i)
        floorv[i] = ulps * (2.0 * floorv[i] + std::abs(f[i]));
}

// A residual that keeps, per element, the rounding floor of its last
// evaluation: `functional` writes F(x) and lets `noise` fill `floor` at the
// same point, for the floor tests of mod_newton::newton.
struct floored_residual {
    residual functional;
    std::span<const double> floor;
};

inline floored_residual with_floor(residual functional, noise_floor noise, std::size_t n) {
    auto floor = std::make_shared<std::vector<double>>(n, 0.0);
    floored_residual r;
    r.floor = *floor;
    r.functional = [f = std::move(functional), noise = std::move(noise), floor](std::span<const double> x,
                                                                                std::span<double> fv) {
        f(x, fv);
        noise(x, fv, *floor);
    };
    return r;
}

// A problem whose residual is weighted row by row, F_w = S F with S = diag(s):
// the residual tests of a solver and the merit function of its line search
// then see F_w, while the Newton correction, the solution of J d = -F, is the
// same. The gradient of 1/2 |S F|^2 is J^T S (S F), so the problem's own
// gradient is handed S F_w. With a noise floor, `floor` holds the weighted
// floor of the last evaluation of `functional` (for mod_newton::newton);
// without one it is empty.
struct weighted_problem {
    residual functional;
    correction step;
    gradient slope;
    std::span<const double> floor;
};

inline weighted_problem weighted(residual functional, correction step, gradient slope,
                                 std::vector<double> weights, noise_floor noise = {}) {
    struct state {
        residual f;
        correction c;
        gradient g;
        noise_floor noise;
        std::vector<double> s, unweighted, floor;
    };
    auto st = std::make_shared<state>(state{std::move(functional),
                                            std::move(step),
                                            std::move(slope),
                                            std::move(noise),
                                            std::move(weights),
                                            {},
                                            {}});
    st->unweighted.resize(st->s.size());
    if (st->noise) st->floor.assign(st->s.size(), 0.0);
    weighted_problem w;
    w.functional = [st](std::span<const double> x, std::span<double> fv) {
        st->f(x, fv);
        if (st->noise) {
            st->noise(x, fv, st->floor);
            for (std::size_t i = 0; i < fv.size(); ++i)
                st->floor[i] *= st->s[i];
        }
        for (std::size_t i = 0; i < fv.size(); ++i)
            fv[i] *= st->s[i];
    };
    w.step = [st](std::span<double> dxv, std::span<const double> x, std::span<const double> fv) {
        for (std::size_t i = 0; i < fv.size(); ++i)
            st->unweighted[i] = fv[i] / st->s[i];
        st->c(dxv, x, st->unweighted);
    };
    if (st->g)
        w.slope = [st](std::span<const double> x, std::span<const double> fv, std::span<double> g) {
            for (std::size_t i = 0; i < fv.size(); ++i)
                st->unweighted[i] = fv[i] * st->s[i];
            st->g(x, st->unweighted, g);
        };
    w.floor = st->floor;
    return w;
}

} // namespace sq3::newton_common
