// The linear Poisson solve with multipole boundary values on a uniform 3D
// box: the homogeneous field, the potential of a Gaussian charge against
// its closed form, the face values of a centred charge, the right-hand side
// of the polarization charges and the stops.
#include "DFT/mod_dft_linear_poisson3d.hpp"

#include "dft_fixture.hpp"

#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"

#include <cmath>
#include <functional>

using namespace dft_test;
namespace lp = sq3::mod_dft_linear_poisson3d;
namespace p = sq3::poisson;

namespace {

class DftLinearPoisson : public DftBox {
  protected:
    std::string r_out;
    // The solve, captured; fails the test on a stop.
    int solve(sq3::array1<double>& phi, std::string_view mode, std::span<const double> rho = {},
              std::optional<lp::vec3> field = std::nullopt) {
        int info = -99;
        const auto r = test_support::run_captured(
            [&] { info = lp::dft_linear_poisson3d(phi.flat(), mode, rho, field); });
        EXPECT_FALSE(r.stopped()) << r.out;
        EXPECT_NE(r.out.find("cg info:"), std::string::npos) << r.out;
        r_out = r.out;
        return info;
    }
};

} // namespace

TEST_F(DftLinearPoisson, HomogeneousFieldWithoutCharge) {
    cube(8, 2e-9, 12.9);
    auto phi = grid_vector();
    const int info = solve(phi, "bg", {}, lp::vec3{1e6, 0.0, 0.0});
    EXPECT_EQ(info, 0);
    const auto o = lp::get_origin();
    EXPECT_NEAR(o[0], 8e-9, 1e-20);
    double worst = 0.0;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                worst = std::max(worst, std::abs(phi(g::addressm(i, j, k)) - (g::xgridv(i) - o[0]) * 1e6));
    EXPECT_LT(worst, 1e-9) << r_out;
    // The problem, jacv and the factor are released: a second call works.
    EXPECT_FALSE(p::diagv.allocated());
    EXPECT_FALSE(sq3::pass_over_mod::jacv.allocated());
    EXPECT_FALSE(sq3::miccg3ddv::dv.allocated());
    solve(phi, "bg", {}, lp::vec3{0.0, 0.0, 0.0});
    for (double v : phi.flat())
        EXPECT_NEAR(v, 0.0, 1e-15);
}

TEST_F(DftLinearPoisson, GaussianChargeAgainstItsClosedForm) {
    // A Gaussian of width s = 6 nm at the centre of a 64 nm box: phi(r) =
    // Q erf(r / (sqrt(2) s)) / (4 pi eps0 eps r), and the face values are
    // those of a point charge.
    const int n = 32;
    const double h = 2e-9, s = 6e-9, eps = 12.9, q = e_charge;
    cube(n, h, eps);
    const auto o = lp::get_origin();
    auto rho = grid_vector();
    const double norm = q / std::pow(2 * M_PI * s * s, 1.5);
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const auto r = lp::get_rvec(i, j, k, o);
                rho(g::addressm(i, j, k)) =
                    norm * std::exp(-(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) / (2 * s * s));
            }
    const auto m = lp::calcmultipoleexpansion(rho.flat(), o);
    EXPECT_NEAR(m.monopole, q, 1e-6 * q);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.dipolev[static_cast<std::size_t>(a)], 0.0, 1e-12 * q * h);
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(m.quadrupolem[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)], 0.0,
                        1e-10 * q * h * h);
    }
    auto phi = grid_vector();
    EXPECT_EQ(solve(phi, "rh", rho.flat()), 0) << r_out;
    // The incomplete factor preconditions the conjugate gradients: they end
    // in 46 iterations (with the diagonal alone they take 89).
    const std::size_t info_at = r_out.find("cg info:");
    ASSERT_NE(info_at, std::string::npos);
    EXPECT_LT(std::stoi(r_out.substr(info_at + 8)), 65) << r_out.substr(info_at, 60);
    const double kf = 1 / (four_pi * eps0 * eps);
    const double centre = phi(g::addressm(n / 2 + 1, n / 2 + 1, n / 2 + 1));
    EXPECT_NEAR(centre, kf * q * std::sqrt(2 / M_PI) / s, 0.01 * centre);
    for (const int i : {n / 2 + 3, n / 2 + 6, n / 2 + 10, n / 2 + 14}) {
        const double r = g::xgridv(i) - o[0];
        const double expected = kf * q * std::erf(r / (std::sqrt(2.0) * s)) / r;
        EXPECT_NEAR(phi(g::addressm(i, n / 2 + 1, n / 2 + 1)), expected, 0.01 * expected) << "r = " << r;
    }
    // Face node: K Q / r exactly as the expansion gives it.
    const double rf = lp::getdistance(1, 5, 9, o);
    EXPECT_NEAR(phi(g::addressm(1, 5, 9)), kf * m.monopole / rf, 1e-3 * kf * q / rf);
    // The direct sum agrees with the solve inside.
    const double direct = lp::get_exact_potential(n / 2 + 10, n / 2 + 1, n / 2 + 1, rho.flat());
    EXPECT_NEAR(direct, phi(g::addressm(n / 2 + 10, n / 2 + 1, n / 2 + 1)), 0.01 * direct);
}

