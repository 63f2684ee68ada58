// The rotation tables of the k.p parameters: the identity reproduces the
// crystal-axis structure of the valence block and the couplings, rotations
// move the terms where the axes go, and every proper rotation keeps the
// trace of the diagonal kinetic terms and the spin-orbit spectrum.
#include "common/run_state.hpp"
#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"
#include "electronic_structure/rotate_hamiltonian/update_rotation.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rk = sq3::mod_setup_rot_kp;
using sq3::matrix3;
using test_support::run_captured;

namespace {

const matrix3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// 90 degrees about the crystal z axis: crystal x goes to simulation y.
const matrix3 about_z = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
// Crystal z onto simulation y (crystal x stays x, crystal y goes to -z).
const matrix3 z_onto_y = {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};

// A rotation about the axis (1, 2, 3) by 0.7 rad (Rodrigues' formula).
matrix3 general_rotation() {
    const double n = std::sqrt(14.0), a[3] = {1 / n, 2 / n, 3 / n}, t = 0.7;
    const double c = std::cos(t), s = std::sin(t);
    matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = (i == j ? c : 0.0) + (1 - c) * a[i] * a[j];
            const int k = 3 - i - j;
            if (i != j) r[i][j] += ((i + 1) % 3 == j ? -1.0 : 1.0) * s * a[k];
        }
    return r;
}

// The non-zero entries of one term at one pair, as (alpha, beta, value).
struct entry {
    int a, b;
    double v;
};
std::vector<entry> nonzero(const rk::hvv_table& h, int t, int p) {
    std::vector<entry> e;
    for (int b = 1; b <= 3; ++b)
        for (int a = 1; a <= 3; ++a)
            if (std::abs(h(a, b, t, p)) > 1e-14) e.push_back({a, b, h(a, b, t, p)});
    return e;
}

void expect_entries(const rk::hvv_table& h, int t, int p, std::vector<entry> expected) {
    const auto got = nonzero(h, t, p);
    ASSERT_EQ(got.size(), expected.size()) << "term " << t << " pair " << p;
    for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].a, expected[n].a) << "term " << t << " pair " << p;
        EXPECT_EQ(got[n].b, expected[n].b) << "term " << t << " pair " << p;
        EXPECT_NEAR(got[n].v, expected[n].v, 1e-14) << "term " << t << " pair " << p;
    }
}

std::vector<double> eigenvalues(rk::cmatrix6 m) {
    std::vector<double> w(6);
    EXPECT_EQ(LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', 6, m.v.data(), 6, w.data()), 0);
    return w;
}

} // namespace

TEST(KpRotationTables, IdentityReproducesTheCrystalStructure) {
    const auto h = rk::setup_rotationcoeffm(identity);
    // kx kx: L1 at (1,1), M1 at (2,2), M3 at (3,3); nothing else.
    expect_entries(h, 1, 1, {{1, 1, 1}});
    expect_entries(h, 3, 1, {{2, 2, 1}});
    expect_entries(h, 5, 1, {{3, 3, 1}});
    for (int t : {2, 4, 6, 7, 8, 9})
        expect_entries(h, t, 1, {});
    // kx ky + ky kx: the upper N1 term at (1,2), the lower one at (2,1).
    expect_entries(h, 6, 4, {{1, 2, 1}});
    expect_entries(h, 8, 4, {{2, 1, 1}});
    for (int t : {1, 2, 3, 4, 5, 7, 9})
        expect_entries(h, t, 4, {});
    // kz kz: L2 at (3,3), M2 at (1,1) and (2,2).
    expect_entries(h, 2, 3, {{3, 3, 1}});
    expect_entries(h, 4, 3, {{1, 1, 1}, {2, 2, 1}});

    const auto c = rk::setup_rotationcondm(identity);
    const auto k = rk::setup_rotation_p_m(identity);
    for (int p = 1; p <= 6; ++p)
        for (int u = 1; u <= 3; ++u)
            for (int a = 1; a <= 3; ++a) {
                const bool one = (a == 1 && u == 1 && p == 6) || (a == 2 && u == 2 && p == 5) ||
                                 (a == 3 && u == 3 && p == 4);
                EXPECT_EQ(c(a, u, p), one ? 1.0 : 0.0) << a << u << p;
            }
    for (int i = 1; i <= 3; ++i)
        for (int q = 1; q <= 2; ++q)
            for (int a = 1; a <= 3; ++a) {
                const bool one = (a == 3 && q == 1 && i == 3) || (q == 2 && a == i && a <= 2);
                EXPECT_EQ(k(a, q, i), std::complex<double>(0, one ? 1 : 0)) << a << q << i;
            }
    const auto split = rk::setup_crystalsplit_wurm(identity, 0.02);
    EXPECT_EQ(split, (matrix3{{{0.02, 0, 0}, {0, 0.02, 0}, {0, 0, 0}}}));
    EXPECT_EQ(rk::setup_rotationspin_wurm(identity, 0.1, 0.2).v, rk::getspinorbitcouplingham(0, 0.1, 0.2).v);
}

