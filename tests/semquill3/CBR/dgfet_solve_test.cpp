// The CBR solve of the double-gate device on its built-in grid with a few
// synthetic closed-device states: the bound-state search, the Dyson solution
// against the CBR core, the predicted density, the Newton step, the
// exchange-correlation potentials, the current and the state files.
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_example.hpp"
#include "CBR/cbr_routine.hpp"
#include "CBR/lead_dispersion.hpp"
#include "CBR/selfconsistent/cbr_routine_dgfet.hpp"
#include "CBR/selfconsistent/input_output.hpp"
#include "CBR/selfconsistent/lead_routines.hpp"
#include "CBR/selfconsistent/newton_own.hpp"
#include "CBR/selfconsistent/selfconsistent_solution.hpp"
#include "DFT/xc_functionals.hpp"
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "output/field_text.hpp"
#include "store_data/potentials/potentials.hpp"

#include "dgfet_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace {

using namespace dgfet_test;
using test_support::has_line;
using test_support::run_captured;
namespace rd = sq3::mod_cbr_routine_dgfet;
namespace nr = sq3::mod_newton_routines;

class DgfetSolve : public DgfetDevice {
  protected:
    // nev states per valley; each lead's mode projections, local and total
    // densities of states allocated as the CBR set-up allocates them.
    void states(int nev) {
        cc::num_eigenvectors_used.allocate({3}, nev);
        for (int l = 1; l <= 4; ++l) {
            auto& lead = cm::lead(l);
            lead.mode_projectionm().allocate({14, nev, 3}, 0.0);
            lead.ldosm().allocate({11651, cc::num_energy_gridpoints, 1}, 0.0);
            lead.dosm().allocate({3, cc::num_energy_gridpoints}, 0.0);
        }
        vectors.allocate({11651, nev}, 0.0);
        values.assign(static_cast<std::size_t>(nev), 0.0);
    }
    sq3::array2<double> vectors;
    std::vector<double> values;
};

} // namespace

// Truly bound states go to the lead of largest weight above them; a weakly
// coupled state between the lead bottoms is taken only for a gate lead (3
// or 4); a strongly coupled one stays; the coupling file has one line per
// state.
TEST_F(DgfetSolve, BoundStatesByLeadAndCoupling) {
    build();
    states(4);
    // Bottoms 0.1 (leads 1, 2) and 0.3 (leads 3, 4), modes 0.1 apart.
    for (int l = 1; l <= 4; ++l)
        for (int k = 1; k <= cm::lead(l).num_contact_points; ++k)
            cm::lead(l).mode_energym()(k, 1) = (l <= 2 ? 0.1 : 0.3) + 0.1 * (k - 1);
    values = {0.05, 0.15, 0.16, 0.17};
    for (int i = 1; i <= 4; ++i)
        for (int p = 1; p <= 11651; ++p)
            vectors(p, i) = 0.01;
    auto p = [](int l, int k, int i) -> double& { return cm::lead(l).mode_projectionm()(k, i, 1); };
    p(4, 1, 1) = 0.6;  // state 1: below all bottoms, weight on lead 4
    p(1, 1, 2) = 0.01; // state 2: weak, weight above it on lead 1
    p(1, 2, 2) = 0.5;
    p(1, 1, 3) = 0.01; // state 3: weak, weight on lead 3
    p(3, 1, 3) = 0.7;
    p(1, 1, 4) = 0.5; // state 4: strongly coupled to lead 1
    const auto r = run_captured([&] {
        rd::extractboundstates(values, vectors, 1, ca::bound_states, ca::bound_state_energiesm,
                               ca::num_bound_statesv);
    });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " *** Truly bound state found ***")) << r.out;
    EXPECT_TRUE(has_line(r.out, " *** Quasi bound state found ***")) << r.out;
    EXPECT_EQ(ca::num_bound_statesv(1) + ca::num_bound_statesv(2), 0);
    EXPECT_EQ(ca::num_bound_statesv(3), 1);
    EXPECT_EQ(ca::num_bound_statesv(4), 1);
    EXPECT_DOUBLE_EQ(ca::bound_state_energiesm(4, 1), 0.05);
    EXPECT_DOUBLE_EQ(ca::bound_state_energiesm(3, 1), 0.16);
    // No tail (the mode vectors are zero): the weight is sqrt(0.067) psi^2.
    EXPECT_NEAR(ca::bound_states(4, 1, 7), 0.2588435821108957 * 1e-4, 1e-18);
    for (int i : {1, 3}) {
        EXPECT_EQ(vectors(100, i), 0.0);
        EXPECT_EQ(p(3, 1, i) + p(4, 1, i) + p(1, 1, i), 0.0);
    }
    EXPECT_EQ(vectors(100, 2), 0.01);
    EXPECT_EQ(p(1, 2, 2), 0.5);
    EXPECT_EQ(p(1, 1, 4), 0.5);
    EXPECT_TRUE(std::filesystem::exists("coupling_val01_index00.dat"));
}

