// The quantum densities and their derivatives on the test double: the Fermi-Dirac integrals of the free
// directions against independent values, the well, wire and dot densities, the k integration against the
// analytic integral of a parabolic band and its convergence, the derivatives against finite differences of
// the densities, the signs and targets of the density collection, and the states that enter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "numerics/fermi_dirac.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/classical_density.hpp"
#include "physics/quantum.hpp"
#include "quantum_fixture.hpp"

using namespace semquill;
using sq_test::FakeSolver;
using sq_test::gaasCube;
using sq_test::gaasSquare;
using sq_test::gaasWell;
using sq_test::QuantumDevice;
using sq_test::setupQuantum;

namespace {

const double kT = Units::kB * 300;

void fill(Array<double>& a, double value) {
    std::fill(a.data(), a.data() + a.size(), value);
}

// -Li_s(-exp(eta)) = sum over k of (-1)^(k+1) exp(k eta) / k^s, for eta < 0.
double polylogSeries(double s, double eta) {
    double sum = 0;
    for (int k = 300; k >= 1; --k)
        sum += (k % 2 ? 1 : -1) * std::exp(k * eta) / std::pow(k, s);
    return sum;
}

// The densities (electrons, holes) of solver s of the device for uniform quasi-Fermi levels, per box, and
// their sum over the simulation grid.
struct Densities {
    Array<double> electrons, holes;
    explicit Densities(const ArrayDefinition& points) : electrons(points), holes(points) {
        fill(electrons, 0);
        fill(holes, 0);
    }
    ~Densities() noexcept(false) {
        electrons.undefine();
        holes.undefine();
    }
    double total(const Array<double>& a) const {
        double s = 0;
        for (int k = 0; k < a.size(); ++k)
            s += a[k];
        return s;
    }
};

void densityOf(QuantumDevice& q, FakeSolver& s, double electronFermi, double holeFermi, Densities& d) {
    fill(q.electronFermi, electronFermi);
    fill(q.holeFermi, holeFermi);
    s.setProbabilityFunction(0);
    s.addDensity(q.electronFermi, q.holeFermi, d.electrons, d.holes, false, 1.0);
}

} // namespace

// The integrals of orders -1/2 and -3/2 against -Li_{j+1}(-e^eta) computed independently, within 1e-11; order
// -1/2 also against the quadrature of the classical statistics over all its branches, and every order is
// continuous where its approximation changes.
TEST(QuantumDensity, FermiIntegrals) {
    const struct {
        double (*f)(double);
        double eta, value;
    } values[] = {
        {fermiIntegralMinusHalf, -3, 0.048102635332204},
        {fermiIntegralMinusHalf, 5, 2.4729876224829},
        {fermiIntegralMinusThreeHalves, 0, 0.38010481260968},
        {fermiIntegralMinusThreeHalves, 10, 0.18092806859958},
        {fermiIntegralMinusHalf, -1, polylogSeries(0.5, -1)},
        {fermiIntegralMinusThreeHalves, -2, polylogSeries(-0.5, -2)},
        {fermiIntegralMinusThreeHalves, -0.5, polylogSeries(-0.5, -0.5)},
    };
    for (const auto& c : values)
        EXPECT_NEAR(c.f(c.eta), c.value, 1e-11) << c.eta;
    for (double eta = -45; eta <= 60; eta += 0.37)
        EXPECT_NEAR(fermiIntegralMinusHalf(eta), fermiDiracMinusHalf(eta),
                    1e-11 * std::max(1.0, fermiDiracMinusHalf(eta)))
            << eta;
    const struct {
        double (*f)(double);
        std::vector<double> limits;
    } branches[] = {{fermiIntegralZero, {-37, -5, 37}},
                    {fermiIntegralMinusOne, {37}},
                    {fermiIntegralMinusHalf, {-37, 2}},
                    {fermiIntegralMinusThreeHalves, {-37, 0, 4, 20}}};
    for (const auto& b : branches)
        for (double limit : b.limits) {
            const double below = b.f(std::nextafter(limit, -100)), above = b.f(limit);
            EXPECT_NEAR(below, above, 1e-11 * std::abs(above)) << limit;
        }
    for (double eta : {-40.0, -10.0, -1.0, 0.0, 3.0, 30.0})
        EXPECT_NEAR(fermiIntegralZero(eta), std::log1p(std::exp(eta)), 1e-15 * std::max(1.0, eta)) << eta;
    EXPECT_EQ(fermiIntegralZero(40), 40);
    EXPECT_EQ(fermiIntegralMinusOne(37), 1);
    EXPECT_DOUBLE_EQ(fermiIntegralMinusOne(-2), 1 / (1 + std::exp(2.0)));
    EXPECT_EQ(fermiFunction(-37), 1);
    EXPECT_EQ(fermiFunction(800), 1 / (std::exp(650.0) + 1));
}