TEST_F(DftLinearPoisson, ExpansionAtTheCentreTakesTheFieldAlone) {
    cube(4, 1e-9);
    const auto o = lp::get_origin();
    const double v = lp::potentialmultipoleexpansion(3, 3, 3, o, 1e-19, lp::vec3{1e-28, 0, 0}, std::nullopt,
                                                     lp::vec3{1e6, 2e6, 0});
    EXPECT_EQ(v, 0.0);
    const double w = lp::potentialmultipoleexpansion(5, 3, 3, o, std::nullopt, std::nullopt, std::nullopt,
                                                     lp::vec3{1e6, 2e6, 0});
    EXPECT_NEAR(w, 2e-9 * 1e6, 1e-18);
    // A dipole p along x at distance r on the axis: K p / r^2.
    const double d = lp::potentialmultipoleexpansion(5, 3, 3, o, std::nullopt, lp::vec3{1e-28, 0, 0});
    EXPECT_NEAR(d, 1e-28 / (four_pi * eps0 * 4e-18), 1e-12);
}

TEST_F(DftLinearPoisson, PolarizationChargesOfTheBackgroundMode) {
    // Node (2, 2, 2) is an interface point: its right-hand side holds the
    // interface charges of its internal faces and its boundary part only.
    multiple_points[{2, 2, 2}] = '|';
    cube(2, 1e-9);
    namespace pol = sq3::polarizations;
    const int mp = g::pointinfom(2, 2, 2), a = g::addressm(2, 2, 2);
    ASSERT_EQ(mp, 1);
    for (int l = 1; l <= 12; ++l) {
        pol::interface_pyrov(l, mp) = 0.1 * l;
        pol::interface_piezov(l, mp) = 0.01;
    }
    pol::background_pyrov.fill(2.0);
    pol::background_piezov.fill(3.0);
    test_support::run_captured([] {
        sq3::mod_define_poisson_clusters::define_poisson_clusters(false);
        sq3::mod_deallocate_poisson::poissonmatrix();
    });
    ASSERT_TRUE(p::diagv.allocated());
    std::vector<double> b(static_cast<std::size_t>(g::lengvecv));
    lp::right_hand_side_poisson("bg", b);
    double expected = p::bv(a);
    for (int l = 1; l <= 12; ++l)
        expected += p::skasigmam(l, mp) * (0.1 * l + 0.01);
    EXPECT_DOUBLE_EQ(b[static_cast<std::size_t>(a - 1)], expected);
    EXPECT_DOUBLE_EQ(b[static_cast<std::size_t>(a)], p::bv(a + 1));
    const int plain = g::addressm(1, 1, 1);
    EXPECT_DOUBLE_EQ(b[static_cast<std::size_t>(plain - 1)], 5.0 * p::rho_singlepointv(plain) + p::bv(plain));
    // Mode "rh", kind "|": the odd octants take the first copy's density.
    std::vector<double> rho(static_cast<std::size_t>(g::lengvecv), 0.0);
    rho[static_cast<std::size_t>(a - 1)] = 1.0;
    rho[static_cast<std::size_t>(a)] = 100.0;
    lp::right_hand_side_poisson("rh", b, rho);
    double sum = p::bv(a);
    for (int o = 1; o <= 8; ++o)
        sum += p::skarhom(o, mp) * (o % 2 == 1 ? 1.0 : 100.0);
    EXPECT_DOUBLE_EQ(b[static_cast<std::size_t>(a - 1)], sum);
    sq3::mod_deallocate_poisson::deallocate_poisson();
}