TEST(KpRotationTables, RotationsMoveTermsWithTheAxes) {
    // 90 degrees about z swaps x and y: L1, M1 and M3 keep their places at kx kx and ky ky.
    const auto z = rk::setup_rotationcoeffm(about_z);
    const auto i = rk::setup_rotationcoeffm(identity);
    for (int t : {1, 3, 5})
        for (int p : {1, 2})
            for (int b = 1; b <= 3; ++b)
                for (int a = 1; a <= 3; ++a)
                    EXPECT_NEAR(z(a, b, t, p), i(a, b, t, p), 1e-14) << t << p << a << b;
    const matrix3 d = {{{0.3, 0, 0}, {0, 0.3, 0}, {0, 0, 0}}};
    const auto near = [](const matrix3& x, const matrix3& y) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::abs(x[r][c] - y[r][c]) > 1e-14) return false;
        return true;
    };
    EXPECT_TRUE(near(rk::setup_crystalsplit_wurm(about_z, 0.3), d));

    // Crystal z onto simulation y: L2 at ky ky, orbital (2,2); the crystal field on x and z.
    const auto y = rk::setup_rotationcoeffm(z_onto_y);
    expect_entries(y, 2, 2, {{2, 2, 1}});
    EXPECT_TRUE(near(rk::setup_crystalsplit_wurm(z_onto_y, 0.3), {{{0.3, 0, 0}, {0, 0, 0}, {0, 0, 0.3}}}));
}

TEST(KpRotationTables, ProperRotationsKeepTraceAndSpinOrbitSpectrum) {
    const auto so = eigenvalues(rk::getspinorbitcouplingham(0, 0.11, 0.13));
    for (const matrix3& r : {identity, about_z, z_onto_y, general_rotation()}) {
        const auto h = rk::setup_rotationcoeffm(r);
        double trace = 0;
        for (int p = 1; p <= 3; ++p)
            for (int a = 1; a <= 3; ++a)
                trace += h(a, a, 1, p);
        EXPECT_NEAR(trace, 2.0, 1e-13);
        const auto rotated = eigenvalues(rk::setup_rotationspin_wurm(r, 0.11, 0.13));
        for (std::size_t n = 0; n < 6; ++n)
            EXPECT_NEAR(rotated[n], so[n], 1e-13);
        // Every N term enters with equal weights above and below the diagonal.
        for (int p = 1; p <= 6; ++p)
            for (int b = 1; b <= 3; ++b)
                for (int a = 1; a <= 3; ++a) {
                    EXPECT_NEAR(h(a, b, 6, p), h(b, a, 8, p), 1e-14);
                    EXPECT_NEAR(h(a, b, 7, p), h(b, a, 9, p), 1e-14);
                }
    }
    // The first-order coupling with P1 = P2 = P is i P k_alpha.
    const auto k = rk::setup_rotation_p_m(general_rotation());
    for (int i = 1; i <= 3; ++i)
        for (int a = 1; a <= 3; ++a)
            EXPECT_NEAR(std::abs(k(a, 1, i) + k(a, 2, i) - std::complex<double>(0, a == i)), 0.0, 1e-14);
}

TEST(KpRotationTables, NamesAndPointNumbersOutOfRangeStop) {
    EXPECT_EQ(rk::rotate_kpparameter(about_z, "L1_11  "), rk::rotate_kpparameter(about_z, "L1_11"));
    EXPECT_NEAR(rk::rotate_kpparameter(about_z, "L1_11")[1][1], 1.0, 1e-15);
    const auto r = run_captured([] { rk::rotate_kpparameter(identity, "N3"); });
    EXPECT_EQ(r.message, "Error Rotate_kpParameter: kpParameterC ill-defined.");

    sq3::run_state::reset_all();
    sq3::define_geometry::n_material_points = 4;
    for (int i : {0, 5}) {
        sq3::mod_update_rotation::kp_rotation_tables t;
        const auto s =
            run_captured([&] { sq3::mod_update_rotation::updaterotation_kp_strain_i_mat(i, 0, 0, 0, t); });
        EXPECT_EQ(s.message, "Error UpdateRotation_kp_strain_i_mat: Index out of range.") << i;
    }
    // A node outside the grid stops before its material is looked up.
    sq3::gitter::n_1 = 5;
    sq3::gitter::n_2 = sq3::gitter::n_3 = 1;
    sq3::mod_update_rotation::kp_rotation_tables t;
    EXPECT_EQ(run_captured([&] {
                  sq3::mod_update_rotation::updaterotation_kp_strain(6, 1, 1, 0, 0, 0, t);
              }).message,
              "Error GetStrainHvvPhysGridPoint: Index out of range.");
    sq3::run_state::reset_all();
}

// The nine elements of R row by row: r11, r12, r13, r21, ..., r33.
TEST(KpRotationTables, ElementsOfTheRotationRowByRow) {
    const matrix3 r{{{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}};
    EXPECT_EQ(rk::map_rotm_to_rijm(r), (std::array<double, 9>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}));
}