// A well state at its quasi-Fermi level (eta = 0) gives P W ln 2 per volume, W its density-of-states weight:
// here the uniform density of states of the GaAs well.
TEST(QuantumDensity, WellAtTheFermiLevel) {
    auto q = setupQuantum(gaasWell(20, "region { name = well x = [2, 18] Gamma { num_ev = 1 } }"), false,
                          [](FakeSolver& s) { s.energy = [](int, const KVector&) { return 0.2; }; });
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    FakeSolver& s = q->solver(0, 0);
    Densities d(q->global().pointRange);
    densityOf(*q, s, 0.2, 0, d);
    const double W = s.quantumDos(1, 1, 1);
    EXPECT_NEAR(s.stateDosWeight(1), W, 1e-12 * W);
    double sheet = 0;
    for (int x = 1; x <= 17; ++x) {
        const double expected =
            s.getProbability(x, 1, 1, 1, 0) * W * std::log(2.0) * s.densityVolume(x, 1, 1);
        EXPECT_NEAR(d.electrons(x + 2, 1, 1), expected, 1e-13 * expected) << x;
        sheet += d.electrons(x + 2, 1, 1);
    }
    EXPECT_NEAR(sheet, W * std::log(2.0), 1e-12 * W);
    EXPECT_NEAR(s.stateCharge(1), sheet, 1e-13 * sheet);
    EXPECT_EQ(d.total(d.holes), 0);
    EXPECT_EQ(d.electrons(1, 1, 1), 0);
}

// A dot state 40 kT below the electron level holds exactly degeneracy x P per volume; a point whose cells
// all lie in the contact gets nothing.
TEST(QuantumDensity, OccupiedDotState) {
    auto q =
        setupQuantum(gaasCube("region { name = dot x = [0, 4] y = [0, 4] z = [0, 4] Gamma { num_ev = 1 } }"),
                     false, [](FakeSolver& s) { s.energy = [](int, const KVector&) { return 0.0; }; });
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    FakeSolver& s = q->solver(0, 0);
    Densities d(q->global().pointRange);
    densityOf(*q, s, 40 * kT, 0, d);
    for (int z = 1; z <= 5; ++z)
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 5; ++x) {
                const double w = s.densityVolume(x, y, z);
                EXPECT_EQ(d.electrons(x, y, z), 2 * s.getProbability(x, y, z, 1, 0) * 1.0 * w) << x << y << z;
            }
    EXPECT_EQ(s.densityVolume(1, 1, 1), 0);
    EXPECT_GT(s.densityVolume(2, 2, 2), 0);
}