TEST_F(DftLinearPoisson, Stops) {
    cube(2, 1e-9);
    auto phi = grid_vector(), rho = grid_vector();
    std::vector<double> short_v(3, 0.0), b(static_cast<std::size_t>(g::lengvecv));
    sq3::array1<double> unset;
    const lp::vec3 e0{0, 0, 0};
    const std::string mode_rule =
        "modeC must be either 'bg' for background charges  or 'rh' for external charge distribution.";
    sq3::array3<double> cube_phi({g::n_1, g::n_2, g::n_3}, 0.0);
    struct entry {
        std::string message;
        std::function<void()> call;
    };
    const std::vector<entry> cases = {
        {"ERROR in DFT_linear_poisson3D: " + mode_rule,
         [&] { lp::dft_linear_poisson3d(phi.flat(), "xx", rho.flat()); }},
        {"ERROR in DFT_linear_poisson3D: For charge distribution mode vector 'rhoV' must be present.",
         [&] { lp::dft_linear_poisson3d(phi.flat(), "rh"); }},
        {"Error DFT_linear_poisson3D: rhoV has wrong size.",
         [&] { lp::dft_linear_poisson3d(phi.flat(), "rh", short_v); }},
        {"ERROR in DFT_linear_poisson3D: For background mode vector 'E_fieldV' must be present.",
         [&] { lp::dft_linear_poisson3d(phi.flat(), "bg"); }},
        {"Error DFT_linear_poisson3D: phiV must be allocated.",
         [&] { lp::dft_linear_poisson3d(unset.flat(), "bg", {}, e0); }},
        {"Error DFT_linear_poisson3D: phiV has wrong size.",
         [&] { lp::dft_linear_poisson3d(short_v, "bg", {}, e0); }},
        {"ERROR right_hand_side_poisson: " + mode_rule, [&] { lp::right_hand_side_poisson("r", b); }},
        {"ERROR right_hand_side_poisson: For charge distribution mode vector 'rhoV' must be present.",
         [&] { lp::right_hand_side_poisson("rh", b); }},
        {"ERROR in MultipolePotential: For background mode vector 'E_fieldV_in' must be present.",
         [&] { lp::multipolepotential("everywhere", "bg", cube_phi); }},
        {"Error MultipolePotential: rhoV has wrong size.",
         [&] { lp::multipolepotential("everywhere", "rh", cube_phi, short_v); }},
        {"Error MultipolePotential: potentialC ill-defined. potentialC = faces",
         [&] { lp::multipolepotential("faces", "bg", cube_phi, {}, e0); }},
        {"Error MultipolePotential: poissonmatrix must be defined.",
         [&] { lp::multipolepotential("set_boundaries_asymptotic", "bg", cube_phi, {}, e0); }},
        {"Error get_rvec: j out of range.", [&] { lp::get_rvec(1, 4, 1, e0); }},
        {"Error coord_distance: k2 out of range.", [&] { lp::coord_distance(1, 1, 1, 1, 1, 0); }},
        {"Error Calc_Quadrupole: Vector 'densV' has wrong size.", [&] { lp::calc_quadrupole(short_v, e0); }},
        {"Error get_exact_potential: Vector 'densV' has wrong size.",
         [&] { lp::get_exact_potential(1, 1, 1, short_v); }},
    };
    for (const auto& c : cases) {
        const auto r = test_support::run_captured(c.call);
        EXPECT_TRUE(r.stopped()) << c.message;
        EXPECT_TRUE(test_support::has_line(r.out, c.message)) << r.out;
    }
    // A Poisson problem still in use.
    test_support::run_captured([] {
        sq3::mod_define_poisson_clusters::define_poisson_clusters(false);
        sq3::mod_deallocate_poisson::poissonmatrix();
    });
    const auto r = test_support::run_captured([&] { lp::dft_linear_poisson3d(phi.flat(), "bg", {}, e0); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(
        test_support::has_line(r.out, "Error DFT_linear_poisson3D: Poisson matrix not deallocated (diagV)."))
        << r.out;
    sq3::mod_deallocate_poisson::deallocate_poisson();
}

TEST_F(DftLinearPoisson, UnconvergedSolveWarnsAndReturnsItsStatus) {
    // A charge that is not a number keeps the residual from ever meeting the
    // tolerance: the solve runs to its limit.
    cube(4, 1e-9);
    auto phi = grid_vector();
    auto rho = grid_vector();
    rho(g::addressm(2, 2, 2)) = std::nan("");
    const int info = solve(phi, "rh", rho.flat());
    EXPECT_NE(info, 0);
    EXPECT_TRUE(test_support::has_line(r_out, "Warning DFT_linear_poisson3D (conjugate gradient):")) << r_out;
    EXPECT_NE(r_out.find("info,resid = "), std::string::npos);
    // The problem is released all the same.
    EXPECT_FALSE(p::diagv.allocated());
}
