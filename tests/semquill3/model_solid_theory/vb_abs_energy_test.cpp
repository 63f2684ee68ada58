// Strained valence-band edges at material grid points: the unstrained
// spin-orbit split edges, the gap to the strained conduction band, the order
// of heavy and light holes under biaxial strain, wurtzite crystal-field and
// spin-orbit edges, and the one-to-one assignment of hole kinds.
#include "strained_point_fixture.hpp"

#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "model_solid_theory/cb_new_energy.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "model_solid_theory/vb_abs_energy.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <algorithm>
#include <cmath>

using test_support::run_captured;

namespace {

class VbAbsEnergy : public StrainedPointFixture {};

std::array<double, 3> edges(int i) {
    std::array<double, 3> e{};
    const auto c = run_captured([&] { sq3::vb_abs_energyv(e, i); });
    EXPECT_FALSE(c.stopped()) << c.out;
    return e;
}

} // namespace

TEST_F(VbAbsEnergy, UnstrainedGaAsAndItsGap) {
    make_points({{1, "GaAs"}}, {1, 1});
    const double e_v = sq3::input_kp_parameters::get_6x6_kp_zb_parameters(1).e_v, d = 0.341;
    EXPECT_NEAR(e_v, -0.9136666667, 1e-9);
    const auto e = edges(1);
    EXPECT_NEAR(e[0], e_v + d / 3, 1e-12);
    EXPECT_NEAR(e[1], e_v + d / 3, 1e-12);
    EXPECT_NEAR(e[2], e_v - 2 * d / 3, 1e-12);
    ASSERT_FALSE(run_captured([] { sq3::mod_new_band_struc::gen_new_band_struc(); }).stopped());
    // 300 K, Varshni law on: 1.519 - 5.405e-4 * 300^2 / (300 + 204) eV.
    EXPECT_NEAR(sq3::cb_new_energy(1, 1) - e[0], 1.4225, 1e-4);
    EXPECT_NEAR(sq3::cb_new_energy(1, 1) - e[0], 1.519 - 5.405e-4 * 300 * 300 / 504, 1e-9);
}

TEST_F(VbAbsEnergy, BiaxialStrainOrdersHeavyAndLightHoles) {
    make_points({{1, "GaAs"}}, {1, 2});
    const double av = 1.16, b = -2.0, d = 0.341;
    const double e_v = sq3::input_kp_parameters::get_6x6_kp_zb_parameters(1).e_v;
    for (const auto& [par, perp] : {std::pair{-0.01, 0.009}, {0.01, -0.009}}) {
        strain([=](int) { return biaxial(par, perp); });
        const auto e = edges(1);
        // Bir-Pikus: hh = av tr - Q, Q = -(b/2)(2 par - 2 perp); lh from the lh/so pair.
        const double p = -av * (2 * par + perp), q = -b * (par - perp);
        EXPECT_NEAR(e[0], e_v + d / 3 - p - q, 1e-10);
        EXPECT_NEAR(e[1], e_v + d / 3 - p + (q - d) / 2 + std::sqrt(d * d + 2 * d * q + 9 * q * q) / 2,
                    1e-10);
        if (par < 0) {
            EXPECT_GT(e[0], e[1]) << "compressive strain puts the heavy hole on top";
        } else
            EXPECT_LT(e[0], e[1]);
    }
    // With the debug switch on, the 6x6 comparison prints nothing: both paths agree.
    sq3::control_numeric::debugl = true;
    strain([](int) { return biaxial(-0.01, 0.009); });
    std::array<double, 3> e{};
    const auto c = run_captured([&] { sq3::vb_abs_energyv(e, 1); });
    EXPECT_FALSE(contains(c.out, "hh,lh,so")) << c.out;
}

TEST_F(VbAbsEnergy, WurtziteEdgesAreTheSpinOrbitEigenvalues) {
    make_points({{3, "GaN"}}, {1});
    sq3::material_models::binary_wz_dflt[0].absolute_deformation_potentials_cbs = {-4.9, -4.9, -11.3};
    const auto p = sq3::input_kp_parameters::get_6x6_kp_wz_parameters(1);
    const auto e = edges(1);
    const double c = (p.delta1 - p.delta2) / 2, root = std::sqrt(c * c + 2 * p.delta3 * p.delta3);
    EXPECT_NEAR(e[0], p.e_v + p.delta1 + p.delta2, 1e-12);
    EXPECT_NEAR(e[1], p.e_v + c + root, 1e-12);
    EXPECT_NEAR(e[2], p.e_v + c - root, 1e-12);
}

TEST_F(VbAbsEnergy, BasisFollowsTheStrainAxis) {
    using cm6 = sq3::mod_setup_rot_kp::cmatrix6;
    // Biaxial strain isolates z: the heavy hole is (x + iy)/sqrt2 up to a turn about z.
    cm6 basis, so = sq3::mod_setup_rot_kp::getspinorbitcouplingham(0, 0.1, 0.1);
    sq3::get_basis_vectors(biaxial(0.01, -0.02), basis, so);
    EXPECT_NEAR(std::abs(basis(3, 1)), 0, 1e-15);
    EXPECT_NEAR(std::abs(basis(6, 2)), 0.8164965809277261, 1e-15);
    // Uniaxial along x: the quantisation axis is x, so the light hole's large part sits on x.
    sq3::get_basis_vectors({{{0.02, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, basis, so);
    EXPECT_NEAR(std::abs(basis(4, 2)), 0.8164965809277261, 1e-15);
    // The turned spin-orbit matrix keeps its eigenvalues.
    std::vector<double> w(6);
    cm6 v;
    sq3::generalmath::diagonalizematrix_c(6, so.view(), w, v.view());
    EXPECT_NEAR(w[0], -0.2, 1e-14);
    EXPECT_NEAR(w[5], 0.1, 1e-14);
}

TEST_F(VbAbsEnergy, HoleKindsTakeOneEigenvectorEach) {
    using ov = std::array<std::array<double, 3>, 6>;
    struct row {
        ov overlap;
        std::array<int, 3> pick;
        bool collided;
    };
    const std::vector<row> rows = {
        // Clear case: so on 0, lh on 2, hh on 4.
        {{{{0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}}}, {4, 2, 0}, false},
        // A tie goes to the lower eigenvalue.
        {{{{0, 0, 1}, {0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}, {0, 0, 0}, {0, 0, 0}}}, {2, 3, 0}, false},
        // Heavy and light hole both overlap best with 3: light takes its next best, and it is reported.
        {{{{0, 0, 1}, {0, 0, 0}, {0.1, 0.3, 0}, {0.6, 0.7, 0}, {0, 0, 0}, {0, 0, 0}}}, {3, 2, 0}, true},
    };
    for (const auto& r : rows) {
        bool collided = false;
        EXPECT_EQ(sq3::assign_hole_kinds(r.overlap, collided), r.pick);
        EXPECT_EQ(collided, r.collided);
    }
}

TEST_F(VbAbsEnergy, EveryDatabaseMaterial) {
    const auto& all = database_materials();
    std::vector<int> points;
    for (int m = 1; m <= static_cast<int>(all.size()); ++m)
        points.push_back(m);
    make_points(all, points);
    for (int i = 1; i <= static_cast<int>(all.size()); ++i) {
        const auto e = edges(i);
        if (all[i - 1].first <= 2) {
            EXPECT_NEAR(e[0], e[1], 1e-12) << all[i - 1].second;
        }
        EXPECT_GT(std::max(e[0], e[1]), e[2]) << all[i - 1].second;
    }
}
