// Elastic constants as matrices: the cubic and hexagonal patterns, the
// compliance as the inverse, the isotropic moduli, and the rotation of the
// fourth-rank tensor against closed forms.
#include "common/run_state.hpp"
#include "strain/elasticity_matrix.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>

namespace ge = sq3::mod_get_elasticity;
namespace te = sq3::mod_transform_elasticity;
using test_support::run_captured;

namespace {

const sq3::matrix3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

double at(const ge::matrix6& m, int a, int b) {
    return m[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)];
}

// Rotation by angle t about crystal axis z: rows are the new axes.
sq3::matrix3 about_z(double t) {
    return {{{std::cos(t), std::sin(t), 0}, {-std::sin(t), std::cos(t), 0}, {0, 0, 1}}};
}

} // namespace

TEST(Elasticity, CubicAndHexagonalPatterns) {
    const double s = 1e9;
    const auto zb = ge::elasticity_of_constants(1, {122, 57, 60, 0, 0}, s);
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b) {
            const double want = a == b ? (a <= 3 ? 122e9 : 60e9) : (a <= 3 && b <= 3 ? 57e9 : 0.0);
            EXPECT_EQ(at(zb, a, b), want) << a << "," << b;
        }
    // GaN (c11 c12 c13 c33 c44): C66 is (C11 - C12) / 2 exactly.
    const auto wz = ge::elasticity_of_constants(3, {390, 145, 106, 398, 105}, s);
    EXPECT_EQ(at(wz, 6, 6), (at(wz, 1, 1) - at(wz, 1, 2)) / 2);
    EXPECT_EQ(at(wz, 3, 3), 398e9);
    EXPECT_EQ(at(wz, 2, 3), 106e9);
    EXPECT_EQ(at(wz, 5, 5), 105e9);
    EXPECT_EQ(at(wz, 4, 6), 0.0);
    // Air: all constants zero give a zero matrix, which rotates to zero.
    auto air = ge::elasticity_of_constants(3, {}, s);
    EXPECT_EQ(air, ge::matrix6{});
    te::transform_elasticity(air, about_z(0.3));
    EXPECT_EQ(air, ge::matrix6{});
    const auto r = run_captured([] { ge::elasticity_of_constants(5, {}, 1); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error get_elasticity: material_model_number ill-defined.\n");
}

TEST(Elasticity, ComplianceIsTheInverse) {
    for (const auto& [model, c] : {std::pair{3, std::array<double, 5>{390, 145, 106, 398, 105}},
                                   std::pair{1, std::array<double, 5>{122.1, 56.6, 60, 0, 0}}}) {
        const auto C = ge::elasticity_of_constants(model, c, 1e9);
        const auto S = ge::getcompliancematrix(C);
        for (std::size_t a = 0; a < 6; ++a)
            for (std::size_t b = 0; b < 6; ++b) {
                double sc = 0;
                for (std::size_t k = 0; k < 6; ++k)
                    sc += S[a][k] * C[k][b];
                EXPECT_NEAR(sc, a == b ? 1.0 : 0.0, 1e-14) << model << ": " << a << "," << b;
            }
    }
}

TEST(Elasticity, IsotropicModuliOfCubicConstants) {
    EXPECT_NEAR(ge::bulkmodulus(122, 57), 78.667, 5e-4);
    EXPECT_NEAR(ge::shearmodulus(122, 57, 60), 49, 1e-12);
    EXPECT_NEAR(ge::youngmodulus(122, 57, 60), 121.726, 5e-4);
    EXPECT_NEAR(ge::poissonratio(122, 57, 60), 0.24211, 5e-6);
    // The Poisson ratio of K and G: (3K - 2G) / (2 (3K + G)).
    const double K = ge::bulkmodulus(122, 57), G = ge::shearmodulus(122, 57, 60);
    EXPECT_NEAR(ge::poissonratio(122, 57, 60), (3 * K - 2 * G) / (2 * (3 * K + G)), 1e-15);
    EXPECT_EQ(ge::biaxialpoissonratio(-0.01, 0.008), 0.8);
    EXPECT_EQ(ge::biaxialpoissonratio(0, 0.008), 0.0);
}

TEST(Elasticity, RotationAgainstClosedForms) {
    const double c11 = 122.1e9, c12 = 56.6e9, c44 = 60e9;
    const auto C = ge::elasticity_of_constants(1, {122.1, 56.6, 60, 0, 0}, 1e9);
    // The identity leaves the matrix unchanged, bit for bit.
    auto same = C;
    te::transform_elasticity(same, identity);
    EXPECT_EQ(same, C);
    // A cubic crystal turned by 45 degrees about [001]:
    // C'11 = (c11 + c12) / 2 + c44, C'12 = (c11 + c12) / 2 - c44, C'66 = (c11 - c12) / 2.
    auto turned = C;
    te::transform_elasticity(turned, about_z(std::atan(1.0)));
    const double tol = 1e-15 * c11 * 10;
    EXPECT_NEAR(at(turned, 1, 1), (c11 + c12) / 2 + c44, tol);
    EXPECT_NEAR(at(turned, 1, 2), (c11 + c12) / 2 - c44, tol);
    EXPECT_NEAR(at(turned, 6, 6), (c11 - c12) / 2, tol);
    EXPECT_NEAR(at(turned, 3, 3), c11, tol);
    EXPECT_NEAR(at(turned, 4, 4), c44, tol);
    EXPECT_EQ(at(turned, 1, 6), 0.0);
    // A hexagonal crystal is isotropic about its c axis.
    const auto W = ge::elasticity_of_constants(3, {390, 145, 106, 398, 105}, 1e9);
    auto spun = W;
    te::transform_elasticity(spun, about_z(0.7));
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            EXPECT_NEAR(at(spun, a, b), at(W, a, b), 1e-14 * 398e9) << a << "," << b;
}

// The rotated matrix is the Voigt collapse of the rotated fourth-rank
// tensor, for an orientation that mixes all axes.
TEST(Elasticity, RotatedMatrixIsTheCollapsedRotatedTensor) {
    const double t = 0.4, u = 1.1;
    const sq3::matrix3 Rz = about_z(t);
    const sq3::matrix3 Rx = {{{1, 0, 0}, {0, std::cos(u), std::sin(u)}, {0, -std::sin(u), std::cos(u)}}};
    sq3::matrix3 R{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
                R[i][j] += Rx[i][k] * Rz[k][j];
    for (const auto& [model, c] : {std::pair{3, std::array<double, 5>{390, 145, 106, 398, 105}},
                                   std::pair{1, std::array<double, 5>{122.1, 56.6, 60, 0, 0}}}) {
        const auto C = ge::elasticity_of_constants(model, c, 1e9);
        auto rotated = C;
        te::transform_elasticity(rotated, R);
        const auto full = te::calcrotatedtensor(C, R);
        const int pairs[6][2] = {{1, 1}, {2, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
        for (int a = 1; a <= 6; ++a)
            for (int b = 1; b <= 6; ++b) {
                const auto& p = pairs[a - 1];
                const auto& r = pairs[b - 1];
                EXPECT_NEAR(at(rotated, a, b), full(p[0], p[1], r[0], r[1]), 1e-14 * 400e9)
                    << model << ": " << a << b;
            }
    }
}

TEST(Elasticity, FullTensorAndItsThreshold) {
    const auto C = ge::elasticity_of_constants(1, {122, 57, 60, 0, 0}, 1);
    const auto t = te::calcrotatedtensor(C, identity);
    EXPECT_EQ(t(1, 1, 1, 1), 122.0);
    EXPECT_EQ(t(1, 1, 2, 2), 57.0);
    EXPECT_EQ(t(2, 3, 2, 3), 60.0);
    EXPECT_EQ(t(3, 2, 2, 3), 60.0);
    EXPECT_EQ(t(1, 2, 1, 3), 0.0);
    // Entries at or below 1e-10 stay zero, the others are filled symmetrically.
    auto small = C;
    small[0][1] = small[1][0] = 1e-10;
    const auto m = te::get_elasticity_mod_tensor(small, identity);
    EXPECT_EQ(m(1, 1, 2, 2), 0.0);
    EXPECT_EQ(m(2, 2, 1, 1), 0.0);
    EXPECT_EQ(m(1, 3, 1, 3), 60.0);
    EXPECT_EQ(m(3, 1, 3, 1), 60.0);
    EXPECT_EQ(m(3, 1, 1, 3), 60.0);
}

TEST(Elasticity, MatrixNotSymmetricOnInputStops) {
    auto C = ge::elasticity_of_constants(1, {122, 57, 60, 0, 0}, 1e9);
    C[0][1] *= 1 + 1e-12;
    for (const bool full : {false, true}) {
        const auto r = run_captured([&] {
            if (full)
                te::get_elasticity_mod_tensor(C, identity);
            else
                te::transform_elasticity(C, identity);
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Error transform_elasticity: Elasticity matrix not symmetric on input.\n");
    }
    // A difference within 1e-15 of the largest element passes.
    auto close = ge::elasticity_of_constants(1, {122, 57, 60, 0, 0}, 1e9);
    close[0][1] += 1e-7;
    EXPECT_FALSE(run_captured([&] { te::transform_elasticity(close, identity); }).stopped());
    // A small positive element of a matrix that needs cleaning (not exactly
    // symmetric after the rotation) is reported with the matrix, and the
    // run ends.
    auto tiny = ge::elasticity_of_constants(1, {122, 57, 60, 0, 0}, 1);
    tiny[0][3] = 1e-6;
    tiny[3][0] = 1e-6 + 1e-20;
    const auto r = run_captured([&] { te::transform_elasticity(tiny, identity); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 5), "E_M:\n");
}
