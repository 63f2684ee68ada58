/*
 * Converts pairs of in-plane kinetic energies into wave numbers and sums screened coupling kernels
 * over the angle between them with fixed-node rules, so the cost of a call does not depend on an
 * error target. The table filling calls the three theta functions once per pair of states and
 * distance step and stores the results. Material profiles enter the Debye coupling and the Fourier
 * sum only as device averages. Grids, masses, doping and screening length must therefore be final
 * before the first call, since a stored coupling does not follow later changes.
 */
#include "green/coupling_integrals.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace sq3::functions {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;

namespace {

constexpr double pi = std::numbers::pi;

// In-plane wave number of the kinetic energy w at total-energy index j.
double wave_number(double w, int j) {
    return std::sqrt(w / (gv::kineticm(1, j) * nc::delta * nc::delta));
}

// The cosines of the 16 angles j pi / 15 of the rule of theta_integral5,
// which the coupling tables evaluate for every pair of states.
constexpr int nodes5 = 15;
// Built once during static initialisation. The angle j pi / 15 sits at one-based position j + 1,
// hence the node + 1 in the lookup.
const std::array<double, nodes5 + 1> cos_nodes5 = [] {
    std::array<double, nodes5 + 1> c{};
    for (int j = 0; j <= nodes5; ++j)
        c[static_cast<std::size_t>(j)] = std::cos(j * (pi / nodes5));
    return c;
}();

// Not positive, or not a number.
bool not_positive(double w) {
    return !(w > 0.0);
}

// The divisor is the number of grid points, not the length of v, so the result is a mean only for
// a profile with nz entries.
double mean(const auto& v) {
    double s = 0.0;
    for (double x : v)
        s += x;
    return s / nc::nz;
}

} // namespace

double theta_integral5(double w1, double w2, double z, int j1, int j2) {
    if (not_positive(w1) || not_positive(w2)) return 0.0;
    const double k1 = wave_number(w1, j1), k2 = wave_number(w2, j2), a = std::fabs(z);
    const double kappa2 = 1.0 / (pc::debye_screening_length * pc::debye_screening_length);
    const auto f = [&](int node) {
        // Law of cosines for the momentum transfer, plus the screening term. With k1 = k2 and
        // angle 0 the first three terms cancel, and kappa2 alone keeps q above zero for the
        // divisions below.
        const double q = std::sqrt(k1 * k1 + k2 * k2 - 2.0 * k1 * k2 * at1(cos_nodes5, node + 1) + kappa2);
        double x = std::exp(-q * a);
        // Where the exponential cannot resolve the distance, a fitted form
        // of the screened factor takes its place.
        if (x == 1.0) x = 0.95504 + q * (0.45532 + q * (-26.30677 + q * (198.67451 - 549.26134 * q)));
        return x / q * (1.0 - kappa2 * a / (2.0 * q) - kappa2 / (2.0 * q * q));
    };
    // The 3/8 rule joins intervals in threes, so n must stay a multiple of 3. The weights run 1,
    // 3, 3, 2, 3, 3, 2, ..., 3, 3, 1: an inner node divisible by 3 is shared by two groups and
    // counts twice.
    const int n = nodes5;
    const double h = pi / n;
    double s = 0.0;
    for (int j = 1; j <= n - 1; ++j)
        s += (j % 3 == 0 ? 2.0 : 3.0) * f(j);
    s += f(0);
    s += f(n);
    return 2.0 * (3.0 * h / 8.0) * s;
}

double theta_integral6(double w1, double w2, double z, double energy) {
    if (not_positive(w1) || not_positive(w2)) return 0.0;
    const int j = locate(gv::e_mappingv.flat(), energy);
    const double k1 = wave_number(w1, j), k2 = wave_number(w2, j), a = std::fabs(z);
    const double kappa2 = 1.0 / (pc::debye_screening_length * pc::debye_screening_length);
    const auto f = [&](double theta) {
        const double q = std::sqrt(k1 * k1 + k2 * k2 - 2.0 * k1 * k2 * std::cos(theta) + kappa2);
        return std::exp(-q * a) / (q * q) * (1.0 / q + a);
    };
    const int n = 45;
    const double h = pi / n;
    double s = 0.0;
    // The last pass starts at 40 and covers nodes 40, 41 and 42. Nodes 43 and 44 are added
    // separately because node 45 is an end point with weight 1, not a shared node with weight 2.
    for (int j3 = 1; j3 <= n - 3; j3 += 3)
        s += 3.0 * f(j3 * h) + 3.0 * f((j3 + 1) * h) + 2.0 * f((j3 + 2) * h);
    s += 3.0 * f((n - 2) * h);
    s += 3.0 * f((n - 1) * h);
    s += f(0.0);
    s += f(n * h);
    return 2.0 * (3.0 * h / 8.0) * s;
}

