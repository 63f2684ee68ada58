// Single-band quantum densities: the subband laws of one state against their
// closed forms, the point density of stored states against the sheet density
// of the subbands, the choice of states and wave functions, and the stops on
// bad arguments and inconsistent weights.
#include "densities/auxiliaries/sg_densities.hpp"
#include "densities/densities.hpp"
#include "densities/density_dispatch.hpp"
#include "densities/deriv_densities.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "density_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace density_test;
namespace sd = sq3::sg_densities;
namespace qs = sq3::quantum_solutions;
using test_support::run_captured;

constexpr double hbar = h_planck / (2.0 * std::numbers::pi);
constexpr double h2b2m = 6.10426432246e-39; // hbar^2 / (2 m0), J m^2

// g m m0 k_B T / (2 pi hbar^2): the sheet density of a subband per unit of ln(1 + exp(eta)), m^-2.
double sheet(double g, double m) {
    return g * m * m0 * kt / (2.0 * std::numbers::pi * hbar * hbar);
}

double rel(double a, double b) {
    return std::abs(a - b) / std::abs(b);
}

class SgDensity : public ClassicalRow {
  protected:
    static constexpr int G = 5;
    // Box widths of the cluster's points, Angstrom; the wave functions below
    // are normalised with them.
    const std::vector<double> w{0.5, 1.0, 1.0, 1.0, 0.5};
    const std::vector<double> e_ev{0.03, 0.12, 0.25};
    const std::vector<double> m_avg{0.067, 0.072, 0.081};
    std::vector<std::vector<double>> psi;

    void SetUp() override {
        install(G);
        sq3::derived_constants::h2b2m_jm2 = h2b2m;
        gi::num_qr_regions = 1;
        const std::vector<std::vector<double>> shapes{
            {0.0, 0.7, 1.0, 0.7, 0.0}, {0.0, 1.0, 0.0, -1.0, 0.0}, {0.1, -0.8, 1.0, -0.8, 0.1}};
        for (const auto& f : shapes) {
            double n = 0.0;
            for (int i = 0; i < G; ++i)
                n += f[i] * f[i] * w[i];
            std::vector<double> p(f);
            for (double& v : p)
                v /= std::sqrt(n);
            psi.push_back(p);
        }
        fill_sg_states(1, e_ev, psi, m_avg, 10.0);
        fill_sg_states(2, e_ev, psi, m_avg, -10.0);
    }

    // The cluster's points as grid points 1 .. G of one material, for the
    // point densities that find a node's cluster through the grid.
    static void place_cluster_on_the_grid() {
        gi::quantum_gridm.allocate({G, 1, 1}, 1);
        gi::quantumreg_numm.allocate({G, 1, 1});
        gi::phys_gridm.allocate({G, 3}, 1);
        gi::mat_numberv.allocate({G}, 1);
        gi::map_qr_to_materialv.allocate({1, 1}, 1);
        for (int u = 1; u <= G; ++u) {
            gi::quantumreg_numm(u, 1, 1) = u;
            gi::phys_gridm(u, 1) = u;
        }
    }
    // The charge and its derivative of the grid passes at the potential phi
    // and the shifts against the sums of the per-address calls of both
    // carriers, bit for bit.
    static void expect_per_address_sums(const std::vector<double>& phi, const std::vector<double>& shift,
                                        const std::vector<double>& charge, const std::vector<double>& deriv) {
        namespace dn = sq3::densities;
        namespace dd = sq3::deriv_densities;
        for (int u = 1; u <= G; ++u) {
            const auto i = static_cast<std::size_t>(u - 1);
            const double hole = dn::density(u, phi[i], shift[i], "hl", 0, 0, "BothSpin");
            EXPECT_EQ(charge[i], hole + dn::density(u, phi[i], shift[i], "el", 0, 0, "BothSpin")) << u;
            const double dhole = dd::deriv_density(u, phi[i], shift[i], "hl");
            EXPECT_EQ(deriv[i], dhole + dd::deriv_density(u, phi[i], shift[i], "el")) << u;
        }
    }
    // One material whose first electron band is solved as a single band and
    // the others taken classically, with the equations of the filled states.
    static void use_single_band_cluster_model() {
        auto m = one_material_model({"sg_1b"}, {"class", "class"});
        m.sg_chargeV = sq3::quantum_models::def_quantum_modelsm.front().sg_chargeV;
        sq3::quantum_models::def_quantum_modelsm = {m};
    }
};

