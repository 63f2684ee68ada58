// The tight-binding lead of contact block reduction: its wave vector and self-energy inside and outside
// the band, for electrons and holes, at the three boundary kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "physics/cbr.hpp"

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
