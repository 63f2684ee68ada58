// Carrier densities at one unknown and their derivatives: the classical
// GaAs point against closed forms of the Fermi integrals, the options
// outside and inside a quantum cluster, the classical tails of quantum
// bands with their boundary term, the stops of the quantum services that
// this build does not hold, and the located stops on bad arguments.
#include "densities/densities.hpp"
#include "densities/density_dispatch.hpp"
#include "densities/deriv_densities.hpp"
#include "densities/special_densities/mod_special_densities1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"

#include "density_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace density_test;
namespace dn = sq3::densities;
namespace dd = sq3::deriv_densities;
using test_support::run_captured;

constexpr double f_half_0 = 0.7651470246254079;  // F_1/2(0)
constexpr double f_3half_0 = 0.8671998890121841; // F_3/2(0)
constexpr double f_mhalf_0 = 0.6048986434216303; // F_-1/2(0)

// F_j(eta) for eta <= -10 from the series sum (-1)^(k+1) e^(k eta) / k^(j+1).
double nondegenerate(double j, double eta) {
    double s = 0.0;
    for (int k = 1; k <= 4; ++k)
        s += (k % 2 ? 1.0 : -1.0) * std::exp(k * eta) / std::pow(k, j + 1.0);
    return s;
}

class Density : public ClassicalRow {
  protected:
    void SetUp() override { install(3); }
    static double rel(double a, double b) { return std::abs(a - b) / std::abs(b); }
};

TEST_F(Density, GaasPointAgainstClosedForms) {
    const double nc = q * nc_of_mass(m_e);
    const double nhh = q * nc_of_mass(m_hh), nlh = q * nc_of_mass(m_lh);
    // The effective densities of states of GaAs at 300 K, in cm^-3.
    EXPECT_NEAR(nc / q * 1e-6, 4.352e17, 0.001e17);
    EXPECT_NEAR((nhh + nlh) / q * 1e-6, 5.867e18, 0.001e18);

    struct row {
        const char* what;
        const char* carrier;
        double e_f_ev, phi, alpha;
        int band;
        double expected;
    };
    const double ec = 1.4225;
    const double eta_low = -10.0 * kt / q; // eV
    const std::vector<row> rows = {
        {"electrons, E_F on the edge", "el", ec, 0.0, 0.0, 0, -nc * f_half_0},
        {"electrons, nonparabolic", "el", ec, 0.0, 0.3, 0, -(nc * f_half_0 + 2.5 * 0.3 * nc * f_3half_0)},
        {"electrons, edge lowered by phi", "el", ec - 0.1, 0.1, 0.0, 0, -nc * f_half_0},
        {"electrons, nondegenerate", "el", ec + eta_low, 0.0, 0.0, 0, -nc * nondegenerate(0.5, -10.0)},
        {"holes, E_F on the edge, both bands", "hl", 0.0, 0.0, 0.0, 0, (nhh + nlh) * f_half_0},
        {"holes, light holes alone", "hl", 0.0, 0.0, 0.0, 2, nlh * f_half_0},
        {"holes, edge raised by phi", "hl", 0.1, -0.1, 0.0, 1, nhh * f_half_0},
        {"holes, nondegenerate", "hl", -eta_low, 0.0, 0.0, 0, (nhh + nlh) * nondegenerate(0.5, -10.0)},
    };
    for (const row& r : rows) {
        install(3);
        sq3::fermi_level::fermi_nv(2) = r.e_f_ev * q;
        sq3::fermi_level::fermi_pv(2) = r.e_f_ev * q;
        pd::alpha_condm(1, 2) = r.alpha;
        const double got = dn::density(2, r.phi, 0.0, r.carrier, r.band, 0, "BothSpin");
        EXPECT_LT(rel(got, r.expected), 1e-6) << r.what << ": " << got << " vs " << r.expected;
    }
}

TEST_F(Density, RationalApproximationMeetsTheTableToo) {
    sq3::control_numeric::fermifunctionmode1d = "4";
    sq3::control_numeric::fermifunctionprecision1d = 1e-6;
    sq3::fermi_level::fermi_nv(1) = 1.4225 * q;
    const double got = dn::density(1, 0.0, 0.0, "el", 0, 0, "BothSpin");
    EXPECT_LT(rel(got, -q * nc_of_mass(m_e) * f_half_0), 1e-4);
    EXPECT_EQ(dn::fermifunctionmode, '4');
}