// The density collection of the classical densities: the active regions' bands are marked on their points;
// with targets given electrons enter with -factor and holes with +factor, without them the own arrays take
// both with factor 1; a region marked "no_density" takes no part.
TEST(QuantumDensity, CollectionSignsAndTargets) {
    auto q =
        setupQuantum(gaasWell(20, "region { name = well x = [4, 16] Gamma { num_ev = 1 } HH { num_ev = 1 } } "
                                  "region { name = other x = [2, 18] no_density = yes LH { num_ev = 1 } }"),
                     false, [](FakeSolver& s) {
                         s.energy = [&s](int, const KVector&) { return s.carrierKind == 0 ? 1.5 : 0.0; };
                     });
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    sq_test::DeviceModels& m = *q->m;
    ClassicalDensity density(&m.d->global, m.contacts.get(), m.edges.get(), &q->regions);
    density.setup(m.d->input->classical, m.d->input->impurities, *m.d->structure, nullptr);
    density.markQuantumRegions();
    for (int x = 1; x <= 21; ++x)
        EXPECT_EQ(density.quantumBands(x, 1, 1), x >= 5 && x <= 17 ? 1 | 8 : 0) << x;
    fill(q->electronFermi, 1.4);
    fill(q->holeFermi, 0.1);
    Densities scaled(q->global().pointRange);
    density.calcQuantumDensities(q->electronFermi, q->holeFermi, scaled.electrons, scaled.holes, true, 1.0);
    fill(density.electronDensity, 0);
    fill(density.holeDensity, 0);
    density.updateQuantumDensities(q->electronFermi, q->holeFermi);
    for (int x = 5; x <= 17; ++x) {
        EXPECT_LT(scaled.electrons(x, 1, 1), 0) << x;
        EXPECT_GT(scaled.holes(x, 1, 1), 0) << x;
        EXPECT_DOUBLE_EQ(density.electronDensity(x, 1, 1), -scaled.electrons(x, 1, 1)) << x;
        EXPECT_DOUBLE_EQ(density.holeDensity(x, 1, 1), scaled.holes(x, 1, 1)) << x;
    }
    for (int x : {1, 2, 3, 4, 18, 19, 20, 21}) {
        EXPECT_EQ(scaled.electrons(x, 1, 1), 0) << x;
        EXPECT_EQ(density.holeDensity(x, 1, 1), 0) << x;
    }
    // The derivatives: the sum of the active region's solvers, each with its offsets and the total
    // probability.
    Densities derivative(q->global().pointRange), direct(q->global().pointRange);
    density.addQuantumDerivatives(q->potential, q->electronFermi, q->holeFermi, derivative.electrons);
    for (std::size_t i = 0; i < 2; ++i) {
        FakeSolver& s = q->solver(0, i);
        s.setEnergyOffsets(q->region(0).conductionMinimum, q->region(0).valenceMaximum);
        s.setProbabilityFunction(0);
        s.addDensityDerivative(q->electronFermi, q->holeFermi, direct.electrons);
    }
    for (int p = 0; p < direct.electrons.size(); ++p)
        EXPECT_EQ(derivative.electrons[p], direct.electrons[p]) << p;
    EXPECT_LT(derivative.total(derivative.electrons), 0);
    // One target array for both: the net charge.
    Densities net(q->global().pointRange);
    density.calcQuantumDensities(q->electronFermi, q->holeFermi, net.electrons, net.electrons, true, 2.0);
    for (int x = 5; x <= 17; ++x)
        EXPECT_NEAR(net.electrons(x, 1, 1), 2 * (scaled.electrons(x, 1, 1) + scaled.holes(x, 1, 1)),
                    1e-12 * std::abs(scaled.holes(x, 1, 1)))
            << x;
}

