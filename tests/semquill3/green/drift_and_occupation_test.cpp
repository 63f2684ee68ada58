// The drift vectors of the contacts' shifted Fermi distributions, and the
// table look-up and occupation functions of the NEGF modes.
#include "common/run_state.hpp"
#include "green/drift_momentum.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace fn = sq3::functions;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
using test_support::contains;
using test_support::run_captured;

namespace {

constexpr double kb = 1.380649e-23, charge = 1.602176634e-19;

void set_constants(double temperature = 300.0) {
    sq3::run_state::reset_all();
    sq3::mod_physical_constants::boltzmann_constant = kb;
    pc::elementary_charge = charge;
    pc::temperature = temperature;
}

} // namespace

TEST(Locate, IntervalOfAnAscendingTable) {
    const std::vector<double> table{0, 1, 2, 3};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, int>> cases{{-1, 1},  {0, 1}, {0.5, 1}, {1, 2},  {1.5, 2},
                                                    {2.9, 3}, {3, 3}, {7, 3},   {nan, 1}};
    for (const auto& [x, j] : cases)
        EXPECT_EQ(fn::locate(table, x), j) << x;
    // A table of two entries has one interval.
    const std::vector<double> two{1, 5};
    for (double x : {0.0, 1.0, 3.0, 5.0, 9.0})
        EXPECT_EQ(fn::locate(two, x), 1) << x;
}

