// The kind of the running sweep and its present value: the first active
// sweep in the order magnetic field, electric field, doping, alloy,
// temperature, voltage.
#include "control_routines/control_magnetic.hpp"
#include "control_routines/sweeps.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/mod_global_parameters.hpp"

#include "control_fixture.hpp"

#include <functional>
#include <string>
#include <vector>

namespace {

namespace pc = sq3::mod_para_constant;
namespace gp = sq3::mod_global_parameters;

// Checks the kind, present value and step count that getsweepinfo reports when one or more sweeps
// are on. Each helper switches on one sweep by writing global state, with a value and step count
// unlike those of the other helpers, so the result shows which sweep won. The table test runs its
// helpers after a reset, while the last test sets up an alloy sweep by hand.
void alloy_sweep() {
    pc::para_constant.resize(3);
    pc::para_constant[0].xalloy = 0.1;
    pc::para_constant[1].xalloy = 0.35;
    // Only the middle profile is marked, so 0.35 must come back; 0.1 or 0.9 would mean an unmarked
    // profile was read.
    pc::para_constant[1].sweep_activel = true;
    pc::para_constant[2].xalloy = 0.9;
    pc::alloysweepl = true;
    pc::alloysweepnumberofsteps = 2;
}

void temperature_sweep() {
    gp::temperaturesweepl = true;
    gp::lattice_temp = 77.0;
    gp::temperaturesweepnumberofsteps = 5;
}

void doping_sweep() {
    namespace d = sq3::mod_para_doping_func;
    // Creates the container with one element, which the front() calls below need.
    d::para_doping_func.emplace(1);
    d::para_doping_func->front().concentration = 0.2;
    d::para_doping_func->front().sweep_activel = true;
    d::dopingsweepl = true;
    d::dopingsweepnumberofsteps = 4;
}

void voltage_sweep() {
    namespace vs = sq3::voltage_sweep;
    vs::voltagesweepv.resize(1);
    vs::voltagesweepv[0].sweepactivel = true;
    vs::voltagesweepv[0].actualvoltagev = {0.5};
    vs::voltagesweepv[0].numberofsteps = 3;
    vs::anyvoltagesweepactivel = true;
}

} // namespace

TEST_F(ControlTest, SweepKindFollowsItsPrecedence) {
    struct row {
        const char* what;
        // Run in the listed order. The expected winner is last in three pairs but first in the
        // temperature and voltage pair, so setting order cannot explain the results.
        std::vector<std::function<void()>> sweeps;
        std::string kind;
        double value;
        int steps;
    };
    const row rows[] = {
        {"none", {}, "no_sweep", 0.0, 0},
        {"alloy", {alloy_sweep}, "alloy", 0.35, 2},
        {"alloy before temperature", {temperature_sweep, alloy_sweep}, "alloy", 0.35, 2},
        {"alloy before voltage", {voltage_sweep, alloy_sweep}, "alloy", 0.35, 2},
        {"doping before alloy", {alloy_sweep, doping_sweep}, "doping", 0.2, 4},
        {"temperature", {temperature_sweep, voltage_sweep}, "temperature", 77.0, 5},
        {"voltage", {voltage_sweep}, "voltage", 0.5, 3},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // Rows share global state: doping left on from its row would outrank temperature in the
        // next.
        reset();
        for (const auto& set : c.sweeps)
            set();
        EXPECT_EQ(sq3::sweeps::anysweepactivel(), !c.sweeps.empty());
        std::string kind;
        // No row expects -1, so a call that leaves value or steps unwritten fails, even for
        // "none", where both must be 0.
        double value = -1;
        int steps = -1;
        bool any = !c.sweeps.empty();
        sq3::sweeps::getsweepinfo(kind, value, steps, any);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(any, !c.sweeps.empty());
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(ControlTest, AlloySweepWithoutSweepingProfileReportsNothingSwept) {
    // The switch alone: the kind is "alloy", but no profile gives a value.
    pc::para_constant.resize(1);
    // Must not be reported: value has to be 0 instead of 0.3, and steps 0 instead of the 2 set
    // below.
    pc::para_constant[0].xalloy = 0.3;
    pc::alloysweepl = true;
    pc::alloysweepnumberofsteps = 2;
    std::string kind;
    double value = -1;
    int steps = -1;
    // Starts false, so the true expected below has to come from the call.
    bool any = false;
    sq3::sweeps::getsweepinfo(kind, value, steps, any);
    EXPECT_EQ(kind, "alloy");
    EXPECT_TRUE(any);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(steps, 0);
}