TEST_F(SgDensity, SubbandLawsAgainstClosedForms) {
    const double beta = 1.0 / kt, beta_ev = q / kt;
    const double psi2 = 2.5e9; // m^-1
    const double de = 0.1 * q;
    // The sheet density kT g m / (2 pi hbar^2) for g = 2, m = 0.067 at 300 K, cm^-2.
    EXPECT_NEAR(sheet(2.0, 0.067) * 1e-4, 7.235e11, 0.001e11);
    // 1D: at E_F = E the occupied in-plane states give ln 2.
    EXPECT_LT(rel(sd::dens_subband1d("el", 0.067, psi2, de, beta, de, 2.0, 0),
                  sheet(2.0, 0.067) * std::log(2.0) * psi2),
              1e-12);
    // With a cut at the state itself nothing is occupied; a state beyond the cut gives 0.
    EXPECT_EQ(sd::dens_subband1d("el", 0.067, psi2, de, beta, de, 2.0, 0, de), 0.0);
    EXPECT_EQ(sd::dens_subband1d("el", 0.067, psi2, de, beta, de, 2.0, 0, de - q * 0.01), 0.0);
    EXPECT_EQ(sd::dens_subband1d("hl", 0.067, psi2, de, beta, de, 2.0, 0, de + q * 0.01), 0.0);
    // Derivative: |e| times the occupation at the state edge, negated for holes.
    const double d_el = sd::dens_subband1d("el", 0.067, psi2, de, beta, de, 2.0, 1);
    EXPECT_LT(rel(d_el, q * sheet(2.0, 0.067) / kt * 0.5 * psi2), 1e-12);
    EXPECT_LT(sd::dens_subband1d("hl", 0.067, psi2, de, beta, de, 2.0, 1), 0.0);
    // 2D: a state exactly at the cut has no states below it.
    EXPECT_EQ(sd::dens_subband2d("el", 0.067, psi2, de, beta, beta_ev, de, 2.0, 0, de), 0.0);
    EXPECT_GT(sd::dens_subband2d("el", 0.067, psi2, de, beta, beta_ev, de, 2.0, 0, de + q), 0.0);
    EXPECT_LT(sd::dens_subband2d("hl", 0.067, psi2, de, beta, beta_ev, de, 2.0, 1, de - q), 0.0);
    // 3D: Fermi occupation, or a fixed factor whose derivative is 0.
    EXPECT_LT(rel(sd::dens_subband3d("el", psi2, de, beta, beta_ev, de, 2.0, 0), 2.0 * psi2 * 0.5), 1e-14);
    EXPECT_LT(rel(sd::dens_subband3d("el", psi2, de, beta, beta_ev, de, 2.0, 1), beta_ev * 2.0 * psi2 * 0.25),
              1e-12);
    EXPECT_LT(sd::dens_subband3d("hl", psi2, de, beta, beta_ev, de, 2.0, 1), 0.0);
    EXPECT_EQ(sd::dens_subband3d("el", psi2, de, beta, beta_ev, de, 2.0, 0, 0.5), 2.0 * psi2 * 0.5);
    EXPECT_EQ(sd::dens_subband3d("el", psi2, de, beta, beta_ev, de, 2.0, 1, 0.5), 0.0);
}

TEST_F(SgDensity, RepeatedReducedEnergiesGiveTheDirectValues) {
    // The 1D law remembers its logarithms and occupations by argument; many
    // distinct Fermi levels, each asked for twice in scrambled order (so
    // remembered slots are overwritten and revisited), must give exactly
    // the values of the closed forms evaluated afresh.
    const double beta = 1.0 / kt, psi2 = 2.5e9, de = 0.1 * q, cut = 0.3 * q, g = 2.0, m = 0.067;
    const double pre = g * m / (4.0 * std::numbers::pi * h2b2m) * psi2;
    const auto lnexp = [](double x) { return x > 708.0 ? x : std::log1p(std::exp(x)); };
    const auto fermi = [](double x) { return 1.0 / (1.0 + std::exp(x)); };
    for (int pass = 1; pass <= 2; ++pass)
        for (int k = 0; k < 500; ++k) {
            const int j = pass == 1 ? k : (k * 7919) % 500;
            const double e_f = de + (j - 250) * 1e-3 * q;
            const double eta = (e_f - de) * beta, eta_cut = (e_f - cut) * beta;
            const double n = sd::dens_subband1d("el", m, psi2, de, beta, e_f, g, 0, cut);
            EXPECT_LE(rel(n, pre / beta * (lnexp(eta) - lnexp(eta_cut))), 1e-13) << j;
            const double dn = sd::dens_subband1d("el", m, psi2, de, beta, e_f, g, 1, cut);
            EXPECT_LE(rel(dn, q * pre * (fermi(-eta) - fermi(-eta_cut))), 1e-12) << j;
        }
}

