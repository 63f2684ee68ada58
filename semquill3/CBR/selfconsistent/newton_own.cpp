/*
 * Sets up the Poisson operator and supplies the residual and the linear solve for a Newton
 * iteration on the potential. calculate_function evaluates the residual at a new potential, on
 * request after a fresh CBR run; calculate_function_precor keeps the stored LDOS and merely shifts
 * its energies. Both take the density from sg_dens_cbr_predictor_corrector, and
 * newton_correction_precor uses the derivative of the same density for its matrix. setup_poisson
 * must have filled the diagonals before any of them runs. The exchange-correlation potentials are
 * computed from that density as well.
 */
#include "CBR/selfconsistent/newton_own.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/selfconsistent/cbr_routine_dgfet.hpp"
#include "CBR/selfconsistent/device_setup.hpp"
#include "CBR/selfconsistent/dgfet_constants.hpp"
#include "DFT/xc_functionals.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "numerical_library/fermi_functions/fmdirac.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sq3::mod_poisson {

namespace pm = poisson_matrix;

void setup_poisson() {
    namespace dc = device_constants_cbr_example;
    const int n_x = dc::n_x, n_y = dc::n_y, n = cbr_mod::devicegridpoints;
    cbr_mod::hold(pm::matrix.diag, {n}, "Setup_Poisson", "diag");
    cbr_mod::hold(pm::matrix.r1_diag, {n}, "Setup_Poisson", "r1_diag");
    cbr_mod::hold(pm::matrix.r2_diag, {n}, "Setup_Poisson", "r2_diag");
    cbr_mod::hold(pm::matrix.l1_diag, {n}, "Setup_Poisson", "l1_diag");
    cbr_mod::hold(pm::matrix.l2_diag, {n}, "Setup_Poisson", "l2_diag");
    // Face length over distance is 2.5 / 2.5 Angstrom.
    const auto c = [](int a, int b) {
        return device_constants::epsilon_dk * material_to_phys_grid::get_eps_ij(a, b);
    };
    // The diagonal is the sum of the couplings to existing neighbours, so a constant potential
    // gives zero and no flux crosses the outer edge. With all couplings equal to 1 it is 4 inside,
    // 3 on an edge and 2 in a corner. This balance needs get_eps_ij to give the same value in both
    // directions.
    for (int i = 1; i <= n_x; ++i)
        for (int j = 1; j <= n_y; ++j) {
            const int k = i + n_x * (j - 1);
            double sum = 0.0;
            // At i = n_x, nodes k and k + 1 lie on opposite edges, so no coupling is written. That
            // entry of l1_diag must already be zero, because the band solve reads it.
            if (i < n_x) {
                const double right = c(k, k + 1);
                pm::matrix.l1_diag(k + 1) = -right;
                sum += right;
            }
            if (i > 1) sum += c(k, k - 1);
            if (j < n_y) {
                const double up = c(k, k + n_x);
                pm::matrix.l2_diag(k + n_x) = -up;
                sum += up;
            }
            if (j > 1) sum += c(k, k - n_x);
            pm::matrix.diag(k) = sum;
        }
    // The distance to the neighbour in y, later used as the half bandwidth of the Newton matrix.
    pm::matrix.side_dist = n_x;
    // The upper diagonals are copied from the lower ones, which makes the matrix exactly
    // symmetric; the Cholesky solve uses only one triangle and depends on this.
    for (int k = 1; k < n; ++k)
        pm::matrix.r1_diag(k) = pm::matrix.l1_diag(k + 1);
    for (int k = 1; k <= n - n_x; ++k)
        pm::matrix.r2_diag(k) = pm::matrix.l2_diag(k + n_x);
}

void matvec_poisson(int n, std::span<const double> x, std::span<double> y) {
    pm::matrix.product(n, pm::matrix.diag.flat(), x, y);
}

} // namespace sq3::mod_poisson