// With alpha = 0 the F_3/2 term is not evaluated: at eta = 1e125 F_3/2
// overflows while F_1/2 stays finite, so evaluating it would turn the
// result into NaN (0 * inf).
TEST_F(Density, NoThreeHalvesTermWithoutNonparabolicity) {
    const double eta = 1e125;
    sq3::fermi_level::fermi_nv(1) = 1.4225 * q + eta * kt;
    const double got = dn::density(1, 0.0, 0.0, "el", 0, 0, "BothSpin");
    EXPECT_TRUE(std::isfinite(got)) << got;
    EXPECT_LT(got, 0.0);
    pd::alpha_condm(1, 1) = 0.1;
    EXPECT_FALSE(std::isfinite(dn::density(1, 0.0, 0.0, "el", 0, 0, "BothSpin")));
}

TEST_F(Density, DerivativeIsNegativeAndMatchesCentralDifference) {
    const double h = 1e-5; // V
    for (const char* carrier : {"el", "hl"})
        for (double alpha : {0.0, 0.4})
            for (double e_f : {0.2, 0.7, 1.5}) {
                install(2, 1.4225, 0.0, e_f);
                pd::alpha_condm(1, 1) = alpha;
                pd::alpha_valm(1, 1) = alpha;
                pd::alpha_valm(2, 1) = alpha;
                const double phi = 0.03;
                const double d = dd::deriv_density(1, phi, 0.0, carrier);
                const double cd = (dn::density(1, phi + h, 0.0, carrier, 0, 0, "BothSpin") -
                                   dn::density(1, phi - h, 0.0, carrier, 0, 0, "BothSpin")) /
                                  (2.0 * h);
                EXPECT_LT(d, 0.0) << carrier << " alpha " << alpha << " E_F " << e_f;
                EXPECT_LT(rel(d, cd), 1e-6) << carrier << " alpha " << alpha << " E_F " << e_f;
            }
    // On the band edge: -|q| N beta_eV F_-1/2(0) for electrons.
    install(1, 1.4225, 0.0, 1.4225);
    EXPECT_LT(rel(dd::deriv_density(1, 0.0, 0.0, "el"), -q * nc_of_mass(m_e) * (q / kt) * f_mhalf_0), 1e-6);
}

// Bands at one reduced energy share the Fermi integrals within a call: the
// sum over the hole bands must be, bit for bit, the sum of the bands asked
// for one by one, whether the edges agree or not (a shared value of the
// other energy shows) and with a nonparabolicity on either band (the second
// integral that the other band never formed), for both derivative orders.
TEST_F(Density, BandsAtOneReducedEnergyGiveTheirOwnValues) {
    namespace dp = sq3::density_dispatch;
    struct row {
        double lh_edge_ev, alpha_hh, alpha_lh;
    };
    const std::vector<row> rows = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.3},   {0.0, 0.3, 0.0},
                                   {0.0, 0.2, 0.3}, {-0.01, 0.0, 0.0}, {-0.01, 0.3, 0.3}};
    for (const row& c : rows)
        for (int deriv : {0, 1}) {
            install(1, 1.4225, 0.0, 0.05);
            pd::e_vm(2, 1) = c.lh_edge_ev * q;
            pd::alpha_valm(1, 1) = c.alpha_hh;
            pd::alpha_valm(2, 1) = c.alpha_lh;
            const auto band = [deriv](int b) {
                dp::request r;
                r.adr = 1;
                r.phi = 0.02;
                r.electron = false;
                r.chargec = "hl";
                r.band = b;
                r.deriv = deriv;
                dp::fermi_settings fs;
                return dp::point_density(r, fs);
            };
            double sum = 0.0;
            sum += band(1);
            sum += band(2);
            EXPECT_EQ(band(0), sum) << "lh edge " << c.lh_edge_ev << " alpha " << c.alpha_hh << " "
                                    << c.alpha_lh << " deriv " << deriv;
        }
}

