// Hole band edges and mass tensors of the strained 6-band k.p Hamiltonian,
// checked against the closed forms of deformation-potential theory and the
// Luttinger masses.
#include "strained_point_fixture.hpp"

#include "model_solid_theory/kp2sb.hpp"
#include "model_solid_theory/vb_mass_tensor.hpp"

#include <cmath>
#include <numbers>

namespace kp = sq3::kp2sb;
using test_support::run_captured;

namespace {

class Kp2sb : public StrainedPointFixture {
  protected:
    void SetUp() override {
        StrainedPointFixture::SetUp();
        make_points({{1, "GaAs"}}, {1});
    }
    // GaAs from the database: gamma = (6.98, 2.06, 2.93), a_v = 1.16, b = -2, d = -4.8, Delta = 0.341.
    static void load_gaas(const tensor& eps) {
        const double h = sq3::derived_constants::h2b2m_evaa2;
        kp::init_strain(eps);
        kp::init_lmn_param(-16.22 * h, -3.86 * h, -17.58 * h, 1.16, -2.0, -4.8, 0.341);
    }
};

// Bir-Pikus edges at k = 0 relative to the average valence band (eV):
// P = -a_v tr e, Q = -(b/2)(e11 + e22 - 2 e33); hh = -P - Q,
// lh/so = -P + (Q - D)/2 +- sqrt(D^2 + 2 D Q + 9 Q^2)/2, plus D/3.
std::array<double, 3> bir_pikus(double par, double perp) {
    const double av = 1.16, b = -2.0, dso = 0.341;
    const double p = -av * (2 * par + perp), q = -b / 2 * (2 * par - 2 * perp);
    const double root = std::sqrt(dso * dso + 2 * dso * q + 9 * q * q);
    return {-p - q + dso / 3, -p + (q - dso) / 2 + root / 2 + dso / 3,
            -p + (q - dso) / 2 - root / 2 + dso / 3};
}

} // namespace

TEST_F(Kp2sb, EdgesFollowDeformationPotentialTheory) {
    // The Luttinger parameters come back from L, M, N.
    load_gaas({});
    EXPECT_NEAR(kp::g1, 6.98, 1e-12);
    EXPECT_NEAR(kp::g2, 2.06, 1e-12);
    EXPECT_NEAR(kp::g3, 2.93, 1e-12);
    struct row {
        double par, perp;
    };
    for (const row& r :
         {row{0, 0}, row{-0.01, 0.009}, row{0.01, -0.009}, row{-0.02, 0.018}, row{0.004, 0.004}}) {
        load_gaas(biaxial(r.par, r.perp));
        std::array<double, 3> got{};
        const auto c = run_captured([&] { got = kp::get_shifts(); });
        ASSERT_FALSE(c.stopped()) << c.out;
        const auto want = bir_pikus(r.par, r.perp);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-10) << r.par << " band " << i;
        if (r.par < 0 && r.perp > 0) { // compressive: heavy hole on top
            EXPECT_GT(got[0], got[1]);
        }
        if (r.par > 0 && r.perp < 0) {
            EXPECT_LT(got[0], got[1]);
        }
    }
    load_gaas({});
    const auto s = kp::get_shifts();
    EXPECT_NEAR(s[0], 0.341 / 3, 1e-12);
    EXPECT_NEAR(s[1], 0.341 / 3, 1e-12);
    EXPECT_NEAR(s[2], -2 * 0.341 / 3, 1e-12);
    EXPECT_EQ(kp::states0v[0].label, "hh");
    EXPECT_EQ(kp::states0v[5].label, "so");
}

// The same edges from the parameters given directly in atomic units
// (Luttinger parameters, deformation potentials and Delta in Hartree) with
// the strain passed along.
TEST_F(Kp2sb, EdgesFromParametersInAtomicUnits) {
    const double h = sq3::mod_physical_constants::hartree_ev;
    for (const auto& [par, perp] : {std::pair{0.0, 0.0}, {-0.01, 0.009}, {0.012, -0.01}}) {
        kp::init_kp_param(biaxial(par, perp), 1.16 / h, -2.0 / h, -4.8 / h, 6.98, 2.06, 2.93, 0.341 / h);
        std::array<double, 3> got{};
        const auto c = run_captured([&] { got = kp::get_shifts(); });
        ASSERT_FALSE(c.stopped()) << c.out;
        const auto want = bir_pikus(par, perp);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-10) << par << " band " << i;
    }
    EXPECT_EQ(kp::g3, 2.93);
}