TEST_F(SgDensity, EvaluatorAtOneCutOffGivesTheSingleCalls) {
    // The evaluator keeps the cut-off's term of the last Fermi level and the
    // law's function at the last reduced energy: calls that change the
    // level, come back to an earlier one, change only the state, keep the
    // reduced energy with another mass, weight and degeneracy, or lie beyond
    // the cut-off must give the single calls' bits.
    const double beta = 1.0 / kt;
    struct call {
        double m, psi2, de, e_f, g;
    };
    const std::vector<call> calls = {
        {0.067, 2.5e9, 0.10 * q, 0.05 * q, 2.0},  {0.072, 1.5e9, 0.10 * q, 0.05 * q, 1.0},
        {0.072, 1.5e9, 0.12 * q, 0.05 * q, 2.0},  {0.067, 2.5e9, 0.10 * q, 0.07 * q, 2.0},
        {0.067, 2.5e9, 0.10 * q, 0.05 * q, 2.0},  {0.081, 3.0e9, 0.35 * q, 0.05 * q, 1.0},
        {0.067, 2.5e9, 0.05 * q, -0.02 * q, 2.0}, {0.067, 2.5e9, 0.05 * q, -0.0 * q, 2.0},
        {0.067, 2.5e9, 0.05 * q, 0.0, 2.0},
    };
    for (const char* carrier : {"el", "hl"})
        for (const double cut : {0.3 * q, 0.08 * q})
            for (int deriv = 0; deriv <= 1; ++deriv) {
                sd::subband1d_at_cut law(carrier, beta, cut, deriv);
                for (std::size_t k = 0; k < calls.size(); ++k) {
                    const call& c = calls[k];
                    EXPECT_EQ(law(c.m, c.psi2, c.de, c.e_f, c.g),
                              sd::dens_subband1d(carrier, c.m, c.psi2, c.de, beta, c.e_f, c.g, deriv, cut))
                        << carrier << " cut " << cut / q << " deriv " << deriv << " call " << k;
                }
            }
}