TEST_F(Density, VectorWrappersSumBothCarriers) {
    const std::vector<double> phi = {0.0, 0.2, -0.3};
    std::vector<double> zero(3, 0.0), sum(3), classic(3), deriv(3), deriv_classic(3);
    dn::getelectronandholedensity(phi, zero, sum);
    dn::getelectronandholedensity_classic(phi, classic);
    sq3::deriv_densities::getderivelectronandholedensity(phi, zero, deriv);
    sq3::deriv_densities::getderivelectronandholedensity_classic(phi, deriv_classic);
    for (int u = 1; u <= 3; ++u) {
        const double p = phi[static_cast<std::size_t>(u - 1)];
        const double expected =
            dn::density(u, p, 0.0, "el", 0, 0, "BothSpin") + dn::density(u, p, 0.0, "hl", 0, 0, "BothSpin");
        EXPECT_DOUBLE_EQ(sum[static_cast<std::size_t>(u - 1)], expected);
        EXPECT_DOUBLE_EQ(classic[static_cast<std::size_t>(u - 1)], expected);
        EXPECT_DOUBLE_EQ(deriv[static_cast<std::size_t>(u - 1)],
                         dd::deriv_density(u, p, 0.0, "el") + dd::deriv_density(u, p, 0.0, "hl"));
        EXPECT_DOUBLE_EQ(deriv_classic[static_cast<std::size_t>(u - 1)],
                         deriv[static_cast<std::size_t>(u - 1)]);
    }
    // A potential lowering the conduction band makes the unknown negative.
    EXPECT_LT(sum[1], 0.0);
    EXPECT_GT(sum[2], 0.0);
    const auto r = run_captured([&] {
        std::vector<double> short_phi(2, 0.0);
        dn::getelectronandholedensity_classic(short_phi, classic);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        test_support::contains(r.out, "Error getelectronandholedensity_classic: phiV has wrong size."));
}

TEST_F(Density, OptionsOutsideQuantumClusters) {
    for (const char* carrier : {"el", "hl"}) {
        const double full = dn::density(2, 0.1, 0.0, carrier, 0, 0, "BothSpin");
        EXPECT_NE(full, 0.0);
        EXPECT_EQ(dn::density(2, 0.1, 0.0, carrier, 0, 0, "BothSpin", "class"), full);
        EXPECT_EQ(dn::density(2, 0.1, 0.0, carrier, 0, 0, "BothSpin", "cl_pt  "), full);
        EXPECT_EQ(dn::density(2, 0.1, 0.0, carrier, 0, 0, "BothSpin", "qm_pt"), 0.0);
        EXPECT_EQ(dn::density(2, 0.1, 0.0, carrier, 0, 0, "BothSpin", "fb_bg"), 0.0);
        EXPECT_EQ(dd::deriv_density(2, 0.1, 0.0, carrier, "qm_pt"), 0.0);
        EXPECT_EQ(dd::deriv_density(2, 0.1, 0.0, carrier, "cl_pt"), dd::deriv_density(2, 0.1, 0.0, carrier));
    }
}

TEST_F(Density, BadArgumentsStopWithLocatedMessages) {
    struct row {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    const std::vector<row> rows = {
        {"address 0",
         [] { dn::density(0, 0.0, 0.0, "el", 0, 0, "BothSpin"); },
         {"Error density: Index i out of range."}},
        {"address past the end",
         [] { dn::density(4, 0.0, 0.0, "hl", 0, 0, "BothSpin"); },
         {"Error density: Index i out of range."}},
        {"derivative at address 0",
         [] { dd::deriv_density(0, 0.0, 0.0, "el"); },
         {"Error density: Index i out of range."}},
        {"classical density past the end",
         [] { dn::classical_density(4, 0.0, "el"); },
         {"Error density: Index i out of range."}},
        {"classical derivative at address 0",
         [] { dd::classical_deriv_density(0, 0.0, "hl"); },
         {"Error density: Index i out of range."}},
        {"carrier of the classical density",
         [] { dn::classical_density(1, 0.0, "ex"); },
         {"Error density: chargeC ill-defined."}},
        {"carrier of the classical derivative",
         [] { dd::classical_deriv_density(1, 0.0, "e"); },
         {"Error density: chargeC ill-defined."}},
        {"eigenvalue -1",
         [] { dn::density(1, 0.0, 0.0, "el", 0, -1, "BothSpin"); },
         {"Error density: Eigenvalue must be >= 0."}},
        {"carrier",
         [] { dn::density(1, 0.0, 0.0, "ex", 0, 0, "BothSpin"); },
         {"Error density: chargeC ill-defined."}},
        {"option",
         [] { dn::density(1, 0.0, 0.0, "el", 0, 0, "BothSpin", "quant"); },
         {"Error density: optionC_in ill-defined."}},
        {"background derivative",
         [] { dd::deriv_density(1, 0.0, 0.0, "hl", "fb_bg"); },
         {"Error density: optionC_in ill-defined."}},
        {"negative band selector",
         [] { dn::density(2, 0.0, 0.0, "el", -1, 0, "BothSpin"); },
         {"Error density: Band selector out of range.", " band selector   =           -1",
          " number of bands =            1", " address         =            2"}},
        {"band beyond the bands of the point",
         [] { dn::density(3, 0.0, 0.0, "hl", 3, 0, "BothSpin"); },
         {"Error density: Band selector out of range.", " band selector   =            3",
          " number of bands =            2", " address         =            3"}},
    };
    for (const row& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1) << r.what;
        for (const auto& l : r.lines)
            EXPECT_TRUE(test_support::has_line(c.out, l[0] == ' ' ? l : " " + l))
                << r.what << ": " << l << "\n"
                << c.out;
    }
}

// All three unknowns in quantum cluster 1 of one material, with the given
// treatments of the conduction band and the two valence bands.
class ClusterDensity : public Density {
  protected:
    void cluster(const std::string& cb, const std::string& hh, const std::string& lh, int sg_el = 1,
                 int sg_hl = 2) {
        gi::num_qr_regions = 1;
        gi::phys_gridm.allocate({3, 3}, 1);
        gi::quantum_gridm.allocate({3, 1, 1}, 1);
        gi::quantumreg_numm.allocate({3, 1, 1});
        gi::mat_numberv.allocate({3}, 1);
        gi::map_qr_to_materialv.allocate({1, 1}, 1);
        for (int u = 1; u <= 3; ++u) {
            gi::phys_gridm(u, 1) = u;
            gi::quantumreg_numm(u, 1, 1) = u;
        }
        auto m = one_material_model({cb}, {hh, lh});
        m.sg_chargeV[0].num_sg = sg_el;
        m.sg_chargeV[1].num_sg = sg_hl;
        sq3::quantum_models::def_quantum_modelsm = {m};
        namespace qs = sq3::quantum_solutions;
        qs::sgchargev[0].qcv = {sg_equations({e_sep_el})};
        qs::sgchargev[1].qcv = {sg_equations({e_sep_hl, e_sep_hl})};
        qs::kpchargev[0].qcv = {kp_state(e_sep_el)};
        qs::kpchargev[1].qcv = {kp_state(e_sep_hl)};
        gi::dim_qrv.allocate({1}, 3);
        for (auto& f : sq3::fermi_level::fermi_kpchargev)
            f.qcv.assign(1, {});
    }
    double e_sep_el = 1.5; // eV, above the conduction edge 1.4225
    double e_sep_hl = -0.1;
};

TEST_F(ClusterDensity, ClassicalBandsOfAClusterAsOutside) {
    const double outside_el = dn::density(2, 0.05, 0.0, "el", 0, 0, "BothSpin");
    const double outside_hl = dn::density(2, 0.05, 0.0, "hl", 0, 0, "BothSpin");
    cluster("class", "class", "class");
    EXPECT_EQ(dn::density(2, 0.05, 0.0, "el", 0, 0, "BothSpin"), outside_el);
    EXPECT_EQ(dn::density(2, 0.05, 0.0, "hl", 0, 0, "BothSpin", "cl_pt"), outside_hl);
    EXPECT_EQ(dn::density(2, 0.05, 0.0, "hl", 0, 0, "BothSpin", "qm_pt"), 0.0);
    EXPECT_EQ(dn::density(2, 0.05, 0.0, "hl", 0, 0, "BothSpin", "fb_bg"), 0.0);
    // A band selector beyond the cluster's bands gives 0 inside a cluster.
    EXPECT_EQ(dn::density(2, 0.05, 0.0, "hl", 3, 0, "BothSpin"), 0.0);
    // The full-band setting drops classical bands of a cluster.
    sq3::control_numeric::fullbanddensityl = true;
    EXPECT_EQ(dn::density(2, 0.05, 0.0, "el", 0, 0, "BothSpin"), 0.0);
    EXPECT_EQ(dn::density(2, 0.05, 0.0, "el", 0, 0, "BothSpin", "class"), outside_el);
}

// The classical vector paths give, bit for bit, the sums of the
// per-address "class" calls, also inside a quantum cluster (which the
// classical option ignores) and with the approximation modes, and leave the
// Fermi settings the per-address calls leave; so do the per-address
// classical calls that read no option text, at any shift.
TEST_F(ClusterDensity, ClassicalVectorsAreThePerAddressSumsBitForBit) {
    cluster("sg_1b", "class", "sg_1b");
    // Quasi-Fermi levels apart, so that a carrier read with the other's level shows.
    for (int u = 1; u <= 3; ++u)
        sq3::fermi_level::fermi_pv(u) -= 0.1 * q;
    const std::vector<double> phi = {0.0, 0.2, -0.3};
    for (const char* mode : {"3", "4", "1"}) {
        sq3::control_numeric::fermifunctionmode1d = mode;
        std::vector<double> classic(3), deriv_classic(3);
        dn::fermifunctionmode = 'x';
        sq3::deriv_densities::fermifunctionmode = 'x';
        dn::getelectronandholedensity_classic(phi, classic);
        sq3::deriv_densities::getderivelectronandholedensity_classic(phi, deriv_classic);
        EXPECT_EQ(dn::fermifunctionmode, mode[0]);
        EXPECT_EQ(sq3::deriv_densities::fermifunctionmode, mode[0]);
        for (int u = 1; u <= 3; ++u) {
            const double p = phi[static_cast<std::size_t>(u - 1)];
            const double hole = dn::density(u, p, 0.0, "hl", 0, 0, "BothSpin", "class");
            const double sum = hole + dn::density(u, p, 0.0, "el", 0, 0, "BothSpin", "class");
            const double dhole = dd::deriv_density(u, p, 0.0, "hl", "class");
            const double dsum = dhole + dd::deriv_density(u, p, 0.0, "el", "class");
            EXPECT_EQ(classic[static_cast<std::size_t>(u - 1)], sum) << mode << " " << u;
            EXPECT_EQ(deriv_classic[static_cast<std::size_t>(u - 1)], dsum) << mode << " " << u;
            for (const char* carrier : {"el", "hl"}) {
                dn::fermifunctionmode = 'x';
                sq3::deriv_densities::fermifunctionmode = 'x';
                const double density = dn::classical_density(u, p, carrier);
                const double derivative = dd::classical_deriv_density(u, p, carrier);
                EXPECT_EQ(dn::fermifunctionmode, mode[0]);
                EXPECT_EQ(sq3::deriv_densities::fermifunctionmode, mode[0]);
                EXPECT_EQ(density, dn::density(u, p, 0.3, carrier, 0, 0, "BothSpin", "class"))
                    << mode << " " << u << carrier;
                EXPECT_EQ(derivative, dd::deriv_density(u, p, 0.3, carrier, "class"))
                    << mode << " " << u << carrier;
            }
        }
    }
}

// The classical part of a single-band band is its tail above the
// separation energy: incomplete integrals from b = beta (E_sep - delta - E_c).
TEST_F(ClusterDensity, TailAboveTheSeparationEnergy) {
    cluster("sg_1b", "sg_1b", "class");
    const double nc = q * nc_of_mass(m_e);
    // E_F on the conduction edge, edge 5 kT above it: the tail is N F_1/2(0; 5).
    sq3::fermi_level::fermi_nv(1) = 1.4225 * q;
    e_sep_el = 1.4225 + 5.0 * kt / q;
    cluster("sg_1b", "sg_1b", "class");
    // F_1/2(0; 5) = 2/sqrt(pi) int_5^inf sqrt(t)/(1+e^t) dt, by the midpoint rule.
    double ref = 0.0;
    const double dt = 1e-4;
    for (double t = 5.0 + dt / 2; t < 60.0; t += dt)
        ref += std::sqrt(t) / (1.0 + std::exp(t)) * dt;
    ref *= 2.0 / std::sqrt(std::numbers::pi);
    EXPECT_LT(rel(dn::density(1, 0.0, 0.0, "el", 0, 0, "BothSpin", "cl_pt"), -nc * ref), 1e-6);
    // The level shift lowers the edge: delta = 5 kT/q puts it on the band edge.
    EXPECT_LT(rel(dn::density(1, 0.0, 5.0 * kt / q, "el", 0, 0, "BothSpin", "cl_pt"), -nc * f_half_0), 1e-6);

    // The derivative holds the lower limit fixed: it equals the central
    // difference in which potential and level shift move together.
    const double h = 1e-5;
    for (const char* carrier : {"el", "hl"}) {
        const double d = dd::deriv_density(1, 0.01, 0.0, carrier, "cl_pt");
        const double cd = (dn::density(1, 0.01 + h, h, carrier, 0, 0, "BothSpin", "cl_pt") -
                           dn::density(1, 0.01 - h, -h, carrier, 0, 0, "BothSpin", "cl_pt")) /
                          (2.0 * h);
        EXPECT_LT(d, 0.0) << carrier;
        EXPECT_LT(rel(d, cd), 1e-6) << carrier << " " << d << " vs " << cd;
    }
}

// The tails are remembered per address on the bits of their arguments:
// every request must give the tail of its own arguments when a single one of
// them (Fermi level, shift, precision, order) changes from the call before,
// and again the first value when all return.
TEST_F(ClusterDensity, RememberedTailsFollowEveryArgument) {
    e_sep_el = 1.4225 + 3.0 * kt / q;
    cluster("sg_1b", "class", "class");
    struct row {
        double e_f_ev, delta, precision, alpha;
    };
    const std::vector<row> rows = {{1.40, 0.0, 1e-13, 0.0},   {1.41, 0.0, 1e-13, 0.0},
                                   {1.41, 0.002, 1e-13, 0.0}, {1.41, 0.002, 1e-9, 0.0},
                                   {1.41, 0.002, 1e-9, 0.2},  {1.40, 0.0, 1e-13, 0.0},
                                   {1.40, 0.0, 1e-13, 0.2}};
    const double phi = 0.01;
    for (const row& r : rows) {
        sq3::fermi_level::fermi_nv(2) = r.e_f_ev * q;
        sq3::control_numeric::fermifunctionprecision1d = r.precision;
        pd::alpha_condm(1, 2) = r.alpha;
        const double ec = pd::e_cm(1, 2) - q * phi;
        const double eta = pd::betav * (sq3::fermi_level::fermi_nv(2) - ec);
        double lim = pd::betav * (q * (e_sep_el - r.delta) - ec);
        if (!(lim >= 0.0)) lim = 0.0;
        const double n = pd::n_cm(1, 2);
        double tail = n * sq3::fermi_functions::ferinc(0.5, eta, lim, r.precision).fd;
        if (r.alpha != 0.0)
            tail += 2.5 * r.alpha * n * sq3::fermi_functions::ferinc(1.5, eta, lim, r.precision).fd;
        double expected = 0.0;
        expected += tail;
        EXPECT_EQ(dn::density(2, phi, r.delta, "el", 0, 0, "BothSpin", "cl_pt"), -expected)
            << "E_F " << r.e_f_ev << " delta " << r.delta << " precision " << r.precision << " alpha "
            << r.alpha;
    }
}

TEST_F(ClusterDensity, ClippedTailIsTheFullBand) {
    // Separation energies inside the band gap: the lower limit is negative and
    // clipped to 0, so the tail and its derivative are those of the full band.
    e_sep_el = 1.0;
    e_sep_hl = 0.5;
    const double full_el = dn::density(2, 0.02, 0.0, "el", 0, 0, "BothSpin");
    const double full_hl = dn::density(2, 0.02, 0.0, "hl", 0, 0, "BothSpin");
    const double dfull_el = dd::deriv_density(2, 0.02, 0.0, "el");
    const double dfull_hl = dd::deriv_density(2, 0.02, 0.0, "hl");
    cluster("sg_1b", "sg_1b", "sg_1b");
    EXPECT_LT(rel(dn::density(2, 0.02, 0.0, "el", 0, 0, "BothSpin", "cl_pt"), full_el), 1e-10);
    EXPECT_LT(rel(dn::density(2, 0.02, 0.0, "hl", 0, 0, "BothSpin", "cl_pt"), full_hl), 1e-10);
    EXPECT_LT(rel(dd::deriv_density(2, 0.02, 0.0, "el", "cl_pt"), dfull_el), 1e-10);
    EXPECT_LT(rel(dd::deriv_density(2, 0.02, 0.0, "hl", "cl_pt"), dfull_hl), 1e-10);
    // A limit that is not a number counts as 0 too.
    e_sep_el = std::nan("");
    cluster("sg_1b", "class", "class");
    EXPECT_LT(rel(dn::density(2, 0.02, 0.0, "el", 0, 0, "BothSpin", "cl_pt"), full_el), 1e-10);
}

TEST_F(ClusterDensity, QuantumServicesAndModelFaultsStop) {
    struct row {
        const char* what;
        std::string cb, hh, lh;
        std::function<double()> call;
        std::vector<std::string> lines;
    };
    const auto el = [](std::optional<std::string_view> o = std::nullopt, int band = 0) {
        return [o, band] { return dn::density(1, 0.0, 0.0, "el", band, 0, "BothSpin", o); };
    };
    const auto hl = [](std::optional<std::string_view> o = std::nullopt, int band = 0) {
        return [o, band] { return dn::density(1, 0.0, 0.0, "hl", band, 0, "BothSpin", o); };
    };
    const std::vector<row> rows = {
        // The fixture's k.p record names no model: reaching the k.p density
        // stops there.
        {"k.p states", "kp_8b", "kp_8b", "kp_8b", hl(), {"Error kp_dens: kind_kpC ill-defined."}},
        {"k.p background", "kp_8b", "class", "class", el("fb_bg"), {"Error kp_dens: kind_kpC ill-defined."}},
        {"4x4 k.p for electrons",
         "kp_4b",
         "class",
         "class",
         el("cl_pt"),
         {"Error density: 4x4 or 6x6 k.p not possible for electrons."}},
        {"unknown treatment",
         "class",
         "class",
         "quack",
         hl(),
         {"Error density: treatC ill-defined. treatC = quack"}},
        {"more single-band bands than equations",
         "class",
         "sg_1b",
         "sg_1b",
         hl("cl_pt"),
         {"Error density: num_sg > def_quantum_modelsM(num_qc)%sg_chargeV(charge)%num_sg",
          " charge" + std::string(48, ' ') + "= hl", " num_sg" + std::string(48, ' ') + "=            2",
          " def_quantum_modelsM(num_qc)%sg_chargeV(charge)%num_sg =            1"}},
    };
    for (const row& r : rows) {
        install(3);
        cluster(r.cb, r.hh, r.lh, 1, 1);
        const auto c = run_captured([&] { r.call(); });
        EXPECT_EQ(c.status, 1) << r.what;
        // A stop that carries its text shows it after the printed lines.
        const std::string shown = c.out + "\n " + c.message + "\n";
        for (const auto& l : r.lines)
            EXPECT_TRUE(test_support::has_line(shown, l[0] == ' ' ? l : " " + l))
                << r.what << ": " << l << "\n"
                << c.out;
    }
    // The classical part never reaches the quantum services.
    install(3);
    cluster("sg_1b", "kp_8b", "kp_8b");
    EXPECT_LT(dn::density(1, 0.0, 0.0, "el", 0, 0, "BothSpin", "cl_pt"), 0.0);
    EXPECT_GT(dn::density(1, 0.0, 0.0, "hl", 0, 0, "BothSpin", "cl_pt"), 0.0);
    // A band selector names the equation: band 2 of the holes is equation 2, lowered to 1.
    install(3);
    cluster("sg_1b", "sg_1b", "sg_1b", 1, 1);
    EXPECT_GT(dn::density(1, 0.0, 0.0, "hl", 2, 0, "BothSpin", "cl_pt"), 0.0);
}

TEST_F(ClusterDensity, NodeMemoTakesThePlanOfEachBandSelector) {
    // Requests at a node through one memo that differ only in the band
    // selector, in an order that comes back to earlier selectors, must each
    // take their own band treatments: the values of fresh calls.
    install(3);
    cluster("class", "class", "class");
    const std::vector<int> order = {0, 1, 2, 1, 0, 2, 2};
    std::vector<std::vector<double>> fresh(3, std::vector<double>(3));
    for (int adr = 1; adr <= 3; ++adr)
        for (int band = 0; band <= 2; ++band)
            fresh[static_cast<std::size_t>(adr - 1)][static_cast<std::size_t>(band)] =
                dn::density(adr, 0.01 * adr, 0.0, "hl", band, 0, "BothSpin");
    ASSERT_NE(fresh[0][1], fresh[0][0]);
    ASSERT_NE(fresh[0][2], fresh[0][1]);
    sq3::density_dispatch::node_memo memo;
    for (int adr = 1; adr <= 3; ++adr)
        for (const int band : order)
            EXPECT_EQ(dn::density(memo, adr, 0.01 * adr, 0.0, "hl", band, 0, "BothSpin"),
                      fresh[static_cast<std::size_t>(adr - 1)][static_cast<std::size_t>(band)])
                << "address " << adr << " band " << band;
}

TEST_F(ClusterDensity, NodeBandCountOtherThanTheMaterialsStops) {
    // Node 3 holds a band count other than its cluster material's: a single
    // request there stops, and so does a grid pass, whose band treatments
    // come from the plan of nodes 1 and 2.
    struct row {
        const char* what;
        bool electron, pass;
        std::string line;
    };
    const std::string cond = "Error density: Internal inconsistency (num_cond(num_mat)).";
    const std::string val = "Error density: Internal inconsistency (num_val(num_mat)).";
    const std::vector<row> rows = {
        {"electron request", true, false, cond},
        {"hole request", false, false, val},
        {"electron pass", true, true, cond},
        {"hole pass", false, true, val},
    };
    for (const row& r : rows) {
        install(3);
        cluster("class", "class", "class");
        const std::vector<double> phi = {0.0, 0.01, 0.02}, delta(3, 0.0);
        std::vector<double> dens(3);
        ASSERT_NO_THROW(dn::getelectronandholedensity(phi, delta, dens)) << r.what;
        if (r.electron)
            pd::num_cond_bandsv(3) = 2;
        else
            pd::num_val_bandsv(3) = 1;
        const auto c = run_captured([&] {
            if (r.pass)
                dn::getelectronandholedensity(phi, delta, dens);
            else
                dn::density(3, 0.02, 0.0, r.electron ? "el" : "hl", 0, 0, "BothSpin");
        });
        EXPECT_EQ(c.status, 1) << r.what;
        EXPECT_TRUE(test_support::has_line(c.out, " " + r.line)) << r.what << "\n" << c.out;
    }
}

// Electrolyte, graphene and dot-layer points reach their own services
// whatever the option; the derivative too. Without their data they stop or
// hold no carriers.
TEST_F(ClusterDensity, PointKindsWithoutTheirServicesStop) {
    namespace sd = sq3::mod_special_densities1d;
    struct row {
        const char* what;
        int kind;       // electrolyte_presentm(2, 1)
        bool dot_layer; // cluster 1 is a dot layer without bound states
        int dimension;
        bool derivative;
        const char* line; // empty: the call returns
    };
    const std::vector<row> rows = {
        {"electrolyte", 1, false, 1, false,
         "Error calculate_class_dens_ion: ElectrolyteEquationC ill-defined."},
        {"electrolyte derivative", 1, false, 1, true,
         "Error calculate_class_dens_ion: ElectrolyteEquationC ill-defined."},
        {"graphene without hopping energy", 2, false, 1, false,
         "Error calculate_class_dens_graphene: gamma0 = 0"},
        {"graphene derivative without hopping energy", 2, false, 1, true,
         "Error calculate_class_dens_graphene: gamma0 = 0"},
        {"dot layer without levels", 0, true, 1, false, ""},
        {"dot layer derivative without levels", 0, true, 1, true, ""},
        {"dot layer outside one dimension", 0, true, 2, false, ""},
        {"other point kind", 3, false, 1, false, ""},
    };
    for (const row& r : rows) {
        install(3);
        cluster("class", "class", "class");
        sq3::module_common_masks::domain_dimension = r.dimension;
        gi::electrolyte_presentm.allocate({3, 2}, 0);
        gi::electrolyte_presentm(2, 1) = r.kind;
        if (r.dot_layer) {
            sd::dotlayernum_to_quclusterv = {1};
            sd::dotlayerv.assign(1, {});
            sd::dotlayerv[0].cb_set_number = 1; // no levels: the layer holds no carriers
        }
        const auto c = run_captured([&] {
            if (r.derivative)
                dd::deriv_density(2, 0.0, 0.0, "el", r.kind == 0 ? "qm_pt" : "class");
            else
                dn::density(2, 0.0, 0.0, "el", 0, 0, "BothSpin", r.kind == 0 ? "qm_pt" : "class");
        });
        if (std::string(r.line).empty()) {
            EXPECT_FALSE(c.stopped()) << r.what << "\n" << c.out;
        } else {
            EXPECT_EQ(c.status, 1) << r.what;
            EXPECT_TRUE(test_support::has_line(c.out, std::string(" ") + r.line)) << r.what << "\n" << c.out;
        }
    }
    // A layer whose levels sit on a band the point does not have.
    install(3);
    cluster("class", "class", "class");
    gi::electrolyte_presentm.allocate({3, 2}, 0);
    sd::dotlayernum_to_quclusterv = {1};
    sd::dotlayerv.assign(1, {});
    sd::dotlayerv[0].cb_set_number = 2;
    const auto c = run_captured([] { dn::density(2, 0.0, 0.0, "el", 0, 0, "BothSpin", "qm_pt"); });
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(
        test_support::has_line(c.out, " cb-set-number =            2   number of bands =            1"))
        << c.out;
}

} // namespace
