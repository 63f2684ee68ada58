#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace gm = sq3::generalmath;

namespace {

// Rotation by angle t about a unit axis (Rodrigues' formula).
sq3::matrix<double> rotation(double t, const sq3::vector3& n) {
    sq3::matrix<double> r(3, 3);
    const double c = std::cos(t), s = std::sin(t);
    const double k[3][3] = {{0, -n[2], n[1]}, {n[2], 0, -n[0]}, {-n[1], n[0], 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double kk = 0;
            for (int l = 0; l < 3; ++l)
                kk += k[i][l] * k[l][j];
            r(i + 1, j + 1) = (i == j ? 1.0 : 0.0) + s * k[i][j] + (1 - c) * kk;
        }
    return r;
}

sq3::matrix<double> identity(int n) {
    sq3::matrix<double> m(n, n);
    for (int i = 1; i <= n; ++i)
        m(i, i) = 1.0;
    return m;
}

TEST(RotationMatrix, IdentityTestIsInclusive) {
    EXPECT_TRUE(gm::is_identitymatrix(identity(3)));
    EXPECT_TRUE(gm::is_identitymatrix(sq3::matrix<double>(0, 0)));
    auto m = identity(3);
    m(2, 3) = 1e-13;
    EXPECT_TRUE(gm::is_identitymatrix(m));
    m(2, 3) = 2e-13;
    EXPECT_FALSE(gm::is_identitymatrix(m));
    m = identity(3);
    m(1, 1) = 1.0 + 3e-13;
    EXPECT_FALSE(gm::is_identitymatrix(m));

    sq3::out::capture cap;
    EXPECT_THROW(gm::is_identitymatrix(sq3::matrix<double>(2, 3)), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " dim /= dim2\n"
                         " dim  =            2\n"
                         " dim2 =            3\n"
                         " Quadratic (N x N) matrix expected. Matrix is:            2  x            3\n");
}

TEST(RotationMatrix, AngleFromTrace) {
    EXPECT_EQ(gm::getangleofrotationmatrix(identity(3)), 0.0);
    EXPECT_NEAR(gm::getangleofrotationmatrix(rotation(gm::pi / 2, {0, 0, 1})), gm::pi / 2, 1e-15);
    sq3::matrix<double> r2(2, 2);
    r2(1, 1) = r2(2, 2) = std::cos(gm::pi / 3);
    r2(2, 1) = std::sin(gm::pi / 3);
    r2(1, 2) = -r2(2, 1);
    EXPECT_NEAR(gm::getangleofrotationmatrix(r2), gm::pi / 3, 1e-15);

    // a trace past 3 by rounding must not give NaN: the arccos argument is clamped
    auto m = identity(3);
    m(1, 1) = 1.0 + 4e-16 * 4;
    EXPECT_EQ(gm::getangleofrotationmatrix(m), 0.0);
    // and a trace just below -1 (rotation by pi) gives pi
    auto half = rotation(gm::pi, {0, 0, 1});
    half(1, 1) = -1.0 - 1e-15;
    EXPECT_EQ(gm::getangleofrotationmatrix(half), gm::pi);

    sq3::out::capture cap;
    EXPECT_THROW(gm::getangleofrotationmatrix(identity(4)), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " Error GetAngleOfRotationMatrix: 2x2 or 3x3 matrix is required.\n"
                         " dim =            4\n");
}

TEST(RotationMatrix, AxisAndReportOfQuarterTurnAboutZ) {
    sq3::matrix<double> r(3, 3);
    r(1, 2) = -1.0;
    r(2, 1) = 1.0;
    r(3, 3) = 1.0;
    sq3::vector3 axis{};
    sq3::out::capture cap;
    gm::getaxisofrotationmatrix(axis, r);
    EXPECT_EQ(axis[0], 0.0);
    EXPECT_EQ(axis[1], 0.0);
    EXPECT_EQ(std::abs(axis[2]), 1.0);

    // The eigenvalues come in the order of the eigensolver: here i, -i, 1.
    const std::string expected =
        " \n"
        " Eigenvalues:\n"
        " (     0.000000000,     1.000000000)    ==>   e^(+i theta) = cos(theta) + i sin(theta)\n"
        " (     0.000000000,    -1.000000000)    ==>   e^(-i theta) = cos(theta) - i sin(theta)\n"
        " (     1.000000000,     0.000000000)    ==>   eigenvalue = 1: axis of rotation        \n"
        " \n"
        " Eigenvector: axis of rotation\n"
        " (      0.000000000     0.000000000 ) \n"
        " (      0.000000000     0.000000000 ) \n"
        " (      1.000000000     0.000000000 ) \n"
        " \n"
        " Eigenvector: 2nd and 3rd\n"
        " (      0.707106781     0.000000000 ) \n"
        " (      0.000000000    -0.707106781 ) \n"
        " (      0.000000000     0.000000000 ) \n"
        " \n"
        " (      0.707106781    -0.000000000 ) \n"
        " (      0.000000000     0.707106781 ) \n"
        " (      0.000000000    -0.000000000 ) \n"
        " \n"
        " sin(theta) =  (1.0000000000000000,0.0000000000000000)\n"
        " cos(theta) =  (0.0000000000000000,0.0000000000000000)\n"
        " theta = arcsin( sin(theta) ) =     90.000000000 \xC2\xB0 =      0.500000000 [pi] =      "
        "1.570796327\n"
        " theta = arccos( cos(theta) ) =     90.000000000 \xC2\xB0 =      0.500000000 [pi] =      "
        "1.570796327\n";
    EXPECT_EQ(cap.str(), expected);
}

TEST(RotationMatrix, ArcsineAndArccosineLines) {
    struct row {
        double degrees;
        const char* arcsin_degrees;
        const char* arccos_degrees;
    };
    // arcsin covers 0..90 degrees only; a half turn has sine 0
    const row rows[] = {{120.0, "    60.000000000", "   120.000000000"},
                        {180.0, "     0.000000000", "   180.000000000"},
                        {30.0, "    30.000000000", "    30.000000000"}};
    for (const auto& c : rows) {
        const double len = std::sqrt(3.0);
        sq3::vector3 axis{};
        sq3::out::capture cap;
        gm::getaxisofrotationmatrix(
            axis, rotation(gm::getradiantfromdegree(c.degrees), {1 / len, 1 / len, 1 / len}));
        const std::string s = cap.str();
        EXPECT_NE(s.find(std::string(" theta = arcsin( sin(theta) ) = ") + c.arcsin_degrees),
                  std::string::npos)
            << c.degrees << "\n"
            << s;
        EXPECT_NE(s.find(std::string(" theta = arccos( cos(theta) ) = ") + c.arccos_degrees),
                  std::string::npos)
            << c.degrees << "\n"
            << s;
        EXPECT_EQ(s.find("NaN"), std::string::npos) << s;
        // the axis is (1,1,1)/sqrt(3) up to sign
        EXPECT_NEAR(std::abs(axis[0] + axis[1] + axis[2]), len, 1e-12) << c.degrees;
    }
}

TEST(RotationMatrix, AxisNeedsThreeByThree) {
    sq3::vector3 axis{};
    sq3::out::capture cap;
    EXPECT_THROW(gm::getaxisofrotationmatrix(axis, identity(2)), sq3::stop_exception);
    EXPECT_NE(cap.str().find(" dim =            2\n"), std::string::npos);
}

TEST(RotationMatrix, NoUnitEigenvalueIsReportedAndTheRunGoesOn) {
    // a reflection through the origin has eigenvalues -1, -1, -1
    sq3::matrix<double> m(3, 3);
    for (int i = 1; i <= 3; ++i)
        m(i, i) = -1.0;
    sq3::vector3 axis{7, 7, 7};
    sq3::out::capture cap;
    gm::getaxisofrotationmatrix(axis, m);
    EXPECT_EQ(axis, (sq3::vector3{7, 7, 7}));
    const std::string s = cap.str();
    EXPECT_NE(s.find(" Error GetAxisOfRotationMatrix: Something went wrong.\n RotationMatrixM:\n"),
              std::string::npos);
    EXPECT_NE(s.find(" Error GetAxisOfRotationMatrix: Rotation axis not found.\n"), std::string::npos);
    EXPECT_NE(s.find(" theta = arccos( cos(theta) ) = "), std::string::npos);
}

} // namespace
