// The optical gain output on small fixtures whose conductivity is known in
// closed form: Green's functions linear in one index make every difference
// of the current kernel a constant, so each of its products sums to nz
// times a constant over delta; a lesser function on the diagonal alone
// gives the diamagnetic term over the (Ez, E) cells with E > Ez. Also the
// photon grid, the tables, the device average and the division-by-zero stop.
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"
#include "green/gain_output.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace mpc = sq3::mod_physical_constants;
namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::run_captured;
using complex8 = std::complex<double>;

namespace {

constexpr double h_evs = 4.135667696e-15;
constexpr double charge = 1.602176634e-19;
constexpr double m0 = 9.1093837015e-31;

std::vector<std::vector<double>> table(const fs::path& p) {
    std::vector<std::vector<double>> rows;
    for (const auto& l : test_support::lines(test_support::read_file(p)))
        rows.push_back(numbers_of(l));
    return rows;
}

// nz = 5 points of 2 Angstrom (0.2 nm), E and Ez grids {0, 0.1, 0.2} eV,
// uniform mass 0.067, eps_r = 12.93, kineticm(1, .) = 1 eV.
class Gain : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_gain");
        gv::greendirectoryc = (dir_ / "").string();
        nc::nz = 5;
        nc::nez = 3;
        nc::ne = 3;
        nc::delta = 2.0;
        nc::delta_nm = 0.2;
        pc::planck_constant = h_evs;
        pc::elementary_charge = charge;
        pc::dielectric_const = 8.854187817e-22;
        mpc::electron_mass = m0;
        mpc::speed_of_light = 299792458.0;
        mpc::planck_constant = h_evs * charge;
        mpc::electron_charge = charge;
        gv::photon_number = 30;
        gv::min_photon = 0.001;
        gv::max_photon = 0.1;
        gv::gainintegratedevicefromtov = {0.0, 1.0};
        const int nz = 5, nez = 3, ne = 3;
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::non_par_massm.allocate({nz, ne}));
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        for (auto* a : {&gv::massv, &gv::dielec_eps0v, &nc::x_coordv})
            ASSERT_TRUE(a->allocate({nz}));
        gv::non_par_massm.fill(0.067);
        gv::kineticm.fill(1.0);
        gv::massv.fill(0.067);
        gv::dielec_eps0v.fill(12.93);
        for (int i = 1; i <= nz; ++i)
            nc::x_coordv(i) = 0.2 * (i - 1);
        for (int j = 1; j <= 3; ++j)
            gv::e_mappingv(j) = gv::ez_mappingv(j) = 0.1 * (j - 1);
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        fs::remove_all(dir_);
    }
    // The same matrices at every energy pair.
    static void fill(const std::function<complex8(int, int)>& r, const std::function<complex8(int, int)>& l) {
        for (int m = 1; m <= 3; ++m)
            for (int n = 1; n <= 3; ++n)
                for (int b = 1; b <= 5; ++b)
                    for (int a = 1; a <= 5; ++a) {
                        gv::greenrt4(a, b, n, m) = r(a, b);
                        gv::greenlt4(a, b, n, m) = l(a, b);
                    }
    }
    // h e^2 1e20 / (8 pi^3 m0) / Eph.
    static double a_of(double photon) {
        return h_evs * charge * charge * 1e20 / (8.0 * std::pow(3.141592653589793, 3) * m0) / photon;
    }
    test_support::captured run() {
        return run_captured([] { sq3::subroutines::calculateandoutputgain(0); });
    }
    fs::path dir_;
};