namespace sq3::mod_newton_routines {

namespace {

namespace ca = common_arrays;
namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace sp = stearing_parameters;

// Borrowed and never closed here. Whoever sets it must keep the file alive or pass a null pointer,
// which turns the recording off.
field_text::text_file* net_charge_file = nullptr;

void reset() {
    net_charge_file = nullptr;
}
const run_state::registrar registered{reset};

// cm^-3 to Angstrom^-3, times the cell area of 6.25 Angstrom^2.
constexpr double charge_scale = 6.25e-24;

// The integral of order -3/2 is the derivative of the one of order -1/2 with respect to eta, so
// density and derivative share one loop.
double fermi(bool deriv, double eta, double precision) {
    return deriv ? fermi_functions::fermi_min_3_2(eta, "4", precision)
                 : fermi_functions::fermi_min_1_2(eta, "4", precision);
}

// The returned span views v, so the vector must outlive it and must not be resized meanwhile.
std::span<const double> zeros(std::vector<double>& v, std::size_t n) {
    v.assign(n, 0.0);
    return v;
}

// q = charge_scale (rho + N); prints and records the net charge.
void charge(std::span<const double> rho, std::span<double> q) {
    const auto& donors = ca::dopant_densityv;
    double total = 0.0, doping = 0.0;
    for (int k = 1; k <= static_cast<int>(rho.size()); ++k) {
        const double r = at1(rho, k) + donors(k);
        at1(q, k) = charge_scale * r;
        total += r;
        doping += donors(k);
    }
    // Ratio of the summed net charge to the summed doping, 0 at neutrality. If the doping sums to
    // zero the ratio is not finite, but q does not depend on it.
    const double c = total / doping;
    out::print({"Net charge: ", c});
    if (net_charge_file) net_charge_file->line(fortran_format::free_format({c}));
}

} // namespace

void set_net_charge_file(field_text::text_file* f) {
    net_charge_file = f;
}

// Occupies each stored bound state with the chemical potential of its own lead. A positive shift
// raises the level: s1 + s2 = kT lowers eta by 1. The result is unscaled, and rho is cleared
// first, so it cannot be used to add to an existing density.
void discrete_dens_only(std::span<const double> s1, std::span<const double> s2, bool deriv,
                        std::span<double> rho) {
    std::fill(rho.begin(), rho.end(), 0.0);
    const double kt = device_constants::kbt;
    const double precision = sg_densities::getfermifunctionprecision(2);
    const int n = static_cast<int>(rho.size());
    for (int l = 1; l <= cc::num_leads; ++l) {
        const double mu = cm::lead(l).chemical_potential;
        for (int j = 1; j <= ca::num_bound_statesv(l); ++j) {
            const double e = ca::bound_state_energiesm(l, j);
            for (int k = 1; k <= n; ++k) {
                const double eta = (mu - e - at1(s1, k) - at1(s2, k)) / kt;
                at1(rho, k) += fermi(deriv, eta, precision) * ca::bound_states(l, j, k);
            }
        }
    }
}

void scaledensity(std::span<double> rho) {
    const double s =
        0.5 * 1e8 * std::sqrt(device_constants::kbt / (std::numbers::pi * derived_constants::h2b2m_evaa2));
    // The root in s is an inverse length, and its 1e8 converts 1/Angstrom to 1/cm. The factor 1e16
    // / 6.25 = 1.6e15 converts a weight per cell of 6.25 square Angstrom to one per cm^2, so the
    // product is per cm^3.
    const double f = 1e16 / 6.25 * s * 2.0 * 2.0;
    for (double& v : rho)
        v *= f;
}

// Adds up LDOS times occupation over leads and energies, then the bound states, and scales the sum
// to cm^-3. With deriv set, it returns the derivative with respect to the shift instead. rho is
// cleared before the shifts are read, so it must not share memory with s1 or s2.
void sg_dens_cbr_predictor_corrector(std::span<const double> s1, std::span<const double> s2, bool deriv,
                                     std::span<double> rho) {
    std::fill(rho.begin(), rho.end(), 0.0);
    const double kt = physical_data::kbt;
    const int n = static_cast<int>(rho.size()), ne = cc::num_energy_gridpoints, nl = cc::num_leads;
    // Below this reduced energy the Fermi integral is exp(eta) times a
    // rational function of exp(eta).
    const double low_branch = deriv ? 0.0 : 2.0;
    // exp(eta) = exp((mu - s) / kT) exp(-E / kT): one exponential per node and
    // one per energy instead of one per pair. The product differs from the
    // direct exponential by rounding only (a few units of 1e-16 times
    // |eta|); arguments beyond +-600, where a factor could overflow, and
    // eta below -700 take the direct evaluation.
    constexpr double factor_range = 600.0;
    std::vector<double> node_factor(rho.size(), 0.0), eta(rho.size(), 0.0), f(rho.size(), 0.0);
    std::vector<int> node_direct(rho.size(), 0);
    std::vector<const array3<double>*> group;
    std::vector<bool> done(static_cast<std::size_t>(nl), false);
    for (int l = 1; l <= nl; ++l) {
        if (at1(done, l)) continue;
        // The leads of one chemical potential share their Fermi factors:
        // those are evaluated once for the whole group.
        const double mu = cm::lead(l).chemical_potential;
        group.clear();
        // Only exactly equal chemical potentials are grouped. Two leads that differ in the last
        // digit are evaluated separately, which costs time but gives the same sum up to rounding.
        for (int m = l; m <= nl; ++m)
            if (!at1(done, m) && cm::lead(m).chemical_potential == mu) {
                at1(done, m) = true;
                group.push_back(&cm::lead(m).ldosm());
            }
        for (int k = 1; k <= n; ++k) {
            const double arg = (mu - at1(s1, k) - at1(s2, k)) / kt;
            // Written as a negation so that a NaN also takes the direct path. Such nodes get
            // factor 0 and are replaced in the second pass.
            const bool direct = !(std::abs(arg) <= factor_range);
            at1(node_direct, k) = direct ? 1 : 0;
            at1(node_factor, k) = direct ? 0.0 : std::exp(arg);
        }
        for (int ie = 1; ie <= ne; ++ie) {
            const double e = cm::energygridv(ie), de = cm::energygrid_de_v(ie);
            const bool energy_direct = !(std::abs(e / kt) <= factor_range);
            const double energy_factor = energy_direct ? 0.0 : std::exp(-e / kt);
            // First the exponential branch at every node (a loop without
            // branches, which the compiler vectorises), then the nodes that
            // need another branch, then the sum.
            if (deriv)
                for (int k = 1; k <= n; ++k)
                    at1(f, k) = fmdirac::fd_m3half_below_0(at1(node_factor, k) * energy_factor);
            else
                for (int k = 1; k <= n; ++k)
                    at1(f, k) = fmdirac::fd_mhalf_below_2(at1(node_factor, k) * energy_factor);
            for (int k = 1; k <= n; ++k)
                at1(eta, k) = (mu - e - at1(s1, k) - at1(s2, k)) / kt;
            for (int k = 1; k <= n; ++k) {
                const double x = at1(eta, k);
                // With eta = 1 the density keeps its fast value, as 1 is below 2, but the
                // derivative is recomputed, as 1 is not below 0. Products that overflowed in the
                // first pass are replaced here too, because their eta lies far above both limits.
                if (!(x < low_branch && x >= -700.0 && !energy_direct && at1(node_direct, k) == 0))
                    at1(f, k) = deriv ? fmdirac::fd_m3half(x) : fmdirac::fd_mhalf(x);
            }
            for (const auto* g : group) {
                // The span takes n consecutive values from the first index on, so the LDOS must
                // store the nodes of one energy contiguously.
                const std::span<const double> ldos(&(*g)(1, ie, 1), static_cast<std::size_t>(n));
                for (int k = 1; k <= n; ++k)
                    at1(rho, k) += at1(f, k) * at1(ldos, k) * de;
            }
        }
    }
    // A separate vector is needed because discrete_dens_only clears its output and would wipe out
    // the sum over the leads.
    std::vector<double> bound(rho.size(), 0.0);
    discrete_dens_only(s1, s2, deriv, bound);
    if (!sp::ignoreboundstatesl)
        for (int k = 1; k <= n; ++k)
            at1(rho, k) += at1(bound, k);
    // Scaling follows the addition since both parts are still unscaled. Calling discrete_only
    // instead would scale the bound part twice.
    scaledensity(rho);
    // Chain rule: eta contains -s / kT, so the derivative with respect to the shift carries the
    // factor -1 / kT.
    if (deriv)
        for (double& v : rho)
            v = -v / kt;
}

void discrete_only(std::span<const double> s1, std::span<const double> s2, std::span<double> rho) {
    discrete_dens_only(s1, s2, false, rho);
    scaledensity(rho);
}

// Residual f = A x - q at potential x. With notfirst = 0 the CBR run is skipped and the stored
// LDOS is combined with the new x.
void calculate_function(std::span<const double> x, std::span<double> f, int notfirst) {
    namespace dc = device_constants_cbr_example;
    // The potential must be in place and pot_xy rebuilt before the CBR run, or the LDOS would
    // belong to the previous potential.
    std::copy(x.begin(), x.end(), dc::pot.begin());
    device_setup_routines::setup_potential();
    if (notfirst != 0) mod_cbr_routine_dgfet::cbr_routine_dgfet();
    // f serves as both zero shifts in the density call before it receives the matrix product, so
    // it has to be cleared first.
    std::fill(f.begin(), f.end(), 0.0);
    std::vector<double> rho(x.size(), 0.0), q(x.size(), 0.0);
    sg_dens_cbr_predictor_corrector(f, f, false, rho);
    charge(rho, q);
    mod_poisson::matvec_poisson(static_cast<int>(x.size()), x, f);
    for (std::size_t k = 0; k < f.size(); ++k)
        f[k] -= q[k];
}

// Same residual for the potential x0 + t + d, but with the LDOS kept and its energies moved by t +
// d. This spares a CBR run in each inner Newton step.
void calculate_function_precor(std::span<const double> d, std::span<const double> t,
                               std::span<const double> x0, std::span<double> f) {
    std::vector<double> rho(d.size(), 0.0), q(d.size(), 0.0), xv_precor(d.size(), 0.0);
    sg_dens_cbr_predictor_corrector(t, d, false, rho);
    charge(rho, q);
    for (std::size_t k = 0; k < d.size(); ++k)
        xv_precor[k] = d[k] + t[k] + x0[k];
    mod_poisson::matvec_poisson(static_cast<int>(d.size()), xv_precor, f);
    for (std::size_t k = 0; k < f.size(); ++k)
        f[k] -= q[k];
}

// Solves (A - charge_scale drho) dx = -f, the linearised residual. The derivative is taken at the
// shift d alone.
void newton_correction_precor(std::span<double> dx, std::span<const double> d, std::span<const double> f) {
    namespace pm = poisson_matrix;
    const int n = static_cast<int>(d.size());
    std::vector<double> dummyv, drho(d.size(), 0.0);
    sg_dens_cbr_predictor_corrector(zeros(dummyv, d.size()), d, true, drho);
    const int kd = pm::matrix.side_dist, ld = kd + 1;
    std::vector<double> ab(static_cast<std::size_t>(ld) * static_cast<std::size_t>(n), 0.0);
    // Upper band storage: the diagonal is in row kd + 1, and the element j places above it in row
    // kd + 1 - j. For kd = 3 the diagonal is row 4, the x neighbour row 3 and the y neighbour row
    // 1.
    const auto band = [&](int row, int k) -> double& {
        return ab[static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(ld) * (k - 1)];
    };
    std::vector<double> r(d.size(), 0.0);
    for (int k = 1; k <= n; ++k) {
        // A density that falls with rising potential has a negative drho and so enlarges the
        // diagonal. The Cholesky solve needs this: A alone maps a constant potential to zero and
        // is not positive definite.
        band(kd + 1, k) = pm::matrix.diag(k) - charge_scale * at1(drho, k);
        // With kd = 1 this row would be row 1, which belongs to the y neighbour.
        if (kd > 1) band(kd, k) = pm::matrix.l1_diag(k);
        band(1, k) = pm::matrix.l2_diag(k);
        at1(r, k) = -at1(f, k);
    }
    const lapack_int info = LAPACKE_dpbsv(LAPACK_COL_MAJOR, 'U', n, kd, 1, ab.data(), ld, r.data(), n);
    out::print({"newton_correction_precor (DPBSV): INFO = ", static_cast<int>(info)});
    if (info != 0)
        stop("Error newton_correction_precor: the Newton system could not be solved (DPBSV INFO = " +
             std::to_string(info) + "); no Newton step is taken.");
    std::copy(r.begin(), r.end(), dx.begin());
}

void getexchangecorrelationinitial() {
    auto& ex = potentials::pot_xc_exv;
    auto& co = potentials::pot_xc_cov;
    std::fill(ex.begin(), ex.end(), 0.0);
    std::fill(co.begin(), co.end(), 0.0);
    const auto& donors = ca::dopant_densityv;
    std::vector<double> rho0(static_cast<std::size_t>(donors.size()), 0.0);
    // Starts from the density for which rho + N vanishes at each node, as no CBR density is needed
    // yet. The factor 1e6 converts cm^-3 to m^-3.
    for (int k = 1; k <= static_cast<int>(rho0.size()); ++k)
        at1(rho0, k) = -1e6 * donors(k);
    const bool polarized = control_numeric::xc_polarizedl;
    if (control_numeric::xc_exchangel)
        mod_dft_potentials::get_exchange_potential_lda(rho0, polarized, ex.flat());
    if (control_numeric::xc_correlationl)
        mod_dft_potentials::get_correlation_potential_lda(rho0, polarized, co.flat());
}

// Mixes new potentials into the stored ones with weight omega_exco: for 0.3, an old value 0.1 and
// a new value 0.2 give 0.13. Both functionals use the one density computed here. If both are off
// the arrays are cleared; if one is on, the other array stays unchanged.
void getexchangecorrelationpotential(std::span<const double> dxv) {
    auto& ex = potentials::pot_xc_exv;
    auto& co = potentials::pot_xc_cov;
    const bool exchange = control_numeric::xc_exchangel, correlation = control_numeric::xc_correlationl;
    if (!exchange && !correlation) {
        std::fill(ex.begin(), ex.end(), 0.0);
        std::fill(co.begin(), co.end(), 0.0);
        return;
    }
    const std::size_t n = dxv.size();
    std::vector<double> dummy(n, 0.0), rho(n, 0.0), v(n, 0.0);
    sg_dens_cbr_predictor_corrector(dxv, dummy, false, rho);
    for (double& r : rho)
        r *= 1e6;
    const double w = sp::omega_exco;
    const auto mix = [&](array1<double>& p) {
        // An array of another size is replaced by zeros, so the first mix then gives w times the
        // new potential.
        if (p.size() != n) p.allocate({static_cast<int>(n)}, 0.0);
        for (int k = 1; k <= static_cast<int>(n); ++k)
            p(k) = (1.0 - w) * p(k) + w * at1(v, k);
    };
    const bool polarized = control_numeric::xc_polarizedl;
    if (exchange) {
        mod_dft_potentials::get_exchange_potential_lda(rho, polarized, v);
        mix(ex);
    }
    if (correlation) {
        mod_dft_potentials::get_correlation_potential_lda(rho, polarized, v);
        mix(co);
    }
}

} // namespace sq3::mod_newton_routines

