#include "green/plasmon_self_energy.hpp"

#include "common/output.hpp"
#include "green/coupling_integrals.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "numerical_library/matrix_view.hpp"

#include <cmath>
#include <complex>

namespace sq3::self_energies {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using complex8 = std::complex<double>;

namespace {

constexpr complex8 i1(0.0, 1.0);

// The square root of |s^2 - c^2|, and whether |s| < c selects the
// trigonometric form of a term.
struct branch {
    double x;
    bool trigonometric;
};
branch root(double s, double c) {
    const bool trig = std::fabs(s) < c;
    return {std::sqrt(trig ? c * c - s * s : s * s - c * c), trig};
}

complex8 term2(double x, double k, double q, complex8 u, complex8 m, complex8 g) {
    const double s = k + q, c = gv::plasmon_cutoff;
    const branch b = root(s, c);
    const double big_u = b.trigonometric ? b.x * std::sin(b.x * x) : -b.x * std::sinh(b.x * x);
    return -16.0 * i1 * x * (2.5 * x * u - 6.5 * g + x * x * (m + g * (c * c / 4.0 - q * q - k * q))) * big_u;
}

complex8 term3(double x, double k, double q, complex8 u, complex8 m, complex8 g) {
    const double s = k + q, c = gv::plasmon_cutoff;
    const branch b = root(s, c);
    const double v = b.trigonometric ? std::cos(b.x * x) : std::cosh(b.x * x);
    return 2.0 * i1 *
           (100.0 * g - 44.0 * x * u +
            x * x * (g * (12.0 * k * k + 48.0 * k * q + 36.0 * q * q - 14.0 * c * c) - 24.0 * m) +
            4.0 * x * x * x * (c * c - k * k - 3.0 * q * q - 4.0 * k * q) * u) *
           v;
}

// One half of the first term; the other half takes -x and -u.
complex8 term1_half(double x, double k, double q, complex8 u, complex8 m, complex8 g) {
    const double s = k + q, c = gv::plasmon_cutoff;
    const branch b = root(s, c);
    // r^2 = s^2 - c^2; with |s| < c the two arguments of E1 are conjugate.
    const complex8 r = b.trigonometric ? complex8(0.0, b.x) : complex8(b.x, 0.0);
    const complex8 b1 =
        2.0 * m - 4.0 * q * q * g - 3.0 * q * (2.0 * k * g + u) - 2.0 * k * k * g - 3.0 * k * u;
    const complex8 b2 = m - q * q * g - q * (k * g + u) - 0.5 * k * u;
    const complex8 b3 = m - q * q * g - q * u;
    const complex8 big_q = -6.0 * g + 3.0 * x * (2.0 * s * g + u) + x * x * b1 - 2.0 * s * x * x * x * b2 +
                           s * s * x * x * x * x * b3;
    return -4.0 * i1 * std::exp(s * x) * big_q *
           (functions::exp_e1(x * (s + r)) + functions::exp_e1(x * (s - r)));
}

complex8 term1(double x, double k, double q, complex8 u, complex8 m, complex8 g) {
    return term1_half(x, k, q, u, m, g) + term1_half(-x, k, q, -u, m, g);
}

// All three terms of one side of the kernel.
complex8 terms(double x, double k, double q, const derivative_record& d, complex8 g) {
    const complex8 u = d.d1 - d.d2;
    return term1(x, k, q, u, d.m, g) + term2(x, k, q, u, d.m, g) + term3(x, k, q, u, d.m, g);
}

// The two points and the divisor of the difference along one index:
// central inside, one-sided at the ends.
struct stencil {
    int plus, minus;
    double divisor;
};
stencil along(int i) {
    const int nz = nc::nz;
    if (i == 1) return {2, 1, nc::delta};
    if (i == nz) return {nz, nz - 1, nc::delta};
    return {i + 1, i - 1, 2.0 * nc::delta};
}

// The derivative record of the block g at (zr, zc).
derivative_record take_derivatives(const matrix_view<const complex8>& g, int zr, int zc) {
    const stencil r = along(zr), c = along(zc);
    return {(g(r.plus, zc) - g(r.minus, zc)) / r.divisor, (g(zr, c.plus) - g(zr, c.minus)) / c.divisor,
            (g(r.plus, c.plus) - g(r.plus, c.minus) - g(r.minus, c.plus) + g(r.minus, c.minus)) /
                (r.divisor * c.divisor)};
}

derivative_record reflect(const derivative_record& d) {
    return {-d.d1, -d.d2, d.m};
}

matrix_view<const complex8> block(const negf_array<complex8, 4>& g, int iez, int ie) {
    return {&g(1, 1, iez, ie), nc::nz, nc::nz};
}

// The constants of one call.
struct plasmon_constants {
    double n; // Bose occupation of the plasmon
    double p; // prefactor of the coupling
};

// The in-plane wave number of the state (E(ie), Ez = ez).
double wave_number(int ie, double ez) {
    return std::sqrt((gv::e_mappingv(ie) - ez) / gv::kineticm(1, ie) / (nc::delta * nc::delta));
}

// The receiving state (ie_r, t) collects from the scattering energy index
// ie_s with weight w; `emission` when the scattering states lie one plasmon
// energy above.
void receive(const plasmon_constants& pk, int ie_r, int t, int ie_s, double w, bool emission) {
    const int nz = nc::nz, nr = nc::nr_dself, nez = nc::nez;
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const double dd = nc::delta * nc::delta;
    const double k_t = wave_number(ie_r, ez(t));
    const double c = w * pk.p * 0.5 / (gv::kineticm(1, ie_s) * dd);
    // Emission: lesser (N + 1) L, retarded N R - pauli L; absorption:
    // lesser N L, retarded (N + 1) R + pauli L.
    const double lesser_factor = emission ? pk.n + 1.0 : pk.n;
    const double retarded_factor = emission ? pk.n : pk.n + 1.0;
    const double pauli = emission ? -gv::pauli : gv::pauli;
    for (int s = 1; s <= nez - 1; ++s) {
        if (!(ez(s + 1) < e(ie_s))) continue;
        const double q1 = wave_number(ie_s, ez(s)), q2 = wave_number(ie_s, ez(s + 1));
        const double phi1 = c / (q1 * k_t), phi2 = c / (q2 * k_t), h = ez(s + 1) - ez(s);
        const auto gr0 = block(gv::greenrt4, s, ie_s), gr1 = block(gv::greenrt4, s + 1, ie_s);
        const auto gl0 = block(gv::greenlt4, s, ie_s), gl1 = block(gv::greenlt4, s + 1, ie_s);
        const auto element = [&](int z, int d, int zr, int zc) {
            const derivative_record dr = take_derivatives(gr0, zr, zc), dl = take_derivatives(gl0, zr, zc);
            const derivative_record dr2 = reflect(dr), dl2 = reflect(dl);
            const complex8 r = phi1 * get_omega(zr, zc, k_t, q1, dr, dr2, gr0(zr, zc)) +
                               phi2 * get_omega(zr, zc, k_t, q2, dr, dr2, gr1(zr, zc));
            const complex8 l = phi1 * get_omega(zr, zc, k_t, q1, dl, dl2, gl0(zr, zc)) +
                               phi2 * get_omega(zr, zc, k_t, q2, dl, dl2, gl1(zr, zc));
            const double f = 0.5 * h * dd * dd * gv::kineticm(zr, ie_s) * gv::kineticm(zc, ie_s);
            gv::selflt4(z, d, t, ie_r) += f * lesser_factor * l;
            gv::selfrt4(z, d, t, ie_r) += f * (retarded_factor * r + pauli * l);
        };
        for (int d = 1; d <= nr; ++d)
            for (int z = 1; z <= nz - d; ++z)
                element(z, d, z + d, z);
        for (int d = -nr; d <= -1; ++d)
            for (int z = 1; z <= nz + d; ++z)
                element(z, d, z, z - d);
    }
}

} // namespace

complex8 get_omega(int zr, int zc, double k, double q, const derivative_record& d,
                   const derivative_record& reflected, complex8 g) {
    const double x = (zr - zc) * nc::delta;
    const double x2 = x * x;
    return (terms(x, k, q, d, g) - terms(-x, -k, q, reflected, g)) / (x2 * x2 * x);
}

void plasmons() {
    const double hw = pc::plasmon_energy;
    // The optical dielectric constant averaged over the device; (2 pi)^3.
    double eps = 0.0;
    for (double v : gv::dielec_epsinfv)
        eps += v;
    eps /= nc::nz;
    const plasmon_constants k{functions::bosedistribution(hw, 0.0),
                              pc::elementary_charge * pc::elementary_charge / hw * 0.25 /
                                  pc::dielectric_const / eps / 248.05021344239853};
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const char* self_coupling = "error in plasmons: self coupling of first energy channel";
    for (int pair = 1; pair <= gv::number_of_plasmonpairs; ++pair) {
        const int a = gv::plasmon_pairsv(pair).first, b = gv::plasmon_pairsv(pair).second;
        out::print({pair});
        const double norm = gv::plasmon_abs_normv(a) + gv::plasmon_emi_normv(b);
        for (int t = 1; t <= nc::nez; ++t) {
            if (e(a) > ez(t)) {
                double w = 1.0;
                if (a >= 2)
                    w = 2.0 * (e(b + 1) - e(b - 1)) / norm;
                else if (b >= 2)
                    w = (e(b + 1) - e(b - 1)) / norm;
                else
                    out::print({self_coupling});
                receive(k, a, t, b, w, true);
            }
            if (e(b) > ez(t)) {
                double w = 1.0;
                if (a >= 2)
                    w = 2.0 * (e(a + 1) - e(a - 1)) / norm;
                else if (b >= 2)
                    w = (e(2) - e(1)) / norm;
                else
                    out::print({self_coupling});
                receive(k, b, t, a, w, false);
            }
        }
    }
}

} // namespace sq3::self_energies
