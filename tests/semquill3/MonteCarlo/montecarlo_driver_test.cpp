// The Monte Carlo driver in process: it does nothing unless the simulation is
// one-dimensional and switched on, and it takes the spacings of the points of
// quantum cluster 1 only.
#include "MonteCarlo/montecarlo.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <gtest/gtest.h>

namespace mc = sq3::mod_montecarlo;
namespace g = sq3::gitter;

namespace {

class MonteCarloDriver : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(MonteCarloDriver, ReturnsSilentlyUnlessOneDimensionalAndSwitchedOn) {
    struct on_case {
        int dimension;
        bool switched_on;
    };
    for (const on_case c : {on_case{2, true}, {3, true}, {1, false}}) {
        sq3::module_common_masks::domain_dimension = c.dimension;
        sq3::control_montecarlo::montecarlol = c.switched_on;
        sq3::out::capture capture;
        EXPECT_NO_THROW(mc::montecarlo());
        EXPECT_EQ(capture.str(), "") << c.dimension;
        EXPECT_EQ(capture.err(), "");
    }
}

// Seven nodes: cluster 2 on nodes 1-2, cluster 1 on 4-7 with unequal
// spacings; the last node of the grid takes the spacing before it.
TEST_F(MonteCarloDriver, SpacingsOfClusterOneAndTheirRunningSum) {
    g::n_1 = 7;
    g::h_1v.allocate({6});
    const double h[] = {0.5, 0.5, 0.25, 1.0, 2.0, 4.0};
    for (int i = 1; i <= 6; ++i)
        g::h_1v(i) = h[i - 1];
    g::quantum_gridm.allocate({7, 1, 1});
    const int cluster[] = {2, 2, 0, 1, 1, 1, 1};
    for (int i = 1; i <= 7; ++i)
        g::quantum_gridm(i, 1, 1) = cluster[i - 1];
    sq3::mod_montecarlovariables::nzpointmax = 4;

    mc::montecarlo_call c;
    c.deltazv.assign(6, 0.0);
    c.deltaz_sumv.assign(6, 0.0);
    mc::quantum_region_spacings(c);
    // Points 0 .. 5: point 0 repeats the first spacing, point 5 is past the
    // cluster.
    const std::vector<double> spacings = {1.0, 1.0, 2.0, 4.0, 4.0, 0.0};
    const std::vector<double> sums = {0.0, 1.0, 3.0, 7.0, 11.0, 11.0};
    EXPECT_EQ(c.deltazv, spacings);
    EXPECT_EQ(c.deltaz_sumv, sums);
}
