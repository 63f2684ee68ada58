// The tight-binding lead of contact block reduction: its wave vector and self-energy inside and outside
// the band, for electrons and holes, at the three boundary kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include <memory>
#include <vector>

#include "physics/cbr.hpp"
#include "quantum_fixture.hpp"
#include "semquill_stop.hpp"

using semquill::complex8;
using semquill::leadSelfEnergy;
using semquill::leadWaveVector;

namespace {

constexpr double hb = 0.0380998208; // hbar^2 / 2 m0, eV nm^2

} // namespace

// Inside the band k a is real in [0, pi] with E - e0 = 2 t (1 - cos k a) and Gamma = -2 Im Sigma =
// 2 t sin(k a), of the sign of t; outside (below the edge, above the top) Gamma vanishes up to rounding.
// "cbr" adds t, "dirichlet" nothing, "neumann" t + (e0 - E)/2. A hole lead (t < 0) propagates below its edge.
TEST(CbrLead, WaveVectorAndSelfEnergy) {
    const double a = 0.1, e0 = 0.6;
    const double t = hb / (0.067 * a * a);
    const struct {
        double E;
        double t;
        bool inside;
    } cases[] = {
        {e0 + 0.001, t, true},    {e0 + 0.3, t, true},  {e0 + 3.9 * t, t, true}, {e0 - 0.05, t, false},
        {e0 + 4.2 * t, t, false}, {e0 - 0.2, -t, true}, {e0 + 0.2, -t, false},
    };
    for (const auto& c : cases) {
        const complex8 ka = leadWaveVector(c.E, e0, c.t, a) * a;
        const complex8 dirichlet = leadSelfEnergy(c.E, e0, c.t, a, 1);
        const complex8 cbr = leadSelfEnergy(c.E, e0, c.t, a, 4);
        const complex8 neumann = leadSelfEnergy(c.E, e0, c.t, a, 2);
        EXPECT_NEAR(std::abs(dirichlet - (-c.t * std::exp(complex8(0, 1) * ka))), 0, 1e-12) << c.E;
        EXPECT_NEAR(std::abs(cbr - (c.t + dirichlet)), 0, 1e-12) << c.E;
        EXPECT_NEAR(std::abs(neumann - (c.t + dirichlet + (e0 - c.E) / 2)), 0, 1e-12) << c.E;
        const double gamma = -2 * cbr.imag();
        if (c.inside) {
            EXPECT_NEAR(ka.imag(), 0, 1e-9) << c.E;
            EXPECT_GE(ka.real(), 0) << c.E;
            EXPECT_LE(ka.real(), M_PI) << c.E;
            EXPECT_NEAR(2 * c.t * (1 - std::cos(ka.real())), c.E - e0, 1e-12) << c.E;
            EXPECT_NEAR(gamma, 2 * c.t * std::sin(ka.real()), 1e-12) << c.E;
            EXPECT_GT(gamma * c.t, 0) << c.E; // the sign of the hopping
        } else {
            EXPECT_GT(std::abs(ka.imag()), 1e-6) << c.E;
            EXPECT_NEAR(gamma, 0, 1e-12 * std::abs(c.t)) << c.E;
        }
    }
    // Near the band edge the lead is parabolic: k = sqrt(m (E - e0) / hb).
    const double small = 1e-5;
    EXPECT_NEAR(leadWaveVector(e0 + small, e0, t, a).real(), std::sqrt(0.067 * small / hb), 1e-6);
}

namespace {

// A CBR solver on the first solver of the first region of q, with its two 1D end leads.
struct EndLeads {
    std::vector<std::unique_ptr<semquill::Lead>> leads;
    std::unique_ptr<semquill::CbrSolver> solver;
    EndLeads(sq_test::QuantumDevice& q, std::size_t solverIndex) {
        for (int end = 0; end < 2; ++end) {
            leads.push_back(std::make_unique<semquill::Lead>());
            leads.back()->setupEnd(q.global(), q.region(0), end);
        }
        solver = std::make_unique<semquill::CbrSolver>(&q.global(), false);
        solver->setup(q.region(0).solvers.at(solverIndex).get(), leads, {});
    }
};

} // namespace