double theta_wl_debye(int d, int mb, int jb, int ma, int ja) {
    const double dd = nc::delta * nc::delta;
    // Both states need E >= Ez. Below that the root is not a number, the equality test further
    // down fails, and the check of q2 stops the run.
    const double ka = std::sqrt((gv::e_mappingv(ja) - gv::ez_mappingv(ma)) / gv::kineticm(1, ja) / dd);
    const double kb = std::sqrt((gv::e_mappingv(jb) - gv::ez_mappingv(mb)) / gv::kineticm(1, jb) / dd);
    const double eps_bar = mean(gv::dielec_eps0v), n_bar = mean(gv::dopingv);
    const double k11 = gv::kineticm(1, 1);
    const double kbt = mod_physical_constants::boltzmann_constant * pc::temperature;
    const double lambda_th = std::sqrt(pc::elementary_charge * dd * 4.0 * pi * k11 / kbt);
    const double eta = lambda_th * lambda_th * lambda_th * n_bar;
    // Positive only for eta between 0 and 4: eta = 1 gives 0.75, eta = 4 gives 0. In the angular
    // sum a value that is not positive stops the run.
    const double fb = eta - eta * eta / 4.0;
    const double l = std::min(pc::debye_screening_length, 300.0);
    const double p = 0.05066059182116889 / (k11 * k11) / (dd * dd) / 4.0 * kbt * pc::elementary_charge /
                     (pc::dielectric_const * pc::dielectric_const) / (eps_bar * eps_bar) * fb;
    // At angle 0 the squared transfer is (ka - kb)^2, which vanishes for equal wave numbers and
    // would trip the stop below. Pairs closer than a relative 1e-5 therefore take this closed
    // value, which does not depend on the distance d.
    if (1e-5 * ka > std::fabs(ka - kb)) return p * l * l * l * l * 2.0 * pi;

    const double s1 = ka * ka + kb * kb, s2 = 2.0 * ka * kb, zd = d * nc::delta, mu2 = 1.0 / (l * l);
    double result = 0.0;
    // Eleven angles 0, pi/10, ..., pi, trapezoidal weights, so that the sum
    // is twice the integral over [0, pi].
    for (int m = 0; m <= 10; ++m) {
        const double c = std::cos(m * pi / 10.0);
        const double q2 = s1 - s2 * c;
        if (!(q2 > 0.0)) {
            out::print({"error in theta_WL_Debye"});
            out::print({"momentum_k", ka});
            out::print({"momentum_l", kb});
            out::print({"dcos(theta)", c});
            stop();
        }
        const double q = std::sqrt(q2);
        if (!(fb > 0.0)) {
            out::print({"attention: Boltzmann model collapses!"});
            out::print({"temp-0.25d0*temp**2 is negative"});
            stop();
        }
        // Step of the inner sum: its eleven points reach from 0 to sqrt(0.99 (q^2 + mu2)), so the
        // sampled range widens with the momentum transfer.
        const double t = std::sqrt(0.99 * (q * q + mu2)) / 10.0;
        double s = 0.0;
        for (int i = 0; i <= 10; ++i) {
            const double mt2 = (i * t) * (i * t) + q * q;
            s += 2.0 * std::cos(i * t * zd) / std::sqrt(mt2) / ((mt2 + mu2) * (mt2 + mu2));
        }
        const double w = (m == 0 || m == 10) ? 0.5 : 1.0;
        result += w * p * t * s * 2.0 * pi / 10.0;
    }
    return result;
}

std::complex<double> exp_e1(std::complex<double> z) {
    const double a = std::abs(z);
    if (a == 0.0) return {1e300, 0.0};
    if (a <= 10.0 || (z.real() < 0.0 && a < 20.0)) {
        std::complex<double> s = 1.0, t = 1.0;
        for (int k = 1; k <= 150; ++k) {
            // Each term follows from the previous one by the factor -k z / (k + 1)^2, which avoids
            // separate powers and factorials. For z = 1 the terms are 1, -1/4, 1/18, ...; their
            // sum is about 0.7966, and less Euler's constant this gives E1(1) = 0.2194.
            t = -t * static_cast<double>(k) * z / static_cast<double>((k + 1) * (k + 1));
            s += t;
            if (std::abs(t) <= std::abs(s) * 1e-15) break;
        }
        constexpr double euler_gamma = 0.5772156649015329;
        return -euler_gamma - std::log(z) + z * s;
    }
    // The continued fraction is evaluated from its innermost level outwards, with u = 0 standing
    // for the tail beyond level 120.
    std::complex<double> u = 0.0;
    for (int k = 120; k >= 1; --k)
        u = static_cast<double>(k) / (1.0 + static_cast<double>(k) / (z + u));
    std::complex<double> e1 = std::exp(-z) / (z + u);
    if (z.real() <= 0.0 && z.imag() < 0.0) e1 -= std::complex<double>(0.0, pi);
    return e1;
}

double fourier_wr(double x, double energy, double r) {
    const double m_bar = mean(gv::massv), eps_bar = mean(gv::dielec_eps0v), n_bar = mean(gv::dopingv);
    const double c = derived_constants::h2b2m_evaa2 / m_bar;
    const double ke = std::sqrt(energy / c);
    // The highest energy grid point sets the cut-off, with a floor of 1 per Angstrom. The negated
    // comparison also sends a value that is not a number to the floor.
    double kmax = std::sqrt(gv::e_mappingv(static_cast<int>(gv::e_mappingv.size())) / c);
    if (!(kmax >= 1.0)) kmax = 1.0;
    // Must precede the sum, which divides by r in two places.
    if (!(r > 0.0)) return 0.0;
    const double cp =
        c * pc::temperature * mod_physical_constants::boltzmann_constant / pc::elementary_charge;
    const double e2 = pc::elementary_charge * pc::elementary_charge;
    double sum = 0.0;
    for (int i = -150; i <= 150; ++i) {
        // Nodes lie symmetrically about k = 0 in steps of kmax / 150; for kmax = 1.5 the step is
        // 0.01.
        const double k = kmax * i / 150.0;
        const double rr = k * k + ke * ke;
        const double u = std::sqrt(cp * rr / pi);
        sum += std::cos(x * k) /
               (pc::dielectric_const * eps_bar * rr / e2 - (2.0 - 16.0 * u / r) * n_bar / r) * 0.5 / pi *
               kmax / 301.0;
    }
    return sum;
}

} // namespace sq3::functions
