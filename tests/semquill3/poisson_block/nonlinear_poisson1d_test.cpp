// The classical nonlinear Poisson solve of one-dimensional devices: a GaAs pn
// junction against the Fermi-Dirac junction formulas and Gauss's law, a
// dielectric stack against the series-capacitor solution, the linear solvers
// against each other, and the honest reports of an unconverged solve.
#include "device1d_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "densities/densities.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "numerical_library/newton/newton_common.hpp"
#include "output/control_output.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_sg_pois_pece.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

using namespace poisson_test;
using test_support::run_captured;
namespace p = sq3::poisson;
namespace rpc = sq3::routines_poisson_class;
namespace pb = sq3::mod_poisson_block;
namespace nlp = sq3::mod_non_linear_poisson;

namespace {

// F_1/2(eta) = 2/sqrt(pi) int_0^inf sqrt(e) / (1 + exp(e - eta)) de, by the
// substitution e = t^2 and the trapezoidal rule (smooth integrand, error far
// below 1e-10 relative).
double fermi_half(double eta) {
    const double top = std::sqrt(std::max(eta, 0.0) + 40.0);
    const int n = 20000;
    const double dt = top / n;
    double s = 0.0;
    for (int i = 1; i < n; ++i) {
        const double t = i * dt;
        s += 2.0 * t * t / (1.0 + std::exp(t * t - eta));
    }
    return 2.0 / std::sqrt(std::numbers::pi) * s * dt;
}

// The eta with nc F_1/2(eta) = n, by bisection.
double eta_of(double n, double nc) {
    double lo = -40.0, hi = 40.0;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        (nc * fermi_half(mid) < n ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

class Poisson1D : public Device1D {
  protected:
    static constexpr double doping = 1e23; // m^-3 (1e17 cm^-3)

    // GaAs 0 .. 2000 nm, acceptors on the first half, donors on the second.
    void junction(double h) {
        const int ncells = static_cast<int>(std::lround(2000e-9 / h));
        x = uniform(2000e-9, ncells);
        cells.assign(static_cast<std::size_t>(ncells), {});
        for (int c = 1; c <= ncells; ++c) {
            auto& cd = cells[static_cast<std::size_t>(c - 1)];
            (c <= ncells / 2 ? cd.acceptors : cd.donors) = doping;
        }
        build();
    }
    static double phi_node(int i) { return pot::phiv(g::addressm(i, 1, 1)); }

    // b(phi) of the present problem: A phi - F(phi).
    static std::vector<double> rhs_at_solution() {
        const auto n = static_cast<std::size_t>(g::lengvecv);
        std::vector<double> ax(n), f(n);
        rpc::poisson_matvec(1.0, pot::phiv.flat(), 0.0, ax);
        rpc::calc_fct_newt_non_lin_pois(pot::phiv.flat(), f);
        for (std::size_t u = 0; u < n; ++u)
            ax[u] -= f[u];
        return ax;
    }
};

} // namespace

TEST_F(Poisson1D, JunctionBuiltInPotentialFieldWidthAndGaussLaw) {
    junction(1e-9);
    const auto r = run_captured([] { pb::calcbuiltinpotential("cl"); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(nlp::unconverged_solves, 0);
    // The lines of the run, in order.
    std::size_t at = 0;
    for (const char* line :
         {"Equilibrium calculation.", "Calculate built-in potential classically (no quantum mechanics).",
          "Poisson block: Define Poisson problem.", " Poisson block: Setup Poisson cluster points.",
          "Poisson block: Setup Poisson matrix.", "Poisson block: Set Dirichlet boundary conditions.",
          " Newton: Max. iterations (NonLinPoissonIterations) =      100",
          " Newton: Tolerance       (NonLinPoissonResidual)   =     1.00000E-08",
          "Updating classical built-in potential.", "Updating built-in potential."}) {
        const auto next = r.out.find(line, at);
        ASSERT_NE(next, std::string::npos) << line;
        at = next;
    }
    EXPECT_EQ(r.out.find("converged to a local minimum"), std::string::npos);

    // V_bi from Fermi-Dirac statistics, computed here independently.
    const double t = temperature, kt = k_b * t / q;
    const double nc = dos(m_e, t), nv = dos(m_hh, t) + dos(m_lh, t);
    const double eta_n = eta_of(doping, nc), eta_p = eta_of(doping, nv);
    const double vbi = gaas_gap(t) + kt * (eta_n + eta_p);
    ASSERT_NEAR(vbi, 1.2815, 5e-4);
    const double vbi_boltzmann = kt * std::log(doping * doping / (nc * nv * std::exp(-gaas_gap(t) / kt)));
    const double dphi = phi_node(node_at(1500e-9)) - phi_node(node_at(500e-9));
    EXPECT_NEAR(dphi, vbi, 2e-4);
    EXPECT_GT(std::abs(dphi - vbi_boltzmann), 1e-3); // Boltzmann statistics are told apart

    // Peak field and depletion width against the depletion approximation.
    const double eps = 12.9 * eps0;
    const double v = vbi - 2.0 * kt;
    const double e_max = std::sqrt(2.0 * q * doping * doping * v / (eps * 2.0 * doping));
    double field = 0.0;
    for (int i = 1; i < g::n_1; ++i)
        field = std::max(field, std::abs(phi_node(i + 1) - phi_node(i)) / g::h_1v(i));
    EXPECT_NEAR(field / e_max, 1.0, 0.01) << field;
    EXPECT_NEAR(e_max / 1e5, 131.3, 1.3); // kV/cm
    const auto n = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> rho(n), dop(n);
    sq3::densities::getelectronandholedensity_classic(pot::phiv.flat(), rho);
    sq3::mod_dopant_density::dopant_density(pot::phiv.flat(), dop);
    double q_n = 0.0, q_p = 0.0;
    for (int i = 1; i <= g::n_1; ++i) {
        const int a = g::addressm(i, 1, 1);
        const double charge = (rho[static_cast<std::size_t>(a - 1)] + dop[static_cast<std::size_t>(a - 1)]) *
                              sq3::structure_functions::volumeelement(i, 1, 1);
        (g::xgridv(i) >= 1000e-9 ? q_n : q_p) += charge;
    }
    const double width = q_n / (q * doping) - q_p / (q * doping);
    const double w_formula = std::sqrt(2.0 * eps * v * 2.0 * doping / (q * doping * doping));
    EXPECT_NEAR(w_formula * 1e9, 187.3, 0.5);
    EXPECT_NEAR(width / w_formula, 1.0, 0.01) << width;
    EXPECT_NEAR(q_n / (q * doping) * 1e9, 93.6, 1.0);

    // The map of unknowns to contacts is filled once per run.
    sq3::control_numeric::nonlinpoissonresidual1d = 1e-13;
    const auto again = run_captured([] { pb::poisson_block(); });
    ASSERT_FALSE(again.stopped());
    EXPECT_EQ(again.out.find("Setup Poisson cluster points"), std::string::npos);

    // Gauss's law: the box charges of the field-free device add up to zero
    // (once the residual is far below the charge sum that is checked).
    ASSERT_FALSE(define().stopped());
    const auto b = rhs_at_solution();
    double total = 0.0;
    for (std::size_t u = 0; u < n; ++u)
        total += b[u] - p::bv(static_cast<int>(u) + 1);
    EXPECT_LE(std::abs(total), 1e-6 * q * 9.36e15);
    sq3::mod_deallocate_poisson::deallocate_poisson();
}

TEST_F(Poisson1D, LinearSolversGiveTheSamePotential) {
    junction(10e-9);
    std::vector<double> reference;
    for (const char* solver : {"lapack", "cg", "lapack-full", "PCG_Drem"}) {
        sq3::control_numeric::nonlinpoissoncglineqsolv1d = solver;
        pot::phiv.fill(0.0);
        const auto r = run_captured([] { pb::calcbuiltinpotential("cl"); });
        ASSERT_FALSE(r.stopped()) << solver << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        ASSERT_EQ(nlp::unconverged_solves, 0) << solver;
        const std::vector<double> phi(pot::phiv.begin(), pot::phiv.end());
        if (reference.empty()) {
            reference = phi;
            continue;
        }
        for (std::size_t u = 0; u < phi.size(); ++u)
            ASSERT_NEAR(phi[u], reference[u], 1e-8) << solver << " at " << u;
    }
    sq3::control_numeric::nonlinpoissoncglineqsolv1d = "lapack-tridiagonal";
    const auto r = run_captured([] { pb::calcbuiltinpotential("cl"); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::has_line(r.out, "Lapack: Tridiagonal solver not implemented yet.")) << r.out;
}

TEST_F(Poisson1D, UnconvergedSolvesAreReportedAsSuch) {
    junction(20e-9);
    sq3::control_numeric::nonlinpoissoniterations1d = 1;
    for (const char* method : {"Newton-1", "Newton-2", "Newton-3"}) {
        sq3::control_numeric::newtonmethodc = method;
        nlp::unconverged_solves = 0;
        pot::phiv.fill(0.0);
        nlp::outcome o{};
        const auto r = run_captured([&o] {
            sq3::mod_poisson_block::definepoissonproblem(false);
            o = nlp::non_linear_poisson("class");
            sq3::mod_deallocate_poisson::deallocate_poisson();
        });
        ASSERT_FALSE(r.stopped()) << method << r.out;
        EXPECT_NE(o, nlp::outcome::converged) << method;
        EXPECT_EQ(nlp::unconverged_solves, 1) << method;
        EXPECT_NE(r.out.find("did NOT converge"), std::string::npos) << method << r.out;
        EXPECT_EQ(r.out.find("converged to a local minimum"), std::string::npos) << method;
    }
    const auto bad = run_captured([] { nlp::non_linear_poisson("other"); });
    EXPECT_TRUE(test_support::has_line(bad.out, "Error non_linear_poisson: caseC not allowed."));
}

// The solvers test the residual F = A phi - b(phi) of the box-integrated
// equations as it is, each by its own measure: Newton-1 the largest |F_i|,
// Newton-2 sum F_i^2, Newton-3 sqrt(sum F_i^2) / n. A Newton-1 tolerance just
// above the start's largest |F_i| accepts the start, one just below it does
// not; a residual scaled row by row (by the boxes, say) decides otherwise.
// After each solve the last residual printed is that measure of F at the
// potential returned.
TEST_F(Poisson1D, NewtonSolversTestTheResidualOfTheEquationsAsItIs) {
    namespace cn = sq3::control_numeric;
    junction(20e-9);
    const auto n = static_cast<std::size_t>(g::lengvecv);
    const auto residual = [n] {
        std::vector<double> f(n);
        rpc::calc_fct_newt_non_lin_pois(pot::phiv.flat(), f);
        return f;
    };
    // The number after `key` on the last line that holds it.
    const auto last_value = [](const std::string& out, const std::string& key) {
        double v = std::nan("");
        for (const auto& l : test_support::lines_of(out)) {
            const auto at = l.find(key);
            if (at != std::string::npos) v = std::stod(l.substr(at + key.size()));
        }
        return v;
    };
    struct solve {
        const char* method;
        double tolerance_factor; // of the start's largest |F_i|
        bool start_is_root;
    };
    for (const solve& c : {solve{"Newton-1", 1.001, true}, solve{"Newton-1", 0.999, false},
                           solve{"Newton-2", 1e-8, false}, solve{"Newton-3", 1e-8, false}}) {
        SCOPED_TRACE(std::string(c.method) + " at " + std::to_string(c.tolerance_factor));
        cn::newtonmethodc = c.method;
        pot::phiv.fill(0.0);
        nlp::outcome o{};
        std::vector<double> start, end;
        const auto r = run_captured([&] {
            sq3::mod_poisson_block::definepoissonproblem(false);
            start.assign(pot::phiv.begin(), pot::phiv.end());
            const auto f = residual();
            cn::nonlinpoissonresidual1d = c.tolerance_factor * sq3::newton_common::max_abs(f);
            o = nlp::non_linear_poisson("class");
            end = residual();
            sq3::mod_deallocate_poisson::deallocate_poisson();
        });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(o, nlp::outcome::converged) << r.out;
        EXPECT_EQ(test_support::contains(r.out, " Message newton: Initial guess is root."), c.start_is_root)
            << r.out;
        EXPECT_EQ(test_support::contains(r.out, std::string(c.method) + " iteration"), !c.start_is_root)
            << r.out;
        if (c.start_is_root) {
            EXPECT_EQ(std::vector<double>(pot::phiv.begin(), pot::phiv.end()), start);
            continue;
        }
        const double sum = sq3::newton_common::sum_squares(end);
        const std::string method = c.method;
        const double measure = method == "Newton-1"   ? sq3::newton_common::max_abs(end)
                               : method == "Newton-2" ? sum
                                                      : std::sqrt(sum) / static_cast<double>(n);
        const double printed = last_value(r.out, method == "Newton-3" ? "norm2 = " : " Residual = ");
        EXPECT_NEAR(printed, measure, 1e-8 * measure);
        EXPECT_LT(measure, cn::nonlinpoissonresidual1d);
    }
}

TEST_F(Poisson1D, DielectricStackAndAnInterfaceNextToAContact) {
    // Contact cells [-1, 0] nm at 0 V and [L, L + 1] nm at 1 V around 10 nm
    // of eps_r 3.9 on `second` nm of eps_r 12.9, undoped, 77 K.
    struct stack_case {
        int second;
        double e1, e2; // kV/cm, 0 when not checked
    };
    for (const auto& sc : {stack_case{20, 623.19, 188.41}, stack_case{1, 0.0, 0.0}}) {
        temperature = 77.0;
        bands = false; // no carriers: the problem is linear
        const int ncells = 10 + sc.second + 2;
        x = uniform((ncells)*1e-9, ncells);
        for (auto& v : x)
            v -= 1e-9;
        cells.assign(static_cast<std::size_t>(ncells), {});
        for (int c = 1; c <= 11; ++c)
            cells[static_cast<std::size_t>(c - 1)].eps_r = 3.9;
        build();
        region_clusters({{1}, {ncells}});
        contacts({contact("Dirichlet", 1, 0.0), contact("Dirichlet", 2, 1.0)});
        const auto r = run_captured([] { pb::poisson_block(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        const double d = 1.0 / (10.0 / 3.9 + sc.second / 12.9); // eps0 * V / nm
        const double drop1 = d * 10.0 / 3.9;
        const int mid = node_at(10e-9);
        const int a = g::addressm(mid, 1, 1);
        ASSERT_NE(g::pointinfom(mid, 1, 1), 0);
        EXPECT_NEAR(pot::phiv(a) - phi_node(node_at(0.0)), drop1, 1e-9) << sc.second;
        EXPECT_NEAR(pot::phiv(a + 1), pot::phiv(a), 1e-12) << sc.second;
        if (sc.e1 > 0.0) {
            EXPECT_NEAR(drop1, 0.623188406, 1e-9);
            EXPECT_NEAR((phi_node(mid - 1) - phi_node(mid - 2)) / 1e-9 / 1e5, sc.e1, 0.01);
            EXPECT_NEAR((phi_node(mid + 2) - phi_node(mid + 1)) / 1e-9 / 1e5, sc.e2, 0.01);
        }
    }
}

TEST_F(Poisson1D, StartingPotentialByDopingType) {
    x = uniform(4e-9, 4);
    cells.assign(4, {});
    build();
    // Unknown 1 undoped, 2 n-type, 3 p-type, 4 compensated, 5 in an electrolyte.
    struct start_case {
        double nd, na;
        double expect;
    };
    const start_case cases[] = {
        {0, 0, 0.0}, {1e23, 0, 0.5}, {0, 1e23, -0.5}, {1e23, 1e23, 0.0}, {1e23, 0, 0.0}};
    g::electrolyte_presentm.allocate({5, 1}, 0);
    g::electrolyte_presentm(5, 1) = 1;
    for (int u = 1; u <= 5; ++u) {
        pd::e_cm(1, u) = 1.0 * q;
        pd::e_vm(1, u) = pd::e_vm(2, u) = 0.0;
        sq3::fermi_level::fermi_nv(u) = sq3::fermi_level::fermi_pv(u) = 0.5 * q;
        const auto& c = cases[u - 1];
        auto& rec = sq3::doping::dopingv(u);
        don_conc[static_cast<std::size_t>(u)] = {c.nd};
        acc_conc[static_cast<std::size_t>(u)] = {c.na};
        don_imp[static_cast<std::size_t>(u)] = {1};
        acc_imp[static_cast<std::size_t>(u)] = {2};
        rec.num_donors = rec.num_acceptors = 1;
        rec.donor_concv = don_conc[static_cast<std::size_t>(u)];
        rec.acceptor_concv = acc_conc[static_cast<std::size_t>(u)];
        rec.donor_impnumv = don_imp[static_cast<std::size_t>(u)];
        rec.acceptor_impnumv = acc_imp[static_cast<std::size_t>(u)];
    }
    std::vector<double> phi(5);
    sq3::mod_starting_potential::starting_potential(phi);
    for (int u = 1; u <= 5; ++u)
        EXPECT_NEAR(phi[static_cast<std::size_t>(u - 1)], cases[u - 1].expect, 1e-15) << u;
    std::vector<double> short_phi(4);
    const auto r = run_captured([&] { sq3::mod_starting_potential::starting_potential(short_phi); });
    EXPECT_TRUE(test_support::has_line(
        r.out, "Error starting_potential: ElectrostaticPotentialV has incorrect size."));
}

TEST_F(Poisson1D, RowIndexedStorageAndTheBandSolverFallback) {
    // Five unknowns; rows 1-3 without elements, row 4 with (4, 5) = 0.
    g::lengvecv = 5;
    sq3::module_common_masks::domain_dimension = 1;
    p::diagv.allocate({5}, 2.0);
    p::nummaelemente = 1;
    p::matrixindicesm.allocate({1, 2});
    p::matrixindicesm(1, 1) = 4;
    p::matrixindicesm(1, 2) = 5;
    p::matrixwertev.allocate({1}, 0.0);
    p::matrixposv.allocate({5}, 1);
    p::matrixposv(5) = 2;
    sq3::pass_over_mod::jacv.allocate({5}, 0.5);
    std::vector<double> sa(7);
    std::vector<int> ija(7);
    rpc::cnv_tarn_ija(5, sa, ija);
    EXPECT_EQ(ija, (std::vector<int>{7, 7, 7, 7, 8, 8, 5}));
    EXPECT_EQ(sa, (std::vector<double>{2.5, 2.5, 2.5, 2.5, 2.5, 0.0, 1e-20}));

    // An indefinite tridiagonal J: the band solver fails and the full one solves.
    p::matrixindicesm.allocate({4, 2});
    p::matrixwertev.allocate({4}, -1.0);
    p::nummaelemente = 4;
    for (int k = 1; k <= 4; ++k) {
        p::matrixindicesm(k, 1) = k;
        p::matrixindicesm(k, 2) = k + 1;
        p::matrixposv(k) = k;
    }
    p::matrixposv(5) = 5;
    sq3::pass_over_mod::jacv.fill(-2.5);
    const std::vector<double> b{1.0, -2.0, 0.5, 3.0, 1.0};
    std::vector<double> xs(5);
    int info = -1;
    const auto r = run_captured([&] { rpc::lapack_solver(5, b, "lapack", xs, info); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(test_support::has_line(r.out, " Error LAPACK_solver: Error in BandedMatrix")) << r.out;
    EXPECT_TRUE(test_support::has_line(
        r.out, "                      You used: nonlinear-poisson-cg-lin-eq-solv = lapack"));
    EXPECT_TRUE(test_support::has_line(r.out, " I try full matrix solver this time (automatic setting)."));
    std::vector<double> check(5);
    rpc::newt_corr_matvec(1.0, xs, 0.0, check);
    for (int u = 0; u < 5; ++u)
        EXPECT_NEAR(check[static_cast<std::size_t>(u)], b[static_cast<std::size_t>(u)], 1e-12);
    // The products: beta = 0 never reads y, and the Jacobi step divides by diag(J).
    std::vector<double> y(5, std::nan(""));
    rpc::newt_corr_matvec(2.0, xs, 0.0, y);
    for (int u = 0; u < 5; ++u)
        EXPECT_NEAR(y[static_cast<std::size_t>(u)], 2.0 * b[static_cast<std::size_t>(u)], 1e-12);
    rpc::psolve_jac_non_lin_pois(y, b);
    EXPECT_NEAR(y[0], 1.0 / (2.0 - 2.5), 1e-15);
}

// Without quantum clusters the predicted charge is the classical one: the
// predictor residual, gradient and correction are the classical ones, at any
// potv_old, and the gradient and correction leave F unchanged.
TEST_F(Poisson1D, PredictorTwinsEqualTheClassicalCallbacksWithoutQuantumClusters) {
    namespace sg = sq3::routines_sg_pois_pece;
    junction(20e-9);
    ASSERT_FALSE(define().stopped());
    const auto n = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> phi(n);
    for (std::size_t u = 0; u < n; ++u)
        phi[u] = 0.3 * std::sin(0.1 * static_cast<double>(u)) * 40.0; // in units of phi0
    sq3::pass_over_mod::potv_old.allocate({static_cast<int>(n)}, 0.0);
    for (std::size_t u = 0; u < n; ++u)
        sq3::pass_over_mod::potv_old(static_cast<int>(u) + 1) = phi[u] - 0.05 * static_cast<double>(u % 7);
    std::vector<double> f1(n), f2(n), g1(n), g2(n), d1(n), d2(n);
    rpc::calc_fct_newt_non_lin_pois(phi, f1);
    sg::calc_fct_newt_sg_pois(phi, f2);
    for (std::size_t u = 0; u < n; ++u)
        ASSERT_EQ(f1[u], f2[u]) << u;
    const std::vector<double> f_before = f2;
    rpc::calc_grad_newt_non_lin_pois(phi, f1, g1);
    sg::calc_grad_newt_sg_pois(phi, f2, g2);
    for (const char* solver : {"lapack", "cg"}) {
        sq3::control_numeric::nonlinpoissoncglineqsolv1d = solver;
        std::fill(d2.begin(), d2.end(), 7.0);
        rpc::newton_corr_non_lin_pois(d1, phi, f1);
        sg::newton_corr_sg_pois(d2, phi, f2);
        for (std::size_t u = 0; u < n; ++u) {
            EXPECT_NEAR(g1[u], g2[u], 1e-12 * (std::abs(g1[u]) + 1e-30)) << u;
            EXPECT_NEAR(d1[u], d2[u], 1e-10 * (std::abs(d1[u]) + 1e-12)) << solver << u;
        }
    }
    EXPECT_EQ(f2, f_before);
    EXPECT_FALSE(sq3::pass_over_mod::jacv.allocated());
    sq3::control_numeric::nonlinpoissoncglineqsolv1d = "gauss";
    const auto r = run_captured([&] { sg::newton_corr_sg_pois(d2, phi, f2); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(
        test_support::has_line(r.out, "Error newton_corr_sg_pois: NonLinPoissonCGLinEqSolvC ill-defined."));
    EXPECT_TRUE(test_support::has_line(r.out, "  NonLinPoissonCGLinEqSolvC = gauss"));
}

TEST_F(Poisson1D, PredictorDebugFileHoldsTheRightHandSide) {
    namespace sg = sq3::routines_sg_pois_pece;
    junction(100e-9);
    ASSERT_FALSE(define().stopped());
    const auto n = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> phi(n, 0.0), f(n);
    sq3::pass_over_mod::potv_old.allocate({static_cast<int>(n)}, 0.0);
    const auto dir = test_support::fresh_dir("predictor_debug");
    sq3::control_output::debugdirectoryc = dir.string() + "/";
    const auto file = dir / "density_predictor1D_PoissonEquationRightHandSide.dat";
    sq3::system_specific_module::debuglevel = 99;
    sg::calc_fct_newt_sg_pois(phi, f);
    EXPECT_FALSE(std::filesystem::exists(file));
    sq3::system_specific_module::debuglevel = 100;
    sg::calc_fct_newt_sg_pois(phi, f);
    EXPECT_TRUE(std::filesystem::exists(file));
    test_support::remove_scratch_dir(dir);
}

// The space-charge diagonal a Newton correction keeps for the gradient of
// its step is taken only at the same bits of both keys, only once, and
// never after a residual evaluation.
TEST(StepDiagonal, TakenOnceAndOnlyAtTheExactKeys) {
    sq3::pass_over_mod::step_diagonal kept;
    const std::vector<double> phi{0.1, 0.0, -0.2}, other{1.0, 2.0, 3.0}, values{4.0, 5.0, 6.0};
    struct probe {
        const char* what;
        std::vector<double> phi, other;
        bool taken;
    };
    const std::vector<probe> probes{
        {"same keys", phi, other, true},
        {"potential one ulp off", {0.1, 0.0, std::nextafter(-0.2, 0.0)}, other, false},
        {"zero of the other sign", {0.1, -0.0, -0.2}, other, false},
        {"second key changed", phi, {1.0, 2.0, 3.5}, false},
        {"second key missing", phi, {}, false},
    };
    for (const probe& p : probes) {
        kept.keep(phi, other, values);
        std::vector<double> out(3, -1.0);
        EXPECT_EQ(kept.take(p.phi, p.other, out), p.taken) << p.what;
        EXPECT_EQ(out, p.taken ? values : std::vector<double>(3, -1.0)) << p.what;
    }
    kept.keep(phi, other, values);
    std::vector<double> out(3);
    ASSERT_TRUE(kept.take(phi, other, out));
    EXPECT_FALSE(kept.take(phi, other, out)) << "taken twice";
    kept.keep(phi, other, values);
    kept.drop();
    EXPECT_FALSE(kept.take(phi, other, out)) << "taken after a drop";
}

// The gradient of a Newton step that reuses the correction's diagonal is
// the directly computed one bit for bit; after a residual evaluation with
// other Fermi levels, or at another potential, the gradient is that of the
// new state, not the kept one.
TEST_F(Poisson1D, GradientAfterTheCorrectionEqualsTheDirectGradient) {
    namespace sg = sq3::routines_sg_pois_pece;
    namespace fl = sq3::fermi_level;
    junction(20e-9);
    ASSERT_FALSE(define().stopped());
    const auto n = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> phi(n), phi2(n);
    for (std::size_t u = 0; u < n; ++u) {
        phi[u] = 0.3 * std::sin(0.1 * static_cast<double>(u)) * 40.0;
        phi2[u] = phi[u] + 0.5;
    }
    sq3::pass_over_mod::potv_old.allocate({static_cast<int>(n)}, 0.0);
    sq3::control_numeric::nonlinpoissoncglineqsolv1d = "lapack";
    std::vector<double> f(n), f2(n), d(n), direct(n), direct2(n), kept(n), again(n);
    using fct = void (*)(std::span<const double>, std::span<double>);
    using grad = void (*)(std::span<const double>, std::span<const double>, std::span<double>);
    using corr = void (*)(std::span<double>, std::span<const double>, std::span<const double>);
    struct twin {
        const char* name;
        fct residual;
        grad gradient;
        corr correction;
    };
    const twin twins[] = {
        {"classical", rpc::calc_fct_newt_non_lin_pois, rpc::calc_grad_newt_non_lin_pois,
         rpc::newton_corr_non_lin_pois},
        {"predictor", sg::calc_fct_newt_sg_pois, sg::calc_grad_newt_sg_pois, sg::newton_corr_sg_pois},
    };
    const std::vector<double> fermi_before(fl::fermi_nv.begin(), fl::fermi_nv.end());
    for (const twin& t : twins) {
        std::copy(fermi_before.begin(), fermi_before.end(), fl::fermi_nv.begin());
        t.residual(phi, f);
        t.gradient(phi, f, direct);
        t.residual(phi2, f2);
        t.gradient(phi2, f2, direct2);
        t.residual(phi, f);
        // The Newton-1 order: correction, then gradient at the same potential.
        t.correction(d, phi, f);
        t.gradient(phi, f, kept);
        EXPECT_EQ(kept, direct) << t.name;
        // A gradient at another potential is computed there.
        t.correction(d, phi, f);
        t.gradient(phi2, f2, kept);
        EXPECT_EQ(kept, direct2) << t.name;
        // Other Fermi levels, announced by a residual evaluation.
        t.correction(d, phi, f);
        for (double& e : fl::fermi_nv)
            e += 0.05 * 1.602176634e-19;
        t.residual(phi, f);
        t.gradient(phi, f, kept);
        t.gradient(phi, f, again);
        EXPECT_EQ(kept, again) << t.name;
        EXPECT_NE(kept, direct) << t.name << ": the Fermi levels should change the gradient";
    }
    std::copy(fermi_before.begin(), fermi_before.end(), fl::fermi_nv.begin());
}

// The evaluations keep their storage from one call to the next: a residual,
// gradient and correction have the same bits whatever ran before them, also
// after a longer device and another potential in between.
TEST_F(Poisson1D, EvaluationsDoNotDependOnTheOnesBefore) {
    namespace sg = sq3::routines_sg_pois_pece;
    struct values {
        std::vector<double> f_class, f_quantum, g, d;
    };
    const auto evaluate = [](double amplitude) {
        const auto n = static_cast<std::size_t>(g::lengvecv);
        std::vector<double> phi(n);
        for (std::size_t u = 0; u < n; ++u)
            phi[u] = amplitude * std::sin(0.1 * static_cast<double>(u));
        sq3::pass_over_mod::potv_old.allocate({static_cast<int>(n)}, 0.0);
        values v{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
                 std::vector<double>(n)};
        rpc::calc_fct_newt_non_lin_pois(phi, v.f_class);
        sg::calc_fct_newt_sg_pois(phi, v.f_quantum);
        sq3::control_numeric::nonlinpoissoncglineqsolv1d = "lapack";
        rpc::newton_corr_non_lin_pois(v.d, phi, v.f_class);
        rpc::calc_grad_newt_non_lin_pois(phi, v.f_class, v.g);
        sq3::pass_over_mod::potv_old.deallocate();
        return v;
    };
    junction(20e-9);
    ASSERT_FALSE(define().stopped());
    const values first = evaluate(12.0);
    junction(100e-9);
    ASSERT_FALSE(define().stopped());
    evaluate(-5.0);
    junction(20e-9);
    ASSERT_FALSE(define().stopped());
    const values again = evaluate(12.0);
    EXPECT_EQ(again.f_class, first.f_class);
    EXPECT_EQ(again.f_quantum, first.f_quantum);
    EXPECT_EQ(again.g, first.g);
    EXPECT_EQ(again.d, first.d);
}

// The residual hands on the dopants' charge it took, that of dopant_density
// at the same potential, and the charge floor from those dopants is the one
// it finds itself; a floor without the dopants' charge would be smaller.
TEST_F(Poisson1D, ChargeFloorTakesTheDopantsOfTheResidual) {
    junction(20e-9);
    ASSERT_FALSE(define().stopped());
    const auto n = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> phi(n), f(n), dopants(n, -1.0), want(n);
    for (std::size_t u = 0; u < n; ++u)
        phi[u] = 8.0 * std::sin(0.07 * static_cast<double>(u));
    rpc::calc_fct_newt_non_lin_pois_with_carriers(phi, f, sq3::densities::getelectronandholedensity_classic,
                                                  dopants);
    sq3::mod_dopant_density::dopant_density(phi, want);
    EXPECT_EQ(dopants, want);
    std::vector<double> own(n, 0.0), given(n, 0.0), none(n, 0.0);
    rpc::charge_noise(phi, own);
    rpc::charge_noise(phi, given, dopants);
    rpc::charge_noise(phi, none, std::vector<double>(n, 0.0));
    EXPECT_EQ(given, own);
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](double v) { return v > 0.0; }));
    for (std::size_t u = 0; u < n; ++u)
        EXPECT_LE(none[u], own[u]) << u;
    EXPECT_NE(none, own);
}