namespace sq3::mod_dft_potentials {

// Clears the output before testing the switch, so a caller gets zeros and not old values when
// exchange is off.
void get_exchange_potential_lda(std::span<const double> density, bool polarized, std::span<double> vx) {
    std::fill(vx.begin(), vx.end(), 0.0);
    if (!control_numeric::xc_exchangel) return;
    const double eps = common_arrays::eps(1);
    for (std::size_t k = 0; k < density.size(); ++k)
        mod_dft_exchange_potentials::getexchangepotential_lda(density[k], eps, polarized ? 1 : 0, vx[k]);
}

void get_correlation_potential_lda(std::span<const double> density, bool polarized, std::span<double> vc) {
    std::fill(vc.begin(), vc.end(), 0.0);
    if (!control_numeric::xc_correlationl) return;
    const auto& g = common_arrays::inv_effective_mass;
    // Geometric mean of the three masses, from their inverses: inverse masses 1, 2 and 4 give 1 /
    // cbrt(8) = 0.5. One isotropic mass from the first row serves all nodes.
    const double m = 1.0 / std::cbrt(g(1, 1) * g(1, 2) * g(1, 3));
    const double eps = common_arrays::eps(1);
    for (std::size_t k = 0; k < density.size(); ++k)
        mod_dft_correlation_potentials::getcorrelationpotential_lda(density[k], m, eps, polarized ? 1 : 0,
                                                                    vc[k]);
}

} // namespace sq3::mod_dft_potentials
