// The simulation dimension as text and the flow-control reader.
#include "control_fixture.hpp"

#include "control_routines/flow_control.hpp"

namespace gfc = sq3::get_flow_control;

TEST(SetDimension, TextOfTheDomainDimension) {
    for (int dim : {1, 2, 3}) {
        sq3::module_common_masks::domain_dimension = dim;
        gfc::set_dimension();
        EXPECT_EQ(sq3::dimension::dimensionc, std::to_string(dim) + "D");
    }
    sq3::module_common_masks::domain_dimension = 0;
    sq3::out::capture cap;
    EXPECT_THROW(gfc::set_dimension(), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " Error set_dimension: domain_dimension must be equal to 1,2 or 3.\n");
}

using FlowControl = ControlTest;

TEST_F(FlowControl, WithoutTheBlockTheFlowSchemeIsMissing) {
    const std::string out = run_stops("$numeric-control simulation-dimension = 1 $end_numeric-control\n",
                                      gfc::get_flow_control_input);
    EXPECT_EQ(lines(out),
              (std::vector<std::string>{" Sorry, but I need a certain 'flow-scheme' for keyword:",
                                        " $simulation-flow-control. For possible modes see documentation."}));
}
