// The Slater-Koster two-centre table against its closed forms and against
// the rotation of the bond-along-z table into the bond direction.
#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using sq3::lacewright::sk_parameters;
using sq3::lacewright::sk_table;
using mat3 = std::array<std::array<double, 3>, 3>;

double el(const sk_table& e, int r, int c) {
    return sq3::at1(sq3::at1(e, r), c);
}

TEST(TwoCentreTable, ClosedFormsAtOneTwoTwo) {
    sk_parameters v{};
    v[1] = 2;  // sps
    v[2] = 3;  // pss
    v[3] = 5;  // pps
    v[4] = -1; // ppp
    sk_table e{};
    sq3::lacewright::koster_slater({1.0 / 3, 2.0 / 3, 2.0 / 3}, v, e);
    struct row {
        int r, c;
        double value;
    };
    // s 1, px 2, py 3, pz 4.
    for (const row x : {row{1, 2, 2.0 / 3}, row{1, 3, 4.0 / 3}, row{1, 4, 4.0 / 3}, row{2, 1, -1.0},
                        row{4, 1, -2.0}, row{2, 2, -1.0 / 3}, row{3, 3, 5.0 / 3}, row{2, 3, 4.0 / 3},
                        row{3, 2, 4.0 / 3}, row{3, 4, 8.0 / 3}})
        EXPECT_NEAR(el(e, x.r, x.c), x.value, 1e-12) << x.r << " " << x.c;
}

TEST(TwoCentreTable, ZeroVectorAndAlongMinusZ) {
    sk_parameters v{};
    for (int k = 1; k <= 21; ++k)
        sq3::at1(v, k) = 0.5 * k + 1.0;
    sk_table e{};
    // The engine's form takes the zero vector as it is.
    sq3::lacewright::koster_slater({0, 0, 0}, v, e);
    EXPECT_EQ(el(e, 1, 1), v[0]);
    EXPECT_EQ(el(e, 5, 5), v[5]);
    EXPECT_EQ(el(e, 5, 1), v[6]);
    EXPECT_EQ(el(e, 1, 5), v[7]);
    for (int a = 2; a <= 4; ++a)
        EXPECT_EQ(el(e, a, a), v[4]);
    EXPECT_EQ(el(e, 1, 4), 0.0);
    // The Hamiltonian's form turns near-z bonds onto the axis; the zero vector is +z.
    sq3::cinchel::kosterslater(1e-18, 0, -1, v, 0, 1e-16, e);
    EXPECT_EQ(el(e, 1, 4), -v[1]);
    EXPECT_EQ(el(e, 4, 1), v[2]);
    sq3::cinchel::kosterslater(0, 0, 0, v, 1, 1e-16, e);
    EXPECT_EQ(el(e, 1, 4), v[1]);
    EXPECT_EQ(el(e, 4, 4), v[3]);
    // Without d states the d rows and columns stay 0.
    EXPECT_EQ(el(e, 10, 10), 0.0);
    EXPECT_EQ(el(e, 1, 10), 0.0);
}

// The real d orbitals as quadratic forms r^T Q r (xy, yz, zx, x2-y2,
// 3z2-r2), all traceless with Frobenius norm^2 3/2.
std::array<mat3, 5> d_forms() {
    const double h = std::sqrt(3.0) / 2;
    std::array<mat3, 5> q{};
    q[0][0][1] = q[0][1][0] = h;
    q[1][1][2] = q[1][2][1] = h;
    q[2][2][0] = q[2][0][2] = h;
    q[3][0][0] = h;
    q[3][1][1] = -h;
    q[4][0][0] = q[4][1][1] = -0.5;
    q[4][2][2] = 1.0;
    return q;
}

// The rotation of the ten orbitals: 1 on s and s*, R on p, and on d
// D(mu, nu) = <Q_mu, R Q_nu R^T> / (3/2).
sk_table orbital_rotation(const mat3& R) {
    sk_table D{};
    D[0][0] = D[4][4] = 1.0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            D[1 + a][1 + b] = R[a][b];
    const auto q = d_forms();
    for (int nu = 0; nu < 5; ++nu) {
        mat3 rq{};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                for (int c = 0; c < 3; ++c)
                    for (int d = 0; d < 3; ++d)
                        rq[a][b] += R[a][c] * q[nu][c][d] * R[b][d];
        for (int mu = 0; mu < 5; ++mu) {
            double s = 0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    s += q[mu][a][b] * rq[a][b];
            D[5 + mu][5 + nu] = s / 1.5;
        }
    }
    return D;
}

TEST(TwoCentreTable, EqualsTheRotatedAxialTable) {
    std::mt19937_64 rng(20261220);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        sk_parameters v{};
        for (double& x : v)
            x = 3.0 * u(rng);
        std::array<double, 3> d{u(rng), u(rng), u(rng)};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& x : d)
            x /= len;
        // A rotation R with R z = d: columns e1, e2, d.
        std::array<double, 3> a =
            std::abs(d[0]) < 0.9 ? std::array<double, 3>{1, 0, 0} : std::array<double, 3>{0, 1, 0};
        const double ad = a[0] * d[0] + a[1] * d[1] + a[2] * d[2];
        std::array<double, 3> e1{a[0] - ad * d[0], a[1] - ad * d[1], a[2] - ad * d[2]};
        const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
        for (double& x : e1)
            x /= l1;
        const std::array<double, 3> e2{d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2],
                                       d[0] * e1[1] - d[1] * e1[0]};
        mat3 R{};
        for (int r = 0; r < 3; ++r) {
            R[r][0] = e1[r];
            R[r][1] = e2[r];
            R[r][2] = d[r];
        }
        const sk_table D = orbital_rotation(R);
        sk_table tz{}, e{};
        sq3::lacewright::koster_slater({0, 0, 1}, v, tz);
        sq3::lacewright::koster_slater(d, v, e);
        double worst = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) {
                double s = 0;
                for (int p = 0; p < 10; ++p)
                    for (int q = 0; q < 10; ++q)
                        s += D[r][p] * tz[p][q] * D[c][q];
                worst = std::max(worst, std::abs(s - e[r][c]));
            }
        EXPECT_LT(worst, 1e-12) << trial;

        // The reversed bond with the two ends' parameters exchanged gives the transpose.
        sk_parameters w = v;
        for (auto [x, y] : {std::pair{2, 3}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}})
            std::swap(sq3::at1(w, x), sq3::at1(w, y));
        sk_table back{};
        sq3::lacewright::koster_slater({-d[0], -d[1], -d[2]}, w, back);
        double asym = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                asym = std::max(asym, std::abs(back[c][r] - e[r][c]));
        EXPECT_LT(asym, 1e-12) << trial;
    }
}

} // namespace
