// Strained valence-band edges from the 6x6 Hamiltonian at k = 0, against the closed forms of strain without
// shear: zincblende under biaxial strain along [001] (the heavy hole decoupled, light hole and split-off from
// a 2x2 problem) and under hydrostatic strain, wurtzite under biaxial strain in the c plane, and the
// unstrained levels of both.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "physics/valence_shifts.hpp"

using namespace semquill;

namespace {

Matrix3 diagonal(double xx, double yy, double zz) {
    Matrix3 e{};
    e(0, 0) = xx;
    e(1, 1) = yy;
    e(2, 2) = zz;
    return e;
}

// The seven k.p values of MaterialDb::deformationPotentialsVb.
std::array<double, 7> zincblendeValues(double av, double b, double d) {
    return {av + 2 * b, 0, av - b, 0, 0, std::sqrt(3.0) * d, 0};
}
std::array<double, 7> wurtziteValues(const std::array<double, 6>& D) {
    return {D[1] + D[3] + D[4], D[0], D[1] + D[3] - D[4], D[0] + D[2], D[1], 2 * D[4], std::sqrt(2.0) * D[5]};
}

} // namespace

// With P = a_v tr(eps) and Q = b (eps_zz - eps_xx) along [001]: heavy hole P - Q, light hole and split-off
// P + (Q - Delta)/2 +- sqrt(Delta^2 + 2 Delta Q + 9 Q^2)/2 (the split-off measured from -Delta). In
// compression the heavy hole is on top, in tension the light hole; a hydrostatic strain e moves all three by
// 3 a_v e. In0.2Ga0.8As on GaAs(001) (a_v 1.128, b -1.96, d -4.56, Delta 0.3268 eV) gives +0.037279,
// -0.050804 and -0.036654 eV.
TEST(ValenceShifts, ZincblendeAgainstClosedForms) {
    const Matrix3 frame001 = [] {
        Matrix3 G{};
        G(2, 0) = G(0, 1) = G(1, 2) = 1;
        return G;
    }();
    const struct {
        double av, b, d, delta, xx, zz;
    } cases[] = {
        {1.128, -1.96, -4.56, 0.3268, -0.01412737, 0.01342630},
        {1.16, -2.0, -4.8, 0.341, 0.008, -0.0075},
        {2.46, -2.1, -4.8, 0.044, -0.004, 0.0031},
        {1.16, -2.0, -4.8, 0.341, 0.003, 0.003},
        {1.24, -2.86, -5.28, 0.29, -0.002, -0.002},
    };
    ValenceShifts shifts;
    for (const auto& c : cases) {
        const auto s = shifts.zincblende(diagonal(c.xx, c.xx, c.zz), zincblendeValues(c.av, c.b, c.d),
                                         c.delta, frame001);
        const double P = c.av * (2 * c.xx + c.zz), Q = c.b * (c.zz - c.xx);
        const double root = std::sqrt(c.delta * c.delta + 2 * c.delta * Q + 9 * Q * Q);
        EXPECT_NEAR(s[0], P - Q, 1e-12) << c.xx;
        EXPECT_NEAR(s[1], P + (Q - c.delta + root) / 2, 1e-12) << c.xx;
        EXPECT_NEAR(s[2], P + (Q - c.delta - root) / 2 + c.delta, 1e-12) << c.xx;
        if (c.xx == c.zz) {
            for (double v : s)
                EXPECT_NEAR(v, 3 * c.av * c.xx, 1e-12);
        }
        if (c.xx < c.zz) {
            EXPECT_GT(s[0], s[1]);
        }
        if (c.xx > c.zz) {
            EXPECT_GT(s[1], s[0]);
        }
    }
    const auto s = shifts.zincblende(diagonal(-0.01412737, -0.01412737, 0.01342630),
                                     zincblendeValues(1.128, -1.96, -4.56), 0.3268, frame001);
    EXPECT_NEAR(s[0], 0.037279, 2e-6);
    EXPECT_NEAR(s[1], -0.050804, 2e-6);
    EXPECT_NEAR(s[2], -0.036654, 2e-6);
    // Unstrained: +Delta/3 four times, -2 Delta/3 twice, and no shifts.
    const auto zero = shifts.zincblende(Matrix3{}, zincblendeValues(1.16, -2, -4.8), 0.341, frame001);
    const double want[6] = {-2 * 0.341 / 3, -2 * 0.341 / 3, 0.341 / 3, 0.341 / 3, 0.341 / 3, 0.341 / 3};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(shifts.levels()[k], want[k], 1e-14) << k;
    for (double v : zero)
        EXPECT_NEAR(v, 0, 1e-15);
}

// Biaxial strain in the c plane: theta = D3 eps_zz + D4 (eps_xx + eps_yy), lambda = D1 eps_zz + D2 (eps_xx +
// eps_yy); the heavy hole at Delta1 + Delta2 + theta + lambda, the other two at (Delta1 - Delta2 + theta)/2 +
// lambda +- sqrt(((Delta1 - Delta2 + theta)/2)^2 + 2 Delta3^2), each less its unstrained level. The levels go
// to the bands in the order of the unstrained ones: GaN has the heavy hole on top, the negative crystal field
// of AlN puts it between the other two; where the strain makes two levels cross (GaN stretched in the c
// plane as on AlGaN), the top level keeps the heavy-hole name. Without splittings and strain nothing moves.
TEST(ValenceShifts, WurtziteAgainstClosedForms) {
    const std::array<double, 6> gan = {-3.7, 4.5, 8.2, -4.1, -4.0, -5.5},
                                aln = {-17.1, 7.9, 8.8, -3.9, -3.4, -3.4};
    const struct {
        std::array<double, 6> D;
        std::array<double, 3> delta;
        double xx, zz;
        bool crossed;
    } cases[] = {
        {gan, {0.01, 0.005667, 0.005667}, -0.003, 0.0016, false},
        {gan, {0.01, 0.005667, 0.005667}, 0.0072965, -0.0039837, true},
        {aln, {-0.169, 0.006333, 0.006333}, -0.005, 0.004, false},
        {gan, {0, 0, 0}, 0, 0, false},
    };
    ValenceShifts shifts;
    for (const auto& c : cases) {
        const auto s = shifts.wurtzite(diagonal(c.xx, c.xx, c.zz), wurtziteValues(c.D), c.delta);
        const double d1 = c.delta[0], d2 = c.delta[1], d3 = c.delta[2];
        const double theta = c.D[2] * c.zz + c.D[3] * 2 * c.xx, lambda = c.D[0] * c.zz + c.D[1] * 2 * c.xx;
        auto pair = [&](double t, double l, double sign) {
            const double h = (d1 - d2 + t) / 2;
            return h + l + sign * std::sqrt(h * h + 2 * d3 * d3);
        };
        const double hh = d1 + d2 + theta + lambda, plus = pair(theta, lambda, 1),
                     minus = pair(theta, lambda, -1);
        EXPECT_NEAR(s[0] + d1 + d2, c.crossed ? plus : hh, 1e-12) << c.xx;
        EXPECT_NEAR(s[1] + pair(0, 0, 1), c.crossed ? hh : plus, 1e-12) << c.xx;
        EXPECT_NEAR(s[2] + pair(0, 0, -1), minus, 1e-12) << c.xx;
    }
}