// Dirichlet ends put the contact points one point inside (2 and c - 1) while the lead grid lines stay the
// region's end lines; the default window runs 1% of the eigenvalue span below the first to 1% above the last
// state, counted from the last state for holes; a grid energy on an eigenvalue warns once and the run goes
// on with finite values.
TEST(CbrSolver, EndLeadsWindowAndVanishingDenominator) {
    auto q = sq_test::setupQuantum(sq_test::gaasWell(
        10, "region { name = dev x = [0, 10] boundary { x = dirichlet } Gamma { num_ev = 4 } "
            "HH { num_ev = 4 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    const int c = q->region(0).subgrid.gridSize[0];
    EndLeads electrons(*q, 0);
    EXPECT_EQ(electrons.leads[0]->points(1), 1); // device point 2, 0-based
    EXPECT_EQ(electrons.leads[1]->points(1), c - 2);
    EXPECT_EQ(electrons.leads[0]->position, 1);
    EXPECT_EQ(electrons.leads[1]->position, c);
    EXPECT_EQ(electrons.leads[0]->side, 1);
    EXPECT_EQ(electrons.leads[1]->side, -1);
    EXPECT_NEAR(electrons.leads[0]->channels[0]->mass, 0.067, 1e-3);

    semquill::CbrSolver& s = *electrons.solver;
    s.init(q->potential);
    s.project();
    s.setEnergyGrid(-0.01, true, 1.01, true, 1e-3);
    const double E1 = s.eigenvalues(1), EN = s.eigenvalues(4), span = EN - E1;
    EXPECT_DOUBLE_EQ(s.energies(1), E1 - 0.01 * span);
    EXPECT_NEAR(s.energies(s.energies.extent(1)), EN + 0.01 * span, 1e-12);

    EndLeads holes(*q, 1);
    semquill::CbrSolver& h = *holes.solver;
    h.init(q->potential);
    h.project();
    h.setEnergyGrid(0, true, 1, true, 1e-3);
    EXPECT_DOUBLE_EQ(h.energies(1), std::min(h.eigenvalues(1), h.eigenvalues(4)));
    EXPECT_NEAR(h.energies(h.energies.extent(1)), std::max(h.eigenvalues(1), h.eigenvalues(4)), 1e-12);

    s.setEnergyGrid(E1, false, E1 + 0.01, false, 1e-3);
    const auto run = test_support::run_stopping([&] { s.calculate(); });
    ASSERT_FALSE(run.stopped) << run.out;
    EXPECT_NE(run.out.find("WARNING: Energy denominator vanishes (Cbr::solve)!\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("WARNING: Energy denominator vanishes (Cbr::solve)!\nWARNING"), std::string::npos);
    for (int i = 1; i <= s.energies.extent(1); ++i)
        for (int p = 1; p <= s.pairCount; ++p)
            EXPECT_TRUE(std::isfinite(s.transmission(p, i))) << i;
    EXPECT_EQ(s.failedEnergies, 0);
}

// A Dyson system that zgesv cannot solve: below the lead band the self-energy is real, and one state that
// projects on the first contact only, with P^2 / (E - E_1) = 1 / Sigma, makes 1 - Sigma G0 exactly singular.
// That energy warns with its value, its transmission is not a number and it is counted.
TEST(CbrSolver, SingularDysonSystemGivesNan) {
    auto q = sq_test::setupQuantum(sq_test::gaasWell(
        10, "region { name = dev x = [0, 10] boundary { x = dirichlet } Gamma { num_ev = 4 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    EndLeads leads(*q, 0);
    semquill::CbrSolver& s = *leads.solver;
    s.init(q->potential);
    s.project();
    // Energies a power of two below the first state are below the lead band, and E - E_1 is exact, so that
    // the factor f = 1 / (E - E_1) of every grouping of the rank-one update is exact. The one where some p
    // gives G0(1, 1) = f p^2 with 1 - Sigma G0(1, 1) exactly 0 is used (searching the doubles around the
    // rounded root).
    double E = 0, p = 0;
    complex8 sigma;
    for (double below : {0.125, 0.25, 0.0625, 0.03125, 0.015625, 0.5 * 0.015625}) {
        E = s.eigenvalues(1) - below;
        ASSERT_EQ(E - s.eigenvalues(1), -below);
        sigma = s.channels[0]->selfEnergy(E, false, 1);
        ASSERT_EQ(sigma.imag(), 0);
        ASSERT_LT(sigma.real(), 0);
        const double f = -1 / below, root = std::sqrt(1 / (f * sigma.real()));
        double up = root, down = root;
        for (int i = 0; i < 200 && p == 0; ++i) {
            for (double c : {up, down})
                if (p == 0 && complex8(1) - sigma * complex8(f * (c * c)) == complex8(0)) p = c;
            up = std::nextafter(up, 2 * root);
            down = std::nextafter(down, 0.0);
        }
        if (p != 0) break;
    }
    ASSERT_NE(p, 0);
    s.setEnergyGrid(E, false, E, false, 1);
    std::fill(s.projections.data(), s.projections.data() + s.projections.size(), complex8(0));
    s.projections(1, 1) = p;
    const auto run = test_support::run_stopping([&] { s.calculate(); });
    ASSERT_FALSE(run.stopped) << run.out;
    EXPECT_NE(run.out.find("WARNING: zgesv failure, info = 1 (Cbr::solve)! at energy "), std::string::npos)
        << run.out;
    EXPECT_EQ(s.failedEnergies, 1);
    EXPECT_TRUE(std::isnan(s.transmission(2, 1)));
}

// A 3D device with a plane lead at its low x end, the crystal turned so that the simulation axes are
// [110]/sqrt 2, [001] and [1-10]/sqrt 2. The X valleys are ellipsoids of masses ml along their [100], [010]
// or [001] axis and mt across: along the lead normal n = [110]/sqrt 2 the transport mass is the nn element
// of the valley's mass tensor, cos^2 ml + sin^2 mt (cos = n . valley axis), (ml + mt)/2 for [100] and [010],
// whose ellipsoids couple the normal to the lead plane ("fails"), and mt for [001], which does not
// ("succeeds"). The contact points are the device's first x plane, in the lead's own point order. The
// device spans four points along y and z, the fewest its operators take.
TEST(CbrLead, PlaneLeadMassAlongTheNormalOfTurnedValleys) {
    const std::string text =
        "global { simulate3D { } crystal_zb { x_hkl = [1, 1, 0] y_hkl = [0, 0, 1] } temperature = 300 "
        "substrate { name = \"GaAs\" } }\n"
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } }\n"
        "       ygrid { line { pos = 0 spacing = 1 } line { pos = 3 spacing = 1 } }\n"
        "       zgrid { line { pos = 0 spacing = 1 } line { pos = 3 spacing = 1 } } }\n"
        "structure { region { everywhere { } binary { name = \"GaAs\" } }\n"
        "  region { cuboid { x = [3, 4] y = [0, 1] z = [0, 1] } contact { name = o } } }\n"
        "contacts { ohmic { name = o bias = 0 } }\nclassical { Gamma {} X {} }\n"
        "quantum { region { name = dev x = [0, 4] y = [0, 3] z = [0, 3] "
        "boundary { x = cbr y = dirichlet z = dirichlet } X { num_ev = 2 } }\n"
        "  region { name = l1 x = [0, 0] y = [0, 3] z = [0, 3] boundary { y = dirichlet z = dirichlet } "
        "no_density = yes X { num_ev = 2 } } }\n";
    auto q = sq_test::setupQuantum(text);
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    semquill::Lead lead;
    const auto run = test_support::run_stopping([&] { lead.setup(q->global(), q->region(0), q->region(1)); });
    ASSERT_FALSE(run.stopped) << run.out;
    EXPECT_EQ(lead.direction, 0);
    EXPECT_EQ(lead.side, 1);
    EXPECT_EQ(lead.pointCount, 4 * 4);
    // Lead point order: its first axis (y) fastest, then z; the device's order is x fastest, then y, z.
    for (int z = 1; z <= 4; ++z)
        for (int y = 1; y <= 4; ++y)
            EXPECT_EQ(lead.points((z - 1) * 4 + y), 5 * ((y - 1) + 4 * (z - 1))) << y << " " << z;
    const double ml = 1.3, mt = 0.23; // GaAs X valley masses of the shipped database
    ASSERT_EQ(lead.channels.size(), 3u);
    std::string expectedLines = "Lead 'l1' is at left\n";
    for (const auto& channel : lead.channels) {
        const semquill::QuantumSolver& B = *channel->solver;
        const auto& d = B.band->valleyDirection.at(std::size_t(B.valleyIndex - 1));
        const double cos2 = std::pow(d[0] + d[1], 2) / (2 * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        EXPECT_NEAR(channel->mass, cos2 * ml + (1 - cos2) * mt, 1e-12) << B.name;
        expectedLines += "index " + std::to_string(B.valleyIndex) + (cos2 > 0 ? " fails\n" : " succeeds\n");
    }
    EXPECT_EQ(run.out, expectedLines);
    std::vector<double> masses;
    for (const auto& channel : lead.channels)
        masses.push_back(channel->mass);
    std::sort(masses.begin(), masses.end());
    EXPECT_NEAR(masses[0], mt, 1e-12);
    EXPECT_NEAR(masses[1], (ml + mt) / 2, 1e-12);
    EXPECT_NEAR(masses[2], (ml + mt) / 2, 1e-12);
}

// The two-level model on one carrier state of uniform amplitude, |psi|^2 = 1/11 on the points x = 0..10 nm
// (box volumes V = 1 nm, 1/2 nm at the ends), with the second charge on site r1 or r2 and no coupling
// (z = 0): the product states are the charge on one site, at E_1 -+ |delta|/2 plus the Coulomb energy
// K sum over the points of V |psi|^2 / |x - r_s|, K = 1.439964 eV nm q / epsRel. The contact space, the
// channels and the states double, the pairs quadruple.
TEST(CbrSolver, TwoLevelCoulombEnergies) {
    auto q = sq_test::setupQuantum(
        sq_test::gaasWell(10, "region { name = dev x = [0, 10] boundary { x = cbr } Gamma { num_ev = 1 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    EndLeads leads(*q, 0);
    semquill::CbrSolver& s = *leads.solver;
    const double epsRel = 12.9, r1 = 3.5, r2 = 7.25, delta = -0.02, charge = 1.5;
    s.options = {2, epsRel, r1, 0, 0, r2, 0, 0, delta, 0, charge};
    s.particleCount = 2;
    s.init(q->potential);
    s.project();
    const double E1 = s.eigenvalues(1);
    const auto run = test_support::run_stopping([&] { s.setEnergyGrid(0, true, 1, true, 1e-3); });
    ASSERT_FALSE(run.stopped) << run.out;
    EXPECT_EQ(s.stateCount, 2);
    EXPECT_EQ(s.reducedSize, 4);
    EXPECT_EQ(s.channelCount, 4);
    EXPECT_EQ(s.pairCount, 12);
    const double K = 1.439964 * charge / epsRel;
    double m1 = 0, m2 = 0;
    for (int x = 0; x <= 10; ++x) {
        const double weight = (x == 0 || x == 10 ? 0.5 : 1.0) / 11;
        m1 += weight / std::abs(x - r1);
        m2 += weight / std::abs(x - r2);
    }
    std::vector<double> expected = {E1 - std::abs(delta) / 2 + K * m1, E1 + std::abs(delta) / 2 + K * m2};
    std::sort(expected.begin(), expected.end());
    EXPECT_NEAR(s.eigenvalues(1), expected[0], 1e-6 * std::abs(expected[0] - E1));
    EXPECT_NEAR(s.eigenvalues(2), expected[1], 1e-6 * std::abs(expected[1] - E1));
}