TEST_F(SgDensity, ExactOccupationFactors) {
    struct row {
        double n_max, n_min;
        std::vector<std::optional<double>> factors; // states 1 .. 4
    };
    const std::vector<row> rows = {
        {3.0, 1.0, {0.0, 1.0, 1.0, 0.0}},
        {2.5, -1.0, {1.0, 1.0, 0.5, 0.0}},
        {-1.0, -1.0, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const row& r : rows)
        for (int ev = 1; ev <= 4; ++ev)
            EXPECT_EQ(sd::checkspecialfermifactor(ev, r.n_max, r.n_min), r.factors[ev - 1])
                << r.n_max << " " << r.n_min << " state " << ev;
}

TEST_F(SgDensity, SheetDensityOfTheStoredStates) {
    // The box-weighted integral over the cluster is the sum of the subband
    // sheet densities with the stored averaged masses (E_F = 0).
    for (const char* carrier : {"el", "hl"}) {
        const bool hl = std::string(carrier) == "hl";
        double integral = 0.0;
        for (int i = 1; i <= G; ++i)
            integral += sd::sg_dens(carrier, 1, 1, 0, i, 1, 0.0, 0) * w[i - 1] * 1e-10;
        double expected = 0.0;
        for (std::size_t s = 0; s < e_ev.size(); ++s)
            expected += sheet(2.0, m_avg[s]) * std::log1p(std::exp((hl ? 1.0 : -1.0) * e_ev[s] * q / kt));
        EXPECT_LT(rel(integral, q * expected), 1e-9) << carrier;
    }
    // One state alone, and a state beyond those held.
    double second = 0.0;
    for (int i = 1; i <= G; ++i)
        second += sd::sg_dens("el", 1, 1, 2, i, 1, 0.0, 0) * w[i - 1] * 1e-10;
    EXPECT_LT(rel(second, q * sheet(2.0, m_avg[1]) * std::log1p(std::exp(-e_ev[1] * q / kt))), 1e-9);
    EXPECT_EQ(sd::sg_dens("el", 1, 1, 4, 3, 1, 0.0, 0), 0.0);
    // The shift lowers every level: a shift of E_2 puts state 2 at E_F.
    const double at_fermi = sd::sg_dens("el", 1, 1, 2, 2, 1, e_ev[1], 0);
    EXPECT_LT(rel(at_fermi, q * sheet(2.0, m_avg[1]) * std::log(2.0) * psi[1][1] * psi[1][1] * 1e10), 1e-9);
    // A separation energy below a state leaves it to the classical part.
    qs::sgchargev[0].qcv[0].sgv[0].energy_max = 0.1;
    EXPECT_EQ(sd::sg_dens("el", 1, 1, 2, 2, 1, 0.0, 0), 0.0);
    // The hole derivative is negative, the electron one positive.
    EXPECT_LT(sd::sg_dens("hl", 1, 1, 0, 3, 1, 0.0, 1), 0.0);
    EXPECT_GT(sd::sg_dens("el", 1, 1, 0, 3, 1, 0.0, 1), 0.0);
}

TEST_F(SgDensity, FirstVectorWaveFunctionServesEverySuperlatticeVector) {
    // Complex states kept for K = 1 only: the second vector uses that wave
    // function with its own eigenvalue.
    auto& s = qs::sgchargev[0].qcv[0].sgv[0];
    const double e2 = 0.05;
    s.psi_realm.deallocate();
    s.psi_complexm.allocate({G, 3, 1, 1}, {0.0, 0.0});
    s.eigenvaluesv.allocate({3, 1, 2}, 0.0);
    s.mass_par_averagedm.allocate({1, 3, 2}, 0.067);
    s.k_sl_weightV.allocate({2}, 0.5);
    for (int i = 1; i <= G; ++i)
        s.psi_complexm(i, 1, 1, 1) = std::complex<double>(0.0, psi[0][i - 1]);
    s.eigenvaluesv(1, 1, 1) = e_ev[0];
    s.eigenvaluesv(1, 1, 2) = e2;
    const double got = sd::sg_dens("el", 1, 1, 1, 3, 1, 0.0, 0);
    const double per_ln = q * sheet(2.0, 0.067) * psi[0][2] * psi[0][2] * 1e10 * 0.5;
    const double expected =
        per_ln * (std::log1p(std::exp(-e_ev[0] * q / kt)) + std::log1p(std::exp(-e2 * q / kt)));
    EXPECT_LT(rel(got, expected), 1e-9);
}

TEST_F(SgDensity, PointDensityOfAClusterBandIsTheStates) {
    // Through the point density: the quantum part of an electron band of the
    // cluster is minus the single-band density.
    place_cluster_on_the_grid();
    use_single_band_cluster_model();
    const double qm = sq3::densities::density(3, 0.0, 0.0, "el", 0, 0, "BothSpin", "qm_pt");
    EXPECT_EQ(qm, -sd::sg_dens("el", 1, 1, 0, 3, 1, 0.0, 0));
    EXPECT_LT(qm, 0.0);
}

TEST_F(SgDensity, AllStatesAtOnceAreTheSumsStateByState) {
    // The sums of all states and of each state alone, found in one pass,
    // must be the very values of the calls state by state: two degeneracy
    // entries, a separation energy that leaves the top state to the
    // classical part, shifted levels and both derivative orders.
    struct row {
        const char* carrier;
        double e_sep, delta;
        int deriv;
    };
    const std::vector<row> rows = {
        {"el", 10.0, 0.0, 0},    {"el", 0.2, 0.0, 0},   {"el", 0.2, 0.013, 1},
        {"el", 10.0, -0.021, 0}, {"hl", -10.0, 0.0, 0}, {"hl", 0.1, 0.007, 1},
    };
    for (const row& r : rows) {
        const int c = std::string(r.carrier) == "hl" ? 2 : 1;
        fill_sg_states(c, e_ev, psi, m_avg, r.e_sep, 2.0, 0.01 * q, {0.5, 0.5});
        auto& f = sq3::fermi_level::fermi_sgchargev[static_cast<std::size_t>(c - 1)].qcv[0].sgv[0].fermim;
        f(2, 2, 4) = -0.02 * q; // one state's level differs at one point
        ASSERT_EQ(sd::sg_dens_state_count(r.carrier, 1, 1), 3);
        for (int i = 1; i <= G; ++i) {
            std::vector<double> per(3, -1.0);
            const double all = sd::sg_dens_states(r.carrier, 1, 1, i, 1, r.delta, r.deriv, per);
            EXPECT_EQ(all, sd::sg_dens(r.carrier, 1, 1, 0, i, 1, r.delta, r.deriv)) << r.carrier << " " << i;
            for (int ev = 1; ev <= 3; ++ev)
                EXPECT_EQ(per[ev - 1], sd::sg_dens(r.carrier, 1, 1, ev, i, 1, r.delta, r.deriv))
                    << r.carrier << " e_sep " << r.e_sep << " point " << i << " state " << ev;
        }
    }
}

TEST_F(SgDensity, RealStatesGiveTheValuesOfTheGeneralLoop) {
    // Real states at one superlattice vector are summed along the rows of
    // the node; the same states held as complex numbers with no imaginary
    // part take the general loop, whose |psi|^2 has the same bits. Both
    // must agree bit for bit, also where the states of a node have
    // different Fermi levels (the cut-off's term belongs to one level) and
    // where a level comes back after another.
    struct row {
        const char* carrier;
        double e_sep, delta;
        int deriv;
        int num_ev;
    };
    const std::vector<row> rows = {
        {"el", 10.0, 0.0, 0, 0},   {"el", 0.2, 0.013, 0, 0}, {"el", 0.2, 0.013, 1, 0},
        {"el", 10.0, 0.0, 1, 2},   {"hl", -10.0, 0.0, 0, 0}, {"hl", 0.1, 0.007, 1, 0},
        {"hl", 0.1, -0.004, 0, 3},
    };
    for (const row& r : rows) {
        const int c = std::string(r.carrier) == "hl" ? 2 : 1;
        fill_sg_states(c, e_ev, psi, m_avg, r.e_sep, 2.0, 0.01 * q, {0.5, 0.5});
        auto& f = sq3::fermi_level::fermi_sgchargev[static_cast<std::size_t>(c - 1)].qcv[0].sgv[0].fermim;
        for (int i = 1; i <= G; ++i)
            f(1, 2, i) = (0.01 + 0.003 * i) * q; // state 2 between states 1 and 3 of one level
        f(2, 3, 4) = -0.02 * q;
        auto& s = qs::sgchargev[static_cast<std::size_t>(c - 1)].qcv[0].sgv[0];
        std::vector<double> real_values, per_state;
        for (int i = 1; i <= G; ++i) {
            real_values.push_back(sd::sg_dens(r.carrier, 1, 1, r.num_ev, i, 1, r.delta, r.deriv));
            std::vector<double> per(3);
            real_values.push_back(sd::sg_dens_states(r.carrier, 1, 1, i, 1, r.delta, r.deriv, per));
            per_state.insert(per_state.end(), per.begin(), per.end());
        }
        s.psi_complexm.allocate({G, 3, 2, 1});
        for (int d = 1; d <= 2; ++d)
            for (int ev = 1; ev <= 3; ++ev)
                for (int i = 1; i <= G; ++i)
                    s.psi_complexm(i, ev, d, 1) = {s.psi_realm(i, ev, d, 1), 0.0};
        s.psi_realm.deallocate();
        for (int i = 1; i <= G; ++i) {
            const auto u = static_cast<std::size_t>(i - 1);
            EXPECT_EQ(real_values[2 * u], sd::sg_dens(r.carrier, 1, 1, r.num_ev, i, 1, r.delta, r.deriv))
                << r.carrier << " " << r.e_sep << " deriv " << r.deriv << " point " << i;
            std::vector<double> per(3);
            EXPECT_EQ(real_values[2 * u + 1],
                      sd::sg_dens_states(r.carrier, 1, 1, i, 1, r.delta, r.deriv, per))
                << r.carrier << " point " << i;
            for (std::size_t ev = 0; ev < 3; ++ev)
                EXPECT_EQ(per_state[3 * u + ev], per[ev])
                    << r.carrier << " point " << i << " state " << ev + 1;
        }
        EXPECT_NE(real_values[2], 0.0) << r.carrier;
    }
}

TEST_F(SgDensity, AveragedMassesOfAllStatesAreThoseStateByState) {
    // The masses stored for all states after a solve must be the sums that
    // the state-by-state function gives, bit for bit, for real states and
    // for complex ones, with a mass and a box that differ from node to node.
    gi::n_1 = G;
    gi::h_1v.allocate({G - 1});
    for (int i = 1; i < G; ++i)
        gi::h_1v(i) = (1.0 + 0.37 * std::sqrt(i + 0.3)) * 1e-10;
    gi::dim_qrv.allocate({1}, G);
    gi::dim_qr_dblev.allocate({1}, G);
    gi::addressm.allocate({G, 1, 1});
    // Every node belongs to quantum cluster 1, whose masses the look-up reads.
    gi::quantum_gridm.allocate({G, 1, 1}, 1);
    gi::quantumreg_num_dblev.allocate({G});
    gi::inv_quantumreg_numm.allocate({1, G, 1});
    auto& eq = sq3::quantum_models::def_quantum_modelsm.front().sg_chargeV[0].sg.front();
    eq.mass_parallelm.allocate({1, G});
    for (int i = 1; i <= G; ++i) {
        gi::addressm(i, 1, 1) = i;
        gi::quantumreg_num_dblev(i) = i;
        gi::inv_quantumreg_numm(1, i, 1) = i;
        eq.mass_parallelm(1, i) = 0.067 * (1.0 + 0.29 * std::sqrt(i + 0.7));
    }
    auto& s = qs::sgchargev[0].qcv[0].sgv[0];
    for (const bool complex_states : {false, true}) {
        if (complex_states) {
            s.psi_complexm.allocate({G, 3, 1, 1});
            for (int ev = 1; ev <= 3; ++ev)
                for (int i = 1; i <= G; ++i)
                    s.psi_complexm(i, ev, 1, 1) = {0.3 * s.psi_realm(i, ev, 1, 1), s.psi_realm(i, ev, 1, 1)};
            s.psi_realm.deallocate();
        }
        s.mass_par_averagedm.fill(-1.0);
        sd::setmassparallel_averaged(1, 1, 1, 1, 3, 1);
        for (int ev = 1; ev <= 3; ++ev) {
            const double expected = sd::getmassparallel_averaged(1, 1, 1, 1, ev, "dir", 1);
            EXPECT_GT(expected, 0.0);
            EXPECT_EQ(sd::get_mass_par_averaged(1, 1, 1, 1, ev, 1), expected)
                << "complex " << complex_states << " state " << ev;
        }
    }
}

TEST_F(SgDensity, NodeMemoAnswersEveryRequestAsAFreshCall) {
    // Requests through one memo give the values of calls without it, also
    // when one of the node's keys (address, potential, shift, carrier, Fermi
    // precision) changes from one request to the next: parts kept from
    // before the change would give the old node's value.
    place_cluster_on_the_grid();
    fill_sg_states(1, e_ev, psi, m_avg, 0.2);
    use_single_band_cluster_model();
    namespace dn = sq3::densities;
    struct request {
        int adr;
        double phi, delta;
        const char* carrier;
        int band, num_ev;
        const char* option; // "" for the full density
        double precision = 1e-13;
    };
    const std::vector<request> sequence = {
        {3, 0.0, 0.0, "el", 0, 0, ""},
        {3, 0.0, 0.0, "el", 0, 0, "qm_pt"},
        {3, 0.0, 0.0, "el", 0, 0, "cl_pt"},
        {3, 0.0, 0.0, "el", 1, 0, "qm_pt"},
        {3, 0.0, 0.0, "el", 1, 0, "cl_pt"},
        {3, 0.0, 0.0, "el", 1, 2, "qm_pt"},
        {3, 0.0, 0.0, "el", 1, 3, "qm_pt"},
        {3, 0.0, 0.0, "el", 1, 4, "qm_pt"},
        {3, 0.05, 0.0, "el", 0, 0, ""},
        {3, 0.05, 0.0, "el", 1, 1, "qm_pt"},
        {3, 0.05, 0.01, "el", 0, 0, ""},
        {3, 0.05, 0.01, "el", 1, 2, "qm_pt"},
        {2, 0.05, 0.01, "el", 0, 0, ""},
        {2, 0.05, 0.01, "el", 1, 2, "qm_pt"},
        {2, 0.05, 0.01, "hl", 0, 0, ""},
        {2, 0.05, 0.01, "el", 0, 0, "cl_pt"},
        {2, 0.05, 0.01, "el", 0, 0, "cl_pt", 1e-7},
    };
    sq3::density_dispatch::node_memo memo;
    for (const request& r : sequence) {
        sq3::control_numeric::fermifunctionprecision1d = r.precision;
        const std::optional<std::string_view> option =
            *r.option ? std::optional<std::string_view>(r.option) : std::nullopt;
        const double fresh =
            dn::density(r.adr, r.phi, r.delta, r.carrier, r.band, r.num_ev, "BothSpin", option);
        const double through =
            dn::density(memo, r.adr, r.phi, r.delta, r.carrier, r.band, r.num_ev, "BothSpin", option);
        EXPECT_EQ(through, fresh) << r.adr << " " << r.phi << " " << r.delta << " " << r.carrier << " band "
                                  << r.band << " state " << r.num_ev << " " << r.option;
        // All state selectors of the request at once, beyond the stored states too.
        const std::vector<int> selectors{0, 1, 2, 3, 4};
        std::vector<double> values(selectors.size(), -1.0);
        dn::density_of_states(memo, r.adr, r.phi, r.delta, r.carrier, r.band, selectors, "BothSpin", option,
                              values);
        for (std::size_t j = 0; j < selectors.size(); ++j)
            EXPECT_EQ(values[j],
                      dn::density(r.adr, r.phi, r.delta, r.carrier, r.band, selectors[j], "BothSpin", option))
                << r.adr << " " << r.carrier << " band " << r.band << " selector " << selectors[j] << " "
                << r.option;
    }
}

TEST_F(SgDensity, FirstStatesAloneAreThoseOfAllStates) {
    // The first k states alone must give the per-state values of the pass
    // over all states, bit for bit, and 0 beyond the stored states.
    struct row {
        const char* carrier;
        double e_sep, delta;
        int deriv;
    };
    const std::vector<row> rows = {{"el", 10.0, 0.0, 0}, {"el", 0.2, 0.013, 1}, {"hl", 0.1, 0.007, 0}};
    for (const row& r : rows) {
        const int c = std::string(r.carrier) == "hl" ? 2 : 1;
        fill_sg_states(c, e_ev, psi, m_avg, r.e_sep, 2.0, 0.01 * q, {0.5, 0.5});
        for (int i = 1; i <= G; ++i) {
            std::vector<double> all(3);
            sd::sg_dens_states(r.carrier, 1, 1, i, 1, r.delta, r.deriv, all);
            for (std::size_t k = 1; k <= 4; ++k) {
                std::vector<double> first(k, -1.0);
                sd::sg_dens_first_states(r.carrier, 1, 1, i, 1, r.delta, r.deriv, first);
                for (std::size_t ev = 0; ev < k; ++ev)
                    EXPECT_EQ(first[ev], ev < 3 ? all[ev] : 0.0)
                        << r.carrier << " point " << i << " of " << k << " state " << ev + 1;
            }
        }
    }
}

TEST_F(SgDensity, NodeMemoWidensThePartOfTheFirstStates) {
    // A memo that holds the first states alone must compute the rest when a
    // later request at the node asks for a state beyond them or for all
    // states, and drop them when the potential changes.
    place_cluster_on_the_grid();
    fill_sg_states(1, e_ev, psi, m_avg, 10.0);
    use_single_band_cluster_model();
    namespace dn = sq3::densities;
    struct step {
        double phi;
        std::vector<int> selectors;
    };
    const std::vector<step> steps = {{0.0, {1}},  {0.0, {2}},  {0.0, {1, 2}},  {0.0, {0}},
                                     {0.0, {3}},  {0.04, {2}}, {0.04, {1}},    {0.04, {3, 1}},
                                     {0.04, {4}}, {0.05, {1}}, {0.05, {0, 1}}, {0.05, {2, 3}}};
    sq3::density_dispatch::node_memo memo;
    for (const step& st : steps) {
        std::vector<double> values(st.selectors.size(), -1.0);
        dn::density_of_states(memo, 3, st.phi, 0.0, "el", 1, st.selectors, "BothSpin", "qm_pt", values);
        for (std::size_t j = 0; j < st.selectors.size(); ++j)
            EXPECT_EQ(values[j], dn::density(3, st.phi, 0.0, "el", 1, st.selectors[j], "BothSpin", "qm_pt"))
                << "phi " << st.phi << " selector " << st.selectors[j];
    }
}

TEST_F(SgDensity, PartsOfANodeAreTheSingleRequests) {
    // The parts asked for in one call give the values of the calls one by
    // one, through one memo from node to node and carrier to carrier.
    place_cluster_on_the_grid();
    fill_sg_states(1, e_ev, psi, m_avg, 0.2);
    use_single_band_cluster_model();
    namespace dn = sq3::densities;
    const std::vector<dn::density_part> parts = {{0, std::nullopt}, {0, "qm_pt"}, {0, "cl_pt"}, {1, "qm_pt"},
                                                 {1, "cl_pt"},      {2, "cl_pt"}, {1, "class"}, {0, "class"},
                                                 {2, "qm_pt"},      {0, "fb_bg"}};
    struct node {
        int adr;
        double phi, delta;
        const char* carrier;
        int num_ev;
    };
    const std::vector<node> nodes = {{3, 0.0, 0.0, "el", 0},
                                     {3, 0.02, 0.0, "el", 0},
                                     {3, 0.02, 0.01, "el", 2},
                                     {2, 0.02, 0.01, "el", 0},
                                     {2, 0.02, 0.01, "hl", 0}};
    sq3::density_dispatch::node_memo memo;
    for (const node& n : nodes) {
        std::vector<double> values(parts.size(), -1.0);
        dn::density_parts(memo, n.adr, n.phi, n.delta, n.carrier, n.num_ev, "BothSpin", parts, values);
        for (std::size_t j = 0; j < parts.size(); ++j)
            EXPECT_EQ(values[j], dn::density(n.adr, n.phi, n.delta, n.carrier, parts[j].band, n.num_ev,
                                             "BothSpin", parts[j].optionc))
                << n.adr << " " << n.phi << " " << n.delta << " " << n.carrier << " part " << j;
    }
    // A bad option among the parts stops as the single request does.
    const std::vector<dn::density_part> bad = {{0, std::nullopt}, {0, "xx_pt"}};
    std::vector<double> values(bad.size());
    const auto r =
        run_captured([&] { dn::density_parts(memo, 3, 0.0, 0.0, "el", 0, "BothSpin", bad, values); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::contains(r.out, "Error density: optionC_in ill-defined."));
}

TEST_F(SgDensity, GridPassesAreThePerAddressSumsBitForBit) {
    // The charge and its derivative over the grid, with a shift per
    // address, are the sums of the per-address calls of both carriers, and
    // leave the Fermi settings those calls leave.
    place_cluster_on_the_grid();
    fill_sg_states(1, e_ev, psi, m_avg, 0.2);
    use_single_band_cluster_model();
    namespace dn = sq3::densities;
    namespace dd = sq3::deriv_densities;
    const std::vector<double> phi = {0.0, 0.01, -0.02, 0.03, 0.0};
    const std::vector<double> shift = {0.0, 0.004, -0.002, 0.0, 0.01};
    std::vector<double> charge(G), deriv(G);
    dn::fermifunctionmode = 'x';
    dd::fermifunctionmode = 'x';
    dn::getelectronandholedensity(phi, shift, charge);
    dd::getderivelectronandholedensity(phi, shift, deriv);
    EXPECT_EQ(dn::fermifunctionmode, '3');
    EXPECT_EQ(dd::fermifunctionmode, '3');
    expect_per_address_sums(phi, shift, charge, deriv);
}

TEST_F(SgDensity, MaterialsAlternatingInTheClusterKeepTheirOwnTreatments) {
    // Material 1 solves its electron band as a single band, material 2 takes
    // it classically; along the grid they alternate. The grid passes and one
    // memo held over the nodes must give every node the treatment of its own
    // material, the values of the single requests bit for bit.
    place_cluster_on_the_grid();
    fill_sg_states(1, e_ev, psi, m_avg, 0.2);
    const auto sg = one_material_model({"sg_1b"}, {"class", "class"});
    const auto cl = one_material_model({"class"}, {"class", "class"});
    auto m = sg;
    m.num_mat_qc = 2;
    m.num_condv.allocate({2}, 1);
    m.num_valv.allocate({2}, 2);
    m.treat_elc.allocate({2, 1});
    m.treat_hlc.allocate({2, 2});
    for (int mat = 1; mat <= 2; ++mat) {
        const auto& from = mat == 1 ? sg : cl;
        m.treat_elc(mat, 1) = from.treat_elc(1, 1);
        for (int b = 1; b <= 2; ++b)
            m.treat_hlc(mat, b) = from.treat_hlc(1, b);
    }
    m.sg_chargeV = sq3::quantum_models::def_quantum_modelsm.front().sg_chargeV;
    sq3::quantum_models::def_quantum_modelsm = {m};
    gi::map_qr_to_materialv.allocate({2, 1});
    gi::map_qr_to_materialv(1, 1) = 1;
    gi::map_qr_to_materialv(2, 1) = 2;
    const std::vector<int> material = {2, 1, 1, 2, 1};
    for (int u = 1; u <= G; ++u)
        gi::mat_numberv(u) = material[static_cast<std::size_t>(u - 1)];
    namespace dn = sq3::densities;
    namespace dd = sq3::deriv_densities;
    const std::vector<double> phi = {0.0, 0.01, -0.02, 0.03, 0.0};
    const std::vector<double> shift = {0.0, 0.004, -0.002, 0.0, 0.01};
    std::vector<double> charge(G), deriv(G);
    dn::getelectronandholedensity(phi, shift, charge);
    dd::getderivelectronandholedensity(phi, shift, deriv);
    const std::vector<dn::density_part> parts = {
        {0, std::nullopt}, {0, "qm_pt"}, {0, "cl_pt"}, {1, "qm_pt"}, {1, "cl_pt"}};
    sq3::density_dispatch::node_memo memo;
    bool quantum_seen = false, classical_seen = false;
    expect_per_address_sums(phi, shift, charge, deriv);
    for (int u = 1; u <= G; ++u) {
        const auto i = static_cast<std::size_t>(u - 1);
        std::vector<double> values(parts.size(), -1.0);
        dn::density_parts(memo, u, phi[i], shift[i], "el", 0, "BothSpin", parts, values);
        for (std::size_t j = 0; j < parts.size(); ++j)
            EXPECT_EQ(values[j],
                      dn::density(u, phi[i], shift[i], "el", parts[j].band, 0, "BothSpin", parts[j].optionc))
                << u << " part " << j;
        (values[1] != 0.0 ? quantum_seen : classical_seen) = true;
    }
    // Both treatments were met: the quantum part is 0 in the classical material alone.
    EXPECT_TRUE(quantum_seen);
    EXPECT_TRUE(classical_seen);
}

TEST_F(SgDensity, BadArgumentsAndWeightsStop) {
    struct row {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    const auto dens = [](const char* c, int num_qc, int num_sg, int num_ev, int mat) {
        return [=] { sd::sg_dens(c, num_qc, num_sg, num_ev, 1, mat, 0.0, 0); };
    };
    const std::vector<row> rows = {
        {"negative state", dens("el", 1, 1, -1, 1), {" Error sg_dens: Eigenvalue must be >= 0."}},
        {"carrier", dens("bo", 1, 1, 0, 1), {" Error sg_dens: chargeC ill-defined."}},
        // Words that share letters with the two carriers are no carriers.
        {"carrier prefix", dens("e", 1, 1, 0, 1), {" Error sg_dens: chargeC ill-defined."}},
        {"carrier extended", dens("ell", 1, 1, 0, 1), {" Error sg_dens: chargeC ill-defined."}},
        {"carrier second letter", dens("hh", 1, 1, 0, 1), {" Error sg_dens: chargeC ill-defined."}},
        {"carrier first letter", dens("xl", 1, 1, 0, 1), {" Error sg_dens: chargeC ill-defined."}},
        {"carrier empty", dens("", 1, 1, 0, 1), {" Error sg_dens: chargeC ill-defined."}},
        {"cluster", dens("el", 2, 1, 0, 1), {" Error sg_dens: num_qc out of range. (No. of quantum region)"}},
        {"equation",
         dens("hl", 1, 2, 0, 1),
         {" Error sg_dens: num_sg out of range. (No. of Schroedinger equation)"}},
        {"material", dens("el", 1, 1, 0, 2), {" Error sg_dens: num_mat out of range."}},
        {"unequal weights",
         [this] {
             fill_sg_states(1, e_ev, psi, m_avg, 10.0, 2.0, 0.0, {0.5, 0.25});
             sd::sg_dens("el", 1, 1, 0, 1, 1, 0.0, 0);
         },
         {" Error sg_dens: scaleV(1) /= scaleV(i). i =            2", "   scaleV(1) =   0.50000000000000000",
          "   scaleV(i) =   0.25000000000000000", "   chargeC   = el"}},
        {"zero weight",
         [this] {
             fill_sg_states(1, e_ev, psi, m_avg, 10.0, 2.0, 0.0, {0.0});
             sd::sg_dens("el", 1, 1, 0, 1, 1, 0.0, 0);
         },
         {" Error sg_dens: Division by zero (scale = 0)."}},
    };
    for (const row& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1) << r.what;
        for (const auto& l : r.lines)
            EXPECT_TRUE(test_support::has_line(c.out, l)) << r.what << ": " << l << "\n" << c.out;
    }
}

} // namespace