TEST_F(Gain, DefaultPhotonGridTablesAndOrder) {
    const auto r = run();
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto re = table(dir_ / "gain_Re_ind000.dat");
    ASSERT_EQ(re.size(), 30u);
    for (const auto& row : re)
        EXPECT_EQ(row, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_FALSE(fs::exists(dir_ / "gain_Im_ind000.dat")); // debug level 0
    // Progress lines in photon order.
    std::vector<int> order;
    for (const auto& l : test_support::lines(r.out))
        if (l.rfind(" finished gain: ", 0) == 0)
            order.push_back(static_cast<int>(numbers_of(l.substr(16))[0]));
    ASSERT_EQ(order.size(), 30u);
    for (int p = 1; p <= 30; ++p)
        EXPECT_EQ(order[static_cast<std::size_t>(p - 1)], p);
    // Wavelengths h c / e / Eph, shortest first.
    const auto wl =
        test_support::lines(test_support::read_file(dir_ / "gain_integrated_wavelength_ind000.dat"));
    ASSERT_EQ(wl.size(), 31u);
    EXPECT_EQ(wl[0], "PhotonWavelength[microm] Gain(=-Absorption)[1/cm]");
    EXPECT_NEAR(numbers_of(wl[1])[0], 12.3984, 1e-4);
    EXPECT_NEAR(numbers_of(wl[30])[0], 1239.84, 1e-2);
    const auto en = test_support::lines(test_support::read_file(dir_ / "gain_integrated_energy_ind000.dat"));
    ASSERT_EQ(en.size(), 31u);
    EXPECT_EQ(en[0], "PhotonEnergy[eV]         Gain(=-Absorption)[1/cm]");
    EXPECT_NEAR(numbers_of(en[2])[0], 0.001 + 0.099 / 29.0, 1e-8); // six digits
    for (const char* f :
         {"sigma_Re_ind000.dat", "sigma_Im_ind000.dat", "sigma_Im_aver_ind000.dat", "gain_Re_avs_ind000.fld",
          "gain_Im_avs_ind000.fld", "sigma_Re_avs_ind000.fld", "sigma_Im_avs_ind000.fld"})
        EXPECT_TRUE(fs::is_regular_file(dir_ / f)) << f;
}

// G^< = i c on the diagonal only, G^R = 0: no kernel, the diamagnetic term
// over the single cell with E > Ez (E = 0.1, Ez = 0; the cells with E = Ez
// count nothing); a photon energy of 0 gives a zero row.
TEST_F(Gain, DiamagneticTermAndZeroPhotonEnergy) {
    const double c = 1e-9;
    fill([](int, int) { return complex8{}; },
         [&](int a, int b) { return a == b ? complex8(0.0, c) : complex8{}; });
    gv::min_photon = 0.0;
    gv::max_photon = 0.05;
    gv::photon_number = 3;
    const auto r = run();
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto im = table(dir_ / "sigma_Im_ind000.dat");
    ASSERT_EQ(im.size(), 3u);
    EXPECT_EQ(im[0], (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(table(dir_ / "gain_Re_ind000.dat")[0], (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_TRUE(
        test_support::has_line(r.out, " finished gain:            1  of            3  at   0.00000000 [eV]"))
        << r.out;
    for (int p : {2, 3}) {
        const double photon = 0.025 * (p - 1);
        const double want = 0.01 * c * a_of(photon) / (0.067 * 1.0 * 4.0) * 1e10;
        for (double v : im[static_cast<std::size_t>(p - 1)])
            EXPECT_NEAR(v, want, 5e-6 * want) << p;
    }
}

// Each current product on its own: with G^R linear in the column and G^<
// in the row only P1 survives, (WL(i+1) - WL(i-1)) conj(R(jp) - R(jm)) =
// 4 beta conj(alpha) in the interior columns over 4 delta and 2 beta
// conj(alpha) at the two end columns over 2 delta, nz beta conj(alpha) /
// delta in all; with both linear in the row only P2 survives, nz gamma
// beta / delta. The kernel of the one qualifying pair enters its cell with
// weight 1/4, the diagonal of G^< with its four corners.
TEST_F(Gain, CurrentKernelProducts) {
    const complex8 alpha(0.3e-9, 0.2e-9), beta(0.0, 0.5e-9), gamma(0.7e-9, -0.1e-9);
    struct row {
        const char* name;
        std::function<complex8(int, int)> r;
        complex8 kernel;
    };
    const row rows[] = {
        {"P1", [&](int, int b) { return alpha * static_cast<double>(b); }, beta * std::conj(alpha)},
        {"P2", [&](int a, int) { return gamma * static_cast<double>(a); }, gamma * beta}};
    gv::photon_number = 1;
    gv::min_photon = gv::max_photon = 0.05;
    const double a = a_of(0.05);
    for (const row& t : rows) {
        fill(t.r, [&](int a_, int) { return beta * static_cast<double>(a_); });
        const auto r = run();
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto re = table(dir_ / "sigma_Re_ind000.dat");
        const auto im = table(dir_ / "sigma_Im_ind000.dat");
        const complex8 k = 5.0 * t.kernel / 2.0 * (0.067 / (0.067 * 0.067));
        for (int i = 2; i <= 4; ++i) {
            const complex8 want =
                0.01 * 0.25 * k * a * 1e10 + 0.01 * beta * static_cast<double>(i) * a / (0.067 * 4.0) * 1e10;
            EXPECT_NEAR(re[0][static_cast<std::size_t>(i - 2)], want.real(), 5e-6 * std::abs(want))
                << t.name << i;
            EXPECT_NEAR(im[0][static_cast<std::size_t>(i - 2)], want.imag(), 5e-6 * std::abs(want))
                << t.name << i;
        }
    }
}

// The device average: sum of delta_nm times the gain inside the range,
// divided by its width; a range of zero width averages over its one cell.
TEST_F(Gain, DeviceAverage) {
    const complex8 beta(0.0, 0.5e-9), alpha(0.3e-9, 0.2e-9);
    fill([&](int, int b) { return alpha * static_cast<double>(b); },
         [&](int a, int) { return beta * static_cast<double>(a); });
    gv::photon_number = 1;
    gv::min_photon = gv::max_photon = 0.05;
    struct row {
        double from, to;
        std::vector<int> points; // interior points inside, x = 0.2 (i - 1)
    };
    for (const row& t : {row{0.2, 0.6, {2, 3, 4}}, row{0.2, 0.4, {2, 3}}, row{0.4, 0.4, {3}}}) {
        gv::gainintegratedevicefromtov = {t.from, t.to};
        const auto r = run();
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto g = table(dir_ / "gain_Re_ind000.dat")[0];
        double sum = 0.0;
        for (int i : t.points)
            sum += 0.2 * g[static_cast<std::size_t>(i - 2)];
        const double want = sum / (t.to == t.from ? 0.2 : t.to - t.from);
        const double got = table(dir_ / "gain_integrated_energy_ind000.dat")[1][1];
        EXPECT_NEAR(got, want, 1e-5 * std::abs(want) + 1e-12) << t.from << " " << t.to;
        EXPECT_TRUE(std::isfinite(got));
    }
}

// A real dielectric function at or below zero leaves no gain denominator.
TEST_F(Gain, VanishingDenominatorStops) {
    fill([](int, int) { return complex8{}; },
         [](int a, int b) { return a == b ? complex8(0.0, 1.0) : complex8{}; });
    gv::photon_number = 1;
    gv::min_photon = gv::max_photon = 0.05;
    const auto r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::printed_line(r.out, -1), " Error CalculateAndOutputGain: Division by zero")
        << r.out;
    EXPECT_TRUE(test_support::has_line(r.out, " i_Nz =            2 (2,Nz-1)")) << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "gain_Re_ind000.dat"));
}

} // namespace