// The derivative of every density function equals the finite difference of its density with respect to the
// quasi-Fermi level, times -e^2/eps0 (electrons) or +e^2/eps0 (holes): one negative sum for both carriers.
TEST(QuantumDensity, DerivativesAreTheSlopesOfTheDensities) {
    const std::string k = " k_integration { num_points = 4 relative_size = 0.08 } ";
    const struct {
        std::string text;
        double level; // EF - E in kT
    } cases[] = {
        {gaasWell(20, "region { name = well x = [2, 18] Gamma { num_ev = 1 } HH { num_ev = 1 } }"), 0.3},
        {gaasWell(20, "region { name = well x = [2, 18] Gamma { num_ev = 1" + k + "} HH { num_ev = 1" + k +
                          "} }"),
         -0.7},
        {gaasSquare("region { name = wire x = [1, 5] y = [1, 5] Gamma { num_ev = 1 } HH { num_ev = 1 } }"),
         1.2},
        {gaasSquare("region { name = wire x = [1, 5] y = [1, 5] Gamma { num_ev = 1" + k +
                    "} HH { num_ev = 1" + k + "} }"),
         -0.2},
        {gaasCube(
             "region { name = dot x = [0, 4] y = [0, 4] z = [0, 4] Gamma { num_ev = 1 } HH { num_ev = 1 } }"),
         0.4},
    };
    const double mass = 0.067;
    for (const auto& c : cases) {
        auto q = setupQuantum(c.text, false, [&](FakeSolver& s) {
            const double sign = s.carrierKind == 0 ? 1 : -1;
            s.energy = [sign, mass](int, const KVector& v) {
                return sign * (0.3 + Units::hbar2_2m0 / mass * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
            };
        });
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        q->solve();
        for (int carrier = 0; carrier < 2; ++carrier) {
            FakeSolver& s = q->solver(0, std::size_t(carrier));
            const double E = s.getEigenvalue(1, 0);
            // The electron level above, the hole level below the state by the case's distance.
            const double level = E + (carrier == 0 ? 1 : -1) * c.level * kT, h = 1e-4 * kT;
            Densities up(q->global().pointRange), down(q->global().pointRange), slope(q->global().pointRange);
            densityOf(*q, s, level + h, level + h, up);
            densityOf(*q, s, level - h, level - h, down);
            fill(q->electronFermi, level);
            fill(q->holeFermi, level);
            s.addDensityDerivative(q->electronFermi, q->holeFermi, slope.electrons);
            const Array<double>& a = carrier == 0 ? up.electrons : up.holes;
            const Array<double>& b = carrier == 0 ? down.electrons : down.holes;
            double largest = 0;
            for (int p = 0; p < slope.electrons.size(); ++p) {
                const double dn = (a[p] - b[p]) / (2 * h);
                const double expected = -Units::e * Units::e / Units::eps0 * std::abs(dn);
                EXPECT_NEAR(slope.electrons[p], expected, 1e-6 * std::abs(expected) + 1e-300)
                    << c.text << carrier << p;
                EXPECT_LE(slope.electrons[p], 0);
                largest = std::max(largest, std::abs(expected));
            }
            EXPECT_GT(largest, 0) << c.text;
        }
    }
}

// The k-integrated density of a parabolic band against the analytic one of the single k point, P W
// F0(eta), on the hexagonal grid of an isotropic band and on the square grids of lower symmetry; the
// per-cell densities add up to the state's sheet density.
TEST(QuantumDensity, KIntegrationOfAParabolicBand) {
    const struct {
        const char* symmetry;
        int order;
    } grids[] = {{"full", 12}, {"C2", 2}, {"no", 1}};
    for (const auto& g : grids) {
        auto q = setupQuantum(
            gaasWell(
                20,
                "region { name = well x = [2, 18] Gamma { num_ev = 1 } } region { name = grid x = [2, 18] "
                "Gamma { num_ev = 1 k_integration { num_points = 11 relative_size = 0.12 num_subpoints = 5 "
                "max_symmetry = " +
                    std::string(g.symmetry) + " } } }"),
            false, [](FakeSolver& s) {
                const double m = 1 / s.band->inverseMass(1, 5, 1, 1);
                s.energy = [m](int, const KVector& k) {
                    return 0.1 + Units::hbar2_2m0 / m * (k[1] * k[1] + k[2] * k[2]);
                };
            });
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        q->solve();
        FakeSolver& one = q->solver(0, 0);
        FakeSolver& grid = q->solver(1, 0);
        EXPECT_EQ(grid.symmetryOrder, g.order);
        for (double eta : {-3.0, 1.5, 6.0}) {
            Densities analytic(q->global().pointRange), numeric(q->global().pointRange);
            densityOf(*q, one, 0.1 + eta * kT, 0, analytic);
            densityOf(*q, grid, 0.1 + eta * kT, 0, numeric);
            const double exact = analytic.total(analytic.electrons), found = numeric.total(numeric.electrons);
            // The hexagonal region reaches 0.83 of the square one's k radius: at eta = 6 its edge lies 10 kT
            // above the level, which leaves 1e-5 of the state outside.
            EXPECT_NEAR(found / exact, 1, 2e-5) << g.symmetry << " " << eta;
            // The cells' share of the state, over the integration region and its copies.
            double cells = 0;
            for (int i = grid.cellStart2; i < grid.cellEnd2; ++i)
                for (int j = grid.cellStart1; j < grid.cellEnd1; ++j)
                    cells += grid.kDensity(j, i, 1);
            EXPECT_NEAR(cells * grid.cellWeight * grid.multiplicity, found, 1e-12 * found) << g.symmetry;
        }
    }
}

// A nonparabolic band E = E0 + c k^2 (1 + k^2 / k0^2) against the radial integral of its occupation:
// the error falls with the fourth power of the k spacing, that of the spline of the energies (measured:
// 1.4e-3, 8.7e-5, 5.4e-6 for 11, 21, 41 points on both grids).
TEST(QuantumDensity, KIntegrationConvergesWithTheGrid) {
    const double m = 0.067, c = Units::hbar2_2m0 / m, k0 = 0.4, E0 = 0.1, eta = 1.0;
    auto E = [&](double k2) { return E0 + c * k2 * (1 + k2 / (k0 * k0)); };
    // Sheet density of the state per unit probability: 2 / (2 pi)^2 int d^2k f = (1 / pi) int k f(E(k)) dk.
    double reference = 0;
    const int steps = 200000;
    const double kMax = 3.0, h = kMax / steps;
    for (int t = 0; t <= steps; ++t) {
        const double k = t * h, w = t == 0 || t == steps ? 1.0 / 3 : (t % 2 ? 4.0 / 3 : 2.0 / 3);
        reference += w * h * k * fermiFunction((E(k * k) - E0 - eta * kT) / kT) / std::numbers::pi;
    }
    for (const char* symmetry : {"no", "full"}) {
        std::vector<double> errors;
        for (int points : {11, 21, 41}) {
            auto q = setupQuantum(
                gaasWell(20,
                         "region { name = well x = [2, 18] Gamma { num_ev = 1 k_integration { num_points = " +
                             std::to_string(points) +
                             " relative_size = 0.12 num_subpoints = 3 max_symmetry = " + symmetry + " } } }"),
                false, [&](FakeSolver& s) {
                    s.energy = [&](int, const KVector& k) { return E(k[1] * k[1] + k[2] * k[2]); };
                });
            ASSERT_FALSE(q->result.stopped) << q->result.out;
            q->solve();
            Densities numeric(q->global().pointRange);
            densityOf(*q, q->solver(0, 0), E0 + eta * kT, 0, numeric);
            errors.push_back(std::abs(numeric.total(numeric.electrons) / reference - 1));
        }
        EXPECT_LT(errors[2], 1e-4) << symmetry;
        // Halving the spacing: about 2^4.
        EXPECT_GT(errors[0] / errors[1], 8) << symmetry;
        EXPECT_GT(errors[1] / errors[2], 8) << symmetry;
    }
}

// The same for a wire: the k line against F(-1/2).
TEST(QuantumDensity, KIntegrationOfAWire) {
    auto q = setupQuantum(
        gaasSquare(
            "region { name = wire x = [1, 5] y = [1, 5] Gamma { num_ev = 1 } } region { name = grid "
            "x = [1, 5] y = [1, 5] Gamma { num_ev = 1 k_integration { num_points = 9 relative_size = 0.09 "
            "num_subpoints = 11 } } }"),
        false, [](FakeSolver& s) {
            const double m = 1 / s.band->inverseMass(1, 2, 2, 1);
            s.energy = [m](int, const KVector& k) { return 0.1 + Units::hbar2_2m0 / m * k[2] * k[2]; };
        });
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    Densities analytic(q->global().pointRange), numeric(q->global().pointRange);
    densityOf(*q, q->solver(0, 0), 0.1 - 0.5 * kT, 0, analytic);
    densityOf(*q, q->solver(1, 0), 0.1 - 0.5 * kT, 0, numeric);
    EXPECT_NEAR(numeric.total(numeric.electrons) / analytic.total(analytic.electrons), 1, 1e-3);
}

// A state enters the densities only up to the smallest number of states over the k points: where a k point
// found fewer, the k integration would read energies never solved there. The solver says so once for every
// new set of counts.
TEST(QuantumDensity, StatesUpToTheSmallestCount) {
    int made = 0;
    auto q = setupQuantum(
        gaasWell(20, "region { name = qw x = [2, 18] Gamma { num_ev = 2 k_integration { num_points = 3 "
                     "max_symmetry = no } } } "
                     "region { name = qw2 x = [2, 18] Gamma { num_ev = 2 k_integration { num_points = 3 "
                     "max_symmetry = no } } }"),
        false, [&made](FakeSolver& s) {
            s.energy = [](int n, const KVector& k) { return 0.05 * n + k[1] * k[1] + k[2] * k[2]; };
            if (made++ == 0) {
                s.found = [](int i) { return i == 7 ? 1 : 2; };
            } else {
                s.found = [](int) { return 1; };
            }
        });
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    FakeSolver& partial = q->solver(0, 0);
    FakeSolver& first = q->solver(1, 0);
    EXPECT_EQ(partial.commonStateCount(), 1);
    Densities a(q->global().pointRange), b(q->global().pointRange);
    testing::internal::CaptureStdout();
    densityOf(*q, partial, 0.1, 0, a);
    densityOf(*q, partial, 0.1, 0, a);
    densityOf(*q, first, 0.1, 0, b);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        text,
        "WARNING: Not every k point found all states; the densities of qw_gamma take its first 1 states "
        "only (QuantumSolver::addDensity)!\n");
    for (int p = 0; p < a.electrons.size(); ++p)
        EXPECT_DOUBLE_EQ(a.electrons[p], 2 * b.electrons[p]) << p;
    EXPECT_GT(partial.stateCharge(1), 0);
    EXPECT_EQ(partial.stateCharge(2), 0);
}

