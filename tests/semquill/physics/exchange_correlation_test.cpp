// The exchange-correlation potential: the Perdew-Zunger values of the electron gas with and without spin
// polarization, the potential of GaAs electrons at 1e18 cm^-3 in its effective atomic units, the sign for
// holes and for a two-carrier solver, the spin-resolved potential, and the stops of the quantum part.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numerics/units.hpp"
#include "physics/classical_density.hpp"
#include "physics/quantum.hpp"
#include "physics/quantum_solver.hpp"
#include "quantum_fixture.hpp"

using namespace semquill;
using sq_test::gaasWell;
using sq_test::QuantumDevice;
using sq_test::setupQuantum;
using test_support::run_stopping;

namespace {

// Perdew-Zunger in Hartree: rs = 1 unpolarized is ax + vU; fully polarized, spin up 2^(1/3) ax + vP.
TEST(ExchangeCorrelation, ElectronGasValues) {
    const struct {
        double rs, zeta, up, down;
    } cases[] = {{1, 0, -0.677681, -0.677681}, {1, 1, -0.805186, -0.216036}, {1, -1, -0.216036, -0.805186}};
    for (const auto& c : cases) {
        double up = 0, down = 0;
        lsdaExchangeCorrelation(c.rs, c.zeta, up, down);
        EXPECT_NEAR(up, c.up, 1e-6) << c.rs << " " << c.zeta;
        EXPECT_NEAR(down, c.down, 1e-6) << c.rs << " " << c.zeta;
    }
    // The two branches of the correlation meet at rs = 1 (the parametrisation's own mismatch is 3e-5 Ha).
    double below = 0, above = 0, unused = 0;
    lsdaExchangeCorrelation(1 - 1e-9, 0, below, unused);
    lsdaExchangeCorrelation(1, 0, above, unused);
    EXPECT_NEAR(below, above, 5e-5);
    // A small polarization splits the spins about the unpolarized value, the majority spin lower.
    double u = 0, d = 0, none = 0;
    lsdaExchangeCorrelation(0.6, 0.01, u, d);
    lsdaExchangeCorrelation(0.6, 0, none, unused);
    EXPECT_LT(u, none);
    EXPECT_GT(d, none);
}

// A 20 nm GaAs device with its quantum region over the whole length, so that every point's box lies in
// GaAs; band groups as given.
std::unique_ptr<QuantumDevice> gaas(const std::string& groups, bool spinResolved = false) {
    return setupQuantum(gaasWell(20, "region { name = r x = [0, 20] no_density = yes " + groups + " }"),
                        spinResolved, {}, {}, true);
}

// The density per box of n cm^-3 on the simulation grid.
void uniformDensity(QuantumDevice& q, double perCm3, Array<double>& density) {
    Global& g = q.global();
    density.allocate(g.pointRange);
    for (int x = 1; x <= g.gridSize[0]; ++x)
        density(x, 1, 1) = perCm3 / Units::cm3 / g.invBoxVol(x, 1, 1);
}

// Electrons at 1e18 cm^-3 in GaAs (eps 12.9, m 0.067): rs = 0.60887 effective Bohr radii, effective Hartree
// 10.956 meV, potential -11.861 meV; with a spin polarization the majority spin sees the deeper potential.
TEST(ExchangeCorrelation, GaAsElectronsInEffectiveAtomicUnits) {
    auto q = gaas("Gamma { num_ev = 1 }");
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    QuantumSolver& s = *q->region(0).solvers.at(0);
    Array<double> n, polarization;
    uniformDensity(*q, 1e18, n);
    s.calcExchangeCorrelation(n, polarization, q->database(), q->structure());
    ASSERT_EQ(s.xcPotential.extent(4), 1);
    for (int x = 1; x <= 21; ++x)
        EXPECT_NEAR(s.xcPotential(x, 1, 1, 1) / Units::eV * 1e3, -11.861, 1e-3) << x;

    auto spin = gaas("Gamma { num_ev = 1 }", true);
    QuantumSolver& t = *spin->region(0).solvers.at(0);
    polarization.allocate(q->global().pointRange);
    std::fill(polarization.data(), polarization.data() + polarization.size(), 0.3);
    t.calcExchangeCorrelation(n, polarization, spin->database(), spin->structure());
    ASSERT_EQ(t.xcPotential.extent(4), 2);
    EXPECT_LT(t.xcPotential(10, 1, 1, 1), s.xcPotential(10, 1, 1, 1));
    EXPECT_GT(t.xcPotential(10, 1, 1, 2), s.xcPotential(10, 1, 1, 1));
    n.undefine();
    polarization.undefine();
}

// Holes see the potential energy with the opposite sign; a solver of both carriers takes the sign of the
// net charge point by point.
TEST(ExchangeCorrelation, SignOfHolesAndOfTheNetCharge) {
    auto q = gaas("HH { num_ev = 1 } kp_8band { num_electrons = 1 num_holes = 1 }");
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    QuantumSolver &holes = *q->region(0).solvers.at(0), &both = *q->region(0).solvers.at(1);
    Array<double> n, none;
    uniformDensity(*q, 1e18, n);
    holes.calcExchangeCorrelation(n, none, q->database(), q->structure());
    EXPECT_GT(holes.xcPotential(10, 1, 1, 1), 0);
    both.calcExchangeCorrelation(n, none, q->database(), q->structure());
    const double positive = both.xcPotential(10, 1, 1, 1);
    for (int i = 0; i < n.size(); ++i)
        n[i] = -n[i];
    both.calcExchangeCorrelation(n, none, q->database(), q->structure());
    EXPECT_GT(positive, 0);
    EXPECT_NEAR(both.xcPotential(10, 1, 1, 1), -positive, 1e-15);
    n.undefine();
}

// The quantum part stops without quasi-Fermi levels or potential, and for a spin polarization without the
// spin-resolved model; with no model it does nothing at all.
TEST(ExchangeCorrelation, StopsOfTheQuantumPart) {
    auto q = gaas("Gamma { num_ev = 1 }");
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    Quantum quantum(&q->global(), q->m->density.get());
    Array<double> empty;
    quantum.xcModel = 0;
    EXPECT_FALSE(run_stopping([&] {
                     quantum.computeApproxXC(q->database(), q->structure(), empty, empty, empty, false);
                     quantum.computeExchangeCorrelation(q->database(), q->structure(), empty, empty);
                 }).stopped);
    const struct {
        int model;
        double initial;
        bool approximate, levels;
        const char* text;
    } cases[] = {
        {1, 0, true, false, "\nQuantum::computeApproxXC(): undefined fermi level or potential\n"},
        {2, 0, false, false, "\nQuantum::computeExchangeCorrelation(): undefined fermi level\n"},
        {1, 0.3, true, true, "\nQuantum::computeApproxXC(): LSDA model needed\n"},
    };
    for (const auto& c : cases) {
        quantum.xcModel = c.model;
        quantum.initialSpinPolarization = c.initial;
        const auto r = run_stopping([&] {
            const Array<double>& F = c.levels ? q->electronFermi : empty;
            if (c.approximate) {
                quantum.computeApproxXC(q->database(), q->structure(), F, F, q->potential, false);
            } else {
                quantum.computeExchangeCorrelation(q->database(), q->structure(), F, F);
            }
        });
        EXPECT_TRUE(r.stopped) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
}

} // namespace
