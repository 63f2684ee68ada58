// Flow-scheme 11 with the Poisson block and the output stood in: sixteen
// steps of a temperature falling by a factor 1.4 from 300 K, the output at
// every step, and the run ends by design.
#include "main/driver_modes.hpp"

#include "common/run_state.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "main/driver_calls.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <vector>

namespace calls = sq3::main_program::driver_calls;

class TemperatureSeries : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(TemperatureSeries, SixteenFallingTemperaturesEachWithItsOutput) {
    sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
    sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
    int solves = 0;
    std::vector<int> steps;
    std::vector<double> temperatures; // of the set-up that each output sees
    calls::poisson_block = [&] {
        EXPECT_FALSE(sq3::poisson_control::classl);
        ++solves;
    };
    calls::output = [&](std::optional<int> step) {
        steps.push_back(step.value_or(-1));
        temperatures.push_back(sq3::physical_data::temperaturev);
    };
    const auto r = test_support::run_captured([] {
        int sweep_step = 0;
        sq3::main_program::temperature_series(sweep_step);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(solves, 16);
    ASSERT_EQ(steps.size(), 16u);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(steps[static_cast<std::size_t>(k - 1)], k);
        EXPECT_NEAR(temperatures[static_cast<std::size_t>(k - 1)], 300.0 / std::pow(1.4, k - 1), 1e-9);
    }
    EXPECT_TRUE(
        test_support::has_line(r.out, " main: temperature sweep =    16: temperature =       1.928416 [K]"))
        << r.out;
}