// A 41st bound state of one lead stops the run naming the lead instead of
// writing past the table of 40.
TEST_F(DgfetSolve, FortyFirstBoundStateStops) {
    build();
    states(41);
    for (int l = 1; l <= 4; ++l)
        for (int k = 1; k <= cm::lead(l).num_contact_points; ++k)
            cm::lead(l).mode_energym()(k, 1) = 1.0 + 0.1 * k;
    for (int i = 1; i <= 41; ++i) {
        values[static_cast<std::size_t>(i - 1)] = 0.01 * i;
        cm::lead(2).mode_projectionm()(1, i, 1) = 0.5;
    }
    const auto r = run_captured([&] {
        rd::extractboundstates(values, vectors, 1, ca::bound_states, ca::bound_state_energiesm,
                               ca::num_bound_statesv);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error ExtractBoundStates: lead 2 has more than 40 bound states (valley 1).");
    EXPECT_EQ(ca::num_bound_statesv(2), 40);
}

// The Dyson solution of a valley against the CBR core at every energy:
// transmission and lead DOS 4 times the core's, the LDOS sqrt(0.067) times
// at every point; the other valleys' transmissions are untouched. The grid
// spans two whole blocks of the energies whose products the solution forms
// together and a part of a third. The parallel mass rewrites the
// inverse-mass table and rejects a fourth valley.
TEST_F(DgfetSolve, DysonSolutionScalesTheCore) {
    const int ne = 2 * rd::energies_per_product + 3;
    build(ne);
    uniform(1.0 / 0.19);
    states(3);
    for (int l = 1; l <= 4; ++l)
        ASSERT_FALSE(run_captured([l] { sq3::lead_routines::calc_lead_modes(l, 1); }).stopped());
    values = {0.01, 0.2, 0.6};
    for (int i = 1; i <= 3; ++i) {
        double norm = 0;
        for (int p = 1; p <= 11651; ++p) {
            vectors(p, i) = std::sin(0.37 * i * p) + 0.1 * i;
            norm += vectors(p, i) * vectors(p, i);
        }
        for (int p = 1; p <= 11651; ++p)
            vectors(p, i) /= std::sqrt(norm);
    }
    sq3::mod_cbr_routine2::projectstates_ontoleadmodes(1, vectors);
    std::vector<double> grid;
    for (int e = 1; e <= ne; ++e)
        grid.push_back(0.05 + 0.43 * (e - 1) / (ne - 1));
    for (int e = 1; e <= ne; ++e)
        cm::energygridv(e) = grid[static_cast<std::size_t>(e - 1)];
    cm::k_vectorm.allocate({4, sq3::leads::max_contact_size});
    std::fill(cm::transmissionm.begin(), cm::transmissionm.end(), 9.0);
    const int dim = sq3::leads::dim_matv(1);
    rd::reduced_tables t;
    t.allocate(dim, ne);
    sq3::array3<double> ldos({11651, 4, ne}, 0.0);
    sq3::array2<double> dos({4, ne}, 0.0);
    const auto r = run_captured([&] {
        rd::setup_reduced_matrices(1, dim, values, t);
        rd::solve_dyson_equation(1, dim, values, vectors, t, ldos, dos, cm::transmissionm);
    });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(dc::cbr_boundaryconditionc, "neu");

    // The core at each energy, from scratch.
    sq3::allocate_cbr_mod::set_identitymatrixm(dim);
    sq3::allocate_cbr_mod::allocatepsih0_v(3, dim);
    sq3::mod_cbr_routine::projecteigenvectors_to_reduced(1, cm::psih0_v);
    sq3::mod_cbr_core::core_work w;
    double checked = 0, ldos_seen = 0;
    for (int e = 1; e <= ne; ++e) {
        const double energy = grid[static_cast<std::size_t>(e - 1)];
        sq3::array2<std::complex<double>> sigma({dim, dim}), g0c({dim, dim}), gfull;
        sq3::array1<double> gamma({dim});
        sq3::array2<double> g0({dim, dim}), pair({4, 4}), beta({3, dim}), local({11651, 4});
        std::vector<double> ldos_dos(4);
        sq3::mod_leaddispersion::setup_k_vectors(1, energy, cm::k_vectorm);
        sq3::mod_cbr_core::getselfenergygetbroadening3(1, cm::k_vectorm, sigma, gamma);
        // Each mode's self-energy from its own coupling: t (1 - exp(i k 2.5)).
        EXPECT_NEAR(
            std::abs(sigma(2, 2) - sq3::leads::couplingm(1, 2) *
                                       (1.0 - std::exp(std::complex<double>(0, 2.5) * cm::k_vectorm(1, 2)))),
            0.0, 1e-14);
        sq3::mod_cbr_routine2::get_g0_reducedm(1, energy, dim, values, 1.0, g0);
        sq3::mod_cbr_core::cbr_core_transmission(1, dim, g0, sigma, gamma, 1, pair, w);
        sq3::mod_cbr_core::get_beta_matm(1, energy, values, beta);
        std::transform(g0.begin(), g0.end(), g0c.begin(),
                       [](double x) { return std::complex<double>(x, 0); });
        sq3::mod_cbr_core::get_gr_full(dim, 11651, 3, vectors.data(), g0c, sigma, beta, gfull, w);
        sq3::mod_cbr_core::calculate_ldos(1, 11651, gfull, gamma, local, ldos_dos);
        for (int a = 1; a <= 4; ++a) {
            for (int b = 1; b <= 4; ++b) {
                EXPECT_NEAR(cm::transmissionm(1, a, b, e), 4 * pair(a, b), 1e-12 * (1 + pair(a, b)));
                EXPECT_EQ(cm::transmissionm(2, a, b, e), 9.0);
                checked += pair(a, b);
            }
            EXPECT_NEAR(dos(a, e), 4 * ldos_dos[static_cast<std::size_t>(a - 1)], 1e-12);
            double largest = 0, deviation = 0;
            for (int g = 1; g <= 11651; ++g) {
                largest = std::max(largest, std::abs(local(g, a)));
                deviation = std::max(deviation, std::abs(ldos(g, a, e) - 0.2588435821108957 * local(g, a)));
            }
            EXPECT_LE(deviation, 1e-12 * largest) << "lead " << a << ", energy " << e;
            ldos_seen += largest;
        }
    }
    EXPECT_GT(checked, 0.0);
    EXPECT_GT(ldos_seen, 0.0);

    EXPECT_NEAR(1.0 / ca::inv_effective_mass(2, 3), 0.067, 1e-15);
    double m = 0;
    const auto bad = run_captured([&] { rd::getparallelmass(4, m); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has_line(bad.out, " Error GetParallelMass: sg ill-defined. sg =            4")) << bad.out;
}

// The predicted density: a uniform shift s is the same as lowering every
// Fermi level by s; its derivative is the slope of the density and never
// positive; bound states count unless they are ignored.
TEST_F(DgfetSolve, PredictedDensityAndItsDerivative) {
    build(3);
    states(1);
    for (int e = 1; e <= 3; ++e) {
        cm::energygridv(e) = 0.02 * e;
        cm::energygrid_de_v(e) = 0.02;
    }
    for (int l = 1; l <= 4; ++l)
        for (int e = 1; e <= 3; ++e)
            for (int k = 1; k <= 11651; ++k)
                cm::lead(l).ldosm()(k, e, 1) = 1e-3 * l * e * (1 + k % 7);
    const int n = 11651;
    std::vector<double> zero(n, 0.0), shift(n, 0.013), rho(n), lowered(n), d(n), plus(n), minus(n);
    nr::sg_dens_cbr_predictor_corrector(shift, zero, false, rho);
    for (int l = 1; l <= 4; ++l)
        cm::lead(l).chemical_potential -= 0.013;
    nr::sg_dens_cbr_predictor_corrector(zero, zero, false, lowered);
    for (int l = 1; l <= 4; ++l)
        cm::lead(l).chemical_potential += 0.013;
    for (int k : {0, 3, 9000})
        EXPECT_NEAR(rho[k], lowered[k], 1e-12 * std::abs(rho[k]));
    nr::sg_dens_cbr_predictor_corrector(zero, shift, true, d);
    std::vector<double> sp_(n, 0.013 + 1e-5), sm(n, 0.013 - 1e-5);
    nr::sg_dens_cbr_predictor_corrector(sp_, zero, false, plus);
    nr::sg_dens_cbr_predictor_corrector(sm, zero, false, minus);
    for (int k : {0, 3, 9000}) {
        EXPECT_LT(d[k], 0.0);
        EXPECT_NEAR(d[k], (plus[k] - minus[k]) / 2e-5, 1e-5 * std::abs(d[k]));
    }

    // One bound state of lead 3 at the Fermi level of its lead.
    ca::num_bound_statesv(3) = 1;
    ca::bound_state_energiesm(3, 1) = 0.0;
    for (int k = 1; k <= n; ++k)
        ca::bound_states(3, 1, k) = 1e-6;
    std::vector<double> with(n), discrete(n);
    nr::sg_dens_cbr_predictor_corrector(zero, zero, false, with);
    nr::discrete_only(zero, zero, discrete);
    sp::ignoreboundstatesl = true;
    std::vector<double> without(n);
    nr::sg_dens_cbr_predictor_corrector(zero, zero, false, without);
    EXPECT_GT(discrete[5], 0.0);
    EXPECT_NEAR(with[5], without[5] + discrete[5], 1e-12 * with[5]);
    nr::sg_dens_cbr_predictor_corrector(zero, zero, true, d);
    sp::ignoreboundstatesl = false;
    nr::sg_dens_cbr_predictor_corrector(zero, zero, true, minus);
    EXPECT_LT(minus[5], d[5]);
    EXPECT_LE(*std::max_element(minus.begin(), minus.end()), 0.0);
}

// The density sums, lead by lead and energy by energy, the Fermi integral
// at (mu - E - s) / kT times LDOS and energy step. Leads of one chemical
// potential share their Fermi factors and the exponential is formed as a
// product; the sum must agree with the term-by-term sum to 1e-12 relative
// on every branch: eta above 2 (square-root form), between -700 and 2,
// below -700 (the constant tail), a potential whose factor would overflow
// and an energy whose factor would underflow.
TEST_F(DgfetSolve, PredictedDensityMatchesTheTermByTermSum) {
    namespace fm = sq3::fermi_functions;
    build(4);
    states(1);
    const double energies[] = {0.01, 0.2, 0.45, 20.0};
    for (int e = 1; e <= 4; ++e) {
        cm::energygridv(e) = energies[e - 1];
        cm::energygrid_de_v(e) = 0.01 * e;
    }
    const int n = 11651;
    for (int l = 1; l <= 4; ++l)
        for (int e = 1; e <= 4; ++e)
            for (int k = 1; k <= n; ++k)
                cm::lead(l).ldosm()(k, e, 1) = 1e-3 * (l + e) * (1 + (k * l) % 11);
    // Potentials from -0.6 to 0.6 eV over the device, a few far outside.
    std::vector<double> s1(n), s2(n, 0.0), zero(n, 0.0);
    for (int k = 1; k <= n; ++k) {
        s1[k - 1] = -0.6 + 1.2 * (k % 97) / 96.0;
        s2[k - 1] = 0.01 * std::sin(k);
    }
    s1[10] = -20.0; // factor exp(800) overflows
    s1[11] = 25.0;  // eta below -700
    const double kt = sq3::physical_data::kbt;
    for (const auto& mu : std::vector<std::array<double, 4>>{
             {0.0, 0.0, 0.0, 0.0}, {-0.05, 0.0, -0.15, -0.15}, {0.1, -0.2, 0.3, -0.4}})
        for (bool deriv : {false, true}) {
            for (int l = 1; l <= 4; ++l)
                cm::lead(l).chemical_potential = mu[static_cast<std::size_t>(l - 1)];
            std::vector<double> rho(n), reference(n, 0.0);
            nr::sg_dens_cbr_predictor_corrector(s1, s2, deriv, rho);
            for (int l = 1; l <= 4; ++l)
                for (int e = 1; e <= 4; ++e)
                    for (int k = 1; k <= n; ++k) {
                        const double eta =
                            (cm::lead(l).chemical_potential - cm::energygridv(e) - s1[k - 1] - s2[k - 1]) /
                            kt;
                        const double f =
                            deriv ? fm::fermi_min_3_2(eta, "4", 1e-6) : fm::fermi_min_1_2(eta, "4", 1e-6);
                        reference[k - 1] += f * cm::lead(l).ldosm()(k, e, 1) * cm::energygrid_de_v(e);
                    }
            nr::scaledensity(reference);
            if (deriv)
                for (double& v : reference)
                    v = -v / kt;
            double worst = 0.0;
            for (int k = 0; k < n; ++k)
                if (reference[k] != 0.0) worst = std::max(worst, std::abs(rho[k] / reference[k] - 1.0));
            EXPECT_LE(worst, 1e-12) << "mu " << mu[0] << " " << mu[1] << " " << mu[2] << " deriv " << deriv;
            EXPECT_GT(rho[10] * (deriv ? -1 : 1), 0.0);
            EXPECT_GT(rho[11] * (deriv ? -1 : 1), 0.0);
        }
}

// The printed net charge is the total charge of the residual: the Poisson
// operator sums to zero over the device, so the residual F = A x - q sums
// to -q_total and "Net charge: " c = -sum(F) / (6.25e-24 sum(N)). A
// converged residual sum(F^2) < 1e-8 thus bounds |c| only by
// sqrt(n 1e-8) / (6.25e-24 |sum(N)|) (3.4e-3 for the built-in doping).
TEST_F(DgfetSolve, NetChargeIsTheSumOfTheResidual) {
    build(3);
    states(1);
    ASSERT_FALSE(run_captured(sq3::mod_poisson::setup_poisson).stopped());
    for (int e = 1; e <= 3; ++e) {
        cm::energygridv(e) = 0.02 * e;
        cm::energygrid_de_v(e) = 0.02;
    }
    const int n = 11651;
    for (int l = 1; l <= 4; ++l)
        for (int e = 1; e <= 3; ++e)
            for (int k = 1; k <= n; ++k)
                cm::lead(l).ldosm()(k, e, 1) = 1e-3 * l * e * (1 + k % 7);
    std::vector<double> x(n), f(n);
    for (int k = 1; k <= n; ++k)
        x[k - 1] = 0.05 * std::sin(0.01 * k) - 0.02;
    const auto r = run_captured([&] { nr::calculate_function(x, f, 0); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    const auto at = r.out.rfind("Net charge: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double c = std::stod(r.out.substr(at + 12));
    double sum_f = 0.0, sum_n = 0.0;
    for (int k = 1; k <= n; ++k) {
        sum_f += f[k - 1];
        sum_n += ca::dopant_densityv(k);
    }
    EXPECT_NEAR(c, -sum_f / (6.25e-24 * sum_n), 1e-9 * std::abs(c));
    EXPECT_NEAR(6.25e-24 * sum_n, -3.19127, 1e-5);
}

// A Newton system that LAPACK cannot factor stops the solve with its status
// instead of taking the right-hand side as a step.
TEST_F(DgfetSolve, FailedBandSolveStops) {
    namespace pm = sq3::poisson_matrix;
    build(2);
    states(1);
    for (auto* a : {&pm::matrix.diag, &pm::matrix.r1_diag, &pm::matrix.l1_diag, &pm::matrix.r2_diag,
                    &pm::matrix.l2_diag})
        a->allocate({11651}, 0.0);
    pm::matrix.side_dist = 61;
    std::vector<double> dx(11651), d(11651, 0.0), f(11651, 1.0);
    const auto r = run_captured([&] { nr::newton_correction_precor(dx, d, f); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.find(" newton_correction_precor (DPBSV): INFO = ") != std::string::npos) << r.out;
    EXPECT_NE(r.out.find("INFO =            1"), std::string::npos) << r.out;
    EXPECT_NE(r.message.find("no Newton step is taken"), std::string::npos) << r.message;
}

// Exchange-correlation: both switches off gives zero potentials without a
// density; the correlation mass is (0.19 0.19 0.9)^(1/3) before the first
// CBR solve and 0.067 after it.
TEST_F(DgfetSolve, ExchangeCorrelationPotentials) {
    build(2);
    states(1);
    auto& ex = sq3::potentials::pot_xc_exv;
    std::fill(ex.begin(), ex.end(), 3.0);
    sq3::control_numeric::xc_exchangel = sq3::control_numeric::xc_correlationl = false;
    std::vector<double> dxv(11651, 0.0);
    nr::getexchangecorrelationpotential(dxv);
    EXPECT_EQ(ex(17), 0.0);
    sq3::control_numeric::xc_correlationl = true;
    const std::vector<double> n{1e24, 0.0};
    std::vector<double> v(2);
    for (double m : {std::cbrt(0.19 * 0.19 * 0.9), 0.067}) {
        sq3::mod_dft_potentials::get_correlation_potential_lda(n, false, v);
        double expected = 0;
        sq3::mod_dft_correlation_potentials::getcorrelationpotential_lda(1e24, m, 11.7, 0, expected);
        EXPECT_NEAR(v[0], expected, 1e-14 * std::abs(expected)) << m;
        double zero_density = 0;
        sq3::mod_dft_correlation_potentials::getcorrelationpotential_lda(0.0, m, 11.7, 0, zero_density);
        EXPECT_EQ(v[1], zero_density);
        double mass = 0;
        rd::getparallelmass(1, mass);
    }
    EXPECT_NEAR(std::cbrt(0.19 * 0.19 * 0.9), 0.3191, 5e-5);
    sq3::control_numeric::xc_correlationl = false;
}

// Equal chemical potentials give zero current for every pair; a higher
// source gives a positive one. The state file reads back bit for bit, the
// potential files to the digits of E14.6.
TEST_F(DgfetSolve, CurrentAndStateFiles) {
    build(3);
    states(1);
    sq3::module_common_masks::domain_dimension = 2;
    for (int e = 1; e <= 3; ++e) {
        cm::energygridv(e) = 0.1 * e;
        cm::energygrid_de_v(e) = 0.1;
    }
    std::fill(cm::transmissionm.begin(), cm::transmissionm.end(), 0.5);
    {
        sq3::field_text::text_file f("current.dat", "test");
        sq3::mod_selfconsistent_solution::writecurrent(f);
    }
    std::ifstream in("current.dat");
    std::vector<double> row;
    for (double x = 0; in >> x;)
        row.push_back(x);
    ASSERT_EQ(row.size(), 10u);
    for (std::size_t i = 4; i < 10; ++i)
        EXPECT_EQ(row[i], 0.0);
    sq3::array2<double> t({3, 3}, 0.5);
    double current = 0;
    sq3::mod_input_output::get_current(0.1, 0.0, cm::energygridv.flat(), t, current);
    EXPECT_GT(current, 0.0);

    for (int l = 1; l <= 4; ++l) {
        cm::lead(l).chemical_potential = 0.1 * l - 0.3;
        for (int k = 1; k <= 11651; ++k)
            cm::lead(l).ldosm()(k, 2, 1) = std::sin(k * 0.1 * l) / 3.0;
    }
    ca::num_bound_statesv(2) = 3;
    ca::bound_state_energiesm(2, 3) = -0.123456789012345;
    ca::bound_states(2, 3, 11651) = std::acos(-1.0) * 1e-7;
    const auto copy_of = [](const auto& a) { return std::vector<double>(a.begin(), a.end()); };
    const auto ldos3 = copy_of(cm::lead(3).ldosm()), states_before = copy_of(ca::bound_states);
    const auto grid = copy_of(cm::energygridv);
    ASSERT_FALSE(run_captured([] { sq3::mod_input_output::write_data_unformatted(1); }).stopped());
    for (int l = 1; l <= 4; ++l) {
        std::fill(cm::lead(l).ldosm().begin(), cm::lead(l).ldosm().end(), 0.0);
        cm::lead(l).chemical_potential = 0.0;
    }
    std::fill(ca::bound_states.begin(), ca::bound_states.end(), 0.0);
    std::fill(cm::energygridv.begin(), cm::energygridv.end(), 0.0);
    ca::num_bound_statesv(2) = 0;
    const auto r = run_captured([] { sq3::mod_input_output::read_data_unformatted(1); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_EQ(0, std::memcmp(ldos3.data(), cm::lead(3).ldosm().data(), ldos3.size() * sizeof(double)));
    EXPECT_EQ(
        0, std::memcmp(states_before.data(), ca::bound_states.data(), states_before.size() * sizeof(double)));
    EXPECT_EQ(copy_of(cm::energygridv), grid);
    EXPECT_EQ(ca::num_bound_statesv(2), 3);
    EXPECT_EQ(ca::bound_state_energiesm(2, 3), -0.123456789012345);
    EXPECT_EQ(cm::lead(4).chemical_potential, 0.1 * 4 - 0.3);

    for (int k = 1; k <= 11651; ++k)
        dc::pot(k) = std::cos(0.01 * k) * 0.3;
    sq3::device_setup_routines::setup_potential();
    const auto pot = copy_of(dc::pot_xy);
    const auto plotted = run_captured([] { sq3::mod_input_output::plot_data(4); });
    ASSERT_FALSE(plotted.stopped()) << plotted.out << plotted.message;
    EXPECT_TRUE(std::filesystem::exists("BS_lead02_num03_ind04.dat"));
    EXPECT_FALSE(std::filesystem::exists("BS_lead01_num01_ind04.dat"));
    EXPECT_EQ(std::filesystem::file_size("bound_state_energies_lead01_step04.dat"), 0u);
    std::fill(dc::pot_xy.begin(), dc::pot_xy.end(), 0.0);
    ASSERT_FALSE(run_captured([] { sq3::mod_input_output::read_in_pot(4); }).stopped());
    for (std::size_t i = 0; i < pot.size(); i += 997)
        EXPECT_NEAR(dc::pot_xy.data()[i], pot[i], 5e-6 * std::abs(pot[i])) << i;
    std::ifstream header("Transmission_CBR_val02_sweep_04.dat");
    std::string first;
    std::getline(header, first);
    EXPECT_EQ(first, " E[eV] lead12 lead13 lead14 lead23 lead24 lead34");
}

// The double-gate run needs its four leads.
TEST_F(DgfetSolve, LeadCountOtherThanFourStops) {
    build(2, 3);
    const auto r = run_captured(sq3::mod_cbr_dgfet::cbr_dgfet);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error CBR_DGFET: num-leads = 3, but the double-gate device needs 4 leads (the gate "
                         "voltage is applied to leads 3 and 4).");
}
