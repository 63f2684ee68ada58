#include "green/poisson_residual.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/negf_input_sections.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"

#include <lapacke.h>

#include <algorithm>
#include <cmath>

namespace sq3::poissonmatrixvariables {

negf_array<double, 1> epsilonv, diagv, downv, upv, rightv;

namespace {
void reset() {
    for (auto* a : {&epsilonv, &diagv, &downv, &upv, &rightv})
        a->deallocate();
}
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::poissonmatrixvariables

namespace sq3::poissonsolvernewton {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
namespace pm = poissonmatrixvariables;

enum class predictor { exp, fermi, none };

predictor chosen_predictor() {
    const std::string& p = gv::schroedingerpoissonpredictorc;
    if (p == "Exp") return predictor::exp;
    if (p == "Fermi") return predictor::fermi;
    return predictor::none;
}

// lambda e / (k_B T) in 1/V.
double reduced_field() {
    return gv::schroedpoissonpredictor_lambda * pc::elementary_charge /
           (mod_physical_constants::boltzmann_constant * pc::temperature);
}

// The predictor's density factor P at point i and, for the plain matrix,
// its derivative dP/du; `scale` is lambda e / (k_B T).
struct factor {
    double p;
    double dp;
};

factor predictor_factor(predictor kind, double scale, double x, double phi) {
    if (kind == predictor::none) return {1.0, 0.0};
    double u = scale * (x - phi);
    if (u > 99.0) u = 100.0;
    if (kind == predictor::exp) {
        const double e = std::exp(u);
        return {e, e};
    }
    // 1 / (1 + exp(-u)); its derivative W / (1 + W)^2, W = exp(-u), is
    // P (1 - P), which stays finite where W overflows.
    const double p = exponent_function::fermi(-u);
    return {p, p * (1.0 - p)};
}

// The bracket of row i of the Poisson equation: the permittivity-weighted
// Laplacian with its gradient term and the charge e (N - n P), the ends
// closed by the mirror points of the boundary slope.
template <bool travelin> void residual(std::span<const double> x, std::span<double> f) {
    const int nz = nc::nz;
    const double d = nc::delta;
    const double d2 = d * d;
    const double s = gv::poisson_slope;
    const double e = pc::elementary_charge;
    const predictor kind = chosen_predictor();
    const double scale = reduced_field();
    const bool report = system_specific_module::debuglevel > 3 && kind != predictor::none;
    const auto& eps = pm::epsilonv;
    for (int i = 1; i <= nz; ++i) {
        const factor pf = predictor_factor(kind, scale, at1(x, i), gv::potentialv(i));
        if (report && i % 20 == 1)
            out::print(
                {"PredictorDensity at grid point =", i, ": Scale density by", static_cast<float>(pf.p)});
        const double charge = e * (gv::dopingv(i) - gv::densityv(i) * pf.p);
        double b = 0.0;
        if (i == 1) {
            b = -eps(1) * (at1(x, 2) - at1(x, 1) + d * s) / d2 -
                ((eps(2) - eps(1)) / (2.0 * d)) * ((at1(x, 2) - at1(x, 1) - d * s) / (2.0 * d));
        } else if (i == nz) {
            b = -eps(nz) * (at1(x, nz - 1) - at1(x, nz) - d * s * eps(1) / eps(nz)) / d2 -
                ((eps(nz) - eps(nz - 1)) / (2.0 * d)) * ((at1(x, nz) - at1(x, nz - 1) + d * s) / (2.0 * d));
        } else {
            b = -eps(i) * (at1(x, i - 1) - 2.0 * at1(x, i) + at1(x, i + 1)) / d2 -
                ((eps(i + 1) - eps(i - 1)) / (2.0 * d)) * ((at1(x, i + 1) - at1(x, i - 1)) / (2.0 * d));
        }
        b -= charge;
        at1(f, i) = travelin ? b / eps(i) : pm::scalepoisson * b;
    }
}

// After a failed solve: the largest doping of the device, which the Poisson
// equation takes as its charge, and the input line that sets it.
void name_largest_doping() {
    int at = 1;
    for (int i = 2; i <= nc::nz; ++i)
        if (!(std::abs(gv::dopingv(i)) <= std::abs(gv::dopingv(at)))) at = i;
    const int line = input_driver_mod::sections::doping_line(at);
    if (line <= 0) return;
    // 1/Angstrom^3 to 1/cm^3.
    out::print({"The doping of the device reaches", gv::dopingv(at),
                "[1/Angstrom^3] =", gv::dopingv(at) * 1e24, "[1/cm^3] at NEGF point", at, ";"});
    out::print({"a doping above 1e21 [1/cm^3], the highest density a dopant dissolves to, is no device."});
    block_entries::place_lines(line, "$doping-function-NEGF", "doping_density",
                               block_entries::labels::compact);
}

// Solves the tridiagonal system in place; a singular matrix (or a bad
// argument) writes the diagonal as the solver left it and stops the run.
void solve_tridiagonal(std::span<double> step) {
    const int nz = nc::nz;
    const lapack_int info = LAPACKE_dgtsv(LAPACK_COL_MAJOR, nz, 1, pm::downv.data(), pm::diagv.data(),
                                          pm::upv.data(), pm::rightv.data(), nz);
    if (info != 0) {
        out::print({"problem with DGTSV in poissolve"});
        out::print({"info was", static_cast<int>(info)});
        result_stream file = negf_files::replace_file(gv::greendirectoryc + "diag_poisson.dat", "poissolve");
        for (int j = 1; j <= nz; ++j)
            negf_files::write_row(file, {static_cast<double>(j), pm::diagv(j)});
        file.close();
        out::print({"Poisson: Diagonal of Poisson matrix written to 'diag_poisson.dat'."});
        name_largest_doping();
        stop();
    }
    for (int i = 1; i <= nz; ++i)
        at1(step, i) = pm::rightv(i);
}

// The Laplacian with the closed ends, divided by delta^2, and the right-hand side.
void laplacian(std::span<const double> f) {
    const int nz = nc::nz;
    const double d2 = nc::delta * nc::delta;
    for (int i = 1; i <= nz; ++i) {
        pm::diagv(i) = (i == 1 || i == nz ? -1.0 : -2.0) / d2;
        pm::rightv(i) = at1(f, i);
    }
    for (int j = 1; j <= nz - 1; ++j) {
        pm::downv(j) = 1.0 / d2;
        pm::upv(j) = 1.0 / d2;
    }
}

// The permittivity on the off-diagonals: the travelin rows divide the
// gradient term by the row's permittivity, the plain rows multiply the
// Laplacian by it.
template <bool travelin> void off_diagonals() {
    const int nz = nc::nz;
    const auto& eps = pm::epsilonv;
    const double c = 1.0 / (4.0 * nc::delta * nc::delta);
    auto row = [&](double a, double laplace, double gradient) {
        return travelin ? a + gradient / laplace : laplace * a + gradient;
    };
    for (int j = 1; j <= nz - 2; ++j)
        pm::downv(j) = row(pm::downv(j), eps(j + 1), -(eps(j + 2) - eps(j)) * c);
    if (nz >= 2) {
        pm::downv(nz - 1) = row(pm::downv(nz - 1), eps(nz), -(eps(nz) - eps(nz - 1)) * c);
        pm::upv(1) = row(pm::upv(1), eps(1), (eps(2) - eps(1)) * c);
    }
    for (int j = 2; j <= nz - 1; ++j)
        pm::upv(j) = row(pm::upv(j), eps(j), (eps(j + 1) - eps(j - 1)) * c);
}

// The Newton matrix and its solution. The plain rows carry the
// permittivity and the derivative of the predicted density and are scaled
// by scalepoisson; the travelin rows are divided by the permittivity and
// carry the density factor itself (also for "Fermi" and "none").
template <bool travelin>
void gradient(std::span<double> step, std::span<const double> x, std::span<const double> f) {
    const int nz = nc::nz;
    const predictor kind = chosen_predictor();
    const double scale = reduced_field();
    const double density_term = pc::elementary_charge * scale;
    laplacian(f);
    for (int i = 1; i <= nz; ++i) {
        const factor pf = predictor_factor(kind, scale, at1(x, i), gv::potentialv(i));
        if constexpr (travelin)
            pm::diagv(i) -= density_term / pm::epsilonv(i) * gv::densityv(i) * pf.p;
        else
            pm::diagv(i) = pm::epsilonv(i) * pm::diagv(i) - density_term * gv::densityv(i) * pf.dp;
    }
    off_diagonals<travelin>();
    if constexpr (!travelin) {
        for (int i = 1; i <= nz; ++i)
            pm::diagv(i) *= pm::scalepoisson;
        for (int j = 1; j <= nz - 1; ++j) {
            pm::downv(j) *= pm::scalepoisson;
            pm::upv(j) *= pm::scalepoisson;
        }
    }
    solve_tridiagonal(step);
}

} // namespace

void calculate_function(std::span<const double> x, std::span<double> f) {
    residual<false>(x, f);
}

void calculate_function_travelin(std::span<const double> x, std::span<double> f) {
    residual<true>(x, f);
}

void calculate_gradient(std::span<double> step, std::span<const double> x, std::span<const double> f) {
    gradient<false>(step, x, f);
}

void calculate_gradient_travelin(std::span<double> step, std::span<const double> x,
                                 std::span<const double> f) {
    gradient<true>(step, x, f);
}

} // namespace sq3::poissonsolvernewton
