// The residual norms after a double step of the composite-step solvers, against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/krylov_complex.hpp"
#include "numerics/krylov_real.hpp"

using namespace semquill;

TEST(KrylovStepNorm, HandComputedValues) {
    // Real: pap qq = 2, rho qq = 8, zeta pap = 1.5, so the components are 2 - 4 - 3 = -5 and 4 + 8 - 1.5
    // = 10.5.
    const double r[2] = {1, 2}, q[2] = {0.5, -1}, v[2] = {2, 1};
    EXPECT_NEAR(cscg_resnorm_r(2, 2.0, 3.0, 0.5, 4.0, r, q, v), std::sqrt(25 + 110.25), 1e-13);
    // Complex: sigma omega = 2 + 2i, omega rho = -1 + i, sigma X = 2, so the component is
    // (2 + 2i) - (-1 + i) - 2 i = 3 - i.
    const complex8 i(0, 1);
    const complex8 rc[1] = {1}, qc[1] = {1}, yc[1] = {i};
    EXPECT_NEAR(cs_step2_resnorm(1, i, complex8(1), complex8(2), complex8(1, 1), rc, qc, yc), std::sqrt(10.0),
                1e-14);
    // No components: zero.
    EXPECT_EQ(cscg_resnorm_r(0, 2.0, 3.0, 0.5, 4.0, r, q, v), 0.0);
}