// A two-carrier state between the band edges of a region without gap counts for both carriers, each within
// its cutoff: electrons where the local conduction edge lies at or below the state, holes where it is at
// or below the larger of the conduction minimum and the local valence edge.
TEST(QuantumDensity, StateInsideOverlappingBands) {
    const std::string k = " k_integration { num_points = 1 } ";
    auto q = setupQuantum(gaasCube(
        "region { name = dot x = [0, 4] y = [0, 4] z = [0, 4] kp_8band { num_electrons = 1" + k + "} }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    // A potential rising by 1 V per nm along x: the edges fall by 4 eV across the dot, more than the gap.
    for (int z = 1; z <= 5; ++z)
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 5; ++x)
                q->potential(x, y, z) = x - 1.0;
    sq_test::TestRegion& r = q->region(0);
    FakeSolver& s = r.solver(0);
    s.energy = [&r](int, const KVector&) { return (r.conductionMinimum + r.valenceMaximum) / 2; };
    q->solve();
    ASSERT_LT(r.conductionMinimum, r.valenceMaximum);
    s.setEnergyOffsets(r.conductionMinimum, r.valenceMaximum);
    s.selectState(1);
    EXPECT_EQ(s.stateSign, 0);
    Densities d(q->global().pointRange);
    const double E = s.getEigenvalue(1, 0);
    // Both levels at the state: half occupied for either carrier where it counts.
    densityOf(*q, s, E, E, d);
    for (int z = 1; z <= 5; ++z)
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 5; ++x) {
                if (s.densityVolume(x, y, z) == 0) continue;
                const bool electron = E >= std::min(r.valenceMaximum, r.conductionEdge(x, y, z));
                const bool hole = E <= std::max(r.conductionMinimum, r.valenceEdge(x, y, z));
                EXPECT_EQ(d.electrons(x, y, z) > 0, electron) << x << y << z;
                EXPECT_EQ(d.holes(x, y, z) > 0, hole) << x << y << z;
            }
    // Both kinds occur in the dot.
    EXPECT_GT(d.total(d.electrons), 0);
    EXPECT_GT(d.total(d.holes), 0);
}

// With "full_band_density" a two-carrier solver subtracts the filled band, two states per point, from the
// holes of every point that takes part in the densities; the spin density does not.
TEST(QuantumDensity, FullBandBackground) {
    auto q =
        setupQuantum(gaasWell(20, "region { name = well x = [0, 20] kp_8band { full_band_density = yes "
                                  "k_integration { num_points = 1 } } }"),
                     false, [](FakeSolver& s) { s.energy = [](int, const KVector&) { return -100.0; }; });
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solve();
    FakeSolver& s = q->solver(0, 0);
    Densities d(q->global().pointRange), spin(q->global().pointRange);
    densityOf(*q, s, 0, 0, d);
    for (int x = 1; x <= 21; ++x)
        EXPECT_EQ(d.holes(x, 1, 1), s.densityVolume(x, 1, 1) != 0 ? -2.0 : 0.0) << x;
    EXPECT_EQ(s.densityVolume(1, 1, 1), 0);
    s.setProbabilityFunction(1);
    s.addDensity(q->electronFermi, q->holeFermi, spin.electrons, spin.holes, false, 1.0);
    EXPECT_EQ(spin.total(spin.holes), 0);
}