TEST(Occupations, FermiAndBoseAgainstTheirFormulas) {
    set_constants();
    const double kt = kb * 300.0 / charge;
    EXPECT_DOUBLE_EQ(fn::fermi(0.2, 0.2), 0.5);
    EXPECT_NEAR(fn::fermi(0.1 + kt, 0.1), 1.0 / (std::exp(1.0) + 1.0), 1e-15);
    // An explicit temperature wins over the lattice temperature.
    EXPECT_NEAR(fn::fermi(0.1 + kt, 0.1, 600.0), 1.0 / (std::exp(0.5) + 1.0), 1e-15);
    // Beyond 30 kT the step values; at T = 0 the step with f(mu) = 1.
    EXPECT_EQ(fn::fermi(-31 * kt, 0.0), 1.0);
    EXPECT_EQ(fn::fermi(31 * kt, 0.0), 0.0);
    EXPECT_EQ(fn::fermi(0.3, 0.3, 0.0), 1.0);
    EXPECT_EQ(fn::fermi(0.31, 0.3, 0.0), 0.0);

    EXPECT_NEAR(fn::bosedistribution(0.05 + kt, 0.05), 0.581976706869326, 1e-12);
    EXPECT_NEAR(fn::bosedistribution(0.0, kt), 1.0 / (std::exp(-1.0) - 1.0), 1e-12);
    // Far below the other energy the occupation is 0, not the limit -1.
    EXPECT_EQ(fn::bosedistribution(0.0, 60 * kt), 0.0);
    EXPECT_EQ(fn::bosedistribution(60 * kt, 0.0), 0.0);
    const auto r = run_captured([] { fn::bosedistribution(0.1, 0.1 + 1e-10); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Error BoseDistribution: Divergent Bose distribution.")) << r.out;
}

TEST(DriftDamping, StageFollowsTheDensityConvergence) {
    sq3::run_state::reset_all();
    nc::drift_dampingv = {0.25, 0.5, 0.75};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, int>> cases{{0.5, 1},  {0.1, 2}, {0.05, 2},
                                                    {0.01, 3}, {0.0, 3}, {nan, 3}};
    for (const auto& [convergence, stage] : cases) {
        gv::density_convergence = convergence;
        double d = 0.0;
        const auto r = run_captured([&] { d = sq3::input_driver_mod::getdriftvectordamping(); });
        EXPECT_EQ(d, nc::drift_dampingv[static_cast<std::size_t>(stage - 1)]) << convergence;
        EXPECT_EQ(r.out, " Using drift-damping-" + std::to_string(stage) + " = " +
                             (stage == 1   ? "    0.250000"
                              : stage == 2 ? "    0.500000"
                                           : "    0.750000") +
                             ".\n");
    }
}

class DriftMomentum : public ::testing::Test {
  protected:
    void SetUp() override {
        set_constants();
        dir_ = test_support::fresh_dir("drift_momentum");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorycontactc = "contact/";
        std::filesystem::create_directories(dir_ / "contact");
        nc::nz = 6;
        nc::delta = 2.0;
        nc::devicelength = 12.0;
        nc::drift_dampingv = {0.5, 0.5, 0.5};
        gv::density_convergence = 1.0;
        ASSERT_TRUE(gv::potentialv.allocate({nc::nz}));
        ASSERT_TRUE(gv::dopingv.allocate({nc::nz}));
        ASSERT_TRUE(gv::min_potv.allocate({2}));
        gv::dopingv.fill(1e-6);
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        std::filesystem::remove_all(dir_);
    }
    std::vector<std::string> file(const char* name) const {
        return test_support::lines(test_support::read_file(dir_ / "contact" / name));
    }
    // (3 pi^2 1e-6)^(1/3) per Angstrom.
    const double kmax = std::cbrt(29.608813203268074e-6);
    std::filesystem::path dir_;
};

TEST_F(DriftMomentum, FirstCallsSetTheContactTypeValues) {
    // A query before any call: 0, nothing printed.
    const auto q = run_captured([] { EXPECT_EQ(fn::get_drift_momentum(0, 0.3), 0.0); });
    EXPECT_EQ(q.out, "");
    gv::entropicl = true;
    gv::left_drift = -1e-10; // not given
    gv::right_drift = 0.05;
    gv::potentialv(1) = 1.0;
    const auto r = run_captured([] {
        EXPECT_EQ(fn::get_drift_momentum(1, 0.2), 0.0);
        EXPECT_EQ(fn::get_drift_momentum(2, 0.2), 0.0);
    });
    EXPECT_TRUE(contains(r.out, "left  contact:  voltage = ")) << r.out;
    EXPECT_TRUE(contains(r.out, "right contact:  voltage = ")) << r.out;
    EXPECT_EQ(fn::get_drift_momentum(0, 0.0), 0.0);
    // Before the first Poisson step the curvature histories are emptied.
    EXPECT_TRUE(file("second_derleft.dat").empty());
    EXPECT_TRUE(file("second_derright.dat").empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "contact" / "multi_drift.dat"));

    // Later calls that keep the vectors return the stored right one.
    gv::poisson_counter = 1;
    gv::zero_driftvector_in_contactsl = true;
    double right = 0.0;
    const auto later = run_captured([&] { right = fn::get_drift_momentum(2, 0.2); });
    EXPECT_EQ(right, 0.05);
    EXPECT_TRUE(contains(later.out, " maximum drift vector set to      0.309366773 [nm^-1].")) << later.out;
    // The left curvature (1 + 0 - 0) / 4 is appended.
    EXPECT_EQ(file("second_derleft.dat"), (std::vector<std::string>{" 0.250000E+00"}));
    // A call at 0 V resets both.
    run_captured([] { EXPECT_EQ(fn::get_drift_momentum(2, 0.0), 0.0); });
    run_captured([] { EXPECT_EQ(fn::get_drift_momentum(2, 0.2), 0.0); });
}

TEST_F(DriftMomentum, MaximumAndSlopeModes) {
    gv::poisson_counter = 1;
    gv::use_max_driftvectorl = true;
    gv::driftvector_maximum = 0.02;
    const auto r = run_captured([] {
        EXPECT_EQ(fn::get_drift_momentum(1, 0.1), 0.02);
        EXPECT_EQ(fn::get_drift_momentum(2, 0.1), -0.02);
    });
    EXPECT_TRUE(contains(r.out, " maximum drift vector set to      0.200000000 [nm^-1] (via input file)."))
        << r.out;
    EXPECT_EQ(file("multi_drift.dat"), (std::vector<std::string>{" 0.200000E-01"}));

    // Slope mode: s = w (V + V_bi + u(1) - u(nz)) / V / L = 0.5 * 0.1 / 0.1 / 12.
    gv::use_max_driftvectorl = false;
    gv::given_slopel = true;
    gv::driftvector_maximum = 0.1;
    double left = 0.0;
    run_captured([&] { left = fn::get_drift_momentum(1, 0.1); });
    EXPECT_NEAR(left, 0.02 + 0.5 / 12.0, 1e-15);
    // The next step would pass the maximum: it is taken back and the slope
    // mode is left.
    double again = 0.0;
    const auto past = run_captured([&] { again = fn::get_drift_momentum(1, 0.1); });
    EXPECT_NEAR(again, left, 1e-15);
    EXPECT_FALSE(gv::given_slopel);
    EXPECT_TRUE(contains(past.out, "attention: have reached the maximum drift momentum!!!")) << past.out;
    EXPECT_TRUE(contains(past.out, "now using finite slope in the poisson potential")) << past.out;
}

TEST_F(DriftMomentum, CurvatureModeStepsAndPushesBack) {
    gv::poisson_counter = 1;
    gv::driftvector_maximum = 10.0;
    // Right curvature (u(nz) + u(nz-2) - 2 u(nz-1)) / delta^2 = 0.4 / 4.
    gv::potentialv(nc::nz) = 0.4;
    gv::min_potv(1) = 0.0;
    gv::min_potv(2) = 0.001;
    double right = 0.0;
    run_captured([&] { right = fn::get_drift_momentum(2, 0.1); });
    EXPECT_NEAR(right, -100 * 0.5 * 0.1, 1e-14);
    EXPECT_NEAR(gv::right_drift, right, 1e-14);
    // A band-edge minimum that moved by 0.002 or more: no step, but the
    // maximum test still runs and pushes the vector back.
    gv::driftvector_maximum = 0.001;
    gv::min_potv(2) = 0.002;
    const auto r = run_captured([&] { right = fn::get_drift_momentum(2, 0.1); });
    EXPECT_NEAR(right, 0.0, 1e-14);
    EXPECT_TRUE(contains(r.out, "attention: have reached the maximum drift momentum!!!")) << r.out;
}

TEST_F(DriftMomentum, UnknownContactStops) {
    const auto r = run_captured([] { fn::get_drift_momentum(3, 0.5); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Error get_drift_momentum: i = ")) << r.out;
}
