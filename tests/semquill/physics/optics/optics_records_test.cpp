// The optics result records: transition maps over the k map with their marker for points without
// strength, and the absorption coefficient from Im epsilon against alpha = omega Im(eps) / (n c) in SI.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/optics/optics_records.hpp"

using namespace semquill;

TEST(OpticsPolarization, TransitionMapsOverTheKMap) {
    // A 3 x 3 k map whose points use the solved points 0, 1 and 2 by columns.
    Array<int> K(-1, 1, -1, 1);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            K(i, j) = j + 1;
    OpticsPolarization p;
    p.addTransition(0, K, {1, 3, 0.5});
    p.addTransition(2, K, {1, 3, 0.25});
    p.addTransition(7, K, {2, 4, 9.0}); // no grid point uses k point 7
    ASSERT_EQ(p.transitions.size(), 2u);
    const OpticsTransitionMap& m = *p.transitions[0];
    EXPECT_EQ(m.from, 1);
    EXPECT_EQ(m.to, 3);
    for (int i = -1; i <= 1; ++i) {
        EXPECT_EQ(m.values(i, -1), 0.5);
        EXPECT_EQ(m.values(i, 0), OpticsTransitionMap::NO_STRENGTH);
        EXPECT_EQ(m.values(i, 1), 0.25);
        for (int j = -1; j <= 1; ++j)
            EXPECT_EQ(p.transitions[1]->values(i, j), OpticsTransitionMap::NO_STRENGTH);
    }
    p.clearTransitions();
    EXPECT_TRUE(p.transitions.empty());
    K.undefine();
}

TEST(OpticsPolarization, AbsorptionFromImEpsilon) {
    // Photon energies i * 1 meV; Im eps 0.05 at 1.5 eV, n = 3.3: alpha = (E / hbar) Im eps / (n c).
    Array<double> imEpsilon(-2, 1600), absorption;
    for (int i = -2; i <= 1600; ++i)
        imEpsilon(i) = 0.05;
    absorptionFromImEpsilon(0.001, 3.3, imEpsilon, absorption);
    ASSERT_EQ(absorption.lower(1), -2);
    EXPECT_EQ(absorption(0), 0.0);
    EXPECT_DOUBLE_EQ(absorption(-2), -absorption(2));
    const double hbarEvS = 6.582119569e-16, cMetrePerS = 299792458.0;
    const double alphaPerMetre = 1.5 / hbarEvS * 0.05 / (3.3 * cMetrePerS);
    EXPECT_NEAR(absorption(1500) * 1e9 / alphaPerMetre, 1.0, 1e-6); // internal lengths are nm
    imEpsilon.undefine();
    absorption.undefine();
}