TEST_F(Kp2sb, AnglesOfTheQuantisationAxis) {
    const double pi = std::numbers::pi;
    struct row {
        sq3::vector3 a;
        double theta, phi;
    };
    for (const row& r :
         {row{{0, 0, 0}, 0, 0}, row{{0, 0, -2}, pi, 0}, row{{0, 1, 0}, pi / 2, pi / 2},
          row{{0, -1, 0}, pi / 2, -pi / 2}, row{{-1, 0, 0}, pi / 2, pi}, row{{1, 1, 0}, pi / 2, pi / 4}}) {
        const auto a = kp::angles(r.a);
        EXPECT_NEAR(a[0], r.theta, 1e-12);
        EXPECT_NEAR(a[1], r.phi, 1e-12);
    }
    // Biaxial strain quantises along z whether e33 is above or below e11.
    for (double perp : {0.02, -0.02}) {
        load_gaas(biaxial(0.01, perp));
        const auto axis = kp::quantisation_axis({1, 0, 0});
        EXPECT_NEAR(std::abs(axis[2]), 1, 1e-12);
    }
    // Isotropic strain quantises along k.
    load_gaas(biaxial(0.01, 0.01));
    EXPECT_EQ(kp::quantisation_axis({0.3, 0.1, 0}), (sq3::vector3{0.3, 0.1, 0}));
    // The spinor rotation is unitary.
    const auto u = kp::make_rotspinor(0.7, 1.9);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) {
            std::complex<double> s = 0;
            for (int k = 1; k <= 6; ++k)
                s += u(i, k) * std::conj(u(j, k));
            EXPECT_NEAR(std::abs(s - (i == j ? 1.0 : 0.0)), 0, 1e-14);
        }
}

TEST_F(Kp2sb, MassTensorsAreTheLuttingerMasses) {
    load_gaas({});
    const auto t = kp::calc_mass_tensor_log(1e-4);
    const double g1 = 6.98, g2 = 2.06;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(t[0][i][i], 1 / (g1 - 2 * g2), 1e-6) << i;
        EXPECT_NEAR(t[1][i][i], 1 / (g1 + 2 * g2), 1e-6) << i;
        EXPECT_NEAR(t[2][i][i], 1 / g1, 1e-6) << i;
    }
    // Along any direction the bands labelled heavy and light are the two
    // Luttinger roots g1 -+ 2 sqrt(g2^2 + 3 (g3^2 - g2^2) w), w = l1^2 l2^2 + l2^2 l3^2 + l3^2 l1^2.
    const double g3 = 2.93;
    const auto luttinger = [&](double w, double sign) {
        return g1 + sign * 2 * std::sqrt(g2 * g2 + 3 * (g3 * g3 - g2 * g2) * w);
    };
    const double k = 1e-4;
    for (const auto& [dir, w] : {std::pair{sq3::vector3{1, 2, 2}, 24.0 / 81},
                                 {sq3::vector3{0, 1, 0}, 0.0},
                                 {sq3::vector3{1, 1, 1}, 1.0 / 3},
                                 {sq3::vector3{0, 1, 1}, 0.25}}) {
        const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        const auto e = kp::get_energy_log({k * dir[0] / len, k * dir[1] / len, k * dir[2] / len});
        EXPECT_NEAR(-2 * e[0] / (k * k), luttinger(w, -1), 1e-5) << dir[1];
        // The light hole carries the k^4 / Delta coupling to the split-off band.
        EXPECT_NEAR(-2 * e[1] / (k * k), luttinger(w, +1), 1e-4) << dir[1];
    }
    // At a grid point with masses from k.p: reciprocals of the tensor, the
    // heavy-hole warping giving 2 g2 - sqrt(g2^2 + 3 g3^2) across x and y; band 4 has none.
    sq3::control_numeric::valencebandmassesfromkpl = true;
    const auto c = run_captured([] {
        const auto hh = sq3::vb_imxyz_gridpoint_dependent(1, 1, 1, {0}, 1);
        EXPECT_NEAR(hh[0][0], 6.98 - 4.12, 1e-5);
        EXPECT_NEAR(hh[0][1], 2 * 2.06 - std::sqrt(2.06 * 2.06 + 3 * 2.93 * 2.93), 1e-5);
        const auto none = sq3::vb_imxyz_gridpoint_dependent(1, 4, 1, {0}, 1);
        EXPECT_EQ(none, sq3::matrix3x3{});
    });
    EXPECT_FALSE(c.stopped()) << c.out;
    // Without the switch the database masses are used.
    sq3::control_numeric::valencebandmassesfromkpl = false;
    EXPECT_NEAR(sq3::vb_imxyz_gridpoint_dependent(1, 1, 1, {0}, 1)[0][0], 1 / 0.3496503497, 1e-9);
}
